// Global Update in the program: the UPDATE dialog's rows and insert lists, the update and the
// removal it runs, command 308 through the window, and Undo Last Bulk Change putting the files back.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMessageBox>

#include "core/database/SafetyCopy.h"
#include "core/menus/MenuRules.h"
#include "support/FolderSnapshot.h"
#include "ui/dialogs/UpdateDialog.h"
#include "ui/locate/LocateFixture.h"
#include "ui/shell/Screenshot.h"
#include "ui/window/UpdateCommands.h"

namespace qb {
namespace {

using test::field;
using test::indexOn;
using test::LocateTest;
using ui::DialogRunner;

// Items: Name (C 10), Qty (N 6), Price (N Fixed 2, 8), Notes (long text), indexed by Name.
class UpdateTest : public LocateTest {
 protected:
  void makeItems() {
    makeDatabase(
        "Items",
        {field("Name", FieldType::Character, "G", 10), field("Qty", FieldType::Numeric, "Fix. 0", 6),
         field("Price", FieldType::Numeric, "Fix. 2", 8), field("Notes", FieldType::Extended, "Extend", 4)},
        {indexOn("Items", 1)},
        {{"Clip", "    40", "    0.05"},
         {"Ink", "     3", "   10.50"},
         {"Pad", "     0", "    1.25"},
         {"Pen", "     1", "    2.00"}});
  }

  // The files as they stand with every change of the open Database on the disk.
  std::map<std::string, std::vector<unsigned char>> onDisk(Database& db) {
    EXPECT_TRUE(syncDatabase(db));
    return test::folderSnapshot(dir.path());
  }

  static void typeFormula(QDialog* d, const QString& text) {
    auto* edit = control<QLineEdit>(d, 110);
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  static void chooseField(QDialog* d, const QString& name) {
    auto* list = control<QListWidget>(d, 106);
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.front());
  }

  bool undoEnabled() const { return frame->menuAction(MenuId::Long, cmd::UndoBulkChange)->isEnabled(); }

  // Column `column` of every row the window's table shows, without surrounding blanks.
  static std::vector<std::string> shownColumn(ui::DatabaseWindow* w, int column) {
    std::vector<std::string> texts;
    for (int r = 1; r <= w->rowCount(); ++r) {
      const QString text = w->cellText(r, column).trimmed();
      if (!w->cellText(r, 1).isEmpty()) texts.push_back(text.toStdString());
    }
    return texts;
  }

  static QString rowText(QDialog* d, int n, int column) {
    return control<QLabel>(d, 400 + 10 * (n - 1) + column)->text();
  }

