#include <gtest/gtest.h>

#include "core/database/DatabaseFixture.h"
#include "core/database/LongText.h"
#include "core/selection/Summary.h"
#include "core/values/Picture.h"
#include "core/values/ValueFormat.h"
#include "support/FakeJobHost.h"

namespace qb::test {
namespace {

// A Database with a field of every type: Character, Numeric General, Numeric Fixed without
// decimals, Date, Time and Extended, and a Numeric field nobody fills.
struct SummaryTest : ::testing::Test {
  enum { Name = 1, Amount, Price, Born, Spent, Note, Unused };
  DatabaseFixture fx;
  Database* db = nullptr;

  void SetUp() override {
    ASSERT_TRUE(fx.makeDesign("Sums", {makeField("Name", FieldType::Character, "Genera", 10),
                                       makeField("Amount", FieldType::Numeric, "Genera", 8),
                                       makeField("Price", FieldType::Numeric, "Fix. 0", 10),
                                       makeField("Born", FieldType::Date, "A - Mo", 10),
                                       makeField("Spent", FieldType::Time, "A - Hr", 9),
                                       makeField("Note", FieldType::Extended, "Extend", 4),
                                       makeField("Unused", FieldType::Numeric, "Com. 2", 10)}));
    db = fx.open("Sums");
    ASSERT_NE(db, nullptr);
  }

  std::string hours(long double h) {
    return formatValue(h / 24, FieldType::Time, db->pictures[Spent - 1], 9);
  }

  // Three records; the second has only a name and a long text.
  void addRecords() {
    fx.add(*db, {"", "     1.5", "   1234567", "01-01-1990", hours(1.5)});
    const int32_t second = fx.add(*db, {"Smith"});
    db->editValues = db->currentValues;
    loadRecord(*db, second);
    db->editValues = db->currentValues;
    storeExtendedText(*db, Note, second, "some text");
    fx.add(*db, {"", "    2.25", "         1", "01-03-1990", hours(2.25)});
  }

