// The database design dialog (DSNBASE) in the program: a Database designed from nothing through
// Open Database and filled in its window, redesigns through Mode > Design > Database with the
// records carried over, cancelled redesigns leaving every file as it was, and the refused widths.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/database/Restructure.h"
#include "core/menus/MenuRules.h"
#include "support/FolderSnapshot.h"
#include "support/TempDir.h"
#include "ui/dialogs/DesignDialog.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/ProgressDialog.h"
#include "ui/shell/Screenshot.h"
#include "ui/shell/UiPrompter.h"
#include "ui/support/DialogScriptTest.h"
#include "ui/window/DatabaseWindow.h"
#include "ui/window/DatabaseWindows.h"
#include "ui/window/DesignCommands.h"
#include "ui/window/FieldEditor.h"
#include "ui/windows/WindowsTestSupport.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::field;
using test::indexOn;
using test::settle;
using ui::DialogRunner;

// Drives an open DSNBASE as a person would: each box is typed and left with Return.
class Dsnbase {
 public:
  // The dialog is borrowed, so this helper must not be used after the dialog is gone.
  explicit Dsnbase(QDialog* dialog) : m_d(dialog) {}

  QListWidget* list() const { return m_d->findChild<QListWidget*>("id101"); }
  QLineEdit* box(int id) const { return m_d->findChild<QLineEdit*>(QStringLiteral("id%1").arg(id)); }
  QComboBox* combo(int id) const { return m_d->findChild<QComboBox*>(QStringLiteral("id%1").arg(id)); }
  // The finds are not checked for null, so an id passed to these helpers must belong to a control
  // of the right kind.
  QString label(int id) const { return m_d->findChild<QLabel*>(QStringLiteral("id%1").arg(id))->text(); }
  void click(int id) const { m_d->findChild<QPushButton*>(QStringLiteral("id%1").arg(id))->click(); }

  // Rows count from 1 here, as the dialog numbers them, and from 0 in the list: row(2) selects
  // index 1.
  void row(int n) const { list()->setCurrentRow(n - 1); }
  void type(int id, const QString& text) const {
    QLineEdit* edit = box(id);
    edit->setText(text);
    // Return makes the dialog take the text; setText() alone would only change what the box shows.
    QTest::keyClick(edit, Qt::Key_Return);
  }
  void choose(int id, int listPosition) const {
    QComboBox* c = combo(id);
    c->setCurrentIndex(listPosition - 1);
    // A change of index from code does not send activated(), so the user's choice is signalled by
    // hand.
    emit c->activated(listPosition - 1);
  }
  // A field on the selected row: name, type, format (list positions), decimals, width.
  void field(const QString& name, int type = 1, int format = 1, int decimals = -1, int width = 0) const {
    // "this->" is needed because the parameter `type` hides the method. The type is chosen before
    // the format, since a format position depends on it: 3 is Commas for Numeric but C for Date.
    // Arguments left at their defaults touch no control.
    this->type(102, name);
    if (type != 1) choose(103, type);
    if (format != 1) choose(104, format);
    if (decimals >= 0) this->type(105, QString::number(decimals));
    if (width > 0) this->type(106, QString::number(width));
  }

 private:
  QDialog* m_d;
};

