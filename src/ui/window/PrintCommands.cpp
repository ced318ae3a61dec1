/*
 * Turns a print command into a finished print run. printCommand settles what to print, lets the
 * options dialog fill a PrintOptionsModel, and asks chooseOutput for the destination's printer or
 * path. runPrint then builds the matching device inside the progress dialog's job and hands it to
 * a PrintJob. A run steps the Database through its records, so printCommand notes the current
 * index and record first and reloads the window from them at the end. Cancelling any of the
 * option, condition or file dialogs skips the run but not that reload.
 */
#include "ui/window/PrintCommands.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <memory>

#include "core/config/ProgramSettings.h"
#include "core/database/Database.h"
#include "core/database/Workspace.h"
#include "core/layout/LayoutFile.h"
#include "core/menus/MenuRules.h"
#include "core/platform/FileNames.h"
#include "ui/dialogs/ConditionsDialog.h"
#include "ui/printing/PrintOptionsDialog.h"
#include "ui/printing/PrinterDialog.h"
#include "ui/printing/PrinterProfile.h"
#include "ui/printing/QtPrinterDevice.h"
#include "ui/printing/ScreenPrinterDevice.h"
#include "ui/printing/TextFileDevice.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/OpenFileDialog.h"
#include "ui/shell/ProgressDialog.h"
#include "ui/shell/UiPrompter.h"
#include "ui/window/DatabaseWindow.h"
#include "ui/window/DatabaseWindows.h"

