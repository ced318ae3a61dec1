// Edit mode of the Database window: the field editor, the record life cycle and the questions.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/browse/RecordEditor.h"
#include "core/database/LongText.h"
#include "core/menus/MenuRules.h"
#include "ui/shell/Screenshot.h"
#include "ui/window/WindowFixture.h"

namespace qb {
namespace {

using test::WindowTest;
using ui::DialogRunner;

// Sends the text as key events, so it passes through the editor's own input handling instead of
// being set directly. A failed ASSERT returns from this helper only; the calling test carries on
// after it.
void type(ui::DatabaseWindow* w, const QString& text) {
  ui::FieldEditor* editor = w->fieldEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  QTest::keyClicks(editor, text);
}

// Follows one new record from insert to disk. The Tab between the two fields and SaveKey at the
// end are what carry the typed text into the record.
TEST_F(WindowTest, InsertTypeAndSaveWritesTheRecord) {
  makeCards(2);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::EditMode);
  EXPECT_EQ(w->state(), ui::DatabaseWindow::Edit);
  EXPECT_EQ(frame->mode(), ProgramMode::Edit);
  ASSERT_NE(w->fieldEditor(), nullptr);
  EXPECT_EQ(w->fieldEditor()->objectName(), "id5001");
  EXPECT_EQ(w->fieldEditor()->text(), "Name01");
  // The editor box starts two pixels above the cell it covers, so a change of the cell geometry or
  // of the editor's frame shows up here.
  EXPECT_EQ(w->fieldEditor()->geometry().top(), w->cellRect(1, 1).top() - 2);

  frame->command(cmd::InsertRecord);
  type(w, "Aaron");
  QTest::keyClick(w->fieldEditor(), Qt::Key_Tab);
  EXPECT_EQ(w->currentColumn(), 2);
  EXPECT_TRUE(w->fieldEditor()->capitals());  // City has format C: editor B
  type(w, "paris");
  EXPECT_EQ(w->fieldEditor()->text(), "PARIS");
  test::saveScreenshot(frame.get(), "window-editing");
  frame->command(cmd::SaveKey);
  EXPECT_EQ(w->state(), ui::DatabaseWindow::View);
  // The window is deleted and its events run before the files are read, because storedNames opens
  // them through another Workspace.
  delete w->subWindow();
  settle();
  // Names come back in index order, not in the order of writing: Aaron was added last but sorts
  // before Name01. The second call walks the same index, so PARIS stands in the same place as
  // Aaron.
  EXPECT_EQ(storedNames("Cards"), (std::vector<std::string>{"Aaron", "Name01", "Name02"}));
  EXPECT_EQ(storedNames("Cards", 2), (std::vector<std::string>{"PARIS", "City1", "City2"}));
}

TEST_F(WindowTest, ABlankInsertedRecordIsDeletedOnAbortAndOnMovingAway) {
  makeCards(3);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::EditMode);
  frame->command(cmd::InsertRecord);
  // The inserted record counts as live before anything is typed: 3 stored records plus the blank
  // one make 4.
  EXPECT_EQ(w->database().dataFile.liveRecordCount(), 4);
  frame->command(cmd::InsertRecord);  // still blank: no second record
  EXPECT_EQ(w->database().dataFile.liveRecordCount(), 4);
  // Moving to another record is enough to drop the blank one, so the count goes from 4 back to 3
  // without an abort.
  QTest::keyClick(w->fieldEditor(), Qt::Key_Down);
  EXPECT_EQ(w->database().dataFile.liveRecordCount(), 3);

  frame->command(cmd::InsertRecord);
  EXPECT_EQ(w->database().dataFile.liveRecordCount(), 4);
  // Unlike the move above, AbortKey also ends Edit mode, and the blank record goes with it.
  frame->command(cmd::AbortKey);
  EXPECT_EQ(w->state(), ui::DatabaseWindow::View);
  EXPECT_EQ(w->database().dataFile.liveRecordCount(), 3);

  // Abort on a stored record that was changed leaves it as stored.
  frame->command(cmd::EditMode);
  type(w, "Changed");
  // Tab leaves the changed field first, so the abort has to undo a change that the editor no
  // longer stands on.
  QTest::keyClick(w->fieldEditor(), Qt::Key_Tab);
  frame->command(cmd::AbortRecord);
  delete w->subWindow();
  settle();
  EXPECT_EQ(storedNames("Cards"), (std::vector<std::string>{"Name01", "Name02", "Name03"}));
}