  // Answers the next message box, keeping its text.
  static void answerMessage(QString* text) {
    DialogRunner::scriptNext([text](QDialog* d) {
      if (auto* box = qobject_cast<QMessageBox*>(d)) *text = box->windowTitle() + ": " + box->text();
      return int(QMessageBox::Ok);
    });
  }
};

TEST_F(UpdateTest, RowsFieldsAndInsertListsEditLikeThePerson) {
  makeItems();
  ui::DatabaseWindow* w = openWindow("Items");
  ASSERT_NE(w, nullptr);
  ui::UpdateDialog dialog(ws, w->database(), frame.get());
  dialog.show();
  QDialog* d = &dialog;
  test::saveScreenshot(d, "dialog-update-empty");

  auto* rows = control<QListWidget>(d, 102);
  ASSERT_EQ(rows->count(), 12);
  EXPECT_EQ(rows->item(0)->text(), "01");
  EXPECT_EQ(rows->item(11)->text(), "12");
  EXPECT_EQ(rows->currentRow(), 0);
  auto* fields = control<QListWidget>(d, 106);
  ASSERT_EQ(fields->count(), 3);  // Notes is Extended
  EXPECT_EQ(fields->item(2)->text(), "Price");
  EXPECT_EQ(control<QListWidget>(d, 113)->count(), 4);
  EXPECT_EQ(control<QListWidget>(d, 115)->count(), 41);
  EXPECT_EQ(control<QLineEdit>(d, 110)->maxLength(), 255);

  // A row without a field keeps no formula.
  typeFormula(d, "12");
  EXPECT_EQ(dialog.table().row(1).formulaText, "");

  // Row 1: Price = {Price}*2, the name inserted by a double click, the rest typed.
  chooseField(d, "Price");
  auto* names = control<QListWidget>(d, 113);
  auto* priceName = names->findItems("Price", Qt::MatchExactly).front();
  names->setCurrentItem(priceName);
  emit names->itemDoubleClicked(priceName);
  QTest::keyClicks(control<QLineEdit>(d, 110), "*2");
  EXPECT_EQ(rowText(d, 1, 1), "Price");
  EXPECT_EQ(rowText(d, 1, 2), "{Price}*2");

  // Row 2: Name, with a function inserted at the caret by Ctrl+Enter in the function list.
  rows->setCurrentRow(1);
  chooseField(d, "Name");
  typeFormula(d, "{Name})");
  auto* edit = control<QLineEdit>(d, 110);
  edit->setCursorPosition(0);
  auto* functions = control<QListWidget>(d, 115);
  functions->setCurrentItem(functions->findItems("Lcase", Qt::MatchExactly).front());
  QTest::keyClick(functions, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(d->isVisible());  // Ctrl+Enter inserted instead of pressing OK
  EXPECT_EQ(rowText(d, 2, 2), "@Lcase({Name})");
  EXPECT_EQ(edit->cursorPosition(), 7);

  // Back on row 1: its field is selected and its formula shown with the caret at the end.
  rows->setCurrentRow(0);
  EXPECT_EQ(fields->currentItem()->text(), "Price");
  EXPECT_EQ(edit->text(), "{Price}*2");
  EXPECT_EQ(edit->cursorPosition(), 9);
  // Another field empties the row's formula.
  chooseField(d, "Qty");
  EXPECT_EQ(rowText(d, 1, 2), "");
  typeFormula(d, "{Qty}+1");
  test::saveScreenshot(d, "dialog-update");

  // Insert opens an empty row at the selected one, Delete closes it again, Clear empties all.
  click(d, 322);
  EXPECT_EQ(rowText(d, 1, 1), "");
  EXPECT_EQ(rowText(d, 2, 1), "Qty");
  EXPECT_EQ(rowText(d, 3, 2), "@Lcase({Name})");
  click(d, 323);
  EXPECT_EQ(rowText(d, 1, 2), "{Qty}+1");
  click(d, 324);
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(dialog.table().row(n).targetField, 0) << n;
  EXPECT_EQ(rowText(d, 2, 1), "");
  dialog.reject();
}

// Global Update (308) from Edit mode: the update conditions, the update dialog, the count; the
// window shows the new values and is in Edit mode again. Undo Last Bulk Change then gives back
// the exact files and is greyed once done.
TEST_F(UpdateTest, GlobalUpdateFromTheWindowThenUndoGivesBackTheExactFiles) {
  makeItems();
  ui::UpdateCommands commands(*frame, ws);
  ui::DatabaseWindow* w = openWindow("Items");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::EditMode);
  ASSERT_EQ(w->state(), ui::DatabaseWindow::Edit);
  const int number = w->databaseNumber();
  EXPECT_FALSE(undoEnabled());
  const auto before = onDisk(w->database());

  QString conditionsCaption, count;
  answerConditions([](QDialog* d) { setRow(d, 1, "", "Qty", "> ", "1"); }, &conditionsCaption);
  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(d->objectName(), "UPDATE");
    EXPECT_EQ(d->windowTitle(), "Update Values");
    chooseField(d, "Price");
    typeFormula(d, "{Price}*2");
    control<QListWidget>(d, 102)->setCurrentRow(1);
    chooseField(d, "Name");
    typeFormula(d, "@Ucase({Name})");
    click(d, 1);
    return int(QDialog::Accepted);
  });
  answerMessage(&count);
  frame->command(cmd::GlobalUpdate);
  settle();
  EXPECT_EQ(conditionsCaption, "Update Conditions");
  EXPECT_EQ(count, "Updating Records: 2 Records updated.");
  EXPECT_EQ(shownColumn(w, 3), (std::vector<std::string>{"0.10", "21.00", "1.25", "2.00"}));
  EXPECT_EQ(shownColumn(w, 1), (std::vector<std::string>{"CLIP", "INK", "Pad", "Pen"}));
  EXPECT_EQ(w->state(), ui::DatabaseWindow::Edit);
  EXPECT_TRUE(undoEnabled());

