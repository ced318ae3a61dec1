/*
 * Runs a dialog for a person, or lets a scripted answer end it. Answers wait in one queue shared
 * by the whole process and are used first in, first out, so they must be scripted in the order the
 * dialogs will appear.
 */
#include "setup/SetupDialogs.h"

#include <QDialog>
#include <QGuiApplication>
#include <QTimer>
#include <deque>

namespace qb::setup {
namespace {

std::deque<std::function<void(QDialog&)>>& answers() {
  static std::deque<std::function<void(QDialog&)>> queue;
  return queue;
}

QStringList& unansweredList() {
  static QStringList list;
  return list;
}

bool unattended() {
  QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace

int SetupDialogs::run(QDialog& dialog) {
  if (answers().empty()) {
    if (!unattended()) return dialog.exec();
    unansweredList().append(dialog.windowTitle());
    return QDialog::Rejected;
  }
  std::function<void(QDialog&)> answer = std::move(answers().front());
  // Removed before the dialog runs, so that a dialog opened by the answer takes the next one.
  answers().pop_front();
  // Queued before exec(), which blocks; the timer fires inside its event loop, when the dialog is
  // shown.
  QTimer::singleShot(0, &dialog, [&dialog, answer] {
    answer(dialog);
    if (dialog.isVisible()) dialog.reject();
  });
  return dialog.exec();
}

void SetupDialogs::scriptNext(std::function<void(QDialog&)> answer) {
  answers().push_back(std::move(answer));
}

int SetupDialogs::pendingAnswers() { return static_cast<int>(answers().size()); }

QStringList SetupDialogs::unanswered() { return unansweredList(); }

void SetupDialogs::clear() {
  answers().clear();
  unansweredList().clear();
}

}  // namespace qb::setup
