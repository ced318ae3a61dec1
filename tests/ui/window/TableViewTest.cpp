// The table view of the Database window: the page, the moves, the thumb, the views and the keys.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "core/browse/TableColumns.h"
#include "core/menus/MenuRules.h"
#include "core/selection/ConditionLayout.h"
#include "core/selection/Search.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/Screenshot.h"
#include "ui/window/DatabaseWindows.h"
#include "ui/window/WindowFixture.h"
#include "ui/window/WindowRegistry.h"

namespace qb {
namespace {

using test::WindowTest;
using ui::DialogRunner;

// Checks the starting state after opening: first record current, thumb at the top, and the frame
// showing the same view and mode as the window.
TEST_F(WindowTest, OpensOnTheFirstRecordWithAPageOfRows) {
  makeCards(30);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ui::windowOf(w->databaseNumber()), w);
  EXPECT_GT(w->rowsPerPage(), 3);
  EXPECT_LE(w->rowsPerPage(), 50);
  // A full page is expected because there are 30 records; this holds as long as the page has no
  // more than 30 rows.
  EXPECT_EQ(w->rowCount(), w->rowsPerPage());
  EXPECT_EQ(w->columnName(1), "Name");
  EXPECT_EQ(w->cellText(1, 1), "Name01");
  EXPECT_EQ(w->cellText(2, 2), "City2");
  EXPECT_EQ(w->currentRow(), 1);
  EXPECT_EQ(w->verticalThumb(), 0);
  EXPECT_EQ(frame->viewKind(), ViewKind::Table);
  EXPECT_EQ(frame->mode(), ProgramMode::View);
  EXPECT_NE(frame->statusText().indexOf("30"), -1) << frame->statusText().toStdString();
  test::saveScreenshot(frame.get(), "window-table");
}

TEST_F(WindowTest, ADamagedOrMissingDatabaseGivesTheMessageAndNoWindow) {
  // The message comes up while the window is being constructed, so its answer is queued before
  // openWindow. That helper deletes a window that did not open and returns null.
  DialogRunner::scriptNext(QMessageBox::Ok);
  EXPECT_EQ(openWindow("Nothing"), nullptr);
  EXPECT_TRUE(DialogRunner::shownTexts().contains("Unable to open this Database."));
}

TEST_F(WindowTest, AWindowTooLowForOneRowShowsTheHeaderAndDoesNotMove) {
  makeCards(5);
  // Built by hand because openWindow would place it in a sub-window of a fixed 700 by 420, and
  // this test needs its own height.
  auto* w = new ui::DatabaseWindow(*frame, ws, settings, "Cards", folder(), "Cards", {});
  ASSERT_TRUE(w->opened());
  // Two row heights and 10 pixels are enough for the header but leave no whole row below it, so
  // rowsPerPage is 0.
  w->resize(400, w->metrics().rowHeight * 2 + 10);
  w->show();
  settle();
  w->grab();
  EXPECT_EQ(w->rowsPerPage(), 0);
  const int32_t current = w->database().currentRecord;
  // With a page of 0 rows both moves must be ignored; the record number kept above shows that
  // neither one changed the current record.
  QTest::keyClick(w->canvas(), Qt::Key_Down);
  QTest::keyClick(w->canvas(), Qt::Key_PageDown);
  EXPECT_EQ(w->database().currentRecord, current);
  // This window was never given to the frame with addChild, so the test deletes it itself.
  delete w;
}

TEST_F(WindowTest, APageWithThreeRecordsIsPulledDownToTheFirst) {
  makeCards(3);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  Database& db = w->database();
  const int32_t last = db.lastRecord;
  // Starting at the last record would leave a page of one row with two records above it. The page
  // is therefore pulled down until Name01 is on top, and the requested record stays current in row
  // 3.
  w->reload(db.currentIndex, last);  // the last record becomes the top record
  w->grab();
  EXPECT_EQ(w->rowCount(), 3);
  EXPECT_EQ(w->cellText(1, 1), "Name01");
  EXPECT_EQ(w->currentRow(), 3);
  EXPECT_EQ(db.currentRecord, last);
  // Down on the last row of the last page does nothing.
  QTest::keyClick(w->canvas(), Qt::Key_Down);
  EXPECT_EQ(db.currentRecord, last);
  EXPECT_EQ(w->currentRow(), 3);
}

// The thumb does not follow the record number. It has just three places: 0 with the first record
// on top, 1 in between, and 2 at the end.
TEST_F(WindowTest, DownOnTheLastRowOfAPageScrollsOneRowAndTheThumbHasThreePlaces) {
  makeCards(40);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  const int rows = w->rowsPerPage();
  ASSERT_GT(rows, 2);
  // With 40 records, a page below 38 rows still leaves records underneath after scrolling by one
  // row, so the thumb can be seen in its middle place.
  ASSERT_LT(rows, 38) << "the window must be lower than the Database is long";
  QTest::keyClick(w->canvas(), Qt::Key_Down, Qt::ControlModifier);  // bottom of page
  EXPECT_EQ(w->currentRow(), rows);
  QTest::keyClick(w->canvas(), Qt::Key_Down);
  w->grab();
  EXPECT_EQ(w->currentRow(), rows);
  EXPECT_EQ(w->cellText(1, 1), "Name02");
  // After scrolling by one row, the bottom row shows record rows + 1, padded to two digits. A page
  // of 15 rows, for example, would run from Name02 to Name16.
  EXPECT_EQ(w->cellText(rows, 1), QString("Name%1").arg(rows + 1, 2, 10, QChar('0')));
  EXPECT_EQ(w->verticalThumb(), 1);
  EXPECT_EQ(w->verticalBar()->value(), 1);

  // Ctrl+PageDown goes straight to the last record, whatever the page length, and the last filled
  // row then shows Name40.
  QTest::keyClick(w->canvas(), Qt::Key_PageDown, Qt::ControlModifier);
  w->grab();
  EXPECT_EQ(w->verticalThumb(), 2);
  EXPECT_EQ(w->verticalBar()->value(), 2);
  EXPECT_EQ(w->database().currentRecord, w->database().lastRecord);
  EXPECT_EQ(w->cellText(w->rowCount(), 1), "Name40");

  // The remaining moves go through the scroll bar instead of the keys, and must move the current
  // record as well as the thumb.
  w->verticalBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  w->grab();
  EXPECT_EQ(w->verticalThumb(), 0);
  EXPECT_EQ(w->verticalBar()->value(), 0);
  EXPECT_EQ(w->database().currentRecord, w->database().firstRecord);

  w->verticalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // The slider action changes the bar's value by itself, so the bar has to agree afterwards with
  // the thumb the window worked out. One page down from the top cannot leave it at 0 here.
  EXPECT_EQ(w->verticalBar()->value(), w->verticalThumb());
  EXPECT_NE(w->verticalThumb(), 0);
}

TEST_F(WindowTest, TheWheelMovesThreeRowsPerNotch) {
  makeCards(20);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  const QPoint at(50, 80);
  // An angle delta of 120 is one notch in Qt, and a negative value turns the wheel down. Three
  // rows from row 1 give row 4.
  QWheelEvent down(at, w->canvas()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(w->canvas(), &down);
  EXPECT_EQ(w->currentRow(), 4);
}

TEST_F(WindowTest, HorizontalScrollingIsInCharactersWithinTheRange) {
  std::vector<FieldDef> fields;
  // Eight fields of 30 characters make 240 characters, wider than the window, so there is a range
  // to scroll through. The rows give two values each, and makeDatabase leaves the other fields
  // empty.
  for (int i = 1; i <= 8; ++i)
    fields.push_back(test::field("Field" + std::to_string(i), FieldType::Character, "G", 30));
  makeDatabase("Wide", fields, {test::indexOn("Wide", 1)}, {{"a", "b"}, {"c", "d"}});
  ui::DatabaseWindow* w = openWindow("Wide");
  ASSERT_NE(w, nullptr);
  // The range is the farthest horizontal position and depends on how many characters fit in a row,
  // so it is asked from the columns and not written down as a number.
  const int range = w->columns().horizontalRange(w->charsPerRow());
  ASSERT_GT(range, 0);
  EXPECT_EQ(w->horizontalBar()->maximum(), range);
  QTest::keyClick(w->canvas(), Qt::Key_Right);
  EXPECT_EQ(w->horizontalPosition(), 1);
  QTest::keyClick(w->canvas(), Qt::Key_End);
  EXPECT_EQ(w->horizontalPosition(), range);
  // Another step to the right at the end of the range must not go past it.
  QTest::keyClick(w->canvas(), Qt::Key_Right);
  EXPECT_EQ(w->horizontalPosition(), range);
  QTest::keyClick(w->canvas(), Qt::Key_Left, Qt::ControlModifier);
  // Ctrl+Left goes back by one horizontal page, counted from the end of the range. The exact
  // difference holds only while a page is no longer than the range.
  EXPECT_EQ(w->horizontalPosition(), range - w->columns().horizontalPage(w->charsPerRow()));
  QTest::keyClick(w->canvas(), Qt::Key_Home);
  EXPECT_EQ(w->horizontalPosition(), 0);

  // A table that fits has range 0.
  makeCards(2);
  // The Cards fields have widths 12, 10 and 10, which fit in the window, so the scroll bar is
  // hidden as well.
  ui::DatabaseWindow* narrow = openWindow("Cards");
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(narrow->columns().horizontalRange(narrow->charsPerRow()), 0);
  EXPECT_FALSE(narrow->horizontalBar()->isVisible());
}

TEST_F(WindowTest, AClickSelectsARowAndADoubleClickSwitchesTheView) {
  // The Database is made with a form, because the double click below switches to the form view.
  makeCards(10, true);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  // The rectangle is taken once and used for both clicks. That works because the page does not
  // scroll in between, so row 3 stays in the same place.
  const QRect cell = w->cellRect(3, 1);
  QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_EQ(w->currentRow(), 3);
  EXPECT_EQ(w->cellText(3, 1), "Name03");
  // A click in the header changes nothing.
  QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
  EXPECT_EQ(w->currentRow(), 3);

  QTest::mouseDClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_EQ(w->viewKind(), ViewKind::Form);
  EXPECT_EQ(frame->viewKind(), ViewKind::Form);
  EXPECT_TRUE(frame->navigationButtonsShown());
  w->grab();
  // The form opens on the record of the clicked row, not on the first one. The current item is the
  // Name field, so its text identifies the record.
  EXPECT_EQ(w->formItemText(w->currentFormItem()), "Name03");
  test::saveScreenshot(frame.get(), "window-form");

  // Ctrl+Down in the form moves to the next record; the table comes back on it.
  QTest::keyClick(w->canvas(), Qt::Key_Down, Qt::ControlModifier);
  frame->command(cmd::SwitchView);
  w->grab();
  EXPECT_EQ(w->viewKind(), ViewKind::Table);
  // The row is looked up through currentRow, so the check tests the record carried back from the
  // form and does not depend on where the page begins.
  EXPECT_EQ(w->cellText(w->currentRow(), 1), "Name04");
}

TEST_F(WindowTest, KeysScrollTheFormAndTheSummaryByCharactersLinesAndPages) {
  makeCards(10, true);
  ui::DatabaseWindows windows(*frame, ws, settings);  // the frame's part of Summary
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  w->subWindow()->resize(160, 110);  // smaller than the form and the summary both ways
  settle();
  // Sends one key and returns the bar values after it as horizontal, then vertical, so one
  // comparison also shows that the other direction did not move.
  const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w->canvas(), key, modifiers);
    return std::pair{w->horizontalBar()->value(), w->verticalBar()->value()};
  };
  // The maximums are read anew at each call, since the form and the summary have different ranges.
  const auto ends = [&] { return std::pair{w->horizontalBar()->maximum(), w->verticalBar()->maximum()}; };