  // No keeps everything; Yes puts the files back.
  QString question;
  DialogRunner::scriptNext([&](QDialog* d) {
    question = qobject_cast<QMessageBox*>(d)->text();
    return int(QMessageBox::No);
  });
  frame->command(cmd::UndoBulkChange);
  EXPECT_EQ(question, "Restore Items as it was before the last bulk change?");
  EXPECT_TRUE(hasSafetyCopy(folder(), "Items"));
  DialogRunner::scriptNext(int(QMessageBox::Yes));
  frame->command(cmd::UndoBulkChange);
  settle();
  ASSERT_EQ(w->databaseNumber(), number);
  ASSERT_NE(ws.database(number), nullptr);
  EXPECT_EQ(&w->database(), ws.database(number));
  EXPECT_EQ(shownColumn(w, 3), (std::vector<std::string>{"0.05", "10.50", "1.25", "2.00"}));
  EXPECT_FALSE(undoEnabled());
  EXPECT_EQ(onDisk(w->database()), before);
}

// Remove... asks first: No keeps the dialog open with the row list in focus, Yes removes the
// matching records, counts them and ends the dialog with OK.
TEST_F(UpdateTest, RemoveAsksThenRemovesTheMatchingRecords) {
  makeItems();
  ui::DatabaseWindow* w = openWindow("Items");
  ASSERT_NE(w, nullptr);
  answerConditions([](QDialog* d) { setRow(d, 1, "", "Price", "< ", "2"); });
  ASSERT_TRUE(
      ui::runConditionsDialog(ws, w->databaseNumber(), "Update Conditions", AccessLevel::Edit, frame.get()));

  QStringList questions;
  QString count;
  bool stillOpen = false;
  DialogRunner::scriptNext([&](QDialog* d) {
    DialogRunner::scriptNext([&](QDialog* box) {
      questions << box->windowTitle() + ": " + qobject_cast<QMessageBox*>(box)->text();
      return int(QMessageBox::No);
    });
    click(d, 325);
    stillOpen = d->isVisible() && d->focusWidget() == control<QListWidget>(d, 102);
    DialogRunner::scriptNext(int(QMessageBox::Yes));
    answerMessage(&count);
    click(d, 325);
    return int(QDialog::Rejected);  // not used: the removal ended the dialog with OK
  });
  EXPECT_TRUE(ui::runUpdateDialog(ws, w->databaseNumber(), frame.get()));
  EXPECT_EQ(questions, QStringList{"Global Update: Remove all matching Records from Database?"});
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(count, "Removing Records: 2 Records removed.");
  w->reload(w->database().currentIndex, w->database().currentRecord);
  EXPECT_EQ(shownColumn(w, 1), (std::vector<std::string>{"Ink", "Pen"}));
  EXPECT_TRUE(hasSafetyCopy(folder(), "Items"));
  delete w->subWindow();
  settle();
  EXPECT_EQ(storedNames("Items"), (std::vector<std::string>{"Ink", "Pen"}));
}

}  // namespace
}  // namespace qb
