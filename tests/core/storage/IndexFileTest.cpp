#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/storage/IndexCheck.h"
#include "core/storage/IndexFile.h"
#include "core/storage/PageCache.h"
#include "support/TempDir.h"

namespace qb {
namespace {

using Bytes = std::vector<unsigned char>;

int32_t le32(const Bytes& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                              (static_cast<uint32_t>(b[at + 3]) << 24));
}
void put32(Bytes& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
}

// Reads pages straight from the bytes of a closed index file, decoded independently of the
// code under test.
struct PageView {
  int count;
  int32_t left;
  std::vector<std::pair<int32_t, std::string>> items;  // record, key
  std::vector<int32_t> rights;
};

PageView readPage(const Bytes& file, int keyLength, int32_t page) {
  const size_t size = static_cast<size_t>(22 * keyLength + 203);
  const size_t base = size * static_cast<size_t>(page);
  PageView v{file[base], le32(file, base + 1), {}, {}};
  for (int i = 0; i < v.count; ++i) {
    const size_t at = base + 5 + static_cast<size_t>(i * (keyLength + 9));
    v.items.emplace_back(le32(file, at),
                         std::string(reinterpret_cast<const char*>(&file[at + 9]), file[at + 8]));
    v.rights.push_back(le32(file, at + 4));
  }
  return v;
}

std::string key3(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

class IndexFileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  PageCache cache{12};
  std::string path = dir.file("cards.ndx");
};

TEST_F(IndexFileTest, PageRecordsHaveTheDocumentedLayout) {
  IndexFile f(cache);
  ASSERT_TRUE(f.createIndexFile(path, 10));
  ASSERT_TRUE(f.insertEntry(7, "SMITH"));
  ASSERT_TRUE(f.insertEntry(3, "ADAMS"));
  ASSERT_TRUE(f.insertEntry(12, "JONES"));
  f.closeIndexFile();

  const Bytes file = test::readAllBytes(path);
  ASSERT_EQ(file.size(), 2u * 423);
  Bytes expected(2 * 423, 0);
  put32(expected, 0, -1);
  put32(expected, 4, 0);
  put32(expected, 8, 1);  // root
  expected[12] = 423 & 0xFF;
  expected[13] = 423 >> 8;
  size_t page = 423;
  expected[page] = 3;
  put32(expected, page + 1, 0);
  const std::pair<int32_t, std::string> items[] = {{3, "ADAMS"}, {12, "JONES"}, {7, "SMITH"}};
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = page + 5 + i * 19;
    put32(expected, at, items[i].first);
    put32(expected, at + 4, 0);
    expected[at + 8] = static_cast<unsigned char>(items[i].second.size());
    for (size_t k = 0; k < items[i].second.size(); ++k) expected[at + 9 + k] = items[i].second[k];
  }
  EXPECT_EQ(file, expected);
}

