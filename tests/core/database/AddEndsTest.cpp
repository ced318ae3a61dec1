#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "core/database/DatabaseTable.h"

namespace qb::test {
namespace {

// After each add the ends of the order (kept by comparing the new key with them) are those the
// index gives when they are found afresh.
TEST(AddEndsTest, AddedKeysMoveTheEndsAsTheIndexOrdersThem) {
  DatabaseFixture fx;
  ASSERT_TRUE(fx.makeDesign(
      "Ends",
      {makeField("Name", FieldType::Character, "", 8), makeField("City", FieldType::Character, "", 6)},
      {makeIndex("Byname", {{1, 'A'}}), makeIndex("Desc", {{1, 'D'}})}));
  Database* db = fx.open("Ends");
  ASSERT_NE(db, nullptr);
  // Into an empty order, below the first, above the last, between them, equal to the first.
  const std::vector<std::string> names = {"M", "C", "X", "P", "C", "A", "Z", "A"};
  for (int index : {1, 2})
    for (const std::string& name : names) {
      SCOPED_TRACE(name + " in index " + std::to_string(index));
      setIndex(*db, index);
      fx.add(*db, {name});
      const int32_t first = db->firstRecord, last = db->lastRecord;
      const std::string firstKey = db->firstKey, lastKey = db->lastKey;
      setIndex(*db, index);
      EXPECT_EQ(first, db->firstRecord);
      EXPECT_EQ(last, db->lastRecord);
      EXPECT_EQ(firstKey, db->firstKey);
      EXPECT_EQ(lastKey, db->lastKey);
    }
}

}  // namespace
}  // namespace qb::test
