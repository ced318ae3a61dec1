#pragma once

#include <gtest/gtest.h>

#include "ui/shell/DialogRunner.h"

namespace qb::test {

// A widget test that answers dialogs through the runner: it starts with an empty script and
// fails when a scripted answer was left unused or a dialog came up that nobody answered.
class DialogScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::DialogRunner::clearScript(); }
  void TearDown() override {
    EXPECT_EQ(ui::DialogRunner::pendingAnswers(), 0) << "a scripted answer was not used";
    EXPECT_TRUE(ui::DialogRunner::unanswered().isEmpty())
        << ui::DialogRunner::unanswered().join('\n').toStdString();
    ui::DialogRunner::clearScript();
  }
};

}  // namespace qb::test
