#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "core/layout/PrintJob.h"

namespace qb {
struct ProgramSettings;
class Workspace;
}  // namespace qb

namespace qb::ui {

class AppFrame;
class DatabaseWindow;
class DatabaseWindows;

// Where a print run's lines go once the print options are chosen: the Screen, a text file, or a
// printer (a CUPS printer by name, or the PDF printer writing `path`).
struct PrintOutput {
  qb::PrintDestination destination = qb::PrintDestination::Printer;
  QString printer;  // device name of the printer (Printer, and File to a PDF: "PDF")
  QString path;     // the file written (File; Printer when the printer is the PDF printer)
};

// File > Print (1051-1056) and Printer Setup (106). A print command takes what it prints (the
// design, the summary, labels or a report from a layout file chosen with the Open File dialog,
// the table, the current record's form), runs the print options (PRNOPT) and, when asked, the
// print conditions, chooses the output file when one is needed, runs the print in the progress
// dialog and reads the current record again. The window has left Edit mode before.
class PrintCommands : public QObject {
  Q_OBJECT

 public:
  PrintCommands(AppFrame& frame, Workspace& ws, DatabaseWindows& windows, const ProgramSettings& settings);

  void printCommand(int id);
  void printerSetupCommand();

  // Runs `request` for Database `number` in the progress dialog (job kind 10) on `output`; the
  // dialog's result (1 done or cancelled by the person, 2 not started or failed).
  static int runPrint(Workspace& ws, int number, const qb::PrintRequest& request, const PrintOutput& output,
                      QWidget* parent);
  // Where a request's output goes: a save dialog for the File destination (".pdf" gives PDF) and
  // for the default printer when it is the PDF printer. Nothing when the person cancels.
  static std::optional<PrintOutput> chooseOutput(qb::PrintDestination destination, QWidget* parent);

 private:
  AppFrame& m_frame;
  Workspace& m_ws;
  DatabaseWindows& m_windows;
  const ProgramSettings& m_settings;
};

}  // namespace qb::ui
