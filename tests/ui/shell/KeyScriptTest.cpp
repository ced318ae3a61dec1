// The keystroke player that drives the real program in end-to-end checks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/shell/KeyScript.h"

namespace qb::ui {
namespace {

TEST(KeyScript, RefusesAnUnknownStepAndNamesItsLine) {
  // errorLine counts from 1 and is 0 when the whole script is accepted. Comments and blank lines
  // are accepted, and a command needs a number other than 0.
  const struct {
    const char* text;
    int errorLine;
  } cases[] = {
      {"key F3\ntype Smith\nwait 10\nshot /tmp/x.png\nclose\n", 0},
      {"shot\n", 1},
      {"# a comment\n\nkey Shift+Tab\n", 0},
      {"key F3\njump 4\n", 2},
      {"key F3\nwait soon\n", 2},
      {"key NoSuchKey\n", 1},
      {"command 1054\nkey Escape\n", 0},
      {"key F3\ncommand print\n", 2},
      {"command 0\n", 1},
  };
  for (const auto& c : cases) {
    KeyScript script(QString::fromLatin1(c.text));
    EXPECT_EQ(script.errorLine(), c.errorLine) << c.text;
  }
}

TEST(KeyScript, TypesIntoTheFocusedWidgetAndMovesTheFocusWithTab) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // Tab follows the order in which the edits are created, so first must be made before second.
  auto* first = new QLineEdit(&window);
  auto* second = new QLineEdit(&window);
  layout->addWidget(first);
  layout->addWidget(second);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  first->setFocus();

  KeyScript script(QStringLiteral("type Smith\nkey Tab\ntype 555-12\nclose\n"));
  // The spy has to listen before start, or an early finished signal could be missed. Its wait then
  // runs the event loop while the script plays, for five seconds at most.
  QSignalSpy done(&script, &KeyScript::finished);
  script.start(&window);
  ASSERT_TRUE(done.wait(5000));
  EXPECT_EQ(first->text(), QStringLiteral("Smith"));
  EXPECT_EQ(second->text(), QStringLiteral("555-12"));
  // The window is hidden by the script's own close step.
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace qb::ui
