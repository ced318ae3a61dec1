/*
 * Builds small reports in memory, prints them through a real PrintJob into a text device and
 * compares the resulting pages line by line. A test adds records, describes the report's lines by
 * type and literal text, places fields and summaries on them, and then prints; the print helper
 * also keeps the job's record count for later checks. The base fixture has one Database, and the
 * derived one links two more to it for sub-records. Expected pages are padded with empty lines,
 * because a completed report fills its last page.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/database/DatabaseFixture.h"
#include "core/layout/DatabaseRef.h"
#include "core/layout/Layout.h"
#include "core/layout/PrintJob.h"
#include "core/layout/PrinterDevice.h"
#include "support/FakeJobHost.h"

namespace qb::test {
namespace {

using Lines = std::vector<std::string>;
using Pages = std::vector<Lines>;

// The pages of the text device's output: each page's lines, the form feed removed.
Pages pagesOf(const std::string& output) {
  Pages pages;
  Lines page;
  std::string line;
  // A page is stored only when its form feed arrives, so text after the last one is not returned.
  // Lines must end with an LF before the form feed; otherwise their characters would run into the
  // next page's first line.
  for (char c : output) {
    if (c == '\n') {
      page.push_back(line);
      line.clear();
    } else if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      line += c;
    }
  }
  return pages;
}

// Cards (Name C 10, State C 2, Amount N General 6), browsed by State then Name, in a
// temporary folder; reports are built in memory and printed through the text device.
struct ReportTest : ::testing::Test {
  // Field numbers count from 1 and follow the order of the fields in the design made by SetUp.
  enum { Name = 1, State, Amount };
  DatabaseFixture fx;
  FakeJobHost host;
  Database* cards = nullptr;
  // Starts at -1 so that a test which has not printed cannot pass for one that printed 0 records.
  long recordsPrinted = -1;

  void SetUp() override {
    // The index is State first, then Name. Grouping by State, or by State and Name, follows this
    // order, so records of one group stand together.
    ASSERT_TRUE(fx.makeDesign("Cards",
                              {makeField("Name", FieldType::Character, "Genera", 10),
                               makeField("State", FieldType::Character, "Genera", 2),
                               makeField("Amount", FieldType::Numeric, "Genera", 6)},
                              {makeIndex("ByState", {{State, 'A'}, {Name, 'A'}})}));
    cards = fx.open("Cards");
    ASSERT_NE(cards, nullptr);
  }

  // The three records of the group examples, added out of order.
  void addStates() {
    // Amounts are padded on the left to the field's width of 6. By index the order becomes Ann
    // (5), Bob (3), Cy (9).
    fx.add(*cards, {"Cy", "CA", "     9"});
    fx.add(*cards, {"Bob", "AL", "     3"});
    fx.add(*cards, {"Ann", "AL", "     5"});
    setIndex(*cards, 1);
  }

  // A report of `width` columns and `linesPerPage` lines with these lines (type, literal text).
  Layout report(int linesPerPage, const std::vector<std::pair<uint8_t, std::string>>& lines, int width = 40) {
    Layout layout;
    layout.kind = LayoutKind::Report;
    layout.database = static_cast<uint8_t>(cards->databaseNumber);
    layout.width = static_cast<uint16_t>(width);
    layout.lineCount = static_cast<uint16_t>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      layout.lineTypes[i] = lines[i].first;
      layout.lines[i] = lines[i].second;
      // Pads the text with blanks to the full width, so that items have columns to print into;
      // text longer than `width` is cut.
      layout.lines[i].resize(static_cast<size_t>(width), ' ');
    }
    // Both sizes are stored in eight bits, so values above 255 would wrap around.
    layout.reportOptions.reportWidth = static_cast<uint8_t>(width);
    layout.reportOptions.linesPerPage = static_cast<uint8_t>(linesPerPage);
    // References to linked Databases are numbered here, so links have to be set up before a report
    // is built.
    layout.refs = numberDatabaseRefs(fx.ws, cards->databaseNumber);
    return layout;
  }

  static void place(Layout& layout, const LayoutItem& item) {
    // Slots count from 1, and items take them in the order they are placed.
    const int slot = layout.usedSlots() + 1;
    layout.item(slot) = item;
  }

  // Field `f` of the Database of `ref`, at its width, Character or Numeric General.
  static LayoutItem field(const Database& d, int ref, int f, int line, int column) {
    LayoutItem item;
    item.databaseRef = static_cast<uint8_t>(ref);
    item.code = static_cast<uint8_t>(f);
    item.type = itemTypeNumber(d.field(f).type);
    // With the value and the display both at the design's width, an Amount of 5 prints as five
    // blanks and the digit.
    item.valueWidth = item.displayWidth = d.field(f).width;
    item.line = static_cast<uint8_t>(line);
    item.column = static_cast<uint8_t>(column);
    item.name = d.field(f).name;
    return item;
  }

  // A summary of field `f` of `ref` in the Fixed format with `decimals`.
  static LayoutItem summary(int code, int ref, int f, int line, int column, int width, int decimals = 0,
                            bool cumulative = false) {
    LayoutItem item = placedSpecialItem(code, width);
    item.format = 2;
    item.decimals = static_cast<uint8_t>(decimals);
    // Names the Database and field that are summarised, which need not be those of the line the
    // summary stands on.
    item.summaryRef = static_cast<uint8_t>(ref);
    item.summaryField = static_cast<uint8_t>(f);
    // A cumulative summary carries on over group ends, where others start again.
    item.cumulative = cumulative ? 1 : 0;
    item.line = static_cast<uint8_t>(line);
    item.column = static_cast<uint8_t>(column);
    return item;
  }

  static LayoutItem special(int code, int line, int column, int width) {
    LayoutItem item = placedSpecialItem(code, width);
    item.line = static_cast<uint8_t>(line);
    item.column = static_cast<uint8_t>(column);
    return item;
  }

  Pages print(const Layout& layout, int copies = 1, JobResult expected = JobResult::Completed) {
    PrintRequest request;
    request.name = fx.folder() + "cards.rpt";
    // The job prints this layout from memory; none of the tests writes a file under the name
    // above.
    request.layout = &layout;
    request.copies = copies;
    PrintJob job(fx.ws, *cards, request, host, fx.prompter);
    TextPrinterDevice device;
    // EXPECT, not ASSERT: an ASSERT returns without a value, which a function returning Pages
    // cannot do. The pages of a cancelled job are returned too.
    EXPECT_EQ(job.run(device), expected);
    recordsPrinted = job.recordsPrinted;
    return pagesOf(device.output());
  }
};

// Lines padded with empty ones to a full page.
Lines page(Lines lines, size_t length) {
  // Also cuts, so `length` must not be less than the number of expected lines.
  lines.resize(length);
  return lines;
}

TEST_F(ReportTest, GroupsPrintHeadsFootsAndTheEndedGroupsLastRecord) {
  addStates();
  // The gaps in the foot's text are where its items print: the count in columns 6 to 8, the sum in
  // 14 to 17, the name from 24.
  Layout layout = report(12, {{kGroup1Head, "State"},
                              {kRecordLine, ""},
                              {kGroup1Foot, "Count     Sum      Last"},
                              {kReportFoot, "End"}});
  layout.reportOptions.groupFields = {State, 0, 0, 0};
  place(layout, field(*cards, kOwnDatabaseRef, State, 1, 6));
  place(layout, field(*cards, kOwnDatabaseRef, Amount, 2, 2));
  place(layout, summary(kCountItem, kOwnDatabaseRef, Name, 3, 6, 3));
  // Cumulative, unlike the count: AL shows 5 + 3 = 8 and CA shows 8 + 9 = 17, while the count goes
  // from 2 back to 1.
  place(layout, summary(kSumItem, kOwnDatabaseRef, Amount, 3, 14, 4, 0, true));
  // Name is on no Record line: the foot shows it from the last record of the ended group even
  // when that group has one record.
  place(layout, field(*cards, kOwnDatabaseRef, Name, 3, 24));
  const Pages pages = print(layout);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], page({"State AL", "       5", "       3", "Count   2 Sum    8 Last Bob", "State CA",
                            "       9", "Count   1 Sum   17 Last Cy", "End"},
                           12));
  EXPECT_EQ(recordsPrinted, 3);
  // back() on an empty vector is undefined, so the test has to stop here if no message came.
  ASSERT_FALSE(fx.prompter.messages.empty());
  EXPECT_EQ(fx.prompter.messages.back(), "Printing: 3 Records printed.");
}

TEST_F(ReportTest, InnerGroupEndsAloneOrWithTheOuterOne) {
  fx.add(*cards, {"Cy", "CA", "     4"});
  fx.add(*cards, {"Bob", "AL", "     3"});
  fx.add(*cards, {"Ann", "AL", "     2"});
  // A second Ann in AL gives the inner group two records with the same key; they print in the
  // order they were added, 2 before 1.
  fx.add(*cards, {"Ann", "AL", "     1"});
  setIndex(*cards, 1);
  Layout layout = report(16, {{kGroup1Head, "S"},
                              {kGroup2Head, "  N"},
                              {kRecordLine, ""},
                              {kGroup2Foot, "  n"},
                              {kGroup1Foot, "s"}});
  layout.reportOptions.groupFields = {State, Name, 0, 0};
  place(layout, field(*cards, kOwnDatabaseRef, State, 1, 2));
  place(layout, field(*cards, kOwnDatabaseRef, Name, 2, 4));
  place(layout, field(*cards, kOwnDatabaseRef, Amount, 3, 4));
  place(layout, summary(kCountItem, kOwnDatabaseRef, Amount, 4, 4, 1));
  place(layout, summary(kCountItem, kOwnDatabaseRef, Amount, 5, 2, 1));
  // From Ann to Bob only the inner group ends. From AL to CA both end: the inner foot prints
  // before the outer one, then the outer head before the inner. The outer count of 3 is 2 for Ann
  // plus 1 for Bob.
  const Lines expected{"S AL",  "  N Ann", "         2", "         1", "  n 2",      "  N Bob", "         3",
                       "  n 1", "s 3",     "S CA",       "  N Cy",     "         4", "  n 1",   "s 1"};
  EXPECT_EQ(print(layout), Pages({page(expected, 16)}));
}

TEST_F(ReportTest, CancelStopsAtTheRecordAdvance) {
  addStates();
  Layout layout = report(10, {{kRecordLine, ""}, {kReportFoot, "End"}});
  place(layout, field(*cards, kOwnDatabaseRef, Name, 1, 0));
  host.cancelAt = 1;  // asked when the walk is about to leave its second record
  fx.prompter.answer = true;
  // Bob has been reached but not printed. The page is closed as it stands, neither filled to its
  // 10 lines nor given the report foot.
  EXPECT_EQ(print(layout, 1, JobResult::Cancelled), Pages({page({"Ann"}, 1)}));
  EXPECT_EQ(fx.prompter.questions, std::vector<std::string>{kCancelPrintingQuestion});
}

TEST_F(ReportTest, SummariesOverRecordsAndOverNone) {
  Layout layout = report(4, {{kRecordLine, ""}, {kReportFoot, "N"}});
  place(layout, field(*cards, kOwnDatabaseRef, Amount, 1, 0));
  // The foot's items adjoin: columns 1 to 2, 3 to 6, 7 to 13 and 14 to 17. Each figure is
  // right-aligned in its own width, which makes the gaps between them.
  place(layout, summary(kCountItem, kOwnDatabaseRef, Amount, 2, 1, 2));
  place(layout, summary(kMinimumItem, kOwnDatabaseRef, Amount, 2, 3, 4));
  place(layout, summary(kAverageItem, kOwnDatabaseRef, Amount, 2, 7, 7, 2));
  place(layout, summary(kMaximumItem, kOwnDatabaseRef, Amount, 2, 14, 4));

  // An empty Database prints its foot once: a count of 0, no figures, no Record line.
  EXPECT_EQ(print(layout), Pages({page({"N 0"}, 4)}));
  EXPECT_EQ(recordsPrinted, 0);

  addStates();
  // The same layout is printed again, now with records. The average is (5 + 3 + 9) / 3 = 17 / 3,
  // shown as 5.67 with two decimals.
  EXPECT_EQ(print(layout), Pages({page({"     5", "     3", "     9", "N 3   3   5.67   9"}, 4)}));
}

TEST_F(ReportTest, PageHeadAndFootOnEveryPageAndNewPage) {
  addStates();
  fx.add(*cards, {"Dee", "CA", "     1"});
  fx.add(*cards, {"Eve", "CA", "     2"});
  Layout layout = report(7, {{kReportHead, "Cards"},
                             {kPageHead, "Page"},
                             {kRecordLine, ""},
                             {kGroup1Foot, ""},
                             {kPageFoot, "-- foot --"}});
  // The margin comes on top of the 7 lines of the page, so the expected pages have 8.
  layout.reportOptions.topMargin = 1;
  layout.reportOptions.groupFields = {State, 0, 0, 0};
  place(layout, special(kPageNumberItem, 2, 5, 2));
  place(layout, field(*cards, kOwnDatabaseRef, Name, 3, 2));
  // Stands in the group foot, so the page ends when State changes.
  place(layout, special(kNewPageItem, 4, 0, 10));
  // The top margin stays empty; the end of a group ends its page, the foot at the bottom.
  const Pages expected{{"", "Cards", "Page  1", "  Ann", "  Bob", "", "", "-- foot --"},
                       {"", "Page  2", "  Cy", "  Dee", "  Eve", "", "", "-- foot --"}};
  // The report head prints on page 1 only, the page head and foot on both. The new page asked for
  // by the last group's foot does not add a third, empty page.
  EXPECT_EQ(print(layout), expected);
  EXPECT_EQ(recordsPrinted, 5);
}

TEST_F(ReportTest, PageHeadBetweenGroupsLeavesTheEndedGroupsValues) {
  addStates();
  // With 3 lines to a page, the head and the two AL records fill page 1 exactly. This pushes the
  // AL foot onto page 2, behind a new page head.
  Layout layout = report(3, {{kPageHead, ""}, {kRecordLine, ""}, {kGroup1Foot, "Foot"}});
  layout.reportOptions.groupFields = {State, 0, 0, 0};
  place(layout, field(*cards, kOwnDatabaseRef, State, 1, 0));
  place(layout, field(*cards, kOwnDatabaseRef, Name, 2, 0));
  // The same field as in the page head, yet on page 2 the two differ: CA above, AL here.
  place(layout, field(*cards, kOwnDatabaseRef, State, 3, 5));
  // The page head at the top of page 2 shows the CA record already read; the foot after it
  // still belongs to the AL group.
  const Pages expected{{"AL", "Ann", "Bob"}, {"CA", "Foot AL", "Cy"}, {"CA", "Foot CA", ""}};
  EXPECT_EQ(print(layout), expected);
}

TEST_F(ReportTest, OnlyWhenChangedSuppressesRepeatsUntilAPageOrGroupStarts) {
  fx.add(*cards, {"Ann", "AL", "     5"});
  fx.add(*cards, {"Bob", "AL", "     5"});
  fx.add(*cards, {"Cid", "AL", "     5"});
  fx.add(*cards, {"Dee", "CA", "     5"});
  fx.add(*cards, {"Eve", "CA", "     5"});
  setIndex(*cards, 1);
  Layout layout = report(3, {{kRecordLine, ""}});
  LayoutItem state = field(*cards, kOwnDatabaseRef, State, 1, 0);
  // A suppressed value leaves its columns blank, so the names stay aligned at column 3.
  state.onlyWhenChanged = 1;
  place(layout, state);
  place(layout, field(*cards, kOwnDatabaseRef, Name, 1, 3));
  const Pages pages{{"AL Ann", "   Bob", "   Cid"}, {"CA Dee", "   Eve", ""}};
  EXPECT_EQ(print(layout), pages);

  // Grouped by State, the Amount of a new group's first record prints again.
  layout = report(10, {{kRecordLine, ""}});
  layout.reportOptions.groupFields = {State, 0, 0, 0};
  // All five Amounts are 5 and fit on one page, so only the start of the CA group can make the
  // value print again at Dee.
  LayoutItem amount = field(*cards, kOwnDatabaseRef, Amount, 1, 0);
  amount.onlyWhenChanged = 1;
  place(layout, amount);
  place(layout, field(*cards, kOwnDatabaseRef, Name, 1, 7));
  EXPECT_EQ(print(layout),
            Pages({page({"     5 Ann", "       Bob", "       Cid", "     5 Dee", "       Eve"}, 10)}));
}

TEST_F(ReportTest, CopiesStartAgainWithFreshSummaries) {
  addStates();
  Layout layout = report(2, {{kRecordLine, ""}, {kReportFoot, "Sum"}});
  place(layout, field(*cards, kOwnDatabaseRef, Name, 1, 0));
  place(layout, summary(kSumItem, kOwnDatabaseRef, Amount, 2, 4, 3));
  // Three records and the foot fill two pages of 2 lines. The sum is 5 + 3 + 9 = 17 in both
  // copies; a sum carried over would show 34 in the second.
  const Lines copy[] = {{"Ann", "Bob"}, {"Cy", "Sum  17"}};
  EXPECT_EQ(print(layout, 2), Pages({copy[0], copy[1], copy[0], copy[1]}));
  // Holds the records of one copy, not 6.
  EXPECT_EQ(recordsPrinted, 3);
}

// Cards -> Calls (by caller) -> Topics (by topic): two levels of sub-records.
struct LinkedReportTest : ReportTest {
  Database* calls = nullptr;
  Database* topics = nullptr;

  void SetUp() override {
    // The base comes first, since the links below are attached to the open Cards.
    ReportTest::SetUp();
    ASSERT_TRUE(fx.makeDesign("Calls",
                              {makeField("Caller", FieldType::Character, "Genera", 10),
                               makeField("Topic", FieldType::Character, "Genera", 8)},
                              {makeIndex("ByCaller", {{1, 'A'}})}));
    ASSERT_TRUE(fx.makeDesign("Topics",
                              {makeField("Topic", FieldType::Character, "Genera", 8),
                               makeField("Note", FieldType::Character, "Genera", 6)},
                              {makeIndex("ByTopic", {{1, 'A'}})}));
    calls = fx.open("Calls");
    topics = fx.open("Topics");
    ASSERT_TRUE(calls && topics);
    // Cards link to Calls by Name, and Calls to Topics by field 2, their Topic. Links refer to
    // Databases by number, so these must be open already.
    cards->links = {
        {LinkDef::kLinkedIsSlave, static_cast<uint8_t>(calls->databaseNumber), 1, 1, Name, "Calls"}};
    calls->links = {
        {LinkDef::kLinkedIsSlave, static_cast<uint8_t>(topics->databaseNumber), 1, 1, 2, "Topics"}};
    // Set after the other two were opened, so that Cards is the active Database when printing
    // starts.
    fx.ws.activeDatabase = cards->databaseNumber;

    fx.add(*cards, {"Ann", "AL"});
    fx.add(*cards, {"Bob", "AL"});
    fx.add(*cards, {"Cy", "CA"});
    fx.add(*calls, {"Cy", "price"});
    // "ann" here and "REPAIR" below differ in case from the values that link to them, and the
    // expected report shows that they still match.
    fx.add(*calls, {"ann", "price"});
    fx.add(*calls, {"Ann", "repair"});
    fx.add(*topics, {"REPAIR", "n3"});
    fx.add(*topics, {"price", "n1"});
    fx.add(*topics, {"price", "n2"});
    // No call has this topic, so n4 must not appear in the report.
    fx.add(*topics, {"other", "n4"});
    setIndex(*cards, 1);
  }
};

TEST_F(LinkedReportTest, SubRecordsTwoLevelsDeep) {
  Layout layout = report(20, {{kRecordLine, ""},
                              {kFirstLinkedLine, ""},
                              {kFirstLinkedLine + 1, ""},
                              {kReportFoot, "Calls    Notes"}});
  // The numbers 15 and 16 are used as they stand below, so the test stops if the links were
  // numbered differently.
  ASSERT_EQ(layout.refs.database(15), calls->databaseNumber);
  ASSERT_EQ(layout.refs.database(16), topics->databaseNumber);
  place(layout, field(*cards, kOwnDatabaseRef, Name, 1, 0));
  place(layout, field(*calls, 15, 2, 2, 2));
  place(layout, field(*topics, 16, 2, 3, 4));
  // Counted once per sub-record; a card without calls adds nothing.
  place(layout, summary(kCountItem, 15, 1, 4, 6, 2));
  // Ann's calls bring 2 notes for price and 1 for repair, and Cy's call brings the 2 for price
  // again: 5 in all. Notes reached through two calls count twice.
  place(layout, summary(kCountItem, 16, 2, 4, 15, 2));
  // Sub-records follow their parent directly: a call's notes print before the next call. Bob has
  // no calls and gets his Record line alone.
  const Lines expected{"Ann", "  price", "    n1",  "    n2", "  repair", "    n3",
                       "Bob", "Cy",      "  price", "    n1", "    n2",   "Calls  3 Notes  5"};
  EXPECT_EQ(print(layout), Pages({page(expected, 20)}));
  // Counts the cards only, not their calls and topics.
  EXPECT_EQ(recordsPrinted, 3);
}

}  // namespace
}  // namespace qb::test