  std::string figure(int f, long double v) { return summaryFigure(*db, f, v); }
};

TEST_F(SummaryTest, FiguresCountsAndWidths) {
  addRecords();
  FakeJobHost host;
  ASSERT_EQ(calculateSummary(*db, host), JobResult::Completed);
  EXPECT_EQ(host.total, 3);
  const SummaryRecord& s = db->summary;
  const std::vector<int32_t> counts{1, 2, 2, 2, 2, 1, 0};
  for (int f = 1; f <= 7; ++f) EXPECT_EQ(s.counts[f - 1], counts[f - 1]) << "field " << f;

  // General Numeric: the most decimals any value has; Fixed: the format's.
  EXPECT_EQ(s.decimals[Amount - 1], 2);
  EXPECT_EQ(figure(Amount, s.minimums[Amount - 1]), "1.50");
  EXPECT_EQ(figure(Amount, s.averages[Amount - 1]), "1.88");
  EXPECT_EQ(figure(Amount, s.maximums[Amount - 1]), "2.25");
  EXPECT_EQ(figure(Amount, s.sums[Amount - 1]), "3.75");
  EXPECT_EQ(figure(Price, s.sums[Price - 1]), "1,234,568");
  EXPECT_EQ(figure(Price, s.averages[Price - 1]), "617,284");
  EXPECT_EQ(figure(Born, s.averages[Born - 1]), "01-02-1990");
  EXPECT_EQ(figure(Spent, s.minimums[Spent - 1]), "1:30:00");
  EXPECT_EQ(figure(Spent, s.averages[Spent - 1]), "1:52:30");
  EXPECT_EQ(figure(Spent, s.sums[Spent - 1]), "3:45:00");
  db->dateFormatFlag = 0;
  EXPECT_EQ(figure(Born, s.averages[Born - 1]), "02.01.1990");

  // Dates widen the three figure columns to 10, the Fixed sum needs 9.
  EXPECT_EQ(s.countWidth, 5);
  EXPECT_EQ(s.minimumWidth, 10);
  EXPECT_EQ(s.averageWidth, 10);
  EXPECT_EQ(s.maximumWidth, 10);
  EXPECT_EQ(s.sumWidth, 9);
  EXPECT_EQ(s.summaryWidth, 5 + 9 + 10 + 10 + 10 + 22);
}

TEST_F(SummaryTest, LinesPlaceEachFigureAtTheEndOfItsColumn) {
  // The headings' widths: columns end at 3, 5, 16, 22, 30, 38, 46 and 50 of 51.
  EXPECT_EQ(summaryHeading(*db), "Field Field Name Count Minimum Average Maximum Sum ");
  addRecords();
  FakeJobHost host;
  ASSERT_EQ(calculateSummary(*db, host), JobResult::Completed);
  const std::vector<std::string> lines = summaryLines(*db);
  ASSERT_EQ(lines.size(), 8u);
  // Count ends at 5 + 17, Minimum at 5 + 10 + 18, Average 44, Maximum 66 - 9 - 2, Sum 65.
  const std::string amount = "  2 N Amount         2       1.50       1.88       2.25      3.75 ";
  EXPECT_EQ(lines[Amount], amount);
  EXPECT_EQ(lines[0], std::string("Field Field Name Count    Minimum    Average    Maximum       Sum "));
  EXPECT_EQ(lines[Name], "  1 C Name           1" + std::string(44, ' '));
  EXPECT_EQ(lines[Born], "  4 D Born           2 01-01-1990 01-02-1990 01-03-1990" + std::string(11, ' '));
  EXPECT_EQ(lines[Unused], "  7 N Unused         0" + std::string(44, ' '));
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 66u);
}

TEST_F(SummaryTest, SelectionAndCancelKeepWhatWasGathered) {
  addRecords();
  FakeJobHost host;
  ASSERT_EQ(calculateSummary(*db, host, [](int32_t record) { return record != 2; }), JobResult::Completed);
  EXPECT_EQ(db->summary.counts[Name - 1], 0);
  EXPECT_EQ(db->summary.counts[Amount - 1], 2);
  ASSERT_EQ(calculateSummary(*db, host, [](int32_t) { return false; }), JobResult::Completed);
  for (int f = 1; f <= 7; ++f) EXPECT_EQ(db->summary.counts[f - 1], 0);

  // Cancelled while record 2 is about to be read: record 1 stays counted, no averages, and the
  // columns fit the figures gathered (the date of record 1).
  host.cancelAt = 2;
  fx.prompter.answer = true;
  ASSERT_EQ(calculateSummary(*db, host), JobResult::Cancelled);
  ASSERT_EQ(fx.prompter.questions.size(), 1u);
  EXPECT_EQ(fx.prompter.questions[0], "Cancel processing?");
  EXPECT_EQ(db->summary.counts[Amount - 1], 1);
  EXPECT_EQ(db->summary.sums[Amount - 1], 1.5L);
  EXPECT_EQ(db->summary.minimums[Amount - 1], 1.5L);
  EXPECT_EQ(db->summary.averages[Amount - 1], 0.0L);
  EXPECT_EQ(db->summary.minimumWidth, 10);
  EXPECT_EQ(db->summary.averages[Born - 1], 0.0L);
  EXPECT_EQ(db->summary.sumWidth, 9);  // 1,234,567

  // Answered No, the calculation carries on to its end.
  fx.prompter.answer = false;
  ASSERT_EQ(calculateSummary(*db, host), JobResult::Completed);
  EXPECT_EQ(db->summary.counts[Amount - 1], 2);
}

TEST(SummaryCountTest, ThousandsSeparators) {
  EXPECT_EQ(summaryCount(0), "0");
  EXPECT_EQ(summaryCount(1234), "1,234");
  EXPECT_EQ(summaryCount(1234567), "1,234,567");
}

}  // namespace
}  // namespace qb::test