TEST_F(IndexFileTest, PageRecordSizesFollowTheKeyLength) {
  for (auto [length, size] : {std::pair{10, 423}, {64, 1611}, {1, 225}}) {
    IndexFile f(cache);
    ASSERT_TRUE(f.createIndexFile(path, length));
    EXPECT_EQ(f.dataFile().recordSize(), size);
    f.eraseIndexFile();
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  IndexFile f(cache);
  EXPECT_FALSE(f.createIndexFile(path, 0));
  EXPECT_FALSE(f.createIndexFile(path, 65));
}

TEST_F(IndexFileTest, EmptyIndexReportsNothingAndKeepsTheCursorAtRest) {
  IndexFile f(cache);
  ASSERT_TRUE(f.createIndexFile(path, 8));
  int32_t r = -1;
  std::string k = "anything";
  EXPECT_FALSE(f.stepForward(r, k));
  EXPECT_FALSE(f.stepBackward(r, k));
  EXPECT_FALSE(f.locateAtLeast(k, r));
  EXPECT_FALSE(f.locateExact("x", r));
  EXPECT_FALSE(f.removeEntry(1, "x"));
}

TEST_F(IndexFileTest, CursorLocatesAndStepsBothWays) {
  IndexFile f(cache);
  ASSERT_TRUE(f.createIndexFile(path, 3));
  for (int n = 10; n <= 500; n += 10) ASSERT_TRUE(f.insertEntry(n, key3(n)));
  EXPECT_FALSE(f.insertEntry(99, key3(250)));  // equal key: refused

  int32_t r = 0;
  std::string k;
  f.resetCursor();
  ASSERT_TRUE(f.stepForward(r, k));
  EXPECT_EQ(k, "010");
  f.resetCursor();
  ASSERT_TRUE(f.stepBackward(r, k));
  EXPECT_EQ(k, "500");

  k = "000";
  ASSERT_TRUE(f.locateAtLeast(k, r));
  EXPECT_EQ(k, "010");
  k = "501";
  EXPECT_FALSE(f.locateAtLeast(k, r));
  k = "255";
  ASSERT_TRUE(f.locateAtLeast(k, r));
  EXPECT_EQ(k, "260");
  EXPECT_EQ(r, 260);
  ASSERT_TRUE(f.stepBackward(r, k));
  EXPECT_EQ(k, "250");
  ASSERT_TRUE(f.stepBackward(r, k));
  EXPECT_EQ(k, "240");
  ASSERT_TRUE(f.stepForward(r, k));
  EXPECT_EQ(k, "250");

  ASSERT_TRUE(f.locateExact("490", r));
  EXPECT_EQ(r, 490);
  ASSERT_TRUE(f.stepForward(r, k));
  EXPECT_EQ(k, "500");
  EXPECT_FALSE(f.stepForward(r, k));  // past the end: at rest
  ASSERT_TRUE(f.stepForward(r, k));   // so the next step starts over
  EXPECT_EQ(k, "010");
  // Keys longer than the key length are cut before use.
  ASSERT_TRUE(f.locateExact("1000000", r));
  EXPECT_EQ(r, 100);
}

TEST_F(IndexFileTest, TheTwentyThirdInsertSplitsTheRootIntoTwoLeavesOfEleven) {
  IndexFile f(cache);
  ASSERT_TRUE(f.createIndexFile(path, 3));
  for (int n = 1; n <= 23; ++n) ASSERT_TRUE(f.insertEntry(n, key3(n)));
  f.closeIndexFile();
  const Bytes file = test::readAllBytes(path);
  const int32_t root = le32(file, 8);
  const PageView rootPage = readPage(file, 3, root);
  ASSERT_EQ(rootPage.count, 1);
  EXPECT_EQ(rootPage.items[0].second, "012");
  const PageView left = readPage(file, 3, rootPage.left);
  const PageView right = readPage(file, 3, rootPage.rights[0]);
  EXPECT_EQ(left.count, 11);
  EXPECT_EQ(right.count, 11);
  EXPECT_EQ(left.items.front().second, "001");
  EXPECT_EQ(right.items.back().second, "023");
  EXPECT_EQ(left.left, 0);
  EXPECT_EQ(right.left, 0);
}

// Two leaves under one root item: the left one shrinks to 10 items by removal, then borrows
// from or merges with the right one depending on its size.
TEST_F(IndexFileTest, UnderflowBorrowsFromARichNeighbourAndMergesWithAPoorOne) {
  struct Case {
    int rightSize;   // items in the right leaf before the removal
    int leftAfter;   // items in the left leaf after the removal
    int rightAfter;  // 0: merged into one root leaf
  };
  for (const Case c : {Case{12, 11, 11}, Case{13, 11, 12}, Case{14, 12, 12}, Case{11, 22, 0}}) {
    SCOPED_TRACE(c.rightSize);
    IndexFile f(cache);
    ASSERT_TRUE(f.createIndexFile(path, 3));
    for (int n = 1; n <= 23; ++n) ASSERT_TRUE(f.insertEntry(n, key3(n)));
    for (int n = 24; n < 24 + c.rightSize - 11; ++n) ASSERT_TRUE(f.insertEntry(n, key3(n)));
    ASSERT_TRUE(f.removeEntry(1, key3(1)));
    f.closeIndexFile();
    const Bytes file = test::readAllBytes(path);
    const PageView root = readPage(file, 3, le32(file, 8));
    if (c.rightAfter == 0) {
      EXPECT_EQ(root.count, 22);
      EXPECT_EQ(root.left, 0);
      EXPECT_EQ(le32(file, 4), 2);  // the emptied root and the merged leaf are free
    } else {
      ASSERT_EQ(root.count, 1);
      EXPECT_EQ(readPage(file, 3, root.left).count, c.leftAfter);
      EXPECT_EQ(readPage(file, 3, root.rights[0]).count, c.rightAfter);
    }
    EXPECT_TRUE(checkIndexFile(path, 3).sound());
  }
}

TEST_F(IndexFileTest, RemovingTheLastKeyEmptiesTheTreeAndFreesItsPage) {
  IndexFile f(cache);
  ASSERT_TRUE(f.createIndexFile(path, 5));
  ASSERT_TRUE(f.insertEntry(1, "only"));
  ASSERT_TRUE(f.removeEntry(1, "only"));
  EXPECT_EQ(f.root(), 0);
  f.closeIndexFile();
  const Bytes file = test::readAllBytes(path);
  EXPECT_EQ(le32(file, 0), 1);  // page 1 heads the free chain
  EXPECT_EQ(le32(file, 4), 1);
  EXPECT_EQ(le32(file, 8), 0);
  ASSERT_TRUE(f.openIndexFile(path, 5));
  ASSERT_TRUE(f.insertEntry(2, "again"));
  EXPECT_EQ(f.root(), 1);  // the freed page is reused
}

TEST_F(IndexFileTest, ClosingOneFileFlushesOnlyItsOwnPages) {
  IndexFile a(cache), b(cache);
  ASSERT_TRUE(a.createIndexFile(dir.file("a.ndx"), 4));
  ASSERT_TRUE(b.createIndexFile(dir.file("b.ndx"), 4));
  ASSERT_TRUE(a.insertEntry(1, "aaaa"));
  ASSERT_TRUE(b.insertEntry(1, "bbbb"));
  cache.resetCounters();
  a.closeIndexFile();
  EXPECT_EQ(cache.pageWrites(), 1u);
  int32_t r = 0;
  ASSERT_TRUE(b.locateExact("bbbb", r));
  EXPECT_EQ(cache.pageReads(), 0u);  // b's page is still cached
  // b has not been closed: its page has not reached the disk yet.
  EXPECT_EQ(std::filesystem::file_size(dir.file("b.ndx")), 291u);
}

TEST_F(IndexFileTest, DamagedPagesAreNamedByTheCheckAndNeverCrashTheOperations) {
  IndexFile f(cache);
  ASSERT_TRUE(f.createIndexFile(path, 3));
  for (int n = 1; n <= 60; ++n) ASSERT_TRUE(f.insertEntry(n, key3(n)));
  f.closeIndexFile();
  const Bytes good = test::readAllBytes(path);
  const int32_t root = le32(good, 8);
  const size_t pageSize = 22 * 3 + 203;
  const size_t rootAt = pageSize * static_cast<size_t>(root);

  struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    const char* expected;
  };
  const std::vector<Damage> damages = {
      {"item count above 22", [&](Bytes& b) { b[rootAt] = 200; }, "more than 22"},
      {"child outside the file", [&](Bytes& b) { put32(b, rootAt + 1, 9999); }, "outside the file"},
      {"child pointing back at the root", [&](Bytes& b) { put32(b, rootAt + 1, root); }, "more than once"},
      {"root outside the file", [&](Bytes& b) { put32(b, 8, 12345); }, "outside the file"},
      {"key length above the file's", [&](Bytes& b) { b[rootAt + 5 + 8] = 60; }, "longer than 3"},
      {"keys out of order", [&](Bytes& b) { b[rootAt + 5 + 9] = '9'; }, "not above"},
      {"header with another page size", [&](Bytes& b) { b[12] = 1; }, "page size"},
      {"free chain outside the file", [&](Bytes& b) { put32(b, 0, 777); }, "free chain"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    Bytes bad = good;
    d.apply(bad);
    test::writeAllBytes(path, bad);
    const IndexCheckReport report = checkIndexFile(path, 3);
    ASSERT_FALSE(report.sound());
    bool named = false;
    for (const auto& p : report.problems) named = named || p.find(d.expected) != std::string::npos;
    EXPECT_TRUE(named) << report.problems.front();

    // Every operation still runs to an end on the damaged file.
    ASSERT_TRUE(f.openIndexFile(path, 3));
    int32_t r = 0;
    std::string k;
    int steps = 0;
    while (f.stepForward(r, k) && steps < 10000) ++steps;
    while (f.stepBackward(r, k) && steps < 20000) ++steps;
    f.locateExact("030", r);
    for (int n = 1; n <= 80; ++n) f.insertEntry(n + 1000, key3(n) + "x");
    for (int n = 1; n <= 80; ++n) f.removeEntry(n, key3(n));
    f.closeIndexFile();
  }
  // A file shorter than its header and a file of garbage are reported, not trusted.
  test::writeAllBytes(path, Bytes{1, 2, 3});
  EXPECT_FALSE(checkIndexFile(path, 3).sound());
  EXPECT_FALSE(checkIndexFile(dir.file("missing.ndx"), 3).sound());
}

TEST_F(IndexFileTest, WalksThroughDamagedPagesEndAndReportTheDamage) {
  IndexFile f(cache);
  ASSERT_TRUE(f.createIndexFile(path, 3));
  for (int n = 1; n <= 60; ++n) ASSERT_TRUE(f.insertEntry(n, key3(n)));
  f.closeIndexFile();
  const Bytes good = test::readAllBytes(path);
  const int32_t root = le32(good, 8);
  const size_t pageSize = 22 * 3 + 203;
  const size_t rootAt = pageSize * static_cast<size_t>(root);
  const int32_t firstLeaf = le32(good, rootAt + 1);
  const size_t leafAt = pageSize * static_cast<size_t>(firstLeaf);
  const size_t item1Key = 5 + 9;  // item 1's key bytes within a page

  struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
  };
  const std::vector<Damage> damages = {
      // The first leaf made to lead back to the root: root -> leaf -> root -> ...
      {"child pointer cycle", [&](Bytes& b) { put32(b, leafAt + 1, root); }},
      {"root leading to itself", [&](Bytes& b) { put32(b, rootAt + 1, root); }},
      // Item 1 of the first leaf ("001") made larger than the items after it.
      {"keys out of order in a leaf", [&](Bytes& b) { b[leafAt + item1Key] = '9'; }},
      // A root key made smaller than the keys of the leaf to its left.
      {"keys out of order across pages",
       [&](Bytes& b) {
         b[rootAt + item1Key] = '0';
         b[rootAt + item1Key + 1] = '0';
       }},
      {"child outside the file", [&](Bytes& b) { put32(b, rootAt + 1, 9999); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    Bytes bad = good;
    d.apply(bad);
    test::writeAllBytes(path, bad);

    ASSERT_TRUE(f.openIndexFile(path, 3));
    EXPECT_FALSE(f.damaged());
    int32_t r = 0;
    std::string k;
    // A sound walk of 60 keys takes 60 steps; a damaged one ends no later.
    int forward = 0;
    while (f.stepForward(r, k) && forward < 1000) ++forward;
    EXPECT_LE(forward, 60);
    EXPECT_TRUE(f.damaged());
    f.closeIndexFile();

    ASSERT_TRUE(f.openIndexFile(path, 3));
    int backward = 0;
    while (f.stepBackward(r, k) && backward < 1000) ++backward;
    EXPECT_LE(backward, 60);
    // Walking by keys, as browsing does: find the last key met, step once from it, repeat.
    std::string at;
    int32_t rec = 0;
    f.resetCursor();
    int byKey = 0;
    if (f.stepForward(rec, at))
      while (byKey < 1000 && f.locateExact(at, rec) && f.stepForward(rec, at)) ++byKey;
    EXPECT_LE(byKey, 60);
    EXPECT_TRUE(f.damaged());
    f.closeIndexFile();
  }
  // A sound file walks its 60 keys without a word of damage, and reopening clears the mark.
  test::writeAllBytes(path, good);
  ASSERT_TRUE(f.openIndexFile(path, 3));
  int32_t r = 0;
  std::string k;
  int steps = 0;
  while (f.stepForward(r, k)) ++steps;
  EXPECT_EQ(steps, 60);
  while (f.stepBackward(r, k)) --steps;
  EXPECT_EQ(steps, 0);
  EXPECT_FALSE(f.damaged());
}

}  // namespace
}  // namespace qb
