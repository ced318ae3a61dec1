// The layout designer in the program: a label, a report and a form designed by typing and
// clicking into a real DesignWindow, saved, and checked against bytes the tests build and against
// what the printing run makes of them; Save on a full disk; closing; the mouse.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <cstring>

#include "core/database/Database.h"
#include "core/layout/LayoutFile.h"
#include "core/layout/PrintJob.h"
#include "core/menus/MenuRules.h"
#include "support/FakeJobHost.h"
#include "support/FaultyFileSystem.h"
#include "support/ScriptedPrompter.h"
#include "ui/layout/DesignWindow.h"
#include "ui/layout/LayoutDesignCommands.h"
#include "ui/locate/LocateFixture.h"
#include "ui/printing/PrintingSupport.h"
#include "ui/shell/QtPrinters.h"
#include "ui/shell/Screenshot.h"

namespace qb {
namespace {

using test::field;
using test::indexOn;
using test::LocateTest;
using ui::DesignWindow;
using ui::DialogRunner;

// Offsets of the layout files' parts, counted here from their descriptions.
constexpr size_t kLineSize = 256;
constexpr size_t kItemSize = 291;
constexpr size_t kLabelLines = 10;   // format byte, 9 option bytes
constexpr size_t kReportLines = 11;  // format byte, 8 option bytes, 16-bit line count

// The bytes of an item record: reference, code, type, format, decimals, value width, display
// width, column, line, summary reference, summary field, four flags, the name (20), the formula.
std::string itemRecord(int ref, int code, int type, int format, int valueWidth, int displayWidth, int column,
                       int line, const std::string& name, int summaryRef = 0, int summaryField = 0) {
  std::string r(kItemSize, '\0');
  const int head[] = {ref,          code,   type, format,     0,           valueWidth,
                      displayWidth, column, line, summaryRef, summaryField};
  for (size_t i = 0; i < std::size(head); ++i) r[i] = static_cast<char>(head[i]);
  std::memcpy(&r[15], name.data(), name.size());
  return r;
}

// A line buffer: the text and zeros to 256 bytes.
std::string lineBuffer(const std::string& text) { return text + std::string(kLineSize - text.size(), '\0'); }

class DesignWindowTest : public LocateTest {
 protected:
  void SetUp() override {
    LocateTest::SetUp();
    test::useSettingsFolder(folder() + "settings");
    new ui::LayoutDesignCommands(*frame, ws, settings);  // owned by the frame
  }

  QString path(const char* name) const { return QString::fromStdString(folder() + name); }
  std::string bytesOf(const char* name) const {
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
  }

  DesignWindow* designer() const { return dynamic_cast<DesignWindow*>(frame->activeChild()); }

  // Mode > Design > Labels or Report on `file`, chosen in the Open File dialog.
  DesignWindow* design(int command, const char* file) {
    answerFile(path(file));
    frame->command(command);
    settle();
    return designer();
  }

  void type(const QString& text) { QTest::keyClicks(designer(), text); }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(designer(), key, modifiers);
  }
  // A click on a cell, which puts the caret there.
  void clickCell(int column, int line) {
    DesignWindow* d = designer();
    QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, d->cellPosition(column, line) + QPoint(1, 1));
  }

