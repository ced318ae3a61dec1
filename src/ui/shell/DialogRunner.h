#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/host/Prompter.h"

class QDialog;
class QWidget;

namespace qb::ui {

// The one way the program runs a dialog or a message box. Going through one place gives every
// dialog the same failure rule (a dialog that could not be made counts as cancelled) and lets
// tests answer dialogs in advance instead of blocking on a modal loop.
class DialogRunner {
 public:
  // The text shown when a dialog could not be made.
  static constexpr const char* kNoMemoryText = "Insufficient memory for this Task.";

  // Runs `dialog` modally and returns its result: QDialog::Accepted / QDialog::Rejected, the
  // dialog's own code passed to done(), or for a QMessageBox the QMessageBox::StandardButton
  // pressed. The runner does not take ownership. A "&Help..." button (objectName id1000) is
  // never made the default button, so Return after pressing Help still presses OK.
  // A null dialog (it could not be made) shows kNoMemoryText with the information icon under
  // the caption "Error" and returns QDialog::Rejected (0): callers treat it as cancelled.
  static int run(QDialog* dialog);

  // A message with one OK button. `parent` may be null (the active window is used).
  static void message(QWidget* parent, const QString& text, const QString& caption, qb::PromptIcon icon);
  // A Yes/No question; `defaultYes` chooses the button Enter presses (Esc always answers No).
  // True only when the answer is Yes.
  static bool ask(QWidget* parent, const QString& text, const QString& caption, qb::PromptIcon icon,
                  bool defaultYes);

  // --- For tests -------------------------------------------------------------------------
  // Answers the next dialog run (message boxes included), in order of scripting. The callback
  // receives the dialog already shown, so it may find controls by objectName, type and click;
  // it returns the result to end the dialog with (QMessageBox::Yes, QDialog::Accepted, ...).
  // When the callback has already ended the dialog (by clicking OK, say), the dialog's own
  // result stands. A callback may run further dialogs; they take the following answers.
  // Dialogs that end themselves (the ProgressDialog: see setEndsItself) never take an answer.
  static void scriptNext(std::function<int(QDialog*)> answer);
  // Shorthand: answer the next dialog with `result` without touching it.
  static void scriptNext(int result);
  // Forgets unused answers, the recorded texts and the unanswered list.
  static void clearScript();
  // How many scripted answers have not been used yet.
  static int pendingAnswers();
  // The texts of the message boxes shown through message() and ask(), oldest first.
  static QStringList shownTexts();
  // Dialogs run with no scripted answer while unattended (window title and, for message
  // boxes, text). They were not shown and ended as Rejected.
  static QStringList unanswered();

  // Unattended runs (the default on the "offscreen" and "minimal" platforms, where nobody can
  // answer) never block on a dialog without a scripted answer: it is reported with
  // qCritical, recorded in unanswered() and ends as Rejected.
  static void setUnattended(bool unattended);
  static bool unattended();

  // Marks a dialog that ends itself with done() (it runs a job from its own timer). It runs
  // its own modal loop even when unattended and never takes a scripted answer.
  static void setEndsItself(QDialog* dialog);

 private:
  static int runInteractive(QDialog* dialog);
};

}  // namespace qb::ui
