#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/storage/IndexCheck.h"
#include "core/storage/IndexFile.h"
#include "core/storage/PageCache.h"
#include "support/TempDir.h"

namespace qb {
namespace {

constexpr int kKeyLength = 12;

// Key i of a build: ascending with i. With `descending` the text part is complemented as a
// descending key field is, so the bytes run high to low and the order comes from the sort.
std::string keyOf(int64_t i, bool descending) {
  char text[32];
  std::snprintf(text, sizeof text, "%08lld", static_cast<long long>(i));
  std::string key = text;
  if (descending)
    for (char& c : key) c = static_cast<char>(~static_cast<unsigned char>(c));
  return key;
}

struct Built {
  std::vector<std::pair<int32_t, std::string>> items;
  IndexCheckReport report;
};

// Builds an index of `count` items whose keys repeat `repeat` times (the record number, appended
// as in the Database's keys, makes each unique) and checks it.
Built build(test::TempDir& dir, int64_t count, int repeat, bool descending, int fill = IndexFile::kBulkFill) {
  std::vector<std::string> keys;
  for (int64_t i = 0; i < count; ++i) {
    // Record numbers 1..count; descending keys put the largest number first.
    const int64_t part = descending ? count - 1 - i : i;
    const int32_t record = static_cast<int32_t>(i + 1);
    std::string key = keyOf(part / repeat, descending);
    for (int b = 3; b >= 0; --b) key += static_cast<char>((record >> (8 * b)) & 0xFF);
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  const std::string path = dir.file("built.ndx");
  PageCache cache(12);
  {
    IndexFile file(cache);
    EXPECT_TRUE(file.createIndexFile(path, kKeyLength));
    EXPECT_TRUE(file.buildFromSorted(
        static_cast<int64_t>(keys.size()),
        [&](int64_t n, IndexItem& item) {
          const std::string& k = keys[static_cast<size_t>(n)];
          item.setKey(k);
          item.recordRef = static_cast<int32_t>(n + 1);
        },
        fill));
    EXPECT_TRUE(file.closeIndexFile());
  }
  Built result;
  result.report = checkIndexFile(path, kKeyLength, [&](int32_t record, std::string_view key) {
    result.items.emplace_back(record, std::string(key));
  });
  EXPECT_EQ(result.items.size(), keys.size());
  for (size_t n = 0; n < keys.size() && n < result.items.size(); ++n) {
    EXPECT_EQ(result.items[n].first, static_cast<int32_t>(n + 1)) << n;
    EXPECT_EQ(result.items[n].second, keys[n].substr(0, kKeyLength)) << n;
  }
  return result;
}

TEST(BulkBuildTest, BuiltIndexPassesTheCheckAndHoldsEveryKeyInOrder) {
  struct Case {
    int64_t count;
    int repeat;
    bool descending;
    int fill;
  };
  // Around the page boundaries: empty, one item, one full page, one page more, two levels just
  // filled, and thousands (three levels), with repeated key parts and descending keys.
  const Case cases[] = {{0, 1, false, 20},   {1, 1, false, 20},     {22, 1, false, 20},
                        {23, 1, false, 20},  {24, 1, false, 20},    {25, 3, true, 20},
                        {46, 1, false, 22},  {528, 1, false, 22},   {529, 2, false, 22},
                        {5000, 7, true, 20}, {20000, 1, false, 11}, {20000, 4, true, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " items, fill " << c.fill);
    test::TempDir dir;
    const Built built = build(dir, c.count, c.repeat, c.descending, c.fill);
    EXPECT_TRUE(built.report.sound()) << (built.report.problems.empty() ? "" : built.report.problems[0]);
    EXPECT_EQ(built.report.keys, c.count);
  }
}

TEST(BulkBuildTest, BuiltIndexTakesInsertsRemovalsAndLookupsLikeAnyOther) {
  test::TempDir dir;
  const std::string path = dir.file("grow.ndx");
  PageCache cache(12);
  IndexFile file(cache);
  ASSERT_TRUE(file.createIndexFile(path, kKeyLength));
  // Even keys built in bulk, then the odd ones inserted and every third removed.
  const int64_t count = 3000;
  ASSERT_TRUE(file.buildFromSorted(count, [](int64_t n, IndexItem& item) {
    item.setKey(keyOf(2 * n, false));
    item.recordRef = static_cast<int32_t>(2 * n + 1);
  }));
  for (int64_t n = 0; n < count; ++n)
    ASSERT_TRUE(file.insertEntry(static_cast<int32_t>(2 * n + 2), keyOf(2 * n + 1, false)));
  for (int64_t k = 0; k < 2 * count; k += 3)
    ASSERT_TRUE(file.removeEntry(static_cast<int32_t>(k + 1), keyOf(k, false)));
  int32_t record = 0;
  EXPECT_TRUE(file.locateExact(keyOf(1, false), record));
  EXPECT_EQ(record, 2);
  EXPECT_FALSE(file.locateExact(keyOf(3, false), record));
  EXPECT_FALSE(file.damaged());
  ASSERT_TRUE(file.closeIndexFile());
  const IndexCheckReport report = checkIndexFile(path, kKeyLength);
  EXPECT_TRUE(report.sound()) << (report.problems.empty() ? "" : report.problems[0]);
  EXPECT_EQ(report.keys, 2 * count - (2 * count + 2) / 3);
}

TEST(BulkBuildTest, RefusesAFileThatIsNotEmpty) {
  test::TempDir dir;
  PageCache cache(12);
  IndexFile file(cache);
  ASSERT_TRUE(file.createIndexFile(dir.file("full.ndx"), kKeyLength));
  ASSERT_TRUE(file.insertEntry(1, keyOf(1, false)));
  EXPECT_FALSE(file.buildFromSorted(1, [](int64_t, IndexItem& item) { item.setKey(keyOf(2, false)); }));
  EXPECT_TRUE(file.damaged());
}

}  // namespace
}  // namespace qb