  frame->command(cmd::FormView);
  settle();
  // More than 1 is needed sideways so that End lands somewhere other than the single step of
  // Right; one line of vertical room is enough for Down.
  ASSERT_GT(ends().first, 1);
  ASSERT_GT(ends().second, 0);
  EXPECT_EQ(press(Qt::Key_Right), std::pair(1, 0));
  EXPECT_EQ(press(Qt::Key_Down), std::pair(1, 1));
  EXPECT_EQ(press(Qt::Key_End), std::pair(ends().first, 1));
  EXPECT_EQ(press(Qt::Key_Home), std::pair(0, 1));
  EXPECT_EQ(press(Qt::Key_Up), std::pair(0, 0));
  // Ctrl with the arrows up and down steps through the records instead.
  press(Qt::Key_Down, Qt::ControlModifier);
  // Records are numbered in the order they were written, so one step from Name01 leads to record
  // 2.
  EXPECT_EQ(w->database().currentRecord, 2);

  DialogRunner::scriptNext(QMessageBox::Yes);
  frame->command(cmd::SummaryMode);
  ASSERT_EQ(w->viewKind(), ViewKind::Summary);
  // Entering Summary maximizes the sub-window, which could leave nothing to scroll. It is brought
  // back to normal size and made small again before the ranges are checked.
  w->subWindow()->showNormal();
  w->subWindow()->resize(160, 110);
  settle();
  ASSERT_GT(ends().second, 0);
  // With Ctrl, End goes to the end in both directions at once, while plain End in the form moved
  // only sideways.
  EXPECT_EQ(press(Qt::Key_End, Qt::ControlModifier), ends());
  EXPECT_EQ(press(Qt::Key_Home, Qt::ControlModifier), std::pair(0, 0));
  // In the summary Ctrl+Down scrolls by one line; in the form the same keys moved to another
  // record.
  EXPECT_EQ(press(Qt::Key_Down, Qt::ControlModifier), std::pair(0, 1));
  EXPECT_EQ(press(Qt::Key_Right), std::pair(1, 1));
  frame->command(cmd::ViewMode);
}

