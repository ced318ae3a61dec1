// EXTENDED: the long-text dialog driven through its controls and through the DialogRunner.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/platform/Clock.h"
#include "ui/support/DialogScriptTest.h"
#include "ui/window/ExtendedDialog.h"

namespace qb {
namespace {

using ui::DialogRunner;
using ui::ExtendedDialog;

// These tests work the long-text dialog by button and keyboard and check the text it would store.
// Its controls are found by object name, "id" and a number: 101 is the editor, 1 OK, 2 Cancel, 102
// Field, 103 Date, 104 Time and 105 Restore. Text passes through two forms: CR LF and code page
// 437 where it is stored, single line ends and Unicode in the editor, so results are compared
// after the way back. The last test goes through runExtendedDialog with scripted answers.
QPlainTextEdit* editor(QWidget* dialog) { return dialog->findChild<QPlainTextEdit*>("id101"); }
QPushButton* button(QWidget* dialog, int id) {
  return dialog->findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
}

class ExtendedDialogTest : public test::DialogScriptTest {
 protected:
  // 7 March 2026, 09:05:04. Single-digit parts show the zero padding, and a day that differs from
  // the month shows which comes first.
  FixedClock clock{LocalDateTime{2026, 3, 7, 9, 5, 4}};
};

TEST_F(ExtendedDialogTest, ButtonsFillTheTextAndGiveTheFocusBack) {
  // After the caption and the text come the previous record's text for Field, the text for
  // Restore, and the date order: true gives 07.03.2026, false 03-07-2026.
  ExtendedDialog dialog("Notes", "first line\r\nsecond", std::string("before"), "stored text", true, clock);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_EQ(dialog.objectName(), "EXTENDED");
  EXPECT_EQ(dialog.windowTitle(), "Notes");
  QPlainTextEdit* edit = editor(&dialog);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->toPlainText(), "first line\nsecond") << "CR LF shown as one line end";
  for (int id : {102, 103, 104, 105, 1000, 1, 2}) ASSERT_NE(button(&dialog, id), nullptr) << id;
  EXPECT_EQ(button(&dialog, 102)->text(), "&Field");
  EXPECT_EQ(button(&dialog, 105)->text(), "Re&store");

  struct Step {
    int id;
    QString expected;
  };
  // Field and Restore replace the whole text (selected, so that typing replaces it); Date and
  // Time go in at the caret, replacing the selection.
  const Step steps[] = {
      {102, "before"}, {103, "07.03.2026"}, {104, "07.03.202609:05:04"}, {105, "stored text"}};
  // Each step starts from the text the last one left. Field leaves "before" selected, so Date
  // replaces it; Date leaves the caret at its end with nothing selected, so Time is appended.
  for (const Step& s : steps) {
    QTest::mouseClick(button(&dialog, s.id), Qt::LeftButton);
    EXPECT_EQ(edit->toPlainText(), s.expected) << s.id;
    EXPECT_TRUE(button(&dialog, 1)->isDefault()) << "OK is the default again after " << s.id;
    EXPECT_TRUE(edit->hasFocus()) << "the text has the focus again after " << s.id;
  }
  EXPECT_TRUE(edit->textCursor().hasSelection()) << "Restore selects the text";
  QTest::keyClicks(edit, "new");
  // Return must start a new line in the editor, although OK is the default button.
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClicks(edit, "line");
  EXPECT_EQ(dialog.text(), "new\r\nline");
}

TEST_F(ExtendedDialogTest, FieldNeedsAPreviousRecordAndUsDatesAreMonthFirst) {
  ExtendedDialog dialog("Notes", "", std::nullopt, "", false, clock);
  EXPECT_FALSE(button(&dialog, 102)->isEnabled());
  QTest::mouseClick(button(&dialog, 103), Qt::LeftButton);
  EXPECT_EQ(editor(&dialog)->toPlainText(), "03-07-2026");
}

TEST_F(ExtendedDialogTest, TheTextIsHeldToWhatOneBlockStores) {
  // Input beyond 1260 stored characters is refused, as an edit control at its limit refuses it.
  ExtendedDialog dialog("Notes", std::string(1258, 'a'), std::nullopt, "", true, clock);
  QPlainTextEdit* edit = editor(&dialog);
  edit->moveCursor(QTextCursor::End);
  // 1258 characters plus b and c make 1260, the limit, so d is refused.
  QTest::keyClicks(edit, "bcd");
  EXPECT_EQ(dialog.text(), std::string(1258, 'a') + "bc");
  // A line end takes two of them.
  QTest::keyClick(edit, Qt::Key_Backspace);
  // Back to 1258, which leaves room for exactly one line end.
  QTest::keyClick(edit, Qt::Key_Backspace);
  edit->moveCursor(QTextCursor::Start);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(dialog.text(), "\r\n" + std::string(1258, 'a'));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(dialog.text(), "\r\n" + std::string(1258, 'a'));
  // The editor counts a line end as one position though it is stored as two characters, so the
  // caret is at 1, not 2.
  EXPECT_EQ(edit->textCursor().position(), 1) << "the caret stays where the refused input went";
  // A previous text too long for the block (a damaged one) is cut as well.
  ExtendedDialog longer("Notes", "", std::string(1300, 'x'), "", true, clock);
  QTest::mouseClick(button(&longer, 102), Qt::LeftButton);
  EXPECT_EQ(longer.text(), std::string(1260, 'x'));
}

TEST_F(ExtendedDialogTest, OkGivesAChangedTextOnly) {
  struct Case {
    const char* what;
    std::function<int(QDialog*)> answer;
    // No value means there is nothing to store, after Cancel and after OK on an unchanged text
    // alike.
    std::optional<std::string> result;
  };
  const auto typeAndPress = [](const char* typed, int id) {
    return [typed, id](QDialog* d) {
      editor(d)->moveCursor(QTextCursor::End);
      QTest::keyClicks(editor(d), typed);
      button(d, id)->click();
      // Accepted is returned even when Cancel was clicked, so the expected results hold only if
      // the clicked button decides.
      return int(QDialog::Accepted);
    };
  };
  // The space after \x82 matters: a hex escape takes in every hex digit that follows, so a letter
  // such as "a" placed right behind it would become part of the number.
  const Case cases[] = {
      {"typed, OK", typeAndPress("!", 1), std::string("caf\x82 au lait!")},
      {"typed, Cancel", typeAndPress("!", 2), std::nullopt},
      {"untouched, OK", typeAndPress("", 1), std::nullopt},
      {"Restore to the same text, OK",
       [](QDialog* d) {
         button(d, 105)->click();
         button(d, 1)->click();
         return int(QDialog::Accepted);
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    DialogRunner::scriptNext(c.answer);
    // Stored text is code page 437: 0x82 is e-acute.
    const auto result = ui::runExtendedDialog(nullptr, "Notes", "caf\x82 au lait", std::nullopt,
                                              "caf\x82 au lait", false, clock);
    // The first case also shows that byte 0x82 survives the way into the editor and back.
    EXPECT_EQ(result, c.result) << c.what;
  }
}

}  // namespace
}  // namespace qb