// The editor needs a record to stand on, so entering Edit mode creates one: the count goes 0, 1,
// and back to 0 when the mode ends with the record still blank.
TEST_F(WindowTest, EditOnAnEmptyDatabaseAddsARecordAndLeavingRemovesIt) {
  makeCards(0);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::EditMode);
  EXPECT_EQ(w->database().dataFile.liveRecordCount(), 1);
  EXPECT_TRUE(w->fieldEditor() && w->fieldEditor()->isVisible());
  frame->command(cmd::ViewMode);
  EXPECT_EQ(w->database().dataFile.liveRecordCount(), 0);
}

TEST_F(WindowTest, ARefusedDateIsAskedAgainAndCancelEmptiesIt) {
  makeCards(1);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::EditMode);
  QTest::keyClick(w->fieldEditor(), Qt::Key_Tab);
  QTest::keyClick(w->fieldEditor(), Qt::Key_Tab);
  EXPECT_EQ(w->currentColumn(), 3);
  // Month 13 and day 45 do not exist, so the value fails as mm-dd-yyyy. The two Tabs before it
  // brought the editor from column 1 to Born, column 3.
  type(w, "13-45-2020");
  QString caption;
  QString prompt;
  // The answer has to be queued before the Tab, since leaving the field is what brings up the
  // dialog. Capturing by reference works because the dialog runs inside that keyClick, while
  // caption and prompt still exist.
  DialogRunner::scriptNext([&](QDialog* d) {
    caption = d->windowTitle();
    if (auto* label = d->findChild<QLabel*>("id100")) prompt = label->text();
    return int(QDialog::Rejected);
  });
  QTest::keyClick(w->fieldEditor(), Qt::Key_Tab);
  EXPECT_EQ(caption, "Invalid Date Entry");
  EXPECT_TRUE(prompt.endsWith("mm-dd-yyyy)")) << prompt.toStdString();
  // editValues counts from 0, so index 2 is field 3. The value is trimmed because an empty field
  // may still hold its padding.
  EXPECT_EQ(QString::fromStdString(w->database().editValues[2]).trimmed(), "");
  // Zero shows that the scripted answer was used up, which means that the dialog really appeared.
  EXPECT_EQ(DialogRunner::pendingAnswers(), 0);
}

TEST_F(WindowTest, DeleteAsksAndMovesToTheNeighbour) {
  makeCards(3);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::EditMode);
  QTest::keyClick(w->fieldEditor(), Qt::Key_Down);
  // Each answer is queued just before the command that asks for it. No must leave all 3 records,
  // and Yes to the same question then removes Name02.
  DialogRunner::scriptNext(QMessageBox::No);
  frame->command(cmd::DeleteRecord);
  EXPECT_EQ(w->database().dataFile.liveRecordCount(), 3);
  DialogRunner::scriptNext(QMessageBox::Yes);
  frame->command(cmd::DeleteRecord);
  EXPECT_TRUE(DialogRunner::shownTexts().contains("Delete highlighted Record?"));
  EXPECT_EQ(w->database().dataFile.liveRecordCount(), 2);
  // After the middle record is deleted the editor stands on the following record, Name03, and not
  // on Name01 before it.
  EXPECT_EQ(w->fieldEditor()->text(), "Name03");
  frame->command(cmd::ViewMode);
  delete w->subWindow();
  settle();
  EXPECT_EQ(storedNames("Cards"), (std::vector<std::string>{"Name01", "Name03"}));
}

TEST_F(WindowTest, CopyFieldTakesThePreviousRecordsValueAndEscRestores) {
  makeCards(3);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::EditMode);
  // The enabled state is read from the menu action, so the menus are refreshed after each move.
  // The first record has no previous one to copy from, which is why the command is off there and
  // on one record further down.
  frame->updateMenus();
  EXPECT_FALSE(frame->menuAction(MenuId::Long, cmd::CopyField)->isEnabled());
  QTest::keyClick(w->fieldEditor(), Qt::Key_Down);
  frame->updateMenus();
  EXPECT_TRUE(frame->menuAction(MenuId::Long, cmd::CopyField)->isEnabled());
  frame->command(cmd::CopyField);
  EXPECT_EQ(w->fieldEditor()->text(), "Name01");
  // Escape brings back the text the field had before the copy, Name02, and not an empty field.
  QTest::keyClick(w->fieldEditor(), Qt::Key_Escape);
  EXPECT_EQ(w->fieldEditor()->text(), "Name02");
  frame->command(cmd::ViewMode);
}