  // Answers the FIELDS dialog ("Insert Field") with the entry `entry`.
  static void answerInsertField(const QString& entry) {
    DialogRunner::scriptNext([entry](QDialog* d) {
      EXPECT_EQ(d->objectName(), "FIELDS");
      EXPECT_EQ(d->windowTitle(), "Insert Field");
      auto* list = control<QListWidget>(d, 101);
      const QList<QListWidgetItem*> found =
          list ? list->findItems(entry, Qt::MatchExactly) : QList<QListWidgetItem*>{};
      EXPECT_EQ(found.size(), 1) << entry.toStdString();
      if (!found.isEmpty()) list->setCurrentItem(found.first());
      click(d, 1);
      return int(QDialog::Accepted);
    });
  }
  // Answers DSNFLD with OK, after choosing the summarized field `summarized` when given.
  static void answerAttributes(const QString& summarized = {}) {
    DialogRunner::scriptNext([summarized](QDialog* d) {
      EXPECT_EQ(d->objectName(), "DSNFLD");
      if (!summarized.isEmpty()) {
        auto* list = control<QListWidget>(d, 122);
        const auto found = list->findItems(summarized, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (!found.isEmpty()) list->setCurrentItem(found.first());
      }
      click(d, 1);
      return int(QDialog::Accepted);
    });
  }
  // Insert Field (F7) with the entry `entry`, the attributes dialog answered OK.
  void insertField(const QString& entry, const QString& summarized = {}) {
    answerInsertField(entry);
    answerAttributes(summarized);
    press(Qt::Key_F7);
  }
  static void answerOptions(PrintDestination destination) {
    DialogRunner::scriptNext([destination](QDialog* d) {
      EXPECT_EQ(d->objectName(), "PRNOPT");
      control<QRadioButton>(d, static_cast<int>(destination))->click();
      click(d, 1);
      return int(QDialog::Accepted);
    });
  }
  static void answerSave(const QString& file) {
    DialogRunner::scriptNext([file](QDialog* d) {
      if (auto* chooser = qobject_cast<QFileDialog*>(d)) chooser->selectFile(file);
      return int(QDialog::Accepted);
    });
  }

  // The text device's pages for printing the layout file `file` of Database `number`.
  std::vector<QStringList> printedFile(const char* file, int number) {
    test::FakeJobHost host;
    test::ScriptedPrompter quiet;
    PrintRequest request;
    request.name = folder() + file;
    request.listingOptions = settings.reportDefaults;
    PrintJob job(ws, *ws.database(number), request, host, quiet);
    TextPrinterDevice text;
    EXPECT_EQ(job.run(text), JobResult::Completed);
    return test::printedPages(test::textPages(QString::fromStdString(text.output())));
  }
};

// A label made from nothing: text typed, two fields inserted with F7, saved with F2. The file
// holds what was typed and placed; printing it gives each card's name and city.
TEST_F(DesignWindowTest, LabelDesignedFromNothingIsSavedAndPrints) {
  makeCards(3);
  ui::DatabaseWindow* cards = openWindow("Cards");
  ASSERT_NE(cards, nullptr);
  settings.labelDefaults = LabelOptions{0, 0, 1, 20, 20, 0, 3, 1, 0};
  ASSERT_NE(design(cmd::DesignLabels, "Names.lbl"), nullptr);
  EXPECT_EQ(frame->mode(), ProgramMode::LabelDesign);
  EXPECT_EQ(frame->currentMenu(), MenuId::LblRpt);
  EXPECT_EQ(ws.activeDatabase, cards->databaseNumber());

  type("To: ");
  insertField("Name");
  press(Qt::Key_Down);
  press(Qt::Key_Home);
  type("in ");
  insertField("City");
  EXPECT_EQ(frame->statusText(), QString::fromUtf8("Label Design  ·  Line: 2  ·  Col: 4  ·  Ins"));
  test::saveScreenshot(frame.get(), QStringLiteral("design-label"));
  press(Qt::Key_F2);
  settle();
  EXPECT_EQ(designer(), nullptr);
  EXPECT_EQ(frame->mode(), ProgramMode::View);
  EXPECT_EQ(frame->activeChild(), cards);

  std::string expected(1, '\0');
  expected += std::string("\x00\x00\x01\x14\x14\x00\x03\x01\x00", 9);
  expected += lineBuffer("To:" + std::string(17, ' '));
  expected += lineBuffer("in" + std::string(18, ' '));
  expected += lineBuffer(std::string(20, ' '));
  expected += '\x02';
  expected += itemRecord(14, 1, 1, 1, 12, 12, 4, 1, "Name");
  expected += itemRecord(14, 2, 1, 2, 10, 10, 3, 2, "City");
  EXPECT_EQ(bytesOf("names.lbl"), expected);

  const std::vector<QStringList> pages = printedFile("names.lbl", cards->databaseNumber());
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages[0],
            (QStringList{"To: Name01", "in CITY1", "To: Name02", "in CITY2", "To: Name03", "in CITY3"}));
}