TEST_F(WindowTest, AClickThatActivatesAWindowSelectsNoRow) {
  makeCards(10);
  makeDatabase("Pets", {test::field("Pet", FieldType::Character, "G", 10)}, {test::indexOn("Bypet", 1)},
               {{"Fido"}, {"Rex"}, {"Tom"}});
  ui::DatabaseWindow* cards = openWindow("Cards");
  ui::DatabaseWindow* pets = openWindow("Pets");
  ASSERT_TRUE(cards && pets);
  // The window opened last is the active one, so the first click on Cards has to activate it.
  ASSERT_EQ(frame->activeChild(), pets);
  QTest::mouseClick(cards->canvas(), Qt::LeftButton, Qt::NoModifier, cards->cellRect(4, 1).center());
  settle();
  EXPECT_EQ(frame->activeChild(), cards);
  EXPECT_EQ(cards->currentRow(), 1) << "the click only activated the window";
  // The same point is clicked again. Now that Cards is active, the click selects row 4.
  QTest::mouseClick(cards->canvas(), Qt::LeftButton, Qt::NoModifier, cards->cellRect(4, 1).center());
  EXPECT_EQ(cards->currentRow(), 4);
}

TEST_F(WindowTest, GoToMarkerAndReloadLandWhereTheyShould) {
  makeCards(40);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  Database& db = w->database();
  // A record on the page becomes current in its row; one off the page the top record.
  QTest::keyClick(w->canvas(), Qt::Key_Down);
  const int32_t second = db.currentRecord;
  // Going to the end puts the second record off the page, so the marker has to bring in a new page
  // and not just change the row.
  QTest::keyClick(w->canvas(), Qt::Key_PageDown, Qt::ControlModifier);
  w->grab();
  db.markers[3] = second;
  w->goToMarker(3);
  w->grab();
  EXPECT_EQ(db.currentRecord, second);
  EXPECT_EQ(w->cellText(w->currentRow(), 1), "Name02");
  // A reload to a deleted record lands on the first record.
  w->reload(db.currentIndex, 999);
  w->grab();
  EXPECT_EQ(db.currentRecord, db.firstRecord);
  EXPECT_EQ(w->currentRow(), 1);
}

