// The Locate commands in the program: conditional search, the filter, markers, Quick Search,
// Set Conditions of the summary view, and Esc during a search.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "core/menus/MenuRules.h"
#include "core/selection/Summary.h"
#include "ui/dialogs/MarkersDialog.h"
#include "ui/dialogs/QuickDialog.h"
#include "ui/locate/LocateFixture.h"
#include "ui/shell/Screenshot.h"

namespace qb {
namespace {

using test::LocateTest;
using ui::DialogRunner;

// The condition is typed as "york" while the records hold "York", so the search has to ignore
// letter case. Of the six people only Baker and Evans pass, which gives one step forward, one step
// back, and a failing step at either end.
TEST_F(LocateTest, ConditionalSearchNextAndPreviousGoToTheMatchingRecords) {
  makePeople(sixPeople());
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  QString caption;
  answerConditions([](QDialog* d) { setRow(d, 1, "", "City", "= ", "york"); }, &caption);
  frame->command(cmd::ConditionalSearch);
  EXPECT_EQ(caption, "Search Conditions");
  EXPECT_EQ(currentName(w), "Baker");

  struct Step {
    int command;
    const char* expected;
    bool noRecordFound;
  };
  // The order matters because each step starts from the record the last one left. From Baker, Next
  // reaches Evans; a second Next finds nothing and stays on Evans; Previous returns to Baker; a
  // second Previous finds nothing and stays there.
  for (const Step& s :
       {Step{cmd::SearchNext, "Evans", false}, Step{cmd::SearchNext, "Evans", true},
        Step{cmd::SearchPrevious, "Baker", false}, Step{cmd::SearchPrevious, "Baker", true}}) {
    SCOPED_TRACE(s.command);
    // A step that finds a record expects an empty lastMessage(), so the text of a box shown in the
    // step before must be gone by then.
    DialogRunner::clearScript();
    if (s.noRecordFound) DialogRunner::scriptNext(QMessageBox::Ok);
    frame->command(s.command);
    EXPECT_EQ(currentName(w), s.expected);
    EXPECT_EQ(lastMessage(), s.noRecordFound ? "No Record found." : "");
  }
  // The strip shows its searching text only while a search runs; a finished search must take it
  // away again, whether or not it found a record.
  EXPECT_EQ(frame->statusText().indexOf("Searching"), -1);
}

// Leeds or Bath passes four of the six people; Baker and Evans, both in York, drop out of the
// table. Four outcomes follow in turn: filter set, filter unset, dialog cancelled, and a set that
// passes no record.
TEST_F(LocateTest, FilterShowsOnlyPassingRecordsUntilItIsUnset) {
  makePeople(sixPeople());
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  QString caption;
  answerConditions(
      [](QDialog* d) {
        setRow(d, 1, "", "City", "= ", "Leeds");
        setRow(d, 2, "or ", "City", "= ", "Bath");
      },
      &caption);
  frame->command(cmd::SetFilter);
  EXPECT_EQ(caption, "Filter Conditions");
  EXPECT_TRUE(w->database().filterActive);
  EXPECT_EQ(shownNames(w), (std::vector<std::string>{"Adams", "Clark", "Davis", "Fox"}));
  EXPECT_NE(frame->statusText().indexOf("Filtered"), -1) << frame->statusText().toStdString();
  // While the filter is on, the three search commands are greyed and Unset Filter is the one that
  // can be chosen.
  for (int greyed : {cmd::ConditionalSearch, cmd::SearchNext, cmd::SearchPrevious})
    EXPECT_FALSE(frame->menuAction(MenuId::Long, greyed)->isEnabled()) << greyed;
  EXPECT_TRUE(frame->menuAction(MenuId::Long, cmd::UnsetFilter)->isEnabled());
  test::saveScreenshot(frame.get(), "window-filtered");

  frame->command(cmd::UnsetFilter);
  EXPECT_FALSE(w->database().filterActive);
  EXPECT_EQ(shownNames(w).size(), 6u);
  EXPECT_EQ(frame->statusText().indexOf("Filtered"), -1);
  EXPECT_NE(frame->statusText().indexOf("6 Records"), -1) << frame->statusText().toStdString();

  // Set Filter cancelled leaves the filter off; conditions no record passes switch it off too.
  DialogRunner::scriptNext(int(QDialog::Rejected));
  frame->command(cmd::SetFilter);
  EXPECT_FALSE(w->database().filterActive);
  // The rows are cleared with button 324 first. A row 2 left over from the earlier set, "or City =
  // Bath", would still pass Davis and Fox, and the search would not come up empty.
  answerConditions([](QDialog* d) {
    click(d, 324);
    setRow(d, 1, "", "City", "= ", "Paris");
  });
  // Answers are used in the order they are queued: the condition dialog takes the one above, the
  // message box that follows takes this one.
  DialogRunner::scriptNext(QMessageBox::Ok);
  frame->command(cmd::SetFilter);
  EXPECT_EQ(lastMessage(), "No Record found.");
  EXPECT_FALSE(w->database().filterActive);
  EXPECT_EQ(shownNames(w).size(), 6u);
}

// Marker 3 is placed on Clark, then the window moves away before each use of Go to Marker, so that
// a jump, or the lack of one, shows in the current record.
TEST_F(LocateTest, MarkersArePlacedAndGoneTo) {
  makePeople(sixPeople());
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  w->handleKey(Qt::Key_Down, Qt::NoModifier);
  w->handleKey(Qt::Key_Down, Qt::NoModifier);
  ASSERT_EQ(currentName(w), "Clark");
  EXPECT_FALSE(frame->menuAction(MenuId::Long, cmd::GoToMarker)->isEnabled());

  QString placeCaption;
  DialogRunner::scriptNext([&placeCaption](QDialog* d) {
    placeCaption = d->windowTitle();
    EXPECT_EQ(d->objectName(), "MARKERS");
    // When placing, all ten markers can be chosen. Button ids are 10 plus the digit, so id 13 is
    // marker 3.
    for (int n = 0; n < 10; ++n) EXPECT_TRUE(control<QPushButton>(d, 10 + n)->isEnabled()) << n;
    EXPECT_EQ(control<QPushButton>(d, 13)->text(), "&3");
    test::saveScreenshot(d, "dialog-markers");
    click(d, 13);
    return int(QDialog::Rejected);  // the click has ended it already
  });
  frame->command(cmd::MarkRecord);
  EXPECT_EQ(placeCaption, "Place which Marker?");
  EXPECT_TRUE(frame->menuAction(MenuId::Long, cmd::GoToMarker)->isEnabled());

  w->handleKey(Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(currentName(w), "Fox");
  QString goCaption;
  DialogRunner::scriptNext([&goCaption](QDialog* d) {
    goCaption = d->windowTitle();
    // When going to a marker, only those already placed are enabled, here just number 3.
    for (int n = 0; n < 10; ++n) EXPECT_EQ(control<QPushButton>(d, 10 + n)->isEnabled(), n == 3) << n;
    click(d, 13);
    return int(QDialog::Rejected);
  });
  frame->command(cmd::GoToMarker);
  EXPECT_EQ(goCaption, "Go to which Marker?");
  EXPECT_EQ(currentName(w), "Clark");

  // Cancel goes nowhere.
  w->handleKey(Qt::Key_Home, Qt::ControlModifier);
  // The window stands on Adams and marker 3 is still on Clark, so a Cancel that jumped anyway
  // would be seen.
  DialogRunner::scriptNext(int(QDialog::Rejected));
  frame->command(cmd::GoToMarker);
  EXPECT_EQ(currentName(w), "Adams");
}

// The index yields Evans, Dawson, Davis, Dale, Baker, Adams. A partial value must find the first
// of these names that begins with it, and if there is none, the next name further down the index.
TEST_F(LocateTest, QuickSearchOnADescendingIndexTakesThePartialValue) {
  makePeople({{"Adams", "Leeds"},
              {"Baker", "York"},
              {"Dale", "Bath"},
              {"Davis", "Bath"},
              {"Dawson", "York"},
              {"Evans", "Leeds"}},
             {test::makeIndex("Downname", {{1, 'D'}})});
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(currentName(w), "Evans");  // the index runs from Z to A

  struct Case {
    const char* typed;
    const char* expected;  // "": nothing found, the current record stays (keys ignore letter case)
  };
  bool pictured = false;
  // "Da" gives Dawson, the first Da name from the top, though as a whole value "Dawson" sorts
  // above "Da". No name begins with C, so "C" falls through to Baker. "0" sorts below Adams, the
  // last entry, so nothing is left to find.
  for (const Case& c : {Case{"Da", "Dawson"}, Case{"Dav", "Davis"}, Case{"C", "Baker"}, Case{"dal", "Dale"},
                        Case{"A", "Adams"}, Case{"0", ""}}) {
    SCOPED_TRACE(c.typed);
    const std::string before = currentName(w);
    DialogRunner::clearScript();
    DialogRunner::scriptNext([&c, &pictured](QDialog* d) {
      EXPECT_EQ(d->windowTitle(), "Quick Search");
      EXPECT_EQ(control<QLabel>(d, 101)->text(), "Name:");
      // The entry takes no more characters than the Name field holds, 12 as makePeople defines it.
      EXPECT_EQ(control<QLineEdit>(d, 102)->maxLength(), 12);
      EXPECT_FALSE(control<QLineEdit>(d, 104)->isVisibleTo(d));
      // The picture is taken once; if saving fails, the flag stays false and the next case tries
      // again.
      if (!pictured) pictured = test::saveScreenshot(d, "dialog-quick");
      QTest::keyClicks(control<QLineEdit>(d, 102), c.typed);
      return int(QDialog::Accepted);
    });
    if (*c.expected == '\0') DialogRunner::scriptNext(QMessageBox::Ok);
    frame->command(cmd::QuickSearch);
    // Nothing found: the typed key does not stay in the current record's values.
    if (*c.expected == '\0') {
      // Only as many characters as the name has are compared, so blanks that pad the stored value
      // do not matter.
      EXPECT_EQ(w->database().currentValues[0].substr(0, before.size()), before);
    }
    EXPECT_EQ(currentName(w), *c.expected ? c.expected : before);
    EXPECT_EQ(lastMessage(), *c.expected ? "" : "No Record found.");
  }
}

// A Leeds filter is on before the summary starts. The summary's own conditions pass nobody from
// Leeds, so a count of 2 can only come from a calculation that ignores the old filter.
TEST_F(LocateTest, SummaryConditionsRecalculateOverThePassingRecordsWithTheFilterOff) {
  makePeople(sixPeople());
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  Database& db = w->database();
  answerConditions([](QDialog* d) { setRow(d, 1, "", "City", "= ", "Leeds"); });
  frame->command(cmd::SetFilter);
  ASSERT_TRUE(db.filterActive);
  DialogRunner::scriptNext(QMessageBox::No);
  frame->command(cmd::SummaryMode);
  ASSERT_EQ(frame->mode(), ProgramMode::Summary);

  QString caption;
  answerConditions(
      [](QDialog* d) {
        click(d, 324);
        setRow(d, 1, "", "City", "= ", "York");
        setRow(d, 2, "or ", "Born", "< ", "01-01-1986");
      },
      &caption);
  frame->command(cmd::SummaryConditions);
  EXPECT_EQ(caption, "Summary Conditions");
  EXPECT_FALSE(db.filterActive);
  // Baker and Evans (York; Evans also born before 1986).
  EXPECT_EQ(db.summary.counts[0], 2);
  // The counts and minimums are indexed from 0, so [2] is Born, while summaryFigure takes the
  // field number 3. Evans has the earlier of the two birth dates. Evans meets both conditions but
  // counts once.
  EXPECT_EQ(db.summary.counts[2], 2);
  EXPECT_EQ(summaryFigure(db, 3, db.summary.minimums[2]), "06-01-1985");
  frame->command(cmd::ViewMode);
  EXPECT_EQ(shownNames(w).size(), 6u);
  EXPECT_EQ(frame->statusText().indexOf("Filtered"), -1);
}

// Each case queues its event inside the condition dialog, so that it is waiting when the search
// begins and is delivered while SetFilter is still running.
TEST_F(LocateTest, EscOrClosingStopsAFilteredSearchAndTheStripNoLongerSaysFiltered) {
  makePeople(sixPeople());
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  // Six records are searched quickly; the interval is 0 so that the queued events are taken before
  // the search is over.
  watch->setPollInterval(0);
  // The person presses Esc, or closes the program, as the filter's first search starts (Adams
  // does not pass); a timer looks at the strip and the cursor while the search takes its events.
  struct Case {
    const char* name;
    // A function makes a new event for each post, because postEvent takes ownership of the event
    // and deletes it once delivered.
    std::function<QEvent*()> event;
    QObject* receiver;
  };
  // Close comes last because it ends with the frame hidden, and the Esc case needs a visible one.
  for (const Case& c :
       {Case{"Esc", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); }, w},
        Case{"close", [] { return new QCloseEvent; }, frame.get()}}) {
    SCOPED_TRACE(c.name);
    QString stripDuringSearch;
    bool waitCursor = false;
    answerConditions([&](QDialog* d) {
      setRow(d, 1, "", "City", "= ", "Bath");
      QCoreApplication::postEvent(c.receiver, c.event());
      // The timer fires within the SetFilter command below, while the locals it writes to by
      // reference still exist.
      QTimer::singleShot(0, frame.get(), [&] {
        stripDuringSearch = frame->statusText();
        waitCursor =
            QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      });
    });
    DialogRunner::scriptNext(QMessageBox::Ok);
    frame->command(cmd::SetFilter);
    EXPECT_EQ(lastMessage(), "Search interrupted.");
    EXPECT_EQ(stripDuringSearch, "Searching...  Press ESC to cancel");
    EXPECT_TRUE(waitCursor);
    // The wait cursor must be taken off again after an interrupted search; a null pointer means no
    // override is left.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w->database().filterActive);
    EXPECT_EQ(frame->statusText().indexOf("Filtered"), -1) << frame->statusText().toStdString();
    EXPECT_NE(frame->statusText().indexOf("6 Records"), -1) << frame->statusText().toStdString();
    EXPECT_EQ(shownNames(w).size(), 6u);
    EXPECT_TRUE(frame->isVisible());
  }
  // The close request held back during the search is carried out after it.
  settle();
  EXPECT_FALSE(frame->isVisible());
}

}  // namespace
}  // namespace qb