// A report with a record line and a group foot added with Insert Line at the end (the question
// answered Yes, the type chosen in LINES), a <Sum> of Amount on the foot. The test print to a
// text file runs the layout in memory; Save writes the lines, their types and the items.
TEST_F(DesignWindowTest, ReportWithGroupFootAndSumTestPrintsAndSaves) {
  makeDatabase("Sales",
               {field("Region", FieldType::Character, "G", 6), field("Amount", FieldType::Numeric, "G", 5)},
               {indexOn("Byregion", 1)}, {{"East", "10"}, {"East", "5"}, {"West", "7"}});
  ui::DatabaseWindow* sales = openWindow("Sales");
  ASSERT_NE(sales, nullptr);
  settings.reportDefaults = ReportOptions{0, 0, 24, 60, {1, 0, 0, 0}};
  ASSERT_NE(design(cmd::DesignReport, "Totals.rpt"), nullptr);
  EXPECT_EQ(frame->mode(), ProgramMode::ReportDesign);

  insertField("Region");
  clickCell(10, 1);
  insertField("Amount");

  QStringList offered;
  DialogRunner::scriptNext(int(QMessageBox::Yes));  // "Insert at end of Report?"
  DialogRunner::scriptNext([&offered](QDialog* d) {
    EXPECT_EQ(d->objectName(), "LINES");
    EXPECT_EQ(d->windowTitle(), "Insert Line");
    auto* list = control<QListWidget>(d, 101);
    for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
    list->setCurrentRow(offered.indexOf("  Group 1 Foot"));
    click(d, 1);
    return int(QDialog::Accepted);
  });
  press(Qt::Key_F5);
  EXPECT_EQ(DialogRunner::shownTexts(), QStringList{"Insert at end of Report?"});
  EXPECT_EQ(offered, (QStringList{"      Record", "     Group 4 Foot", "    Group 3 Foot", "   Group 2 Foot",
                                  "  Group 1 Foot", " Page Foot", "Report Foot"}));
  clickCell(0, 2);
  type("Total");
  clickCell(10, 2);
  insertField("<Sum>", "Amount");
  test::saveScreenshot(frame.get(), QStringLiteral("design-report"));

  answerOptions(PrintDestination::File);
  answerSave(path("totals.txt"));
  DialogRunner::scriptNext(int(QMessageBox::Ok));  // "3 Records printed."
  frame->command(cmd::TestPrint);
  settle();
  QFile out(path("totals.txt"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const std::vector<QStringList> pages =
      test::printedPages(test::textPages(QString::fromLocal8Bit(out.readAll())));
  ASSERT_FALSE(pages.empty());
  // Amount right-aligned in its 5 columns from column 10, the sum in its 14.
  EXPECT_EQ(pages[0], (QStringList{"East         10", "East          5", "Total" + QString(17, ' ') + "15",
                                   "West          7", "Total" + QString(18, ' ') + "7"}));

  press(Qt::Key_F2);
  settle();
  EXPECT_EQ(designer(), nullptr);
  const std::string bytes = bytesOf("totals.rpt");
  const size_t types = kReportLines + 2 * kLineSize;
  ASSERT_EQ(bytes.size(), types + 200 + 1 + 3 * kItemSize);
  EXPECT_EQ(bytes.substr(0, kReportLines), std::string("\x00\x00\x00\x18\x3C\x01\x00\x00\x00\x02\x00", 11));
  EXPECT_EQ(bytes.substr(kReportLines + kLineSize, kLineSize), lineBuffer("Total" + std::string(19, ' ')));
  EXPECT_EQ(bytes.substr(types, 3), std::string("\x07\x0C\x00", 3));
  EXPECT_EQ(bytes[types + 200], '\x03');
  const size_t items = types + 201;
  EXPECT_EQ(bytes.substr(items, kItemSize), itemRecord(14, 1, 1, 1, 6, 6, 0, 1, "Region"));
  EXPECT_EQ(bytes.substr(items + kItemSize, kItemSize), itemRecord(14, 2, 2, 1, 5, 5, 10, 1, "Amount"));
  EXPECT_EQ(bytes.substr(items + 2 * kItemSize, kItemSize),
            itemRecord(0, 255, 2, 1, 14, 14, 10, 2, "<Sum>", 14, 2));
}

// Reset lays the three fields of Cards out on lines 1, 3 and 5; Save puts that form into the
// design file, and the Database window's form view shows it at once.
TEST_F(DesignWindowTest, FormResetAndSavedIsShownByTheDatabaseWindow) {
  makeCards(2, true);
  ui::DatabaseWindow* cards = openWindow("Cards");
  ASSERT_NE(cards, nullptr);
  frame->command(cmd::DesignForm);
  settle();
  ASSERT_NE(designer(), nullptr);
  EXPECT_EQ(designer()->kind(), LayoutKind::Form);
  EXPECT_EQ(frame->mode(), ProgramMode::FormDesign);
  EXPECT_EQ(frame->currentMenu(), MenuId::Form);
  // The caret stays in view: Ctrl+End scrolls to the last of the 200 lines.
  press(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(designer()->editor().caretLine(), 200);
  EXPECT_EQ(designer()->firstLine() + designer()->visibleLines() - 1, 200);
  press(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(designer()->firstLine(), 1);
  frame->command(cmd::LayoutReset);
  test::saveScreenshot(frame.get(), QStringLiteral("design-form"));
  press(Qt::Key_F2);
  settle();
  EXPECT_EQ(designer(), nullptr);

  frame->command(cmd::FormView);
  settle();
  ASSERT_EQ(cards->formItemCount(), 6);
  EXPECT_EQ(cards->formItemName(1), "Name:");
  // The fields right of their names, in one column, two form rows apart.
  EXPECT_GT(cards->formItemRect(4).left(), cards->formItemRect(1).right());
  EXPECT_EQ(cards->formItemRect(6).left(), cards->formItemRect(4).left());
  EXPECT_EQ(cards->formItemRect(5).top() - cards->formItemRect(4).top(), 2 * cards->metrics().formRowHeight);

  // What the design file holds (the window closed): positions are the layout's column + 3.
  frame->currentSubWindow()->close();
  settle();
  SilentPrompter quiet;
  Workspace reader(quiet);
  ASSERT_TRUE(openDatabase(reader, folder(), "Cards", 1, OpenFailure::Quiet, Access::Read).ok());
  const Database& saved = *reader.database(reader.activeDatabase);
  ASSERT_EQ(saved.formLabels.size(), 3u);
  ASSERT_EQ(saved.formFields.size(), 3u);
  const char* names[] = {"Name:", "City:", "Born:"};
  for (size_t i = 0; i < 3; ++i) {
    const int line = static_cast<int>(2 * i + 1);
    EXPECT_EQ(saved.formLabels[i].column, 10) << i;  // "Name" ends at column 10, ":" at 11
    EXPECT_EQ(saved.formLabels[i].row, line) << i;
    EXPECT_EQ(saved.formLabels[i].text, names[i]) << i;
    EXPECT_EQ(saved.formFields[i].column, 16) << i;
    EXPECT_EQ(saved.formFields[i].row, line) << i;
    EXPECT_EQ(saved.formFields[i].field, i + 1) << i;
  }
}

// Save on a full disk: the message, the designer stays open with the design, and the old file is
// as it was; Abort then leaves without writing.
TEST_F(DesignWindowTest, SaveOnAFullDiskKeepsTheOldFileAndTheDesigner) {
  makeCards(1);
  test::FaultyFileSystem disk;
  Workspace full(prompter, Workspace::kPageSlots, disk);
  ASSERT_TRUE(openDatabase(full, folder(), "Cards", 1, OpenFailure::Quiet).ok());
  const int number = full.activeDatabase;
  const std::string file = folder() + "old.lbl";
  Layout layout;
  ASSERT_TRUE(readLayoutForDesign(full, number, file, LayoutKind::Label, settings.labelDefaults,
                                  settings.reportDefaults, layout)
                  .ok());
  layout.line(1).replace(0, 3, "Old");
  ASSERT_TRUE(writeLayoutFile(realFileSystem(), file, layout).ok());
  const std::string before = bytesOf("old.lbl");

  auto* window = new DesignWindow(*frame, full, settings, number, layout, path("old.lbl"));
  window->showAsSubWindow(frame->addDesignWindow(window, "old.lbl", LayoutKind::Label));
  settle();
  type("New");
  disk.failWrite(1, test::FaultyFileSystem::Fault::DiskFull, true);
  DialogRunner::scriptNext(int(QMessageBox::Ok));
  press(Qt::Key_F2);
  settle();
  EXPECT_EQ(DialogRunner::shownTexts(), QStringList{"Unable to save this Design."});
  EXPECT_EQ(designer(), window);
  EXPECT_EQ(window->layout().line(1).substr(0, 6), "NewOld");
  EXPECT_EQ(bytesOf("old.lbl"), before);

  disk.clear();
  press(Qt::Key_F2, Qt::AltModifier);
  settle();
  EXPECT_EQ(designer(), nullptr);
  EXPECT_EQ(bytesOf("old.lbl"), before);
  closeDatabase(full, number);
}

// The mouse: the status strip names the item under the pointer, a drag moves the item (not onto
// another), a double click opens its attributes. Closing the window any other way than Save or
// Abort is refused.
TEST_F(DesignWindowTest, MouseMovesItemsAndOnlySaveOrAbortCloses) {
  makeCards(1);
  ui::DatabaseWindow* cards = openWindow("Cards");
  ASSERT_NE(cards, nullptr);
  settings.labelDefaults = LabelOptions{0, 0, 1, 20, 30, 0, 3, 1, 0};
  ASSERT_NE(design(cmd::DesignLabels, "drag.lbl"), nullptr);
  insertField("Name");
  clickCell(20, 1);
  insertField("City");
  DesignWindow* d = designer();
  QWidget* view = d->viewport();
  const auto at = [d](int column, int line) { return d->cellPosition(column, line) + QPoint(2, 2); };

  QTest::mouseMove(view, at(3, 1));
  EXPECT_EQ(frame->statusText(), "Name");
  QTest::mouseMove(view, at(3, 3));
  EXPECT_TRUE(frame->statusText().startsWith("Label Design"));

  // Held at its fourth cell, Name goes to line 2, column 5; then onto City it cannot go.
  QTest::mousePress(view, Qt::LeftButton, {}, at(3, 1));
  QTest::mouseMove(view, at(8, 2));
  QTest::mouseRelease(view, Qt::LeftButton, {}, at(8, 2));
  const auto placed = [d](const char* name) {
    for (int s = 1; s <= d->layout().usedSlots(); ++s)
      if (d->layout().item(s).name == name)
        return std::pair<int, int>(d->layout().item(s).column, d->layout().item(s).line);
    return std::pair<int, int>(-1, -1);
  };
  EXPECT_EQ(placed("Name"), (std::pair<int, int>(5, 2)));
  QTest::mousePress(view, Qt::LeftButton, {}, at(5, 2));
  QTest::mouseMove(view, at(20, 1));
  QTest::mouseRelease(view, Qt::LeftButton, {}, at(20, 1));
  EXPECT_EQ(placed("Name"), (std::pair<int, int>(5, 2)));
  EXPECT_EQ(placed("City"), (std::pair<int, int>(20, 1)));

  QString caption;
  DialogRunner::scriptNext([&caption](QDialog* dialog) {
    caption = dialog->windowTitle();
    return int(QDialog::Rejected);
  });
  QTest::mouseDClick(view, Qt::LeftButton, {}, at(22, 1));
  EXPECT_TRUE(caption.endsWith("City")) << caption.toStdString();

  frame->currentSubWindow()->showNormal();
  settle();
  EXPECT_TRUE(frame->currentSubWindow()->isMaximized());
  frame->currentSubWindow()->close();
  frame->command(cmd::CloseAll);
  frame->close();
  settle();
  EXPECT_EQ(designer(), d);
  EXPECT_TRUE(frame->isVisible());

  press(Qt::Key_F2, Qt::AltModifier);
  settle();
  EXPECT_EQ(designer(), nullptr);
  EXPECT_EQ(frame->activeChild(), cards);
  EXPECT_EQ(frame->mode(), ProgramMode::View);
  EXPECT_EQ(ws.activeDatabase, cards->databaseNumber());
  EXPECT_FALSE(QFile::exists(path("drag.lbl")));
}

// Options: the options dialog of the kind under its designer caption, on the layout's options;
// OK applies the edited copy (a label 3 lines high made 2, a report 24 wide made 30).
TEST_F(DesignWindowTest, OptionsEditTheLayoutsOwnOptions) {
  makeCards(1);
  ASSERT_NE(openWindow("Cards"), nullptr);
  settings.labelDefaults = LabelOptions{0, 0, 1, 20, 20, 0, 3, 1, 0};
  settings.reportDefaults = ReportOptions{0, 0, 24, 60, {0, 0, 0, 0}};
  struct Case {
    int command;
    const char* file;
    const char* caption;
    int box;
    const char* value;
  };
  for (const Case& c : {Case{cmd::DesignLabels, "o.lbl", "Label Options", 114, "2"},
                        Case{cmd::DesignReport, "o.rpt", "Report Options", 106, "30"}}) {
    ASSERT_NE(design(c.command, c.file), nullptr) << c.file;
    QString caption;
    DialogRunner::scriptNext([&caption, c](QDialog* d) {
      caption = d->windowTitle();
      if (auto* box = control<QLineEdit>(d, c.box)) box->setText(c.value);
      click(d, 1);
      return int(QDialog::Accepted);
    });
    frame->command(cmd::LayoutOptions);
    EXPECT_EQ(caption, c.caption);
    const Layout& l = designer()->layout();
    if (l.kind == LayoutKind::Label)
      EXPECT_EQ(std::pair(int(l.width), int(l.lineCount)), std::pair(20, 2));
    else
      EXPECT_EQ(std::pair(int(l.width), int(l.reportOptions.reportWidth)), std::pair(30, 30));
    press(Qt::Key_F2, Qt::AltModifier);
    settle();
  }
}

}  // namespace
}  // namespace qb
