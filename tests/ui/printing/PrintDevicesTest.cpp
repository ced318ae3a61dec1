// The program's printing devices and dialogs: the print options (PRNOPT), the printer list
// (PRINTER) with its PDF printer, a PDF whose pages read as the text device's, and the screen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>

#include "core/layout/PrintJob.h"
#include "core/layout/PrinterDevice.h"
#include "support/TempDir.h"
#include "ui/printing/PrintOptionsDialog.h"
#include "ui/printing/PrinterDialog.h"
#include "ui/printing/PrinterProfile.h"
#include "ui/printing/PrintingSupport.h"
#include "ui/printing/QtPrinterDevice.h"
#include "ui/printing/ScreenPrinterDevice.h"
#include "ui/printing/TextFileDevice.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/ProgressDialog.h"
#include "ui/shell/QtPrinters.h"
#include "ui/shell/Screenshot.h"
#include "ui/support/DialogScriptTest.h"

namespace qb {
namespace {

using ui::DialogRunner;

template <typename T>
T* control(QWidget* d, int id) {
  T* c = d->findChild<T*>(QStringLiteral("id%1").arg(id));
  EXPECT_NE(c, nullptr) << "control " << id;
  return c;
}

class PrintDevicesTest : public test::DialogScriptTest {
 protected:
  test::TempDir dir;
  void SetUp() override {
    DialogScriptTest::SetUp();
    test::useSettingsFolder(dir.path().string() + "/settings");
  }
  QString file(const char* name) const { return QString::fromStdString(dir.path().string() + "/" + name); }
};

// The copies box follows the destination, reads back as 1..255 when it loses the focus, and the
// conditions box starts marked only for a layout of an unfiltered Database printed on paper.
TEST_F(PrintDevicesTest, PrintOptionsFollowTheirRules) {
  struct Case {
    const char* name;
    bool filtered;
    PrintDestination initial;
    bool marked, conditionsEnabled, copiesEnabled;
  };
  const Case cases[] = {
      {"Design", false, PrintDestination::Printer, false, false, true},
      {"Table", false, PrintDestination::Printer, false, true, true},
      {"/data/cards.lbl", false, PrintDestination::Printer, true, true, true},
      {"/data/cards.lbl", true, PrintDestination::Printer, false, false, true},
      {"/data/cards.rpt", false, PrintDestination::Screen, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintOptionsModel model(c.name, c.filtered, c.initial);
    ui::PrintOptionsDialog dialog(model);
    EXPECT_EQ(dialog.objectName(), "PRNOPT");
    EXPECT_EQ(dialog.windowTitle(), "Printing");
    EXPECT_TRUE(control<QRadioButton>(&dialog, static_cast<int>(c.initial))->isChecked());
    EXPECT_EQ(control<QCheckBox>(&dialog, 120)->isChecked(), c.marked);
    EXPECT_EQ(control<QCheckBox>(&dialog, 120)->isEnabled(), c.conditionsEnabled);
    EXPECT_EQ(control<QLineEdit>(&dialog, 106)->isEnabled(), c.copiesEnabled);
  }

  PrintOptionsModel model("Table", false, PrintDestination::Printer);
  DialogRunner::scriptNext([](QDialog* d) {
    auto* copies = control<QLineEdit>(d, 106);
    EXPECT_EQ(copies->text(), "1");
    EXPECT_EQ(copies->maxLength(), 3);
    const std::pair<const char*, const char*> typed[] = {
        {"0", "1"}, {"-7", "1"}, {"300", "255"}, {"x", "1"}, {"12", "12"}};
    for (const auto& [text, shown] : typed) {
      copies->setText(text);
      QFocusEvent out(QEvent::FocusOut);
      QApplication::sendEvent(copies, &out);
      EXPECT_EQ(copies->text(), shown) << text;
    }
    control<QRadioButton>(d, 103)->click();  // File: one copy, no box
    EXPECT_EQ(copies->text(), "1");
    EXPECT_FALSE(copies->isEnabled());
    control<QRadioButton>(d, 102)->click();
    EXPECT_TRUE(copies->isEnabled());
    copies->setText("999");
    test::saveScreenshot(d, "print_options");
    control<QCheckBox>(d, 120)->setChecked(true);
    QTest::mouseClick(control<QPushButton>(d, 1), Qt::LeftButton);
    return int(QDialog::Accepted);
  });
  ui::PrintOptionsDialog dialog(model);
  ASSERT_EQ(DialogRunner::run(&dialog), QDialog::Accepted);
  EXPECT_EQ(model.destination, PrintDestination::Printer);
  EXPECT_EQ(model.copies, 255);  // OK reads the box as leaving it does
  EXPECT_TRUE(model.conditionsMarked);
}

// The list shows "NAME on PORT"; OK writes the chosen printer as the default; the PDF printer is
// always installed; without printers nothing opens.
TEST_F(PrintDevicesTest, PrinterListChoosesTheDefaultPrinter) {
  const QList<ui::PrinterEntry> installed = ui::PrinterProfile::installed();
  ASSERT_FALSE(installed.isEmpty());
  EXPECT_EQ(installed.last().listText(), "PDF on file:");
  QSettings settings(QStringLiteral("Quillcor"), QStringLiteral("Quillbase"));
  EXPECT_EQ(settings.value("devices/PDF").toString(), "PDF,file:");
  if (QPrinterInfo::defaultPrinterName().isEmpty()) {  // a user without printers prints to PDF
    EXPECT_EQ(ui::PrinterProfile::defaultDevice(), "PDF,PDF,file:");
  }

  const QList<ui::PrinterEntry> entries{
      {"PCL / HP LaserJet", "HPPCL", {"LPT1:", "LPT2:"}},
      installed.last(),
  };
  QStringList shown;
  int startRow = -1;
  DialogRunner::scriptNext([&](QDialog* d) {
    EXPECT_EQ(d->objectName(), "PRINTER");
    EXPECT_EQ(d->windowTitle(), "Select Printer");
    EXPECT_NE(d->findChild<QPushButton*>("id321"), nullptr);
    EXPECT_NE(d->findChild<QPushButton*>("id1000"), nullptr);
    auto* list = control<QListWidget>(d, 102);
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    startRow = list->currentRow();
    test::saveScreenshot(d, "printer_setup");
    list->setCurrentRow(0);
    QTest::mouseClick(control<QPushButton>(d, 1), Qt::LeftButton);
    return int(QDialog::Accepted);
  });
  ui::PrinterProfile::setDefaultDevice("PDF,PDF,file:");
  EXPECT_TRUE(ui::runPrinterDialog(entries, nullptr));
  EXPECT_EQ(shown, (QStringList{"PCL / HP LaserJet on LPT1:", "PDF on file:"}));
  EXPECT_EQ(startRow, 1);  // the default's entry
  EXPECT_EQ(ui::PrinterProfile::defaultDevice(), "PCL / HP LaserJet,HPPCL,LPT1:,LPT2:");

  // Opened again, the list starts on the new default; Cancel keeps it; Setup of a printer that
  // is not installed cannot be done.
  QString setupText, setupTitle;
  DialogRunner::scriptNext([&](QDialog* d) {
    startRow = control<QListWidget>(d, 102)->currentRow();
    DialogRunner::scriptNext([&](QDialog* box) {
      setupText = qobject_cast<QMessageBox*>(box)->text();
      setupTitle = box->windowTitle();
      return int(QMessageBox::Ok);
    });
    QTest::mouseClick(control<QPushButton>(d, 321), Qt::LeftButton);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ui::runPrinterDialog(entries, nullptr));
  EXPECT_EQ(startRow, 0);
  EXPECT_EQ(setupText, "Unable to set up Printer.");
  EXPECT_EQ(setupTitle, "PCL / HP LaserJet");
  EXPECT_EQ(ui::PrinterProfile::defaultDevice(), "PCL / HP LaserJet,HPPCL,LPT1:,LPT2:");

  QString text;
  DialogRunner::scriptNext([&](QDialog* box) {
    text = qobject_cast<QMessageBox*>(box)->text();
    return int(QMessageBox::Ok);
  });
  EXPECT_FALSE(ui::runPrinterDialog({}, nullptr));
  EXPECT_EQ(text, "No Printers installed in Windows Control Panel.");
}

// The same lines, jumps and page ends on the PDF printer and on the text device give pages that
// read alike: the same lines in the same order on each page, pages where the text has them.
TEST_F(PrintDevicesTest, PdfPagesHoldTheTextDevicesLines) {
  auto print = [](PrinterDevice& device) {
    const PageSetup page{3, 2, 40, 5};
    ASSERT_TRUE(device.open("Cards", page));
    for (int i = 1; i <= 7; ++i)  // the first page ends by itself after five lines
      device.printLine("Line " + std::to_string(i) +
                       "   of   the \x81"
                       "ber list");
    device.jumpToLine(6);
    device.printLine("   indented at the foot");
    device.printLine("next page, top margin");
    device.newPage();
    device.newPage();  // an empty page
    device.printLine("last page");
    EXPECT_TRUE(device.close());
  };
  TextPrinterDevice text;
  print(text);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file("cards.pdf"));
  ui::QtPrinterDevice pdf(&printer);
  print(pdf);

  const std::vector<QStringList> expected = test::textPages(QString::fromStdString(text.output()));
  ASSERT_EQ(expected.size(), 5u);
  EXPECT_TRUE(expected[3].isEmpty());
  EXPECT_EQ(expected[0][2], QString::fromUtf8("   Line 1   of   the \u00fcber list"));
  const std::vector<QStringList> read =
      test::pdfPages(file("cards.pdf"), pdf.charWidth() * 72 / printer.resolution());
  ASSERT_EQ(read.size(), expected.size()) << "pdftotext (poppler-utils) must be installed";
  EXPECT_EQ(test::printedPages(read), test::printedPages(expected));

  // A page of 60 lines of 132 columns does not fit A4 at 10 points: the font shrinks so the
  // page stays on the paper.
  QPrinter wide(QPrinter::HighResolution);
  wide.setOutputFormat(QPrinter::PdfFormat);
  wide.setOutputFileName(file("wide.pdf"));
  wide.setPageSize(QPageSize(QPageSize::A4));
  ui::QtPrinterDevice device(&wide);
  ASSERT_TRUE(device.open("Wide", PageSetup{8, 3, 132, 60}));
  EXPECT_LT(device.font().pointSizeF(), ui::QtPrinterDevice::kPointSize);
  const QRect area = wide.pageLayout().paintRectPixels(wide.resolution());
  EXPECT_LE(140 * device.charWidth(), area.width());
  EXPECT_LE(63 * device.lineHeight(), area.height());
  device.printLine(std::string(132, 'W'));
  EXPECT_TRUE(device.close());

  // A printer that is not there, or a file that cannot be written, does not open.
  ui::QtPrinterDevice missing(nullptr);
  EXPECT_FALSE(missing.open("Cards", PageSetup{}));
  QPrinter nowhere(QPrinter::HighResolution);
  nowhere.setOutputFormat(QPrinter::PdfFormat);
  nowhere.setOutputFileName(file("no/such/folder/x.pdf"));
  ui::QtPrinterDevice unwritable(&nowhere);
  EXPECT_FALSE(unwritable.open("Cards", PageSetup{}));
}

// The text file of the File destination holds exactly the text device's output.
TEST_F(PrintDevicesTest, TextFileHoldsTheLinePrintersText) {
  ui::TextFileDevice device(file("cards.txt"));
  ASSERT_TRUE(device.open("Cards", PageSetup{2, 1, 20, 3}));
  for (const char* line : {"one", "two", "three", "four"}) device.printLine(line);
  ASSERT_TRUE(device.close());
  QFile written(file("cards.txt"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().toStdString(), "\n  one\n  two\n  three\n\f\n  four\n\f");
  ui::TextFileDevice unwritable(file("no/such/folder/x.txt"));
  EXPECT_FALSE(unwritable.open("Cards", PageSetup{}));
}

// The screen is the window's page: a page ended early waits like a full one, a full page waits
// once, and the end waits with "Printing completed" without another pause.
TEST_F(PrintDevicesTest, ScreenPausesAtEveryPageAndAtTheEnd) {
  test::ScreenPauses keys;
  keys.atFirstPause = [](ui::ProgressDialog& d) { test::saveScreenshot(&d, "print_screen_page"); };
  PageSetup page;
  int columns = 0;
  const int result = ui::ProgressDialog::runJob(
      ui::JobOpening{ui::JobKind::Printing, 104, 1, {}}, "Printing:  Screen",
      [&](ui::ProgressDialog& host) {
        ui::ScreenPrinterDevice screen(host);
        page = screen.pageSize();
        columns = host.screenColumns();
        EXPECT_TRUE(screen.ownsPageSize());
        if (!screen.open("Screen", page)) return JobResult::Failed;
        screen.printLine("Name      City");
        screen.printLine("Adams     Leeds");
        screen.newPage();  // waits with two lines shown
        for (int i = 1; i <= page.linesPerPage + 1; ++i) screen.printLine("Row " + std::to_string(i));
        screen.runCompleted();
        screen.close();
        return JobResult::Completed;
      },
      nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(page.leftMargin, 0);
  EXPECT_EQ(page.topMargin, 0);
  EXPECT_EQ(page.width, columns);
  ASSERT_GT(page.linesPerPage, 3);
  ASSERT_EQ(keys.pauses.size(), 3u);
  EXPECT_EQ(keys.pauses[0].status, "Press any key to continue");
  EXPECT_EQ(keys.pauses[0].lines.mid(0, 3), (QStringList{"Name      City", "Adams     Leeds", ""}));
  EXPECT_EQ(keys.pauses[1].status, "Press any key to continue");
  EXPECT_EQ(keys.pauses[1].lines.size(), page.linesPerPage);
  EXPECT_EQ(keys.pauses[1].lines.first(), "Row 1");
  EXPECT_EQ(keys.pauses[2].status, "Printing completed - press any key to continue");
  EXPECT_EQ(keys.pauses[2].lines, QStringList{QStringLiteral("Row %1").arg(page.linesPerPage + 1)});
}

}  // namespace
}  // namespace qb