TEST_F(WindowTest, ASavedWindowComesBackOnItsRowsWithItsFilterAndMarkers) {
  makeCards(30);
  // Selection is installed in the Workspace before the window opens, since the saved state below
  // already carries an active filter.
  installSelection(ws);
  WindowState saved;
  saved.height = 300;
  saved.showState = WindowShow::Normal;
  saved.view = ViewKind::Table;
  saved.currentColumn = 2;
  saved.currentIndex = 1;
  // The saved numbers 1, 15, 22 and 29 all leave 1 when divided by 7, so each of these records has
  // City1 and passes the filter.
  saved.topRecord = 1;
  saved.currentRecord = 15;
  saved.markers[3] = 22;
  saved.foundRecord = 29;
  ConditionSet conditions;
  ConditionRow& row = conditions[0];
  row.rowKind = ConditionRow::kCondition;
  row.databaseNumber = 1;  // the first Database this Workspace opens
  // Field 2 is City. Together with the operator and the value, this row keeps the records whose
  // City equals City1.
  row.fieldNumber = 2;
  row.operatorNumber = ConditionRow::kEqual;
  row.valueText = "City1";
  // The window state holds the conditions in encoded form, so the check further down can compare
  // the saved and the returned value directly.
  saved.conditions = encodeConditionSet(conditions);
  saved.filterActive = true;

  ui::DatabaseWindow* w = openWindow("Cards", saved);
  ASSERT_NE(w, nullptr);
  Database& db = w->database();
  // The filter passes records 1, 8, 15, 22 and 29 (City1); the saved top comes back above the
  // saved current record.
  EXPECT_TRUE(db.filterActive);
  EXPECT_EQ(w->cellText(1, 1), "Name01");
  EXPECT_EQ(w->cellText(2, 1), "Name08");
  // Rows count the filtered records only: 1, 8 and 15 fill rows 1 to 3, so record 15 is current in
  // row 3.
  EXPECT_EQ(w->currentRow(), 3);
  EXPECT_EQ(db.currentRecord, 15);
  EXPECT_EQ(w->rowCount(), 5);

  // Reads the state back from the open window; what was restored must come out the same, or a
  // window would drift each time it is saved and opened.
  const WindowState again = w->windowState();
  EXPECT_EQ(again.topRecord, 1);
  EXPECT_EQ(again.currentRecord, 15);
  EXPECT_EQ(again.markers[3], 22);
  EXPECT_EQ(again.foundRecord, 29);
  EXPECT_EQ(again.conditions, saved.conditions);
  EXPECT_TRUE(again.filterActive);
  EXPECT_EQ(again.currentColumn, 2);
}

