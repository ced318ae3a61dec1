#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/storage/IndexCheck.h"
#include "core/storage/IndexFile.h"
#include "core/storage/PageCache.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace qb {
namespace {

std::string keyOf(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", n);
  return text;
}

// A cache with room for every page writes nothing until the file is written out, then writes
// the changed pages in page order, neighbours in one transfer; the file is whole afterwards.
TEST(PageCacheWriteBackTest, LargeCacheWritesChangedPagesTogetherAtFlush) {
  test::TempDir dir;
  test::FaultyFileSystem files;
  PageCache cache(4096);
  IndexFile file(cache, files);
  const std::string path = dir.file("big.ndx");
  ASSERT_TRUE(file.createIndexFile(path, 12));
  const int writesAfterCreate = files.writes();
  for (int n = 0; n < 5000; ++n) ASSERT_TRUE(file.insertEntry(n + 1, keyOf((n * 7919) % 5000)));
  EXPECT_EQ(files.writes(), writesAfterCreate);  // every page still in the cache
  EXPECT_EQ(cache.pageWrites(), 0u);
  ASSERT_TRUE(file.flush());
  const int pages = file.dataFile().recordCount() - 1;
  EXPECT_EQ(cache.pageWrites(), static_cast<uint64_t>(pages));
  // Pages 1..n were all changed: runs of 32 pages per transfer, plus the header.
  EXPECT_EQ(files.writes() - writesAfterCreate, (pages + 31) / 32 + 1);
  ASSERT_TRUE(file.closeIndexFile());
  const IndexCheckReport report = checkIndexFile(path, 12);
  EXPECT_TRUE(report.sound()) << (report.problems.empty() ? "" : report.problems[0]);
  EXPECT_EQ(report.keys, 5000);
}

// A failed write-back of a batch marks the file damaged and reports the failure.
TEST(PageCacheWriteBackTest, FailedBatchMarksTheFileDamaged) {
  test::TempDir dir;
  test::FaultyFileSystem files;
  PageCache cache(4096);
  IndexFile file(cache, files);
  ASSERT_TRUE(file.createIndexFile(dir.file("fail.ndx"), 12));
  for (int n = 0; n < 500; ++n) ASSERT_TRUE(file.insertEntry(n + 1, keyOf(n)));
  files.failWrite(1, test::FaultyFileSystem::Fault::Short, false);
  EXPECT_FALSE(file.flush());
  EXPECT_TRUE(file.damaged());
}

}  // namespace
}  // namespace qb
