// File > Print in the program, end to end on a small Database: the commands' dialogs in order,
// the output on a PDF file, a text file and the screen, and what the window shows afterwards.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QRadioButton>

#include "core/layout/DatabaseRef.h"
#include "core/layout/Layout.h"
#include "core/layout/LayoutFile.h"
#include "core/layout/PrintJob.h"
#include "core/menus/MenuRules.h"
#include "core/platform/FileSystem.h"
#include "support/FakeJobHost.h"
#include "support/ScriptedPrompter.h"
#include "ui/locate/LocateFixture.h"
#include "ui/printing/PrintingSupport.h"
#include "ui/shell/QtPrinters.h"
#include "ui/shell/Screenshot.h"
#include "ui/window/PrintCommands.h"

namespace qb {
namespace {

using test::LocateTest;
using ui::DialogRunner;

class PrintCommandsTest : public LocateTest {
 protected:
  void SetUp() override {
    LocateTest::SetUp();
    test::useSettingsFolder(folder() + "settings");
    new ui::PrintCommands(*frame, ws, *windows, settings);  // owned by the frame
  }

  QString path(const char* name) const { return QString::fromStdString(folder() + name); }

  // Answers PRNOPT: the destination radio `destination`, the conditions box unmarked, then OK.
  static void answerOptions(PrintDestination destination, QString* caption = nullptr) {
    DialogRunner::scriptNext([destination, caption](QDialog* d) {
      EXPECT_EQ(d->objectName(), "PRNOPT");
      if (caption) *caption = d->windowTitle();
      control<QRadioButton>(d, static_cast<int>(destination))->click();
      control<QCheckBox>(d, 120)->setChecked(false);
      click(d, 1);
      return int(QDialog::Accepted);
    });
  }
  // Answers the save dialog with `file`.
  static void answerSave(const QString& file) {
    DialogRunner::scriptNext([file](QDialog* d) {
      auto* chooser = qobject_cast<QFileDialog*>(d);
      EXPECT_NE(chooser, nullptr);
      if (chooser) chooser->selectFile(file);
      return int(QDialog::Accepted);
    });
  }

  // A label file for Cards: `across` labels of Name over City, 14 wide, one blank between and
  // one line after each, pages of `linesPerPage` lines.
  void writeLabels(const std::string& path, int number, int across, int linesPerPage) {
    Layout l;
    l.kind = LayoutKind::Label;
    l.database = static_cast<uint8_t>(number);
    l.width = 14;
    l.lineCount = 2;
    l.line(1) = std::string(14, ' ');
    l.line(2) = "at            ";
    auto item = [](int code, int line, int column, int width) {
      LayoutItem it;
      it.databaseRef = kOwnDatabaseRef;
      it.code = static_cast<uint8_t>(code);
      it.valueWidth = it.displayWidth = static_cast<uint8_t>(width);
      it.column = static_cast<uint8_t>(column);
      it.line = static_cast<uint8_t>(line);
      return it;
    };
    l.item(1) = item(1, 1, 0, 12);
    l.item(2) = item(2, 2, 3, 10);
    l.labelOptions.labelsAcross = static_cast<uint8_t>(across);
    l.labelOptions.labelWidth = 14;
    l.labelOptions.spacesAfter = 1;
    l.labelOptions.labelHeight = 2;
    l.labelOptions.linesAfter = 1;
    l.labelOptions.leftMargin = 2;
    l.labelOptions.topMargin = 1;
    l.labelOptions.linesPerPage = static_cast<uint8_t>(linesPerPage);
    l.refs = numberDatabaseRefs(ws, number);
    ASSERT_TRUE(writeLayoutFile(realFileSystem(), path, l).ok());
  }

