#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DatabaseFixture.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Reindex.h"
#include "core/storage/IndexCheck.h"
#include "support/FakeJobHost.h"

namespace qb::test {
namespace {

using Items = std::vector<std::pair<int32_t, std::string>>;

// Every item of index i in key order, read from the file by the structural check.
Items itemsOf(Database& db, int i, IndexCheckReport& report) {
  EXPECT_TRUE(db.indexFile(i).flush());
  Items items;
  report = checkIndexFile(
      db.indexFile(i).path(), db.keyLengths[static_cast<size_t>(i - 1)],
      [&](int32_t record, std::string_view key) { items.emplace_back(record, std::string(key)); });
  return items;
}

// A rebuild holds exactly the keys that adding the records one by one gave, passes the structural
// check, and takes later adds and deletes like any index.
TEST(ReindexTest, RebuildHoldsTheKeysInsertsGaveAndKeepsWorking) {
  DatabaseFixture fx;
  ASSERT_TRUE(fx.makeDesign(
      "People",
      {makeField("Name", FieldType::Character, "", 12), makeField("City", FieldType::Character, "", 6),
       makeField("Amount", FieldType::Numeric, "Fix. 2", 9)},
      {makeIndex("Byname", {{1, 'A'}}), makeIndex("Bycity", {{2, 'A'}, {3, 'D'}})}));
  Database* db = fx.open("People");
  ASSERT_NE(db, nullptr);
  // Enough records for three levels of pages; cities and amounts repeat, some records go again.
  char name[16], amount[16];
  for (int n = 0; n < 1500; ++n) {
    std::snprintf(name, sizeof name, "N%05d", (n * 7919) % 1500);
    std::snprintf(amount, sizeof amount, "%9.2f", static_cast<double>(n % 37) - 18.0);
    fx.add(*db, {name, n % 3 == 0 ? "Rome" : "Oslo", amount});
  }
  size_t deleted = 0;
  for (int32_t r = 5; r <= 1500; r += 11, ++deleted) ASSERT_TRUE(deleteRecord(*db, r));
  IndexCheckReport report;
  const Items byName = itemsOf(*db, 1, report);
  const Items byCity = itemsOf(*db, 2, report);
  ASSERT_EQ(byName.size(), 1500u - deleted);

  FakeJobHost host;
  ASSERT_EQ(reindex(*db, 1, db->indexCount(), host), JobResult::Completed);
  EXPECT_FALSE(db->indexesNeedRebuild);
  EXPECT_EQ(host.total, 2 * 1500);
  EXPECT_EQ(host.step, 2 * 1500);
  EXPECT_EQ(itemsOf(*db, 1, report), byName);
  EXPECT_TRUE(report.sound());
  EXPECT_EQ(itemsOf(*db, 2, report), byCity);
  EXPECT_TRUE(report.sound());

  const int32_t added = fx.add(*db, {"A0000", "Oslo", "1.00"});
  ASSERT_TRUE(deleteRecord(*db, byName.back().first));
  setIndex(*db, 1);
  const std::vector<int32_t> order = DatabaseFixture::order(*db);
  ASSERT_EQ(order.size(), byName.size());
  EXPECT_EQ(order.front(), added);
  EXPECT_EQ(order.back(), byName[byName.size() - 2].first);
  EXPECT_EQ(itemsOf(*db, 1, report).size(), byName.size());
  EXPECT_TRUE(report.sound());
}

}  // namespace
}  // namespace qb::test