TEST_F(WindowTest, InTheFormTabWrapsAndTheEditorStandsOnTheValueBox) {
  makeCards(2, true);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::FormView);
  frame->command(cmd::EditMode);
  ASSERT_TRUE(w->fieldEditor() && w->fieldEditor()->isVisible());
  EXPECT_EQ(w->currentColumn(), 1);
  const QRect box = w->formItemRect(w->currentFormItem());
  EXPECT_TRUE(w->fieldEditor()->geometry().intersects(box));
  // Cards has three fields, so going back from column 1 wraps to 3, and the Tab after it wraps
  // from 3 to 1.
  QTest::keyClick(w->fieldEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(w->currentColumn(), 3);
  QTest::keyClick(w->fieldEditor(), Qt::Key_Tab);
  EXPECT_EQ(w->currentColumn(), 1);
  type(w, "X");
  QTest::keyClick(w->fieldEditor(), Qt::Key_Down, Qt::ControlModifier);  // next record: the change is written
  // The next record is Name02 although the record just written as X now sorts behind it; the
  // stored order below shows that new place.
  EXPECT_EQ(w->fieldEditor()->text(), "Name02");
  frame->command(cmd::ViewMode);
  delete w->subWindow();
  settle();
  EXPECT_EQ(storedNames("Cards"), (std::vector<std::string>{"Name02", "X"}));
}

// Answers EXTENDED by replacing its text with `text` and pressing OK.
void answerExtended(const QString& text) {
  // The text is captured by value because the lambda runs later, when the dialog opens, after this
  // function has returned.
  DialogRunner::scriptNext([text](QDialog* d) {
    auto* edit = d->findChild<QPlainTextEdit*>("id101");
    auto* ok = d->findChild<QPushButton*>("id1");
    EXPECT_TRUE(edit && ok);
    // EXPECT_TRUE records a failure but does not stop the lambda, so this check keeps null
    // pointers from being used.
    if (!edit || !ok) return int(QDialog::Rejected);
    edit->setPlainText(text);
    ok->click();
    return int(QDialog::Accepted);
  });
}

TEST_F(WindowTest, ALongTextIsSavedOverItsOldBlock) {
  makeDatabase("Notes",
               {test::field("Title", FieldType::Character, "G", 10),
                test::field("Notes", FieldType::Extended, "Extend", 4)},
               {test::indexOn("Notes", 1)}, {{"One"}});
  ui::DatabaseWindow* w = openWindow("Notes");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::EditMode);
  // Extended Edit is offered only while the editor stands on the Extended field, through every
  // menu update.
  QAction* extendedEdit = frame->menuAction(MenuId::Long, cmd::ExtendedEdit);
  ASSERT_NE(extendedEdit, nullptr);
  EXPECT_FALSE(extendedEdit->isEnabled());
  QTest::keyClick(w->fieldEditor(), Qt::Key_Tab);
  frame->updateMenus();
  EXPECT_TRUE(extendedEdit->isEnabled());
  answerExtended("first text\n\n");
  frame->command(cmd::ExtendedEdit);
  // The record holds only the number of the text's block in the Extended field; the text itself is
  // read through that number further down.
  const int32_t block = extendedBlockOf(w->database().editValues[1]);
  EXPECT_NE(block, 0);
  answerExtended("second, longer text");
  frame->command(cmd::ExtendedEdit);
  // The second text has 19 characters against 12 in the first, newlines included, and still keeps
  // the block number, so the reference in the record need not change.
  EXPECT_EQ(extendedBlockOf(w->database().editValues[1]), block);
  EXPECT_EQ(readExtendedText(w->database(), block), "second, longer text");
  frame->command(cmd::SaveKey);
  delete w->subWindow();
  settle();
}

}  // namespace
}  // namespace qb