TEST_F(WindowTest, SummaryShowsTheFiguresOfTheRecordsAndViewReturnsToTheTable) {
  makeDatabase("Sales",
               {test::field("Item", FieldType::Character, "G", 10),
                test::field("Amount", FieldType::Numeric, "Fix. 2", 10)},
               {test::indexOn("Items", 1)}, {{"Pen", "12.50"}, {"Ink", "7.50"}, {"Pad", "30.00"}});
  // Being a local, it is destroyed at the end of the test body, before TearDown destroys the frame
  // it was given.
  ui::DatabaseWindows windows(*frame, ws, settings);  // the frame's part of Summary
  ui::DatabaseWindow* w = openWindow("Sales");
  ASSERT_NE(w, nullptr);
  DialogRunner::scriptNext(QMessageBox::Yes);
  frame->command(cmd::SummaryMode);
  EXPECT_TRUE(DialogRunner::shownTexts().contains("Recalculate Summary?"));
  EXPECT_EQ(frame->mode(), ProgramMode::Summary);
  EXPECT_EQ(frame->currentMenu(), MenuId::Sum);
  EXPECT_EQ(w->viewKind(), ViewKind::Summary);
  EXPECT_TRUE(w->subWindow()->isMaximized());
  const SummaryRecord& summary = w->database().summary;
  // The figures are indexed by field from 0, so 0 is Item and 1 is Amount. Both fields are filled
  // in all three records.
  EXPECT_EQ(summary.counts[0], 3);
  EXPECT_EQ(summary.counts[1], 3);
  // 12.50 + 7.50 + 30.00 is 50. These values are exact in binary, so they can be compared without
  // a tolerance.
  EXPECT_EQ(summary.sums[1], 50.0L);
  EXPECT_EQ(summary.maximums[1], 30.0L);
  w->grab();
  test::saveScreenshot(frame.get(), "window-summary");

  // No is no recalculation: the figures of the last one stay.
  frame->command(cmd::ViewMode);
  EXPECT_EQ(frame->mode(), ProgramMode::View);
  EXPECT_EQ(w->viewKind(), ViewKind::Table);
  // The sub-window was maximized for the summary only; going back to View restores its earlier
  // size.
  EXPECT_FALSE(w->subWindow()->isMaximized());
  DialogRunner::scriptNext(QMessageBox::No);
  frame->command(cmd::SummaryMode);
  EXPECT_EQ(w->viewKind(), ViewKind::Summary);
  EXPECT_EQ(w->database().summary.counts[1], 3);
  frame->command(cmd::ViewMode);
}

}  // namespace
}  // namespace qb