// Presses Esc in the next progress dialog once its job has started.
class EscapeInNextJob : public QObject {
 public:
  // A filter on the application sees the events of every widget in this thread, so the progress
  // dialog can be caught though the test never holds a pointer to it.
  EscapeInNextJob() { qApp->installEventFilter(this); }
  ~EscapeInNextJob() override { qApp->removeEventFilter(this); }
  bool pressed = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<ui::ProgressDialog*>(watched);
    // Only the first progress dialog shown is taken; m_armed keeps a second Show event from
    // sending another Esc.
    if (dialog && event->type() == QEvent::Show && !m_armed) {
      m_armed = true;
      // Twice deferred: the dialog starts its job from a zero timer of its own, queued after
      // this one; the second one fires while the job polls for input.
      QTimer::singleShot(0, dialog, [this, dialog] {
        // The dialog is the context of both timers, so one still waiting is dropped if the dialog
        // is destroyed first.
        QTimer::singleShot(0, dialog, [this, dialog] {
          // Noted before the key goes out, so a test can tell an Esc during the job from one that
          // came too early.
          pressed = dialog->jobStarted();
          QTest::keyClick(dialog, Qt::Key_Escape);
        });
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool m_armed = false;
};

// A main window with its workspace and commands over a temporary folder. Tests queue scripts for
// the dialogs, start them by a command or by opening a path, close the window, and then check the
// files with stored() and fieldNames().
class DesignDialogTest : public test::DialogScriptTest {
 protected:
  void SetUp() override {
    test::DialogScriptTest::SetUp();
    frame.setAccessLevel(AccessLevel::Security);
    frame.resize(900, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }
  void TearDown() override {
    // The database windows are closed and the events this leaves are handled while the frame,
    // workspace and settings still exist.
    for (QMdiSubWindow* w : frame.mdiArea()->subWindowList()) w->close();
    settle();
    test::DialogScriptTest::TearDown();
  }

  std::string folder() const { return dir.path().string() + "/"; }
  QString path(const std::string& file) const { return QString::fromStdString(dir.file(file)); }

  // Field f of every record in record order, read from the files by a Workspace of its own, and
  // the field names.
  std::vector<std::string> stored(const std::string& name, int f) {
    SilentPrompter quiet;
    Workspace reader(quiet);
    if (!openDatabase(reader, folder(), name, 1, OpenFailure::Quiet, Access::Read).ok()) return {"<none>"};
    Database& db = *reader.database(reader.activeDatabase);
    std::vector<std::string> values;
    if (f > db.fieldCount()) return {"<no field>"};
    // Records are numbered from 1 and recordCount() is one past the last, so a count of 4 means
    // records 1 to 3. Deleted records are skipped, and field f sits at index f - 1.
    for (int32_t r = 1; r < db.dataFile.recordCount(); ++r)
      if (isLiveRecord(db, r) && loadRecord(db, r))
        values.push_back(db.currentValues[static_cast<size_t>(f - 1)]);
    closeDatabase(reader, db.databaseNumber);
    return values;
  }
  // Reads the design alone, without opening the data. Each field becomes one string of name, type
  // letter, format and width, such as "Amount N Fix. 2 8"; the list is empty when the design can't
  // be read.
  std::vector<std::string> fieldNames(const std::string& name) {
    SilentPrompter quiet;
    Workspace reader(quiet);
    auto db = constructDatabase(reader, folder(), name, 0, 1);
    if (!readDesign(*db)) return {};
    std::vector<std::string> names;
    for (const FieldDef& f : db->fields)
      names.push_back(f.trimmedName() + " " + typeLetter(f.type) + " " + f.format + " " +
                      std::to_string(f.width));
    return names;
  }

  // Cards: Name, Qty (Character holding numbers), City; indexed by Name; three records.
  void makeCards() {
    // The records are stored as Cyd, Ann, Bob, but the index on Name puts Ann first in the window.
    // Qty holds a plain number, one with a leading space and an empty value, so a change to
    // Numeric meets all three.
    test::makeDatabase(
        folder(), "cards",
        {field("Name", FieldType::Character, "G", 12), field("Qty", FieldType::Character, "G", 6),
         field("City", FieldType::Character, "G", 10)},
        {indexOn("Names", 1)}, {}, {{"Cyd", "12", "Oslo"}, {"Ann", " 7.5", "Rome"}, {"Bob", "", "Nice"}});
  }
  ui::DatabaseWindow* openCards() {
    // Null means that the path could not be opened or no window came of it; callers assert on that
    // before using the window.
    if (!windows.openPath(path("cards.dsn")) || windows.windows().empty()) return nullptr;
    return windows.windows().front();
  }

  // Members are built in this order and destroyed in reverse: the frame, workspace and settings
  // must exist before the two objects below that are given them, and the folder goes last.
  test::TempDir dir;
  ui::UiPrompter prompter;
  Workspace ws{prompter};
  ProgramSettings settings;
  ui::AppFrame frame;
  ui::DatabaseWindows windows{frame, ws, settings};
  ui::DesignCommands design{frame, ws, settings};
};

TEST_F(DesignDialogTest, ADatabaseDesignedFromNothingOpensInAWindowAndTakesARecord) {
  QString caption;
  // The script runs inside openPath() below and captures locals by reference, so what it saw can
  // be checked afterwards.
  DialogRunner::scriptNext([&](QDialog* d) {
    caption = d->windowTitle();
    const Dsnbase dsn(d);
    dsn.field("Name", 1, 1, -1, 20);
    dsn.row(2);
    dsn.field("Amount", 2, 2, 2, 8);  // Numeric, Fixed
    dsn.row(3);
    dsn.field("Born", 3, 3);  // Date, C
    dsn.row(1);
    test::saveScreenshot(d, "dsnbase-new");
    dsn.click(1);
    return int(QDialog::Accepted);
  });
  // There is no newbase.dsn yet, so opening it brings up the design dialog first and then a window
  // on the result.
  ASSERT_TRUE(windows.openPath(path("newbase.dsn")));
  EXPECT_EQ(caption, "Designing Database:  newbase");
  EXPECT_EQ(ws.database(0), nullptr) << "the scratch record is released";
  // Born was given no width; the 10 comes with the Date type.
  EXPECT_EQ(fieldNames("newbase"),
            (std::vector<std::string>{"Name C Genera 20", "Amount N Fix. 2 8", "Born D C - Da 10"}));
  ASSERT_EQ(windows.windows().size(), 1u);
  ui::DatabaseWindow* w = windows.windows().front();
  EXPECT_EQ(w->name(), "Newbase");

  // The record goes in by way of the window: edit mode, a new record, Tab from Name to Amount,
  // then save.
  frame.command(cmd::EditMode);
  frame.command(cmd::InsertRecord);
  ASSERT_NE(w->fieldEditor(), nullptr);
  QTest::keyClicks(w->fieldEditor(), "Ann");
  QTest::keyClick(w->fieldEditor(), Qt::Key_Tab);
  QTest::keyClicks(w->fieldEditor(), "12.5");
  frame.command(cmd::SaveKey);
  EXPECT_EQ(w->state(), ui::DatabaseWindow::View);
  // The window is closed before stored() opens the same files.
  w->subWindow()->close();
  settle();
  // Values are stored at full field width: "Ann" is padded on the right to 20 characters, while
  // 12.5 gets two decimals and is padded on the left to 8.
  EXPECT_EQ(stored("newbase", 1), std::vector<std::string>{"Ann" + std::string(17, ' ')});
  EXPECT_EQ(stored("newbase", 2), std::vector<std::string>{"   12.50"});
}

TEST_F(DesignDialogTest, WidthsBelowFourteenKeepTheDialogOpenUntilWidened) {
  bool stayed = false;
  bool listHasFocus = false;
  DialogRunner::scriptNext([&](QDialog* d) {
    const Dsnbase dsn(d);
    // One field of width 13, just below the least total of 14.
    dsn.field("Code", 1, 1, -1, 13);
    // The message box opens during the click on OK, so its answer must be queued before it.
    DialogRunner::scriptNext(QMessageBox::Ok);  // "Field Widths must total at least 14."
    dsn.click(1);
    // result() is 0 both before a dialog ends and after it is rejected, so visibility is what
    // shows that it is still open.
    stayed = d->isVisible() && d->result() == 0;
    listHasFocus = d->focusWidget() == dsn.list();
    dsn.type(106, "14");
    dsn.click(1);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(windows.openPath(path("codes.dsn")));
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(listHasFocus);
  EXPECT_EQ(DialogRunner::shownTexts(), QStringList{"Field Widths must total at least 14."});
  EXPECT_EQ(fieldNames("codes"), std::vector<std::string>{"Code C Genera 14"});
}

TEST_F(DesignDialogTest, DownAndUpInABoxTakeItAndMoveToTheNextOrPreviousRow) {
  int rowAfterUp = 0;
  DialogRunner::scriptNext([&](QDialog* d) {
    const Dsnbase dsn(d);
    QLineEdit* name = dsn.box(102);
    name->setFocus();
    // Down takes the name and moves on: Name in row 1, City in row 2, Zip in row 3, which leaves
    // row 4 current. Up then returns to row 3.
    for (const char* typed : {"Name", "City", "Zip"}) {
      QTest::keyClicks(name, typed);
      QTest::keyClick(name, Qt::Key_Down);
    }
    QTest::keyClick(name, Qt::Key_Up);
    rowAfterUp = dsn.list()->currentRow() + 1;
    QLineEdit* width = dsn.box(106);
    width->setFocus();
    // The row already has a width of 1, so it is selected for the typed 12 to replace it.
    width->selectAll();
    QTest::keyClicks(width, "12");
    QTest::keyClick(width, Qt::Key_Up);  // takes 12 for Zip, then stands on City
    dsn.click(1);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(windows.openPath(path("typed.dsn")));
  EXPECT_EQ(rowAfterUp, 3);
  // Fields left alone have width 1, and 1 + 1 + 12 gives exactly the required 14.
  EXPECT_EQ(fieldNames("typed"),
            (std::vector<std::string>{"Name C Genera 1", "City C Genera 1", "Zip C Genera 12"}));
}

TEST_F(DesignDialogTest, TheDialogShowsTheRowsOfTheDatabaseAndScrollsTheGridWithTheList) {
  makeCards();
  ASSERT_NE(openCards(), nullptr);
  int helpTopic = 0;
  ws.activeDatabase = windows.windows().front()->databaseNumber();
  // The dialog is built and shown directly, without a script, so the checks can run one after
  // another while it stays open.
  ui::DesignDialog dialog(ws, ws.activeDatabase, true, &frame);
  QObject::connect(&dialog, &ui::DesignDialog::helpRequested, [&](int topic) { helpTopic = topic; });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const Dsnbase dsn(&dialog);
  EXPECT_EQ(dialog.objectName(), "DSNBASE");
  EXPECT_EQ(dialog.windowTitle(), "Designing Database:  Cards");
  ASSERT_EQ(dsn.list()->count(), 120);
  EXPECT_EQ(dsn.list()->item(0)->text(), "  1");
  EXPECT_EQ(dsn.list()->item(119)->text(), "120");
  // gridText() takes row and column from 0, so row 1 is the second field. Column 0 is the name, 1
  // the type, 2 the format and 4 the width.
  EXPECT_EQ(dialog.gridText(1, 0), "Qty");
  EXPECT_EQ(dialog.gridText(1, 1), "Char");
  EXPECT_EQ(dialog.gridText(1, 4), "6");

  dsn.row(2);
  EXPECT_EQ(dsn.box(102)->text(), "Qty");
  dsn.choose(103, 2);  // Numeric
  dsn.choose(104, 3);  // Commas
  EXPECT_TRUE(dsn.box(105)->isEnabled());
  dsn.type(105, "6");
  EXPECT_EQ(dsn.label(107), "0-18");
  EXPECT_EQ(dsn.label(108), " 8-24");
  // Qty had width 6. Six decimals raise the least width to 8, so the box follows without anything
  // being typed.
  EXPECT_EQ(dsn.box(106)->text(), "8");
  EXPECT_EQ(dialog.gridText(1, 1), "Num");
  EXPECT_EQ(dialog.gridText(1, 2), "Commas");
  dsn.choose(103, 3);  // Date: no decimals, no typed width
  EXPECT_FALSE(dsn.box(105)->isEnabled());
  EXPECT_FALSE(dsn.box(106)->isEnabled());
  EXPECT_EQ(dsn.label(108), "10");

  // Insert before row 2 and Delete it again through the side buttons.
  dsn.click(322);
  EXPECT_EQ(dialog.gridText(1, 0), "");
  EXPECT_EQ(dialog.gridText(2, 0), "Qty");
  // The inserted empty row is deleted again, which moves Qty back from row 3 to row 2.
  dsn.click(323);
  EXPECT_EQ(dialog.gridText(1, 0), "Qty");

  // A duplicate name is asked again in the input box.
  QString asked;
  // Queued before the name is typed, because Return opens the input box and waits for its answer.
  DialogRunner::scriptNext([&asked](QDialog* input) {
    asked = input->windowTitle() + "|" + input->findChild<QLabel*>("id100")->text();
    input->findChild<QLineEdit*>("id101")->setText("Place");
    return int(QDialog::Accepted);
  });
  dsn.row(3);
  // City in row 3 is given the name of field 1 in capitals: names that differ only in case count
  // as duplicates.
  dsn.type(102, "NAME");
  EXPECT_EQ(asked, "Duplicate Field Name|New Field Name:");
  EXPECT_EQ(dsn.box(102)->text(), "Place");
  EXPECT_EQ(dialog.gridText(2, 0), "Place");

  // The grid follows the list's first visible row.
  dsn.list()->verticalScrollBar()->setValue(100);
  QApplication::processEvents();
  EXPECT_EQ(dialog.firstVisibleRow(), 101);
  // gridText() counts from the first visible row, so after the scroll row 0 is database row 101,
  // which is empty, and not the field Name.
  EXPECT_EQ(dialog.gridText(0, 0), "");
  dsn.list()->verticalScrollBar()->setValue(0);
  EXPECT_EQ(dialog.gridText(2, 0), "Place");

  dsn.click(1000);
  EXPECT_EQ(helpTopic, 9);
  test::saveScreenshot(&dialog, "dsnbase-cards");
  // The dialog is left by cancelling, so the edits above are not put into the design.
  dialog.reject();
}

TEST_F(DesignDialogTest, ARedesignCarriesTheRecordsIntoTheNewDesign) {
  makeCards();
  ui::DatabaseWindow* w = openCards();
  ASSERT_NE(w, nullptr);
  DialogRunner::scriptNext([&](QDialog* d) {
    const Dsnbase dsn(d);
    dsn.row(2);
    // The order matters: the type decides which formats there are, and the format whether decimals
    // may be typed.
    dsn.choose(103, 2);  // Qty becomes Numeric, Fixed, 2 decimals, width 8
    dsn.choose(104, 2);
    dsn.type(105, "2");
    dsn.type(106, "8");
    dsn.row(3);
    dsn.type(102, "Town");
    // Both questions are asked during the click on OK, in this order, so both answers are queued
    // before it.
    DialogRunner::scriptNext(QMessageBox::Yes);  // Continue anyway?
    DialogRunner::scriptNext(QMessageBox::Yes);  // Keep previous Table and Form?
    dsn.click(1);
    return int(QDialog::Accepted);
  });
  frame.command(cmd::DesignDatabase);
  EXPECT_EQ(DialogRunner::shownTexts(), (QStringList{QString::fromLatin1(kDesignChangedQuestion),
                                                     QString::fromLatin1(kKeepLayoutQuestion)}));
  // The window took the reopened Database, in the new design, on its index.
  ASSERT_EQ(windows.windows().size(), 1u);
  // The same window object lives on through the redesign, so `w` may still be used below.
  ASSERT_EQ(windows.windows().front(), w);
  EXPECT_EQ(w->database().field(2).type, FieldType::Numeric);
  EXPECT_EQ(w->columnName(3), "Town");
  // Painting the window brings its cells up to date before their text is read. Row 1 is Ann, the
  // second record stored, because the window follows the index on Name.
  w->grab();
  EXPECT_EQ(w->cellText(1, 1).trimmed(), "Ann");
  EXPECT_EQ(w->cellText(1, 2).trimmed(), "7.50");
  w->subWindow()->close();
  settle();
  EXPECT_EQ(fieldNames("cards"),
            (std::vector<std::string>{"Name C Genera 12", "Qty N Fix. 2 8", "Town C Genera 10"}));
  // In record order the texts "12", " 7.5" and "" become numbers 8 characters wide; the empty one
  // becomes blanks, not 0.00.
  EXPECT_EQ(stored("cards", 2), (std::vector<std::string>{"   12.00", "    7.50", "        "}));
  EXPECT_EQ(stored("cards", 3), (std::vector<std::string>{"Oslo      ", "Rome      ", "Nice      "}));
  // No design or data file under this working name may remain once the redesign is done.
  EXPECT_FALSE(fs::exists(dir.path() / "$$$$$$$$.dsn"));
  EXPECT_FALSE(fs::exists(dir.path() / "$$$$$$$$.dta"));
}

TEST_F(DesignDialogTest, ACancelledRedesignLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    bool continueAnyway;  // the answer to "... Continue anyway?"
  };
  // The first round stops at the first question, before any job runs. The second agrees to it and
  // then cancels the conversion while it is running.
  for (const Case c : {Case{"No to Continue anyway?", false}, Case{"the conversion cancelled", true}}) {
    SCOPED_TRACE(c.what);
    DialogRunner::clearScript();
    // Each round starts from an empty folder and a new cards database. The window of the round
    // before was closed at the end of the loop, so its files are no longer in use.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    makeCards();
    ui::DatabaseWindow* w = openCards();
    ASSERT_NE(w, nullptr);
    // Taken with the database open, as is the one after the command, so both show the files in the
    // same state of use.
    const auto before = test::folderSnapshot(dir.path());
    // Lives for one round only. In the first round no progress dialog appears, so it does nothing.
    EscapeInNextJob escape;
    DialogRunner::scriptNext([&](QDialog* d) {
      const Dsnbase dsn(d);
      dsn.row(1);
      // Widening Name from 12 to 30 is a real change of design, so the dialog asks whether to
      // continue.
      dsn.type(106, "30");
      DialogRunner::scriptNext(c.continueAnyway ? QMessageBox::Yes : QMessageBox::No);
      if (c.continueAnyway) {
        DialogRunner::scriptNext(QMessageBox::Yes);  // Keep previous Table and Form?
        // This answers the question that Esc raises in the running job; Yes ends the conversion.
        DialogRunner::scriptNext(QMessageBox::Yes);  // Cancel processing?
      }
      dsn.click(1);
      return int(QDialog::Accepted);
    });
    frame.command(cmd::DesignDatabase);
    if (c.continueAnyway) {
      EXPECT_TRUE(escape.pressed) << "Esc came while the job ran";
      // The question about cancelling comes third, after "Continue anyway?" and the one about
      // keeping the layout. value(2) gives an empty string when there were fewer, so a missing
      // question fails the check without an index error.
      EXPECT_EQ(DialogRunner::shownTexts().value(2), QString::fromLatin1(kRedesignCancelQuestion));
    }
    EXPECT_EQ(test::folderSnapshot(dir.path()), before);
    ASSERT_EQ(windows.windows().size(), 1u);
    // The window must still refer to the database the workspace holds under its number, not to one
    // released during the attempt.
    EXPECT_EQ(&w->database(), ws.database(w->databaseNumber()));
    EXPECT_EQ(w->database().field(1).width, 12);
    w->grab();
    EXPECT_EQ(w->cellText(1, 1).trimmed(), "Ann");
    // Closed here so that the next round can delete and rebuild the folder.
    w->subWindow()->close();
    settle();
  }
}

}  // namespace
}  // namespace qb