namespace qb::ui {

namespace {

// Only the ending counts, in any case: "List.PDF" is a PDF name, "list.pdf.txt" is not. Both
// chooseOutput and runPrint decide by this test, so they agree on the device.
bool isPdfName(const QString& path) { return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive); }

// The save dialog for an output file; `pdfOnly` offers PDF files and gives a name typed without
// an extension ".pdf".
std::optional<QString> chooseFile(QWidget* parent, const QString& caption, bool pdfOnly) {
  QFileDialog dialog(parent, caption);
  dialog.setObjectName(QStringLiteral("PRINTFILE"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(pdfOnly ? QStringList{QStringLiteral("PDF files (*.pdf)")}
                                : QStringList{QStringLiteral("PDF files (*.pdf)"),
                                              QStringLiteral("Text files (*.txt)"),
                                              QStringLiteral("All files (*)")});
  if (pdfOnly) dialog.setDefaultSuffix(QStringLiteral("pdf"));
  if (DialogRunner::run(&dialog) != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  // A directory can't be written as a file, so it is treated like a cancelled dialog.
  if (chosen.isEmpty() || chosen.first().isEmpty() || QFileInfo(chosen.first()).isDir()) return std::nullopt;
  QString path = chosen.first();
  // Catches a name that still has no extension: "list" becomes "list.pdf", while "list.v2" has the
  // suffix "v2" and stays as typed.
  if (pdfOnly && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  return path;
}

// The name printed by each print command; empty for the layouts, which are chosen from files.
QString printName(int id) {
  switch (id) {
    case cmd::PrintDesign:
      return QStringLiteral("Design");
    case cmd::PrintSummary:
      return QStringLiteral("Summary");
    case cmd::PrintTable:
      return QStringLiteral("Table");
    case cmd::PrintForm:
      return QStringLiteral("Form");
    default:
      return QString();
  }
}

}  // namespace

PrintCommands::PrintCommands(AppFrame& frame, Workspace& ws, DatabaseWindows& windows,
                             const ProgramSettings& settings)
    : QObject(&frame), m_frame(frame), m_ws(ws), m_windows(windows), m_settings(settings) {
  // One handler serves all six commands; the id is captured by value, as the loop variable is gone
  // when the handler runs.
  for (int id : {cmd::PrintDesign, cmd::PrintSummary, cmd::PrintLabels, cmd::PrintReport, cmd::PrintTable,
                 cmd::PrintForm})
    m_frame.setCommandHandler(id, [this, id] { printCommand(id); });
  m_frame.setCommandHandler(cmd::PrinterSetup, [this] { printerSetupCommand(); });
}

void PrintCommands::printCommand(int id) {
  auto* window = dynamic_cast<DatabaseWindow*>(m_frame.activeChild());
  if (!window || !window->opened()) return;
  const int number = window->databaseNumber();
  Database& db = window->database();
  // Taken before any recalculation, it decides whether to offer one: a summary already on screen
  // is printed as it stands.
  const bool summaryShown = window->state() == DatabaseWindow::Summary;
  // The record walk moves the Database through its records; the window goes back to this one.
  const int index = db.currentIndex;
  const int32_t record = db.currentRecord;

  QString name = printName(id);
  // The order of the tests matters. The question appears only for a summary not on screen;
  // answering no goes on to print without recalculating, and only a recalculation that was asked
  // for and failed ends the command.
  if (id == cmd::PrintSummary && !summaryShown &&
      DialogRunner::ask(&m_frame, QStringLiteral("Recalculate Summary?"), QStringLiteral("Printing Summary"),
                        PromptIcon::Question, true) &&
      !m_windows.recalculateSummary(*window, db.filterActive))
    return;
  // These two have an empty name so far, since printName knows no layout; the chosen file supplies
  // it.
  if (id == cmd::PrintLabels || id == cmd::PrintReport) {
    OpenFileDialog::Handlers handlers;
    handlers.onHelp = [](int topic) { HelpWindow::shared()->showTopic(topic); };
    const std::optional<QString> chosen = OpenFileDialog::choose(
        &m_frame, QString(), id == cmd::PrintLabels ? QStringLiteral("*.LBL") : QStringLiteral("*.RPT"), true,
        m_frame.accessLevel(), handlers);
    if (!chosen) return;
    // Names are matched without regard to case, as for every file of a Database: "cards.rpt"
    // finds Cards.rpt.
    const QFileInfo typed(*chosen);
    const std::string found = findExistingFile(QFile::encodeName(typed.absolutePath()).toStdString(),
                                               QFile::encodeName(typed.fileName()).toStdString());
    // An empty result means no match. A directory that bears the name is refused too.
    if (found.empty() || !QFileInfo(QFile::decodeName(found.c_str())).isFile()) {
      DialogRunner::message(&m_frame, QString::fromLatin1(kUnableToOpenLayout), QString(),
                            PromptIcon::Information);
      return;
    }
    // The name takes the spelling found on disk, not the typed one, so the layout can be opened on
    // a file system that tells case apart.
    name = QFile::decodeName(found.c_str());
  }

  // The dialog works on this model by reference, so the person's choices are read from it
  // afterwards. It starts with the filter's state and the printer as destination.
  PrintOptionsModel options(name.toStdString(), db.filterActive, PrintDestination::Printer);
  PrintOptionsDialog dialog(options, &m_frame);
  // The conditions are asked for only after the options are accepted and only when marked there;
  // cancelling either dialog means no print.
  const bool chosen =
      DialogRunner::run(&dialog) == QDialog::Accepted &&
      (!options.conditionsMarked || runConditionsDialog(m_ws, number, QStringLiteral("Print Conditions"),
                                                        m_frame.accessLevel(), &m_frame));
  if (chosen) {
    if (const std::optional<PrintOutput> output = chooseOutput(options.destination, &m_frame)) {
      PrintRequest request = options.request();
      // The listing options come from the program settings, replacing whatever the options model
      // put in the request.
      request.listingOptions = m_settings.reportDefaults;
      runPrint(m_ws, number, request, *output, &m_frame);
    }
  }
  // The Database is looked up again before the window is touched, as it may be gone after the
  // dialogs and the run. The state is also read afresh, and a summary view is left alone.
  if (m_ws.database(number) && window->state() != DatabaseWindow::Summary) window->reload(index, record);
  m_frame.updateMenus();
}

// Fills only the fields its destination needs and gives nothing when a file dialog is cancelled.
// Screen needs neither printer nor path.
std::optional<PrintOutput> PrintCommands::chooseOutput(PrintDestination destination, QWidget* parent) {
  PrintOutput output;
  output.destination = destination;
  switch (destination) {
    case PrintDestination::Screen:
      return output;
    case PrintDestination::File: {
      const std::optional<QString> path = chooseFile(parent, QStringLiteral("Print to File"), false);
      if (!path) return std::nullopt;
      output.path = *path;
      // For "list.pdf" the printer becomes the PDF printer; for "list.txt" or plain "list" it
      // stays empty and runPrint writes a text file.
      if (isPdfName(*path)) output.printer = QString::fromLatin1(PrinterProfile::kPdfPrinter);
      return output;
    }
    case PrintDestination::Printer:
      // The default printer is looked up on each call, so a change made in Printer Setup can take
      // effect with the next print.
      output.printer = PrinterProfile::deviceName(PrinterProfile::defaultDevice());
      if (PrinterProfile::isPdf(output.printer)) {
        const std::optional<QString> path = chooseFile(parent, QStringLiteral("Print to PDF"), true);
        if (!path) return std::nullopt;
        output.path = *path;
      }
      return output;
  }
  // Reached only for a value outside the cases above.
  return std::nullopt;
}

int PrintCommands::runPrint(Workspace& ws, int number, const PrintRequest& request, const PrintOutput& output,
                            QWidget* parent) {
  Database* db = ws.database(number);
  // A number without a Database ends here, before a progress dialog opens.
  if (!db) return static_cast<int>(JobResult::Cancelled);
  // The opening takes the destination from the request, while the device below is picked from
  // `output`; a caller must give both the same one.
  const int destination = static_cast<int>(request.destination);
  const JobOpening opening{
      JobKind::Printing, (request.useConditions ? 100 : 0) + destination, request.copies, {}};
  // A run with conditions passes 100 plus the destination's number, one without passes the number
  // alone. The title's fixed part takes 11 of the 80 characters, leaving 69 for the name.
  return ProgressDialog::runJob(
      // The name is a path in the file system's encoding (UTF-8) or a listing's name; cut by
      // characters, not bytes, as printTitle would cut it.
      opening, (QStringLiteral("Printing:  ") + QString::fromStdString(request.name)).left(80),
      [&ws, db, &request, &output](ProgressDialog& host) {
        // The request and the output are captured by reference, so the job must be over before
        // this function returns; it may not be kept for later.
        PrintJob job(ws, *db, request, host, ws.prompter());
        if (output.destination == PrintDestination::Screen) {
          ScreenPrinterDevice screen(host);
          return job.run(screen);
        }
        // A PDF name falls through to the printer branch, since a PDF is made by a QPrinter and
        // not written as text lines.
        if (output.destination == PrintDestination::File && !isPdfName(output.path)) {
          TextFileDevice file(output.path);
          return job.run(file);
        }
        std::unique_ptr<QPrinter> printer = PrinterProfile::makePrinter(output.printer, output.path);
        // The device holds a bare pointer to the printer. Declared after it, the device is
        // destroyed first and never outlives what it points to.
        QtPrinterDevice device(printer.get());
        return job.run(device);
      },
      parent);
}

void PrintCommands::printerSetupCommand() {
  runPrinterDialog(PrinterProfile::installed(), &m_frame);
  m_frame.updateMenus();
}

}  // namespace qb::ui