  // The text device's pages for the same print, run by the engine on the window's Database.
  std::vector<QStringList> textDevicePages(const std::string& name, int number) {
    test::FakeJobHost host;
    test::ScriptedPrompter quiet;
    PrintRequest request;
    request.name = name;
    request.listingOptions = settings.reportDefaults;
    PrintJob job(ws, *ws.database(number), request, host, quiet);
    TextPrinterDevice text;
    EXPECT_EQ(job.run(text), JobResult::Completed);
    return test::textPages(QString::fromStdString(text.output()));
  }
};

// Print Design to a file named ".pdf": PRNOPT, the save dialog, the run; the PDF reads as the
// text device's output of the same print. A layout file that does not exist is refused.
TEST_F(PrintCommandsTest, DesignPrintsToAPdfFileLikeTheTextDevice) {
  makeCards(7);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  QString caption;
  answerOptions(PrintDestination::File, &caption);
  answerSave(path("design.pdf"));
  frame->command(cmd::PrintDesign);
  settle();
  EXPECT_EQ(caption, "Printing");
  const std::vector<QStringList> read = test::pdfPages(path("design.pdf"));
  ASSERT_FALSE(read.empty());
  const std::vector<QStringList> expected = textDevicePages("Design", w->databaseNumber());
  EXPECT_EQ(test::printedPages(read), test::printedPages(expected));

  // The same to a text file: the text device's output itself.
  answerOptions(PrintDestination::File);
  answerSave(path("design.txt"));
  frame->command(cmd::PrintDesign);
  settle();
  QFile text(path("design.txt"));
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  EXPECT_EQ(test::textPages(QString::fromUtf8(text.readAll())), expected);

  QString refused;
  answerFile(path("missing.lbl"));
  DialogRunner::scriptNext([&](QDialog* box) {
    refused = qobject_cast<QMessageBox*>(box)->text();
    return int(QMessageBox::Ok);
  });
  frame->command(cmd::PrintLabels);
  EXPECT_EQ(refused, "Unable to open this File.");
}

// Print Labels on the default printer, the PDF printer: the Open File dialog, PRNOPT (the
// conditions box starts marked for a layout), the PDF file's name, the count; the PDF's pages
// hold the text device's lines for the same labels. The typed name finds the file whatever the
// case of its letters.
TEST_F(PrintCommandsTest, LabelsOnThePdfPrinter) {
  makeCards(7);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  // The file's name differs in case from the typed one, as names of Databases may.
  writeLabels(folder() + "Cards.LBL", w->databaseNumber(), 3, 7);
  bool conditionsMarked = false;
  answerFile(path("cards.lbl"));
  DialogRunner::scriptNext([&](QDialog* d) {
    conditionsMarked = control<QCheckBox>(d, 120)->isChecked();
    control<QCheckBox>(d, 120)->setChecked(false);
    click(d, 1);
    return int(QDialog::Accepted);
  });
  answerSave(path("labels"));  // the PDF printer gives the name its extension
  QString count;
  DialogRunner::scriptNext([&](QDialog* box) {
    count = qobject_cast<QMessageBox*>(box)->text();
    return int(QMessageBox::Ok);
  });
  frame->command(cmd::PrintLabels);
  settle();
  EXPECT_TRUE(conditionsMarked);
  EXPECT_EQ(count, "7 Records printed.");
  const std::vector<QStringList> expected = textDevicePages(folder() + "Cards.LBL", w->databaseNumber());
  ASSERT_EQ(expected.size(), 2u);  // three rows of three lines on pages of seven
  EXPECT_EQ(expected[0][1], "  Name01         Name02         Name03");
  const std::vector<QStringList> read = test::pdfPages(path("labels.pdf"));
  EXPECT_EQ(test::printedPages(read), test::printedPages(expected));
  // Kept beside the screenshots, to be looked at.
  QFile::remove(QStringLiteral(QB_SCREENSHOT_DIR "/print_labels.pdf"));
  QFile::copy(path("labels.pdf"), QStringLiteral(QB_SCREENSHOT_DIR "/print_labels.pdf"));
}

// Print Table to the screen: the pages appear full-screen and the run ends with its count; the
// window is back on its record afterwards.
TEST_F(PrintCommandsTest, TableOnTheScreen) {
  makeCards(5);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  w->navigationRequest(ui::NavigationStep::Next);
  settle();
  const std::string before = currentName(w);
  test::ScreenPauses keys;
  keys.atFirstPause = [](ui::ProgressDialog& d) { test::saveScreenshot(&d, "print_screen_table"); };
  answerOptions(PrintDestination::Screen);
  QString count;
  DialogRunner::scriptNext([&](QDialog* box) {
    count = qobject_cast<QMessageBox*>(box)->text();
    return int(QMessageBox::Ok);
  });
  frame->command(cmd::PrintTable);
  settle();
  ASSERT_FALSE(keys.pauses.empty());
  EXPECT_EQ(keys.pauses.back().status, "Printing completed - press any key to continue");
  EXPECT_TRUE(keys.pauses.back().lines.join('\n').contains("Name05"))
      << keys.pauses.back().lines.join('\n').toStdString();
  EXPECT_EQ(count, "5 Records printed.");
  EXPECT_EQ(currentName(w), before);
}

}  // namespace
}  // namespace qb
