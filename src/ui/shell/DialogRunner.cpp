/*
 * Runs modal dialogs along one of three paths: a dialog marked as ending itself simply executes;
 * otherwise the oldest scripted answer is used; without one the dialog waits for a person or, when
 * unattended, is refused. message() and ask() build a box and pass it to run(), so they follow the
 * same paths. The queued answers, the recorded texts and the unattended setting share one
 * process-wide state; clearScript() empties all of it except the unattended setting.
 */
#include "ui/shell/DialogRunner.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <optional>
#include <utility>

namespace qb::ui {

namespace {

constexpr const char* kEndsItselfProperty = "qbEndsItself";

// A dialog's "&Help..." button (control 1000) only shows a help topic: it never takes over as
// the default button, so Return after Help still presses OK.
void keepOkTheDefaultAfterHelp(QDialog* dialog) {
  for (QPushButton* help : dialog->findChildren<QPushButton*>(QStringLiteral("id1000")))
    help->setAutoDefault(false);
}

struct RunnerState {
  std::deque<std::function<int(QDialog*)>> answers;
  QStringList shownTexts;
  QStringList unanswered;
  // Empty until setUnattended() is called; while it is empty the platform name decides.
  std::optional<bool> unattended;
};

RunnerState& state() {
  static RunnerState s;
  return s;
}

QMessageBox::Icon boxIcon(qb::PromptIcon icon) {
  switch (icon) {
    case qb::PromptIcon::Information:
      return QMessageBox::Information;
    case qb::PromptIcon::Question:
      return QMessageBox::Question;
    case qb::PromptIcon::Warning:
      return QMessageBox::Warning;
    case qb::PromptIcon::Stop:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

QWidget* parentOrActive(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

QString describe(QDialog* dialog) {
  QString what = dialog->metaObject()->className() + QStringLiteral(" \"") + dialog->windowTitle() +
                 QStringLiteral("\"");
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) what += QStringLiteral(": ") + box->text();
  return what;
}

// The zero timer has to be queued before exec(), which does not return until the dialog has ended.
int runAnswered(QDialog* dialog, std::function<int(QDialog*)> answer) {
  QPointer<QDialog> guard(dialog);
  // The answer runs inside the dialog's own modal loop, once it is shown, so that nested
  // dialogs it causes are run (and answered) exactly as they would be for a person.
  QTimer::singleShot(0, dialog, [guard, answer = std::move(answer)] {
    const int result = answer(guard.data());
    // An answer that clicked a button has already hidden the dialog, so done() is skipped and the
    // button's result stands. The guard covers a dialog destroyed by its own answer.
    if (guard && guard->isVisible()) guard->done(result);
  });
  return dialog->exec();
}

}  // namespace

int DialogRunner::run(QDialog* dialog) {
  // The replacement message comes back through run() with a real box, so this recursion goes one
  // level deep.
  if (!dialog) {
    message(nullptr, QString::fromLatin1(kNoMemoryText), QString::fromLatin1(qb::kErrorCaption),
            qb::PromptIcon::Information);
    return QDialog::Rejected;
  }
  RunnerState& s = state();
  // Recorded before the path is chosen, so a box refused as unattended is listed in shownTexts()
  // as well as in unanswered().
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) s.shownTexts.append(box->text());
  keepOkTheDefaultAfterHelp(dialog);
  if (dialog->property(kEndsItselfProperty).toBool()) return dialog->exec();
  // A question asked in the middle of a long operation must not show the hourglass.
  const bool busy = QApplication::overrideCursor() != nullptr;
  // Override cursors stack: the arrow covers the hourglass while the dialog runs, and the one
  // matching restore brings the earlier cursor back.
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int result = runInteractive(dialog);
  if (busy) QApplication::restoreOverrideCursor();
  return result;
}

int DialogRunner::runInteractive(QDialog* dialog) {
  RunnerState& s = state();
  if (!s.answers.empty()) {
    // Taken off the queue before it runs, so a dialog opened by this answer gets the next answer,
    // not the same one again.
    auto answer = std::move(s.answers.front());
    s.answers.pop_front();
    return runAnswered(dialog, std::move(answer));
  }
  if (unattended()) {
    const QString what = describe(dialog);
    s.unanswered.append(what);
    qCritical("DialogRunner: no scripted answer for %s", qPrintable(what));
    return QDialog::Rejected;
  }
  return dialog->exec();
}

void DialogRunner::message(QWidget* parent, const QString& text, const QString& caption,
                           qb::PromptIcon icon) {
  QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, parentOrActive(parent));
  box.setObjectName(QStringLiteral("MESSAGE"));
  run(&box);
}

bool DialogRunner::ask(QWidget* parent, const QString& text, const QString& caption, qb::PromptIcon icon,
                       bool defaultYes) {
  QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, parentOrActive(parent));
  box.setObjectName(QStringLiteral("QUESTION"));
  box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  // A refused box returns Rejected (0), which is not Yes, so an unattended question counts as No
  // even when defaultYes is true.
  return run(&box) == QMessageBox::Yes;
}

void DialogRunner::scriptNext(std::function<int(QDialog*)> answer) {
  state().answers.push_back(std::move(answer));
}

void DialogRunner::scriptNext(int result) {
  scriptNext([result](QDialog*) { return result; });
}

void DialogRunner::clearScript() {
  RunnerState& s = state();
  s.answers.clear();
  s.shownTexts.clear();
  s.unanswered.clear();
}

int DialogRunner::pendingAnswers() { return static_cast<int>(state().answers.size()); }

QStringList DialogRunner::shownTexts() { return state().shownTexts; }

QStringList DialogRunner::unanswered() { return state().unanswered; }

void DialogRunner::setUnattended(bool unattended) { state().unattended = unattended; }

bool DialogRunner::unattended() {
  const RunnerState& s = state();
  if (s.unattended) return *s.unattended;
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void DialogRunner::setEndsItself(QDialog* dialog) {
  if (dialog) dialog->setProperty(kEndsItselfProperty, true);
}

}  // namespace qb::ui
