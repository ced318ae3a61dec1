/*
 * Runs progress dialogs with jobs that report steps, poll for cancelling and print lines, and
 * checks what the dialog shows and returns. A job is a callback that receives its dialog as
 * `host`; runJob blocks until it ends and gives 1 for completed or 2 for cancelled. Values seen on
 * the dialog are therefore copied out inside the callback and checked after runJob returns.
 * Questions are answered by scripts queued beforehand, whose state is shared and must be cleared
 * between cases. The bar's painting and the text formats are tested without a job.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "QtPrinters.h"
#include "Screenshot.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/ProgressDialog.h"
#include "ui/shell/UiPrompter.h"
#include "ui/support/DialogScriptTest.h"

using qb::JobResult;
using qb::ui::DialogRunner;
using qb::ui::ProgressBar;
using qb::ui::ProgressDialog;

namespace {

class ProgressDialogTest : public qb::test::DialogScriptTest {};

// EnterKey is here as the counterexample: it is sent like the others but must not cancel.
enum class Trigger { None, EscapeKey, CancelButton, CloseWindow, EnterKey };

// A job of `steps` steps that behaves as the engine's jobs do: it polls once per step and, on
// a request, asks its own question and stops only on Yes. At step `requestAt` the person asks
// to cancel.
struct FakeJob {
  long steps = 0;
  // Counted from 1. A value of 0, or one above `steps`, is never reached, so no request is made.
  long requestAt = 0;
  Trigger trigger = Trigger::None;
  qb::ui::UiPrompter prompter;
  // The last step that was finished. A job stopped at step 150 leaves 149 here, because the poll
  // comes before the work.
  long stepsDone = 0;
  int questions = 0;
  QString detailShown;

  // Each step goes in the order request, poll, work, report. With `steps` at 0 the loop is skipped
  // and the job still counts as completed.
  JobResult operator()(ProgressDialog& host) {
    host.setTotalSteps(steps);
    for (long step = 1; step <= steps; ++step) {
      if (step == requestAt) request(host);
      // A poll uses up the request: after No the later polls must report nothing, or the job would
      // ask again at each step and `questions` would pass 1.
      if (host.cancelRequested()) {
        ++questions;
        if (prompter.ask("Cancel processing?", "Reindex", qb::PromptIcon::Question, false)) {
          return JobResult::Cancelled;
        }
      }
      if (step == 1) {
        // The job names the label with the text; the dialog shows them side by side, once each.
        host.setDetail("Index: Second");
        detailShown =
            host.findChild<QLabel*>("id101")->text() + "|" + host.findChild<QLabel*>("id102")->text();
      }
      stepsDone = step;
      host.stepProgress(step);
    }
    return JobResult::Completed;
  }

  // Sends real input to the dialog from inside its own job, as a person would while the job runs.
  // The dialog must stay up after it, even for close(), because the job goes on using `host` and
  // may be told No.
  void request(ProgressDialog& host) {
    if (trigger == Trigger::EscapeKey) QTest::keyClick(&host, Qt::Key_Escape);
    if (trigger == Trigger::CloseWindow) host.close();
    if (trigger == Trigger::EnterKey) QTest::keyClick(&host, Qt::Key_Return);
    if (trigger == Trigger::CancelButton) {
      QTest::mouseClick(host.findChild<QPushButton*>("id2"), Qt::LeftButton);
    }
  }
};

TEST_F(ProgressDialogTest, CancelAtAStepAsksTheJobsQuestionAndStopsOnlyOnYes) {
  struct Case {
    const char* name;
    long steps;
    Trigger trigger;
    int answer;  // to "Cancel processing?"
    int expectedResult;
    long expectedSteps;
    int expectedQuestions;
  };
  // The results are 1 for completed and 2 for cancelled. Yes at step 150 of 300 leaves 149 steps
  // done; No lets all 300 run after one question. The two rows without a request that counts
  // expect no question.
  const Case cases[] = {
      {"runs to the end", 300, Trigger::None, 0, 1, 300, 0},
      {"Esc then Yes", 300, Trigger::EscapeKey, QMessageBox::Yes, 2, 149, 1},
      {"Esc then No", 300, Trigger::EscapeKey, QMessageBox::No, 1, 300, 1},
      {"Cancel then Yes", 300, Trigger::CancelButton, QMessageBox::Yes, 2, 149, 1},
      {"Cancel then No", 300, Trigger::CancelButton, QMessageBox::No, 1, 300, 1},
      {"window closed then Yes", 300, Trigger::CloseWindow, QMessageBox::Yes, 2, 149, 1},
      {"Enter does not cancel", 300, Trigger::EnterKey, 0, 1, 300, 0},
      {"no steps", 0, Trigger::None, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeJob job;
    job.steps = c.steps;
    job.requestAt = 150;
    job.trigger = c.trigger;
    // Queued only where a question is due, so that no unused answer is left over for the next
    // case.
    if (c.expectedQuestions > 0) DialogRunner::scriptNext(c.answer);
    int percentAtEnd = -1;
    const int result = ProgressDialog::runJob(
        "Reindexing",
        [&](ProgressDialog& host) {
          const JobResult r = job(host);
          // Read before the job returns, while the dialog still shows the job's last reported
          // step.
          percentAtEnd = host.percent();
          return r;
        },
        nullptr, [](ProgressDialog& d) { d.setDetailLine("Index:", "First"); });
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_EQ(job.stepsDone, c.expectedSteps);
    EXPECT_EQ(job.questions, c.expectedQuestions);
    // The percentage is cut, not rounded: 149 * 100 / 300 gives 49. The test for 0 steps avoids a
    // division by zero.
    EXPECT_EQ(percentAtEnd, c.steps == 0 ? 0 : static_cast<int>(c.expectedSteps * 100 / c.steps));
    if (c.steps > 0) {
      EXPECT_EQ(job.detailShown, "Index:|Second");
    }
    const QStringList asked = DialogRunner::shownTexts();
    EXPECT_EQ(asked.size(), c.expectedQuestions);
    // Forgets the texts shown so far; otherwise the next case would count this one's question as
    // its own.
    DialogRunner::clearScript();
  }
}

// Cancelling an unstarted dialog needs no question, since there is no job to ask it.
TEST_F(ProgressDialogTest, CancelBeforeTheJobStartedEndsWithTwoAndTheJobNeverRuns) {
  bool ran = false;
  ProgressDialog dialog("Summary", [&](ProgressDialog&) {
    ran = true;
    return JobResult::Completed;
  });
  dialog.reject();
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_FALSE(dialog.jobStarted());
  // Gives a start that might still be queued its chance to run, so `ran` staying false means
  // something.
  QApplication::processEvents();
  EXPECT_FALSE(ran);
}

TEST_F(ProgressDialogTest, ShowsTitleDetailLineAndCountsElapsedSecondsWhileTheJobPumps) {
  QString caption, label, detail, elapsedAtStart, elapsedLater;
  bool cancelVisible = false;
  const int result = ProgressDialog::runJob(
      "Printing:  people.rpt",
      [&](ProgressDialog& host) {
        caption = host.windowTitle();
        label = host.findChild<QLabel*>("id101")->text();
        detail = host.findChild<QLabel*>("id102")->text();
        elapsedAtStart = host.findChild<QLabel*>("id104")->text();
        cancelVisible = host.findChild<QPushButton*>("id2")->isVisible();
        host.setTotalSteps(4);
        host.stepProgress(1);
        host.stepProgress(2);
        // The job never returns to an event loop here, so the clock can only advance because
        // cancelRequested() handles events. The 5 second limit keeps a stopped clock from hanging
        // the test; the text check then fails instead.
        QElapsedTimer clock;
        clock.start();
        while (host.elapsedSeconds() < 1 && clock.elapsed() < 5000) host.cancelRequested();
        elapsedLater = host.findChild<QLabel*>("id104")->text();
        // Lets the reported 2 of 4 steps be painted before the picture is taken.
        QApplication::processEvents();
        qb::test::saveScreenshot(&host, "progress_50");
        return JobResult::Completed;
      },
      nullptr, [](ProgressDialog& d) { d.setDetailLine("Copy:", "1 of 3"); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(caption, "Printing:  people.rpt");
  EXPECT_EQ(label, "Copy:");
  EXPECT_EQ(detail, "1 of 3");
  EXPECT_EQ(elapsedAtStart, "0:00:00");
  EXPECT_EQ(elapsedLater, "0:00:01");
  EXPECT_TRUE(cancelVisible);
}

TEST_F(ProgressDialogTest, KindOfJobDecidesTheDetailLineAndTheScreenPage) {
  using qb::ui::JobKind;
  using qb::ui::JobOpening;
  struct Case {
    JobOpening opening;
    QString label, detail;
    bool barShown, screen;
  };
  // Reindex names its index for 1 of 3 but leaves the line blank for 2 of 2, even though a name is
  // given. Printing with 102 counts "1 of 3" but shows nothing when the total is 1. A hidden bar
  // does not always mean screen output: Import with 3 hides it and shows a running count instead.
  const Case cases[] = {
      {{JobKind::Reindex, 1, 3, "People"}, "Index:", "People", true, false},
      {{JobKind::Reindex, 2, 2, "Byname"}, "", "", true, false},
      {{JobKind::Printing, 102, 3}, "Copy:", "1 of 3", true, false},
      {{JobKind::Printing, 102, 1}, "", "", true, false},
      {{JobKind::Printing, 104, 1}, "", "", false, true},
      {{JobKind::Printing, 204, 1}, "", "", false, true},
      {{JobKind::Printing, 203, 1}, "", "", true, false},
      {{JobKind::Import, 3, 0}, "Transferred:", "0", false, false},
      {{JobKind::Import, 1, 0}, "", "", true, false},
      {{JobKind::Summary, 0, 0}, "", "", true, false},
  };
  for (const Case& c : cases) {
    // Names the failing row by kind and first number. The two Printing rows with 102 get the same
    // trace, so only their expected texts tell them apart.
    SCOPED_TRACE(static_cast<int>(c.opening.kind) * 1000 + c.opening.param1);
    QString label, detail;
    bool barShown = false, screen = false;
    // This form of runJob takes the opening itself, so the detail line is set from it before the
    // job runs, without a setup callback.
    const int result = ProgressDialog::runJob(c.opening, "Job", [&](ProgressDialog& host) {
      label = host.findChild<QLabel*>("id101")->text();
      detail = host.findChild<QLabel*>("id102")->text();
      barShown = host.findChild<QWidget*>("id105")->isVisible();
      screen = host.screenOutput();
      return JobResult::Cancelled;
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(detail, c.detail);
    EXPECT_EQ(barShown, c.barShown);
    EXPECT_EQ(screen, c.screen);
  }
}

// Hours are neither padded nor wrapped at a day: 3661 is 3600 + 60 + 1, giving "1:01:01", and
// 360000 gives "100:00:00". Percentages are padded to three places so the text keeps its width,
// and values above 100 are shown as 100.
TEST_F(ProgressDialogTest, ElapsedAndPercentTexts) {
  const std::pair<int, const char*> times[] = {{0, "0:00:00"},       {59, "0:00:59"},   {61, "0:01:01"},
                                               {3600, "1:00:00"},    {3661, "1:01:01"}, {86399, "23:59:59"},
                                               {360000, "100:00:00"}};
  for (const auto& [seconds, text] : times) EXPECT_EQ(ProgressDialog::elapsedText(seconds), text);
  const std::pair<int, const char*> percents[] = {
      {0, "  0%"}, {7, "  7%"}, {42, " 42%"}, {100, "100%"}, {130, "100%"}};
  for (const auto& [percent, text] : percents) {
    EXPECT_EQ(ProgressDialog::percentText(percent), text);
  }
}

TEST_F(ProgressDialogTest, BarFillsDarkBlueToThePercentageAndTheTextChangesColourAtTheEdge) {
  const QColor darkBlue(0, 0, 127);
  for (int percent : {0, 40, 50, 60, 100}) {
    ProgressBar bar;
    bar.resize(305, 30);  // unit 3: the bar runs from 2 to 302, 6 pixels below the top
    bar.setPercent(percent);
    const QImage image = bar.grab().toImage();
    const QRect r = ProgressBar::barRect(bar.size());
    // 300 pixels wide, from 2 to 301, so each percent is exactly 3 pixels and the edge needs no
    // rounding.
    EXPECT_EQ(r, QRect(QPoint(2, 6), QPoint(301, 23)));
    // A row just under the top edge, clear of the centred text, so the samples below are plain
    // fill or background.
    const int y = r.top() + 1;
    // The first pixel that is not filled. At 40 percent it is 2 + 120 = 122, so 121 is dark blue
    // and 122 is white.
    const int edge = r.left() + percent * 3;
    const QColor white(Qt::white);
    EXPECT_EQ(image.pixelColor(r.left() + 1, y), percent > 0 ? darkBlue : white);
    EXPECT_EQ(image.pixelColor(r.right() - 1, y), percent < 100 ? white : darkBlue);
    // At 0 and 100 percent one side of the edge lies outside the bar (pixel 1 or 302), so there is
    // nothing to compare.
    if (percent > 0 && percent < 100) {
      EXPECT_EQ(image.pixelColor(edge - 1, y), darkBlue);
      EXPECT_EQ(image.pixelColor(edge, y), white);
    }
    // The centred text is drawn in white over the fill and in dark blue over the rest (the
    // glyphs are smoothed, so their pixels are only near those colours).
    int lightOnFill = 0, darkOnRest = 0;
    // Red and green tell the two colours apart: both are 0 in the dark blue and 255 in white.
    // Column `edge` itself is counted on neither side.
    for (int x = r.left(); x <= r.right(); ++x) {
      for (int row = r.top(); row <= r.bottom(); ++row) {
        const QColor c = image.pixelColor(x, row);
        if (x < edge && c.red() > 150 && c.green() > 150) ++lightOnFill;
        if (x > edge && c.red() < 150 && c.green() < 150) ++darkOnRest;
      }
    }
    // The text is centred near x = 152, which is also the edge at 50 percent, so only there are
    // both colours expected. At 40 the edge is left of the text and at 60 it is right of it. More
    // than 10 pixels are asked for, so a few smoothed ones do not decide.
    EXPECT_EQ(lightOnFill > 10, percent >= 50) << percent;
    EXPECT_EQ(darkOnRest > 10, percent <= 50) << percent;
    qb::test::saveScreenshot(&bar, QString("progress_bar_%1").arg(percent));
  }
}

TEST_F(ProgressDialogTest, ScreenOutputFillsTheScreenPausesOnAFullPageAndWaitsAtTheEnd) {
  QSize size;
  int linesPerPage = 0, columns = 0;
  QString statusAtPause, statusAtEnd;
  QStringList linesAtPause, linesAfterPause;
  bool controlsHidden = false;
  const int result = ProgressDialog::runJob(
      "Printing:  Table",
      [&](ProgressDialog& host) {
        size = host.size();
        linesPerPage = host.screenLinesPerPage();
        columns = host.screenColumns();
        controlsHidden =
            !host.findChild<QWidget*>("id105")->isVisible() && !host.findChild<QWidget*>("id2")->isVisible();
        // Stops one line short of a full page, so nothing pauses yet. Each line is made longer
        // than the page is wide to show that it gets cut.
        for (int i = 1; i < linesPerPage; ++i) {
          host.screenLine(QString("Line %1 ").arg(i) + QString(columns + 10, QChar('x')));
        }
        // The last line of the page pauses; a key press continues.
        QTimer::singleShot(0, &host, [&] {
          statusAtPause = host.screenStatus();
          linesAtPause = host.screenPageLines();
          qb::test::saveScreenshot(&host, "progress_screen_pause");
          QTest::keyClick(&host, Qt::Key_Space);
        });
        // Blocks until a key is pressed. The timer above must be set first, since it fires only
        // while this call waits and its key press is what ends the wait.
        host.screenLine("Last line of page 1");
        host.screenLine("First line of page 2");
        // The page was emptied after the pause, so only the line written since then remains.
        linesAfterPause = host.screenPageLines();
        // Same pattern for the end: the timer is set before screenFinished() blocks. This time a
        // mouse click ends the wait, so clicks count as well as keys.
        QTimer::singleShot(0, &host, [&] {
          statusAtEnd = host.screenStatus();
          qb::test::saveScreenshot(&host, "progress_screen_end");
          QTest::mouseClick(&host, Qt::LeftButton);
        });
        host.screenFinished();
        return JobResult::Completed;
      },
      nullptr, [](ProgressDialog& d) { d.setScreenOutput(); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(size, QApplication::primaryScreen()->geometry().size());
  EXPECT_TRUE(controlsHidden);
  EXPECT_GT(linesPerPage, 5);
  EXPECT_EQ(statusAtPause, "Press any key to continue");
  // An ASSERT, because an empty list would make the index on the next line invalid.
  ASSERT_EQ(linesAtPause.size(), linesPerPage);
  EXPECT_EQ(linesAtPause[0].size(), columns);  // cut to the page width
  EXPECT_EQ(linesAfterPause, QStringList{"First line of page 2"});
  EXPECT_EQ(statusAtEnd, "Printing completed - press any key to continue");
}

}  // namespace
