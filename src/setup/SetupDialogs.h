#pragma once

#include <QStringList>
#include <functional>

class QDialog;

namespace qb::setup {

// Every dialog and message box of the installer runs through here, so that a test (or an
// unattended run) answers it instead of a person.
class SetupDialogs {
 public:
  // Runs `dialog` modally and returns its result. Unattended (the offscreen platform) with no
  // answer waiting, it is not shown: it ends as rejected and its title is recorded.
  static int run(QDialog& dialog);

  // Answers the next dialog run: the callback gets the dialog already shown and ends it (by
  // clicking, accept() or done()); if it leaves it open, the dialog is rejected.
  static void scriptNext(std::function<void(QDialog&)> answer);
  static int pendingAnswers();
  static QStringList unanswered();
  static void clear();
};

}  // namespace qb::setup
