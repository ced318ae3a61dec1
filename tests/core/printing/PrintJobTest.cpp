/*
 * Runs print jobs over a small Cards Database built by the fixture and checks what they produce:
 * the kind and title, placed lines, item texts, the walk over the records and cancelling. A test
 * adds records, builds a layout if it needs one, makes a job and calls startWalk, which loads the
 * first record; only then do placeLine and itemText have values to show. Jobs of one fixture share
 * its Database, host and prompter, so settings made there carry over to later jobs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layout/PrintJob.h"
#include "core/printing/PrintFixture.h"

namespace qb {
namespace {

using test::PrintFixture;

// A line of `width` blanks with each text written at its column.
std::string lineWith(int width, const std::vector<std::pair<int, std::string>>& texts) {
  // Each text overwrites as many blanks as it is long, so the width holds only while column plus
  // length stays within it. A longer text would make the line grow.
  std::string line(static_cast<size_t>(width), ' ');
  for (const auto& [column, text] : texts) line.replace(static_cast<size_t>(column), text.size(), text);
  return line;
}

TEST(PrintJob, KindComesFromTheNameAndAPathFromItsExtension) {
  const struct {
    const char* name;
    PrintKind kind;
  } cases[] = {
      {"Design", PrintKind::Design},
      {"Summary", PrintKind::Summary},
      {"Table", PrintKind::Table},
      {"Form", PrintKind::Form},
      {"cards.lbl", PrintKind::Labels},
      {"/home/me/CARDS.LBL", PrintKind::Labels},
      {"cards.Lbl", PrintKind::Labels},
      {"cards.rpt", PrintKind::Report},
      {"/home/me/old.lbl/cards.rpt", PrintKind::Report},  // a folder's "." decides nothing
      {"/home/me/v1.2/cards.lbl", PrintKind::Labels},
  };
  for (const auto& c : cases) EXPECT_EQ(printKindFromName(c.name), c.kind) << c.name;
}

TEST(PrintJob, TitleIsCutTo80Characters) {
  EXPECT_EQ(printTitle("Design"), "Printing:  Design");
  // The lead-in takes 11 characters, so 69 of the 100 letters remain in the 80.
  const std::string title = printTitle(std::string(100, 'p'));
  EXPECT_EQ(title.size(), 80u);
  EXPECT_EQ(title.substr(0, 12), "Printing:  p");
}

TEST(PrintJob, TrimmedItemsPullTheRestLeftAndAbsoluteItemsKeepTheirColumn) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  fx.addCards({{"Smith", "John", "AL", "12.50"}});
  LayoutItem first = PrintFixture::field(1, 1, 0, 15);
  LayoutItem last = PrintFixture::field(2, 1, 16, 15);
  LayoutItem state = PrintFixture::field(3, 1, 40, 2);
  // Trimming drops the blanks after the value: "Smith" gives up 10 of its 15 columns, so the
  // second item moves from column 16 to 6.
  first.trim = last.trim = 1;
  state.absolute = 1;
  Layout l = fx.layout(LayoutKind::Label, 50, 1, {first, last, state});
  l.line(1).replace(32, 5, "State");

  PrintJob j = fx.job("cards.lbl", &l);
  j.startWalk();
  j.placeLine(1, 0, false);
  // Literal text is not pulled left: only the items after a trimmed one move.
  EXPECT_EQ(j.lineBuffer, lineWith(50, {{0, "Smith John"}, {32, "State"}, {40, "AL"}}));

  // Without its fixed column the state moves by the sum of both trims: 10 after "Smith" and 11
  // after "John", so 40 becomes 19.
  l.item(3).absolute = 0;
  PrintJob moved = fx.job("cards.lbl", &l);
  moved.startWalk();
  moved.placeLine(1, 0, false);
  EXPECT_EQ(moved.lineBuffer, lineWith(50, {{0, "Smith John"}, {19, "AL"}, {32, "State"}}));

  // Placed at output position 40 of a 50-column line, the text is cut at the width.
  PrintJob cut = fx.job("cards.lbl", &l);
  // "Smith John" fills columns 40 to 49 exactly. The state and the literal text would start beyond
  // column 50 and vanish.
  cut.startWalk();
  cut.placeLine(1, 40, false);
  EXPECT_EQ(cut.lineBuffer, lineWith(50, {{40, "Smith John"}}));
}

TEST(PrintJob, ItemTextFollowsTheItemsTypeFormatAndWidth) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  fx.addCards({{"Smith", "john", "AL", "   12.50", "07-04-1990"}});
  LayoutItem calculated = placedSpecialItem(kCalculatedItem, 8);
  calculated.type = 2;
  calculated.format = 2;
  calculated.decimals = 2;
  // Split so that the digit 4 is not read as part of the hex escape before it. The 4 is the number
  // of the Amount field, and 12.50 * 2 prints as 25.00.
  calculated.formula =
      "\xae"
      "4"
      "\xaf"
      "*2";  // {Amount}*2 in stored form
  // Takes its day from the fixture's fixed clock, so the expected text does not depend on when the
  // test runs.
  LayoutItem date = placedSpecialItem(kDateItem, 18);
  date.format = 5;
  LayoutItem page = placedSpecialItem(kPageNumberItem, 3);
  LayoutItem count = placedSpecialItem(kCountItem, 3);
  LayoutItem minimum = placedSpecialItem(kMinimumItem, 6);
  LayoutItem average = placedSpecialItem(kAverageItem, 6);
  average.format = 2;
  average.decimals = 2;
  // This reference number leads to no Database of the layout. The item then prints as blanks of
  // its full width, which keeps the columns after it in place.
  LayoutItem unmapped = PrintFixture::field(1, 1, 0, 5);
  unmapped.databaseRef = 20;
  Layout l = fx.layout(LayoutKind::Report, 80, 1,
                       {PrintFixture::field(2, 1, 0, 15, 1, 2), PrintFixture::field(4, 1, 0, 8, 2, 2, 2),
                        PrintFixture::field(5, 1, 0, 11, 3, 3), calculated, date, page, count, minimum,
                        average, unmapped, placedSpecialItem(kNewPageItem, 4)});
  PrintJob j = fx.job("cards.rpt", &l);
  j.startWalk();
  j.pageNumber = 12;

  std::vector<SummaryAccumulator> none(kLayoutItems);
  // Count 3 and value 17 in every slot: the count item prints 3, the minimum prints 17 and the
  // average prints 17 / 3, rounded to 5.67.
  std::vector<SummaryAccumulator> three(kLayoutItems, SummaryAccumulator{3, 17});
  EXPECT_EQ(j.itemText(1, false), "JOHN           ");  // Capitalized
  EXPECT_EQ(j.itemText(2, false), "   12.50");
  EXPECT_EQ(j.itemText(3, false), "4 Jul 1990 ");  // the date in format C
  EXPECT_EQ(j.itemText(4, false), "   25.00");
  EXPECT_EQ(j.itemText(5, false), "July 4, 1990      ");
  EXPECT_EQ(j.itemText(6, false), " 12");
  EXPECT_EQ(j.itemText(7, false, none.data()), "  0");
  EXPECT_EQ(j.itemText(7, false, three.data()), "  3");
  EXPECT_EQ(j.itemText(8, false, none.data()), "      ");  // empty while nothing was summarized
  EXPECT_EQ(j.itemText(8, false, three.data()), "    17");
  EXPECT_EQ(j.itemText(9, false, none.data()), "      ");
  EXPECT_EQ(j.itemText(9, false, three.data()), "  5.67");
  EXPECT_EQ(j.itemText(10, false), "     ");  // a Database no longer reachable
  // Read before and after item 11, because asking for the text of a new-page item is what sets the
  // flag. The item itself prints nothing.
  EXPECT_FALSE(j.newPageRequested);
  EXPECT_EQ(j.itemText(11, false), "");
  EXPECT_TRUE(j.newPageRequested);
}

TEST(PrintJob, FootLinesReadTheLastPrintedValues) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  fx.addCards({{"Ann", "Able", "AL"}});
  Layout l = fx.layout(LayoutKind::Report, 20, 1, {PrintFixture::field(2, 1, 0, 6)});
  PrintJob j = fx.job("cards.rpt", &l);
  j.startWalk();
  // Values are indexed from 0, so [1] is field 2, Last. Making the two sets of values differ shows
  // which one the second argument of itemText selects.
  fx.cards->editValues[1] = "Older          ";
  EXPECT_EQ(j.itemText(1, false), "Able  ");
  EXPECT_EQ(j.itemText(1, true), "Older ");
}

TEST(PrintJob, WalkFollowsTheIndexAndPassesOverRecordsFailingTheConditions) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  // Records 1..5; in State order: 3 (AK), 1 (AL Able), 5 (AL Zed), 2 (CA), 4 (TX).
  fx.addCards({{"A", "Able", "AL", "5"},
               {"B", "Best", "CA", "30"},
               {"C", "Cole", "AK", "20"},
               {"D", "Dunn", "TX", "2"},
               {"E", "Zed", "AL", "9"}});
  PrintJob all = fx.job("Table", nullptr);
  EXPECT_EQ(fx.walk(all), (std::vector<int32_t>{3, 1, 5, 2, 4}));
  // The two fours differ in meaning: lastRecord is the number of the TX record that ends the index
  // order, while done has reached 4 after five visited records.
  EXPECT_EQ(all.lastRecord, 4);
  EXPECT_EQ(all.done, 4);

  // Amount > 8: the first record fails and the last one too.
  ASSERT_TRUE(fx.setConditions(*fx.cards, {{0, "Amount", ConditionRow::kGreater, "8"}}));
  // In index order the amounts are 20, 5, 9, 30 and 2, so records 3, 5 and 2 pass. The walk then
  // runs out and leaves currentRecord at 0.
  PrintJob some = fx.job("Table", nullptr, true);
  EXPECT_EQ(fx.walk(some), (std::vector<int32_t>{3, 5, 2}));
  EXPECT_EQ(some.currentRecord, 0);
  PrintJob first = fx.job("Table", nullptr, true);
  first.startWalk();
  EXPECT_EQ(fx.cards->currentValues[1], "Cole           ");  // the walk's record is loaded

  ASSERT_TRUE(fx.setConditions(*fx.cards, {{0, "Amount", ConditionRow::kGreater, "100"}}));
  // No amount exceeds 100, so startWalk itself finds nothing. Callers must test currentRecord for
  // 0 before they print a first record.
  PrintJob none = fx.job("Table", nullptr, true);
  none.startWalk();
  EXPECT_EQ(none.currentRecord, 0);
}

TEST(PrintJob, CancelAsksAndStopsOnlyOnYes) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  fx.addCards({{"A", "Able", "AL"}, {"B", "Best", "CA"}, {"C", "Cole", "TX"}});
  // The host is shared by both jobs, so the cancel request at step 1 also holds for the second
  // one. Only the prompter's answer changes.
  fx.host.cancelAt = 1;
  fx.prompter.answer = false;
  PrintJob kept = fx.job("Table", nullptr);
  EXPECT_EQ(fx.walk(kept).size(), 3u);  // asked once at step 1, answered No
  ASSERT_EQ(fx.prompter.questions.size(), 1u);
  EXPECT_EQ(fx.prompter.questions[0], "Cancel printing?");

  fx.prompter.answer = true;
  PrintJob stopped = fx.job("Table", nullptr);
  // The walk sees record 1, steps to record 2 and stops there. Unlike a walk that ran out, a
  // cancelled one keeps its record number instead of 0.
  EXPECT_EQ(fx.walk(stopped).size(), 2u);
  EXPECT_EQ(stopped.currentRecord, 2);  // stopped on the record in hand
}

}  // namespace
}  // namespace qb
