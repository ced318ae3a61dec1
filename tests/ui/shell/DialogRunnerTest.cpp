/*
 * Runs modal dialogs with no person at the screen. A test queues answers with
 * DialogRunner::scriptNext, opens a dialog through run, ask, message or a UiPrompter, and then
 * checks the result and the recorded texts. An answer is a plain result code or a callback that
 * receives the shown dialog, works it with simulated keys and clicks, and returns a code, where -1
 * keeps the result the dialog already has. Answers are taken in queue order, so they must be
 * queued before the call that opens their dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "QtPrinters.h"
#include "Screenshot.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/InputDialog.h"
#include "ui/shell/UiPrompter.h"
#include "ui/support/DialogScriptTest.h"

using qb::ui::DialogRunner;
using qb::ui::InputDialog;

namespace {

class DialogRunnerTest : public qb::test::DialogScriptTest {};

TEST_F(DialogRunnerTest, DialogThatCouldNotBeMadeShowsMemoryMessageOnceAndCountsAsCancelled) {
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The box is made inside run, so the test has no pointer to it; icon and title are copied out
  // while it is on show.
  DialogRunner::scriptNext([&](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    EXPECT_NE(box, nullptr);
    if (box) icon = box->icon();
    title = d->windowTitle();
    return QMessageBox::Ok;
  });
  // The box is answered with Ok, yet run returns Rejected, so a caller handles a dialog that could
  // not be made like one the user cancelled.
  EXPECT_EQ(DialogRunner::run(nullptr), QDialog::Rejected);
  EXPECT_EQ(DialogRunner::shownTexts(), QStringList{"Insufficient memory for this Task."});
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(icon, QMessageBox::Information);
}

TEST_F(DialogRunnerTest, QuestionsTakeScriptedAnswersInOrder) {
  DialogRunner::scriptNext(QMessageBox::Yes);
  DialogRunner::scriptNext(QMessageBox::No);
  DialogRunner::scriptNext(QMessageBox::Yes);
  // Each answer is the opposite of the default passed to ask (Yes against false, No against true),
  // so a result taken from the default button would fail here.
  EXPECT_TRUE(DialogRunner::ask(nullptr, "first?", "Q", qb::PromptIcon::Question, false));
  EXPECT_FALSE(DialogRunner::ask(nullptr, "second?", "Q", qb::PromptIcon::Question, true));
  EXPECT_TRUE(DialogRunner::ask(nullptr, "third?", "Q", qb::PromptIcon::Warning, false));
  EXPECT_EQ(DialogRunner::shownTexts(), (QStringList{"first?", "second?", "third?"}));
}

TEST_F(DialogRunnerTest, EnterPressesTheDefaultButtonAndEscapeAnswersNo) {
  struct Case {
    bool defaultYes;
    int key;
    bool expected;
  };
  // Return follows defaultYes, while Escape gives false even in the third row, where Yes is the
  // default.
  const Case cases[] = {{true, Qt::Key_Return, true},
                        {false, Qt::Key_Return, false},
                        {true, Qt::Key_Escape, false},
                        {false, Qt::Key_Escape, false}};
  for (const Case& c : cases) {
    DialogRunner::scriptNext([&](QDialog* d) {
      QTest::keyClick(d, static_cast<Qt::Key>(c.key));
      return -1;  // the key has already ended the box; its own result stands
    });
    EXPECT_EQ(DialogRunner::ask(nullptr, "Delete?", "Warning!", qb::PromptIcon::Warning, c.defaultYes),
              c.expected)
        << "defaultYes " << c.defaultYes << " key " << c.key;
  }
}

TEST_F(DialogRunnerTest, AnswerRunsInsideTheShownDialogAndMayRunNestedDialogs) {
  QDialog outer;
  outer.setObjectName("OUTER");
  bool wasVisible = false;
  // This answer belongs to outer and has already left the queue when it opens the inner message,
  // which therefore takes the Ok queued after it. Swapping the two scriptNext calls would hand Ok
  // to outer and this callback to the inner box.
  DialogRunner::scriptNext([&](QDialog* d) {
    wasVisible = d->isVisible();
    DialogRunner::message(d, "inner text", "Inner", qb::PromptIcon::Information);
    return 7;
  });
  DialogRunner::scriptNext(QMessageBox::Ok);
  // 7 is an arbitrary code that comes from the callback alone, which shows that run passes a
  // scripted result through unchanged.
  EXPECT_EQ(DialogRunner::run(&outer), 7);
  EXPECT_TRUE(wasVisible);
  EXPECT_FALSE(outer.isVisible());
  // The outer dialog leaves no entry, because a plain QDialog has no message text to record.
  EXPECT_EQ(DialogRunner::shownTexts(), QStringList{"inner text"});
}

TEST_F(DialogRunnerTest, BoxAskedDuringALongOperationShowsTheArrowAndGivesTheHourglassBack) {
  // Qt keeps override cursors on a stack. The box has to push an arrow over this hourglass and pop
  // exactly that one when it ends.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Qt::CursorShape during = Qt::BlankCursor;
  DialogRunner::scriptNext([&](QDialog*) {
    during = QApplication::overrideCursor()->shape();
    return QMessageBox::No;
  });
  DialogRunner::ask(nullptr, "Cancel processing?", "Reindex", qb::PromptIcon::Question, false);
  EXPECT_EQ(during, Qt::ArrowCursor);
  // This has to be an ASSERT, since the next line dereferences the pointer.
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Pops the test's own hourglass. The null check after it proves that ask left no extra cursor on
  // the stack, which is shared by the whole application and would carry over into later tests.
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DialogRunnerTest, UnansweredDialogUnderTestEndsAsRejectedWithoutBlocking) {
  // Stops the test before it opens a dialog that would otherwise wait for a person.
  ASSERT_TRUE(DialogRunner::unattended());
  DialogRunner::message(nullptr, "nobody reads this", "Error", qb::PromptIcon::Information);
  QDialog plain;
  plain.setWindowTitle("Plain");
  EXPECT_EQ(DialogRunner::run(&plain), QDialog::Rejected);
  const QStringList missed = DialogRunner::unanswered();
  ASSERT_EQ(missed.size(), 2);
  // A message is reported by its text and a plain dialog by its window title, in the order they
  // were shown.
  EXPECT_TRUE(missed[0].contains("nobody reads this"));
  EXPECT_TRUE(missed[1].contains("Plain"));
  DialogRunner::clearScript();
}

// --- InputDialog -------------------------------------------------------------------------

QLineEdit* editOf(QDialog* d) { return d->findChild<QLineEdit*>("id101"); }

// Types any characters, as a keyboard layout would deliver them (QTest's key names cover ASCII
// only).
void typeText(QWidget* widget, const QString& text) {
  for (QChar ch : text) {
    // The character travels as the text of the event and the key code stays unknown, because the
    // line edit inserts the text. A QChar is one UTF-16 unit, so a character beyond U+FFFF would
    // arrive as two separate halves.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
  }
}

TEST_F(DialogRunnerTest, InputDialogShowsCaptionPromptAndOfferedTextAndReturnsTypedText) {
  InputDialog dialog("c:/data/people.dsn", "New Database name:", "people", 8, false);
  EXPECT_EQ(dialog.objectName(), "INPUT");
  EXPECT_EQ(dialog.windowTitle(), "c:/data/people.dsn");
  ASSERT_NE(dialog.findChild<QLabel*>("id100"), nullptr);
  EXPECT_EQ(dialog.findChild<QLabel*>("id100")->text(), "New Database name:");
  DialogRunner::scriptNext([](QDialog* d) {
    QLineEdit* edit = editOf(d);
    EXPECT_EQ(edit->text(), "people");
    EXPECT_EQ(edit->selectedText(), "people");  // typing replaces the offered text
    // Had the offered text not been selected, the typing would have been appended and cut at the
    // limit of 8, giving "peoplest" instead of "staff".
    QTest::keyClicks(edit, "staff");
    qb::test::saveScreenshot(d, "input_plain");
    QTest::mouseClick(d->findChild<QPushButton*>("id1"), Qt::LeftButton);
    return -1;
  });
  EXPECT_EQ(DialogRunner::run(&dialog), QDialog::Accepted);
  EXPECT_EQ(dialog.text(), "staff");
}

TEST_F(DialogRunnerTest, InputDialogLimitCutsTypedAndOfferedText) {
  struct Case {
    int limit;
    QString offered;
    QString typed;
    QString expected;
  };
  // The limit applies to both sources of text: "abcdef" is cut to "abc" before a key is pressed,
  // and after "ab" a limit of 3 leaves room for just the x of "xyz".
  const Case cases[] = {{10, "", "abcdefghijklmno", "abcdefghij"},
                        {8, "", "12345678", "12345678"},
                        {3, "abcdef", "", "abc"},
                        {3, "ab", "xyz", "abx"}};
  for (const Case& c : cases) {
    InputDialog dialog("Cap", "Prompt:", c.offered, c.limit, false);
    DialogRunner::scriptNext([&](QDialog* d) {
      QLineEdit* edit = editOf(d);
      // Drops the selection and puts the cursor behind the offered text. Without it the typing
      // would replace "ab", and the last case would give "xyz" instead of "abx".
      edit->end(false);
      QTest::keyClicks(edit, c.typed);
      return QDialog::Accepted;
    });
    DialogRunner::run(&dialog);
    EXPECT_EQ(dialog.text(), c.expected) << "limit " << c.limit;
  }
}

TEST_F(DialogRunnerTest, MaskedInputShowsAsterisksAndEmptiesTheClipboardOnFocusAndEveryChange) {
  QClipboard* clipboard = QApplication::clipboard();
  // The unmasked pass is the control: the same steps must leave the clipboard alone there.
  for (bool masked : {false, true}) {
    InputDialog dialog("Quillbase", "Security Code:", "", 20, masked);
    clipboard->setText("secret");
    QStringList afterEachKey;
    QString display;
    QString afterFocus;
    DialogRunner::scriptNext([&](QDialog* d) {
      QLineEdit* edit = editOf(d);
      edit->setFocus();
      QApplication::processEvents();
      afterFocus = clipboard->text();
      for (QChar ch : QString("abc")) {
        // Filled again before each key, so that an empty clipboard afterwards is the work of that
        // one change and not of the earlier focus.
        clipboard->setText("pasted");
        QTest::keyClick(edit, ch.toLatin1());
        afterEachKey << clipboard->text();
      }
      // Something copied while the edit had the focus still cannot be pasted into a masked one.
      clipboard->setText("Z");
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
      display = edit->displayText();
      if (masked) qb::test::saveScreenshot(d, "input_masked");
      return QDialog::Accepted;
    });
    DialogRunner::run(&dialog);
    // Masking alters the display alone: text() still returns the typed "abc" while the edit shows
    // "***".
    EXPECT_EQ(dialog.text(), masked ? "abc" : "abcZ");
    if (masked) {
      EXPECT_EQ(display, "***");
      EXPECT_EQ(afterFocus, "");
      EXPECT_EQ(afterEachKey, (QStringList{"", "", ""}));
    } else {
      EXPECT_EQ(display, "abcZ");
      EXPECT_EQ(afterFocus, "secret");
      EXPECT_EQ(afterEachKey, (QStringList{"pasted", "pasted", "pasted"}));
    }
  }
}

TEST_F(DialogRunnerTest, InputRefusesCharactersThatStoredTextCannotHold) {
  InputDialog dialog("Cap", "Name:", "", 20, false);
  DialogRunner::scriptNext([](QDialog* d) {
    // A refused character is dropped by itself and the typing goes on: five characters go in, four
    // remain, and the accented e is kept.
    typeText(editOf(d), QString::fromUtf8("a\u20acb\u00e9c"));  // the euro sign has no byte
    return QDialog::Accepted;
  });
  DialogRunner::run(&dialog);
  EXPECT_EQ(dialog.text(), QString::fromUtf8("ab\u00e9c"));
}

// --- UiPrompter --------------------------------------------------------------------------

TEST_F(DialogRunnerTest, PrompterSpeaksStoredTextThroughTheRunner) {
  // The prompter takes and returns byte strings and converts them to and from QString on the way.
  // It opens its dialogs through the same runner, so the same answer queue serves it.
  qb::ui::UiPrompter prompter;
  // Byte 156 is the pound sign in stored text.
  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Error");
    return QMessageBox::Ok;
  });
  prompter.message("Price in \x9c", qb::kErrorCaption, qb::PromptIcon::Information);
  // value(0) gives an empty string when nothing was shown, so a failure is reported instead of
  // reading past the end of the list.
  EXPECT_EQ(DialogRunner::shownTexts().value(0), QString::fromUtf8("Price in \u00a3"));

  DialogRunner::scriptNext(QMessageBox::Yes);
  EXPECT_TRUE(prompter.ask("Cancel processing?", "Reindex", qb::PromptIcon::Question, false));

  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(editOf(d)->maxLength(), 8);
    EXPECT_EQ(editOf(d)->text(), QString::fromUtf8("\u00a3old"));
    editOf(d)->clear();
    typeText(editOf(d), QString::fromUtf8("\u00e9t\u00e9 and more"));
    return QDialog::Accepted;
  });
  // The limit counts characters, and the cut keeps a trailing space: the accented word (3), a
  // space, "and" and a space make 8. In the literals a hex escape runs on over following hex
  // digits, so the letter after one must not be a to f.
  EXPECT_EQ(prompter.input("Cap", "New name:", "\x9cold", 8, false),
            std::optional<std::string>("\x82t\x82 and "));

  DialogRunner::scriptNext(QDialog::Rejected);
  // Cancelling gives nullopt rather than the offered "x", so a caller can tell it from an entered
  // text.
  EXPECT_EQ(prompter.input("Cap", "New name:", "x", 8, false), std::nullopt);
}

}  // namespace
