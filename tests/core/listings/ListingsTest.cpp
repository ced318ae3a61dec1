/*
 * Prints designs, summaries, tables and forms of small databases through a PrintJob into a text
 * device and compares the pages with expected lines. A test builds and opens a database through
 * the shared fixture, then calls print(), which fills in a request, runs the job and hands the
 * output to pagesOf. Progress totals, messages and the record count stay behind in the fixture for
 * checks after the run. Summary figures must be calculated before their listing is printed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/DatabaseFixture.h"
#include "core/database/Links.h"
#include "core/layout/Listings.h"
#include "core/layout/PrintJob.h"
#include "core/layout/PrinterDevice.h"
#include "core/selection/Summary.h"
#include "support/FakeJobHost.h"
#include "support/PrintedPages.h"

namespace qb::test {
namespace {

using Page = std::vector<std::string>;

// The pages of a text device's output, which must end with a page's form feed.
std::vector<Page> pagesOf(const std::string& output) {
  EXPECT_TRUE(output.empty() || output.back() == '\f') << "output does not end with a form feed";
  return test::printedPages(output);
}

// `text` at column `column` of an otherwise blank line (as the device prints it, no trailing blanks).
std::string at(int column, const std::string& text) {
  return std::string(static_cast<size_t>(column), ' ') + text;
}

// A line made of texts at their columns (counted from 0), in increasing column order.
std::string line(const std::vector<std::pair<int, std::string>>& parts) {
  std::string text;
  for (const auto& [column, part] : parts) {
    // Resizing pads with blanks up to the column, but it would also cut text that already reaches
    // past it, hence the increasing order. For {2, "  1"} and {7, "Owner"} the number fills
    // columns 2 to 4, two blanks follow, and Owner starts at 7.
    text.resize(static_cast<size_t>(column), ' ');
    text += part;
  }
  return text;
}

// Holds the workspace and the job host that a test's print runs share. GoogleTest builds a new
// object for each test, so databases, messages and counts do not carry over from one test to the
// next.
class ListingsTest : public ::testing::Test {
 protected:
  DatabaseFixture fx;
  FakeJobHost host;

  // Prints `name` ("Design", "Summary", "Table", "Form") of `db` through the text device on pages
  // of `linesPerPage` lines, `width` characters; the pages printed.
  std::vector<Page> print(Database& db, const std::string& name, int linesPerPage = 60, int width = 80,
                          int copies = 1) {
    PrintRequest request;
    request.name = name;
    request.copies = copies;
    // Both sizes are stored in one byte, so callers must stay within 0 to 255. A width of 300
    // would silently become 44.
    request.listingOptions.reportWidth = static_cast<uint8_t>(width);
    request.listingOptions.linesPerPage = static_cast<uint8_t>(linesPerPage);
    PrintJob job(fx.ws, db, request, host, fx.prompter);
    TextPrinterDevice device;
    // EXPECT is used because ASSERT cannot return from a function that has a result. After a
    // failed job the pages are still returned, and the caller's own checks run on them.
    EXPECT_EQ(job.run(device), JobResult::Completed);
    // The job is local to this call, so its count is copied out for the test to read afterwards.
    lastRecordsPrinted = job.recordsPrinted;
    return pagesOf(device.output());
  }

  // Starts at -1 so that a test reading it before any print cannot mistake it for a run that
  // printed 0 records.
  long lastRecordsPrinted = -1;
};

TEST_F(ListingsTest, DesignListsFieldsWithTheirTotalThenIndexesAndLinks) {
  // Owners is the slave of Cards through its index Byname on Name.
  {
    // The inner block ends the life of both local design handles before Cards is opened again from
    // what writeDesign stored.
    auto owners = constructDatabase(fx.ws, fx.folder(), "Owners", 0, 1);
    owners->fields = {makeField("Name", FieldType::Character, "Genera", 12)};
    owners->indexes = {makeIndex("Byname", {{1, 'A'}})};
    ASSERT_TRUE(writeDesign(*owners));
    auto cards = constructDatabase(fx.ws, fx.folder(), "Cards", 0, 1);
    cards->fields = {makeField("Owner", FieldType::Character, "Genera", 20),
                     makeField("Price", FieldType::Numeric, "Fix. 2", 10),
                     makeField("Bought", FieldType::Character, "Capita", 8)};
    cards->indexes = {makeIndex("Byowner", {{1, 'A'}, {2, 'D'}}), makeIndex("Cards", {{3, 'A'}})};
    LinkDef link;
    link.kind = LinkDef::kLinkedIsSlave;
    link.database = 2;
    // Index and field numbers count from 1: index 1 of Owners is Byname, its field 1 is Name, and
    // field 1 of Cards is Owner. They come out in the link row as "Byname~Name" and "Owner".
    link.slaveIndex = 1;
    link.slaveField = 1;
    link.masterField = 1;
    link.name = "Owners";
    cards->links = {link};
    ASSERT_TRUE(writeDesign(*cards));
  }
  Database* cards = fx.open("Cards");
  ASSERT_NE(cards, nullptr);
  // The callback opens a linked database by directory and name and tells resolveLinks whether that
  // worked.
  resolveLinks(fx.ws, cards->databaseNumber, [&](const std::string& dir, const std::string& name) {
    return openDatabase(fx.ws, dir, name, 1).ok();
  });

  const std::vector<Page> pages = print(*cards, "Design");
  ASSERT_EQ(pages.size(), 1u);
  // Stored formats print under their full names: "Genera" becomes General, "Capita" becomes
  // Capitalized, and "Fix. 2" becomes Fixed with 2 in the Decimals column. The total is the sum of
  // the widths, 20 + 10 + 8 = 38. The 25 lines fit on one page of 60.
  const Page expected = {
      "Design of Database: Cards",
      "",
      "Field  Name        Type       Format              Decimals  Width",
      "-----  ----------  ---------  ------------------  --------  -----",
      line({{2, "  1"}, {7, "Owner"}, {19, "Character"}, {30, "General"}, {63, "20"}}),
      line({{2, "  2"}, {7, "Price"}, {19, "Numeric"}, {30, "Fixed"}, {56, " 2"}, {63, "10"}}),
      line({{2, "  3"}, {7, "Bought"}, {19, "Character"}, {30, "Capitalized"}, {63, " 8"}}),
      at(60, "-----"),
      at(53, "Total     38"),
      "",
      "",
      "Index: Byowner     Key  Field  Name        Order",
      "                   ---  -----  ----------  ----------",
      line({{19, "  1"}, {26, "  1"}, {31, "Owner"}, {43, "Ascending"}}),
      line({{19, "  2"}, {26, "  2"}, {31, "Price"}, {43, "Descending"}}),
      "",
      "",
      "Index: Cards       Key  Field  Name        Order",
      "                   ---  -----  ----------  ----------",
      line({{19, "  1"}, {26, "  3"}, {31, "Bought"}, {43, "Ascending"}}),
      "",
      "",
      "Link  Type    Database  Slave Index~Field    Master Field",
      "----  ------  --------  -------------------  ------------",
      line({{1, "  1"}, {6, "Slave"}, {14, "Owners"}, {24, "Byname~Name"}, {45, "Owner"}}),
  };
  EXPECT_EQ(pages[0], expected);
  // One progress step per row: fields + 2, 4 + keys per index, 4 + links.
  EXPECT_EQ(host.total, 5 + 6 + 5 + 5);
}

TEST_F(ListingsTest, DesignPagesRepeatTheHeadingOfTheSectionTheyContinue) {
  ASSERT_TRUE(fx.makeDesign("Cards",
                            {makeField("Owner", FieldType::Character, "Genera", 20),
                             makeField("Price", FieldType::Numeric, "Fix. 2", 10),
                             makeField("Bought", FieldType::Character, "Genera", 8)},
                            {makeIndex("Byowner", {{1, 'A'}, {2, 'D'}, {3, 'A'}})}));
  Database* cards = fx.open("Cards");
  ASSERT_NE(cards, nullptr);
  // Pages of 8 lines: 4 heading lines, then 4 rows.
  const std::vector<Page> pages = print(*cards, "Design", 8);
  const std::string fieldHeading = "Field  Name        Type       Format              Decimals  Width";
  const std::string indexHeading = "Index: Byowner     Key  Field  Name        Order";
  // The first page is filled by four heading lines, three field rows and the rule above the total,
  // so the total itself moves to page 2. The third page has four heading lines and three keys, 7
  // lines in all.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0][0], "Design of Database: Cards");
  EXPECT_EQ(pages[0][2], fieldHeading);
  // Page 2 finishes the field section under its heading, then starts the index block.
  EXPECT_EQ(pages[1], (Page{"Design of Database: Cards  -  page 2", "", fieldHeading,
                            "-----  ----------  ---------  ------------------  --------  -----",
                            at(53, "Total     38"), "", "", indexHeading}));
  // Page 3 continues the index block under its heading, without its blank lines again.
  EXPECT_EQ(pages[2], (Page{"Design of Database: Cards  -  page 3", "", indexHeading,
                            "                   ---  -----  ----------  ----------",
                            line({{19, "  1"}, {26, "  1"}, {31, "Owner"}, {43, "Ascending"}}),
                            line({{19, "  2"}, {26, "  2"}, {31, "Price"}, {43, "Descending"}}),
                            line({{19, "  3"}, {26, "  3"}, {31, "Bought"}, {43, "Ascending"}})}));
}

TEST_F(ListingsTest, SummaryRowsShowTheFiguresEachTypeHas) {
  ASSERT_TRUE(fx.makeDesign("Stock", {makeField("Item", FieldType::Character, "Genera", 10),
                                      makeField("Price", FieldType::Numeric, "Fix. 2", 8),
                                      makeField("Bought", FieldType::Date, "A", 10),
                                      makeField("Labour", FieldType::Time, "B", 5)}));
  Database* db = fx.open("Stock");
  ASSERT_NE(db, nullptr);
  fx.add(*db, {"Pen", "    1.50", "01-31-1990", " 1:30"});
  fx.add(*db, {"Ink", "   12.50", "03-02-1990", " 2:00"});
  // Pad has blank figures and no Labour value at all. Such values are left out of the count, so
  // Price shows 2 and an average of 14.00 / 2 = 7.00 instead of dividing by 3.
  fx.add(*db, {"Pad", "", ""});
  ASSERT_EQ(calculateSummary(*db, host), JobResult::Completed);
  // Widths: Count 5, Minimum/Average/Maximum the larger of 7 and the figures (10 for dates),
  // Sum 5 ("14.00").
  ASSERT_EQ(db->summary.minimumWidth, 10);
  ASSERT_EQ(db->summary.sumWidth, 5);

  const std::vector<Page> pages = print(*db, "Summary");
  ASSERT_EQ(pages.size(), 1u);
  // Figures are right aligned. Minimum takes columns 26 to 35, so "1.50" starts at 32, and Sum
  // takes 62 to 66, so "3:30" starts at 63. Character fields show just their count, and dates have
  // no sum. The average date lies halfway: 01-31 to 03-02-1990 is 30 days, and 15 days on is
  // 02-15.
  const Page expected = {
      "Summary of Database: Stock",
      "",
      "Field  Field Name  Count     Minimum     Average     Maximum    Sum",
      "-----  ----------  -----  ----------  ----------  ----------  -----",
      // Count ends at column 24; each further column is 2 + its width wide.
      line({{0, "  1"}, {4, "C"}, {7, "Item"}, {23, "3"}}),
      line({{0, "  2"},
            {4, "N"},
            {7, "Price"},
            {23, "2"},
            {32, "1.50"},
            {44, "7.00"},
            {55, "12.50"},
            {62, "14.00"}}),
      line({{0, "  3"},
            {4, "D"},
            {7, "Bought"},
            {23, "2"},
            {26, "01-31-1990"},
            {38, "02-15-1990"},
            {50, "03-02-1990"}}),
      line({{0, "  4"},
            {4, "T"},
            {7, "Labour"},
            {23, "2"},
            {32, "1:30"},
            {44, "1:45"},
            {56, "2:00"},
            {63, "3:30"}}),
  };
  EXPECT_EQ(pages[0], expected);
  // The total equals the number of fields, one row for each of the four.
  EXPECT_EQ(host.total, 4);
}

// Wide: four Character columns of 38, 38, 38 and 30 places need 150 places with their gaps.
class TableListingTest : public ListingsTest {
 protected:
  // Gives null when the database cannot be opened, so callers must assert the result before using
  // it. A design that could not be made is reported but does not stop the helper.
  Database* makeWide(int records) {
    EXPECT_TRUE(fx.makeDesign("Wide", {makeField("Alpha", FieldType::Character, "Genera", 38),
                                       makeField("Beta", FieldType::Character, "Genera", 38),
                                       makeField("Gamma", FieldType::Character, "Genera", 38),
                                       makeField("Delta", FieldType::Character, "Genera", 30)}));
    Database* db = fx.open("Wide");
    if (db == nullptr) return nullptr;
    for (int r = 1; r <= records; ++r) {
      // A value joins its column's letter and the record number, so a printed cell such as c7
      // tells at once which column and record it came from.
      const std::string n = std::to_string(r);
      fx.add(*db, {"a" + n, "b" + n, "c" + n, "d" + n});
    }
    setIndex(*db, 1);
    return db;
  }
};

TEST_F(TableListingTest, ColumnsTooWideForTheLineContinueInAnotherStrip) {
  Database* db = makeWide(7);
  ASSERT_NE(db, nullptr);
  // Alpha and Beta need 38 + 2 + 38 = 78 places and fit in 80. Gamma would bring the line to 118,
  // so it opens strip 2 at column 0. Delta follows at 38 + 2 = 40 and ends at 70.
  const std::vector<TableStripColumn> columns = tableStripLayout(*db, 80);
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ((std::vector<int>{columns[0].strip, columns[1].strip, columns[2].strip, columns[3].strip}),
            (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ((std::vector<int>{columns[0].start, columns[1].start, columns[2].start, columns[3].start}),
            (std::vector<int>{0, 40, 0, 40}));

  // Pages of 8 lines hold 4 records under their heading: each strip takes two pages.
  const std::vector<Page> pages = print(*db, "Table", 8);
  // Seven records split into 4 and 3, giving two pages for each of two strips. All pages of strip
  // 1 come before strip 2, and the page number in the title starts again with the new strip.
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0][0], "Table of Database: Wide  -  width 1");
  EXPECT_EQ(pages[1][0], "Table of Database: Wide  -  width 1  -  page 2");
  EXPECT_EQ(pages[2][0], "Table of Database: Wide  -  width 2");
  EXPECT_EQ(pages[3][0], "Table of Database: Wide  -  width 2  -  page 2");
  EXPECT_EQ(pages[0][2], "Alpha" + std::string(35, ' ') + "Beta");
  EXPECT_EQ(pages[0][3], std::string(38, '-') + "  " + std::string(38, '-'));
  EXPECT_EQ(pages[2][2], "Gamma" + std::string(35, ' ') + "Delta");
  EXPECT_EQ(pages[2][3], std::string(38, '-') + "  " + std::string(30, '-'));
  EXPECT_EQ(pages[0][4], "a1" + std::string(38, ' ') + "b1");
  EXPECT_EQ(pages[1].back(), "a7" + std::string(38, ' ') + "b7");
  EXPECT_EQ(pages[2][4], "c1" + std::string(38, ' ') + "d1");
  // The last page has four heading lines and the records 5, 6 and 7. It is not filled up with
  // blank lines to 8.
  EXPECT_EQ(pages[3].size(), 7u);
  EXPECT_EQ(pages[3].back(), "c7" + std::string(38, ' ') + "d7");
  // Each record is counted once, though it was printed in both strips.
  EXPECT_EQ(lastRecordsPrinted, 7);
  ASSERT_FALSE(fx.prompter.messages.empty());
  EXPECT_EQ(fx.prompter.messages.back(), "Printing: 7 Records printed.");
}

TEST_F(TableListingTest, AStripEndingAtTheFootOfAPageLeavesNoEmptyPageAndCopiesStartAgain) {
  // 8 records fill each strip's second page exactly.
  Database* db = makeWide(8);
  ASSERT_NE(db, nullptr);
  // Two copies of two strips of two pages make 8 pages. A page started too early, after a strip's
  // eighth record, would add to this number.
  const std::vector<Page> pages = print(*db, "Table", 8, 80, 2);
  ASSERT_EQ(pages.size(), 8u);
  std::vector<std::string> titles;
  for (const Page& page : pages) {
    EXPECT_EQ(page.size(), 8u);
    // The size check above does not stop the test, so an empty page must be caught here before its
    // first line is read.
    titles.push_back(page.empty() ? "" : page[0]);
  }
  const std::string w1 = "Table of Database: Wide  -  width 1", w2 = "Table of Database: Wide  -  width 2";
  const std::string p2 = "  -  page 2";
  // The order shows that a copy is finished, with both strips, before the next one begins at width
  // 1 without a page number.
  EXPECT_EQ(titles, (std::vector<std::string>{w1, w1 + p2, w2, w2 + p2, w1, w1 + p2, w2, w2 + p2}));
  EXPECT_EQ(pages[7].back(), "c8" + std::string(38, ' ') + "d8");
  // Neither the second strip nor the second copy adds to the count, so it stays at 8.
  EXPECT_EQ(lastRecordsPrinted, 8);
}

TEST_F(TableListingTest, ColumnsNarrowerThanTheirValuesKeepTheEndThatMatters) {
  ASSERT_TRUE(fx.makeDesign("Prices", {makeField("Item", FieldType::Character, "Genera", 10),
                                       makeField("Price", FieldType::Numeric, "Fix. 2", 8)}));
  Database* db = fx.open("Prices");
  ASSERT_NE(db, nullptr);
  // An entry is a field number and a printed width, and a field may appear more than once. Item is
  // shown in 4 and again in 12 places, Price in 5, whatever widths the design gives them.
  db->columns = {{1, 4}, {2, 5}, {1, 12}};
  fx.add(*db, {"Notebook", " 1234.50"});
  // Text keeps its first characters, numbers their last; a wide column pads on the left.
  const std::vector<Page> pages = print(*db, "Table");
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 5u);
  EXPECT_EQ(pages[0][2], "Item  Price  Item");
  // "Notebook" is cut to "Note" and "1234.50" to "34.50". The last column is 12 wide for a field
  // of 10, so 2 blanks of padding join the gap of 2 and four blanks stand before Notebook.
  EXPECT_EQ(pages[0][4], "Note  34.50    Notebook");
}

TEST_F(TableListingTest, AnEmptyDatabasePrintsItsHeadingAndNoRecord) {
  Database* db = makeWide(0);
  ASSERT_NE(db, nullptr);
  const std::vector<Page> pages = print(*db, "Table");
  // Both strips still print a page, because the headings do not depend on there being a record.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0][0], "Table of Database: Wide  -  width 1");
  EXPECT_EQ(pages[1][0], "Table of Database: Wide  -  width 2");
  EXPECT_EQ(lastRecordsPrinted, 0);
}

TEST_F(ListingsTest, FormPrintsOneLinePerFormLineUpToTheLastEntry) {
  {
    auto db = constructDatabase(fx.ws, fx.folder(), "Parts", 0, 1);
    db->fields = {makeField("Part", FieldType::Character, "Genera", 10),
                  makeField("Qty", FieldType::Numeric, "Genera", 4)};
    // Labels and fields are placed by column, then row, both counted from 1. The third value is
    // the text of a label or the number of the field, so {11, 6, 2} puts Qty in column 11 of row
    // 6.
    db->formLabels = {{3, 1, "Parts list"}, {5, 4, "Part:"}, {3, 12, "The end"}};
    db->formFields = {{11, 4, 1}, {11, 6, 2}};
    FormFormula twice;
    twice.type = FieldType::Numeric;
    twice.format = "Genera";
    // The result is right aligned in this width: 21 * 2 prints as four blanks and 42.
    twice.width = 6;
    twice.column = 20;
    twice.row = 6;
    twice.formula = "{Qty}*2";
    db->formulas = {twice};
    ASSERT_TRUE(writeDesign(*db));
  }
  Database* db = fx.open("Parts");
  ASSERT_NE(db, nullptr);
  fx.add(*db, {"Bolt", "   5"});
  fx.add(*db, {"Nut", "  21"});
  setIndex(*db, 1);
  // The form of the current record is printed, here the second in order and on file.
  stepFirst(*db);
  // Moves from Bolt to Nut. Without this step the expected values below would not match, since the
  // form takes the current record and not the first.
  ASSERT_TRUE(stepNext(*db));

  const std::vector<Page> pages = print(*db, "Form", 60, 80, 2);
  // Everything stands 3 columns left of its stored column.
  const Page expected = {"Parts list", "",
                         "",           line({{2, "Part:"}, {8, "Nut"}}),
                         "",           line({{8, "  21"}, {17, "    42"}}),
                         "",           "",
                         "",           "",
                         "",           "The end"};
  // Two copies of exactly 12 lines each, a page apiece.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], expected);
  EXPECT_EQ(pages[1], expected);
}

}  // namespace
}  // namespace qb::test
