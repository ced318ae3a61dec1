/*
 * Runs global updates and removals over a small Items Database and checks the values, counts,
 * indexes, long texts and markers they leave behind. Formulas go into an UpdateTable, accept
 * checks them and turns them into their stored form, and the resulting rows go to updateRecords,
 * which applies them to the records passing the Database's conditions. Conditions stay on the
 * Database, so a later job in the same test works under the last set given. Many checks load
 * records, which overwrites the Database's current values.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/database/IndexKey.h"
#include "core/database/LongText.h"
#include "core/selection/GlobalUpdate.h"
#include "core/selection/SelectionFixture.h"
#include "core/storage/ExtendedFile.h"

namespace qb::test {
namespace {

using Row = ConditionRow;

// Items (Name Capitalized, Qty, Price, Total, Notes), indexed by Name and by Total.
class GlobalUpdateTest : public ::testing::Test {
 protected:
  SelectionFixture fx;
  Database* db = nullptr;
  CancellingHost host;

  void SetUp() override {
    fx.makeDesign("Items",
                  {makeField("Name", FieldType::Character, "Capita", 10),
                   makeField("Qty", FieldType::Numeric, "Fix. 0", 6),
                   makeField("Price", FieldType::Numeric, "Fix. 2", 8),
                   makeField("Total", FieldType::Numeric, "Fix. 2", 10),
                   makeField("Notes", FieldType::Extended, "E", 4)},
                  {makeIndex("Items", {{1, 'A'}}), makeIndex("Bytotal", {{4, 'A'}})});
    db = fx.open("Items");
    ASSERT_NE(db, nullptr);
    fx.add(*db, {"PEN", "     1", "    2.00", "      0.00"});
    fx.add(*db, {"INK", "     3", "   10.50", "      0.00"});
    fx.add(*db, {"PAD", "     0", "    1.25", "      0.00"});
  }
  // Loads the record into currentValues, so the values of the record loaded before are gone.
  // Fields count from 1, and the text comes back padded to the field's width.
  std::string value(int32_t record, int field) {
    loadRecord(*db, record);
    return db->currentValues[static_cast<size_t>(field - 1)];
  }
  // Every index holds exactly the records in use, each under the key its values give.
  void expectIndexesInStep() {
    for (int i = 1; i <= db->indexCount(); ++i) {
      std::set<int32_t> live, indexed;
      for (int32_t r = 1; r < db->dataFile.recordCount(); ++r) {
        // buildKey below reads currentValues and nothing else here loads them, so this call has to
        // leave record r's values there.
        if (!isLiveRecord(*db, r)) continue;
        live.insert(r);
        int32_t found = 0;
        EXPECT_TRUE(db->indexFile(i).locateExact(buildKey(*db, db->currentValues, r, i), found)) << r;
      }
      setIndex(*db, i);
      // The walk follows the current index, hence setIndex just before. Comparing the sets finds
      // entries left behind by removed records, which the key lookups above cannot show.
      for (int32_t r : DatabaseFixture::order(*db)) indexed.insert(r);
      EXPECT_EQ(indexed, live) << "index " << i;
    }
    setIndex(*db, 1);
  }
  UpdateRows accepted(const std::vector<std::pair<int, std::string>>& rows) {
    UpdateTable table(*db);
    int n = 1;
    for (const auto& [field, formula] : rows) {
      EXPECT_TRUE(table.setField(n, field));
      EXPECT_TRUE(table.setFormula(n++, formula));
    }
    table.accept();
    return table.rows();
  }
};

TEST_F(GlobalUpdateTest, LaterRowsSeeEarlierRowsNewValues) {
  // Rows run from top to bottom on one record. INK's Qty goes from 3 to 4 first, so its Total is 4
  // * 10.50 = 42.00; with the old Qty it would be 31.50.
  const UpdateRows rows = accepted({{2, "{Qty}+1"}, {4, "{Qty}*{Price}"}, {1, "@Lcase({Name})"}});
  long count = 0;
  EXPECT_EQ(updateRecords(*db, rows, host, count), JobResult::Completed);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(fx.prompter.messages.empty());  // the count message is the caller's to show
  EXPECT_EQ(value(1, 2), "     2");
  EXPECT_EQ(value(1, 4), "      4.00");
  EXPECT_EQ(value(2, 4), "     42.00");
  EXPECT_EQ(value(3, 4), "      1.25");
  EXPECT_EQ(value(2, 1), "INK       ");  // Capitalized stays upper-case
  expectIndexesInStep();

  // Only the records passing the conditions; none passing gives 0.
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Qty", Row::kGreater, "3"}}));
  // The quantities are now 2, 4 and 1, so only INK is above 3, and its Price becomes 10.50 * 1.1 =
  // 11.55.
  EXPECT_EQ(updateRecords(*db, accepted({{3, "{Price}*1.1"}}), host, count), JobResult::Completed);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(value(2, 3), "   11.55");
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Qty", Row::kGreater, "99"}}));
  EXPECT_EQ(updateRecords(*db, rows, host, count), JobResult::Completed);
  EXPECT_EQ(count, 0);
}

TEST_F(GlobalUpdateTest, AFormulaErrorIsAskedAgainAndCancelEmptiesIt) {
  UpdateTable table(*db);
  ASSERT_TRUE(table.setField(1, 2));
  ASSERT_FALSE(table.setField(2, 5));  // Extended fields cannot be updated
  ASSERT_TRUE(table.setFormula(1, "@Nope(1)"));
  // One answer is queued, and it is used up by the accept below. The second accept finds none
  // left, which counts as Cancel.
  fx.prompter.answers = {std::string("{Qty}*2")};
  EXPECT_TRUE(table.accept());
  EXPECT_EQ(fx.prompter.asked[0].caption.rfind("Formula Error", 0), 0u);
  EXPECT_EQ(fx.prompter.asked[0].prompt, "New Formula:");
  EXPECT_NE(table.row(1).formulaText.find('\xae'), std::string::npos);  // stored form
  ASSERT_TRUE(table.setFormula(1, "@Nope(1)"));
  EXPECT_FALSE(table.accept());
  EXPECT_EQ(table.row(1).formulaText, "");
  EXPECT_EQ(countMessage(1234, " Records updated."), "1,234 Records updated.");
  EXPECT_EQ(countMessage(1234567, " Records removed."), "1,234,567 Records removed.");
}

TEST_F(GlobalUpdateTest, UpdateRowsEditLikeTheDialog) {
  UpdateTable table(*db);
  EXPECT_EQ(table.fieldChoices(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(table.setFormula(1, "1"));  // no field yet
  ASSERT_TRUE(table.setField(1, 2));
  // The formula is built from back to front: the field name goes in at position 0 before "*2",
  // then the function at position 0 before both.
  ASSERT_TRUE(table.setFormula(1, "*2"));
  ASSERT_TRUE(table.insertFieldName(1, "Qty", 0));
  ASSERT_TRUE(table.insertFunction(1, 2, 0));  // Add
  EXPECT_EQ(table.row(1).formulaText, "@Add({Qty}*2");
  ASSERT_TRUE(table.setField(1, 2));  // the same field keeps its formula
  EXPECT_EQ(table.row(1).formulaText, "@Add({Qty}*2");
  // Fills the last row, so that the insert below has something to push out.
  ASSERT_TRUE(table.setField(12, 3));
  table.insertRow(1);  // row 12 is lost
  EXPECT_EQ(table.row(1).targetField, 0);
  EXPECT_EQ(table.row(2).targetField, 2);
  EXPECT_EQ(table.row(12).targetField, 0);
  table.deleteRow(1);
  EXPECT_EQ(table.row(1).targetField, 2);
  ASSERT_TRUE(table.setField(1, 3));  // another field empties the formula
  EXPECT_EQ(table.row(1).formulaText, "");
  fx.prompter.answer = false;
  EXPECT_FALSE(confirmRemoval(*db));
  EXPECT_EQ(fx.prompter.questions, std::vector<std::string>{"Remove all matching Records from Database?"});
}

TEST_F(GlobalUpdateTest, ACancelledUpdateLeavesEveryRecordWholeAndIndexesInStep) {
  const UpdateRows rows = accepted({{4, "{Qty}*{Price}+100"}, {1, "new"}});
  // The cancel comes after the first record. Both rows must have been applied to PEN (1 * 2.00 +
  // 100 = 102.00) and neither to INK.
  host.cancelAt = 2;
  fx.prompter.answer = true;  // Yes, cancel
  long count = 0;
  EXPECT_EQ(updateRecords(*db, rows, host, count), JobResult::Cancelled);
  EXPECT_EQ(fx.prompter.questions, std::vector<std::string>{"Cancel processing?"});
  EXPECT_EQ(count, 1);
  EXPECT_EQ(value(1, 1), "NEW       ");
  EXPECT_EQ(value(1, 4), "    102.00");
  EXPECT_EQ(value(2, 1), "INK       ");
  EXPECT_EQ(value(2, 4), "      0.00");
  EXPECT_TRUE(fx.prompter.messages.empty());
  expectIndexesInStep();
}

TEST_F(GlobalUpdateTest, LongTextsAreTestedByTheirText) {
  // Enough long texts that one sits in block 32, whose number's first byte is a blank.
  std::vector<int32_t> noted;
  for (int i = 0; i < 40; ++i) {
    const int32_t r = fx.add(*db, {"N" + std::to_string(i)});
    loadRecord(*db, r);
    db->editValues = db->currentValues;
    storeExtendedText(*db, 5, r, i == 35 ? std::string(100, '-') + " needle" : "note");
    noted.push_back(r);
  }
  // Only the three records from SetUp have no long text. A test on the raw block number could take
  // the one starting with a blank for empty.
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Notes", Row::kEqual, ""}}));
  EXPECT_EQ(fx.passing(*db), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Notes", Row::kContains, "NEEDLE"}}));  // beyond the first 76
  EXPECT_EQ(fx.passing(*db), std::vector<int32_t>{noted[35]});
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Notes", Row::kEqual, "note"}}));
  EXPECT_EQ(fx.passing(*db).size(), 39u);
}

TEST_F(GlobalUpdateTest, RemovalFreesLongTextsAndMarkers) {
  db->editValues = db->currentValues;
  loadRecord(*db, 2);
  db->editValues = db->currentValues;
  storeExtendedText(*db, 5, 2, "a long note");
  const int32_t block = extendedBlockOf(value(2, 5));
  ASSERT_NE(block, 0);
  db->markers[4] = 2;
  // PEN at 2.00 and INK at 10.50 match and go; PAD at 1.25 stays. Record 2, which has the long
  // text and the marker, is among those removed.
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Price", Row::kGreater, "1.5"}}));
  long count = 0;
  EXPECT_EQ(removeRecords(*db, host, count), JobResult::Completed);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(fx.prompter.messages.empty());
  EXPECT_EQ(db->markers[4], 0);
  EXPECT_EQ(db->dataFile.liveRecordCount(), 1);
  expectIndexesInStep();
  // The freed block is the next one a long text takes.
  const int32_t pad = 3;
  loadRecord(*db, pad);
  db->editValues = db->currentValues;
  storeExtendedText(*db, 5, pad, "another note");
  // Getting the same block number again shows that the removal gave the block back instead of
  // leaving it in use.
  EXPECT_EQ(extendedBlockOf(value(pad, 5)), block);
}

}  // namespace
}  // namespace qb::test
