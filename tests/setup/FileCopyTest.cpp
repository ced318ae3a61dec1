/*
 * Checks copyFile and CopyProgress, the former against real files in the fixture's temporary
 * folders. A source is written to disk(), copyFile takes it to home(), and the tests compare the
 * outcome, the bytes and the attributes of what is left there. Free space is faked through the
 * query argument, so the room rule can be tried to the byte without filling a disk.
 */
#include <chrono>
#include <vector>

#include "SetupFixture.h"
#include "setup/FileCopy.h"

namespace fs = std::filesystem;

namespace qb::setup::test {
namespace {

using FileCopyTest = SetupFixture;

FreeSpaceQuery freeSpaceOf(std::uintmax_t bytes) {
  return [bytes](const fs::path&) { return bytes; };
}

TEST_F(FileCopyTest, CopiesInBlocksAndCarriesTimeAndPermissions) {
  const fs::path from = disk() / "qbs";
  writeFile(from, 40000);
  fs::permissions(from, fs::perms(0754));
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(from, stamp);

  std::vector<std::uintmax_t> blocks;
  const fs::path to = home() / "qbs";
  ASSERT_EQ(copyFile(from, to, {}, [&](std::uintmax_t n) { blocks.push_back(n); }), CopyOutcome::kCopied);
  // 40000 = 2 * 16384 + 7232: the callback gets the size of each block, not a running total, and
  // the last block is short.
  EXPECT_EQ(blocks, (std::vector<std::uintmax_t>{16384, 16384, 7232}));
  EXPECT_EQ(readFile(to), readFile(from));
  EXPECT_EQ(fs::last_write_time(to), stamp);
  EXPECT_EQ(fs::status(to).permissions(), fs::perms(0754));
}

TEST_F(FileCopyTest, FreeSpaceRule) {
  const fs::path from = disk() / "qbs";
  writeFile(from, 5000);
  struct Case {
    const char* name;
    std::uintmax_t free;
    std::size_t existing;  // size of a file already at the destination; 0: none
    CopyOutcome outcome;
  };
  // The rule is free + existing >= 5000. With 4000 bytes already there, 1000 free is just enough,
  // while 999 makes 4999, one short.
  const Case cases[] = {
      {"exactly room", 5000, 0, CopyOutcome::kCopied},
      {"one byte short", 4999, 0, CopyOutcome::kNoRoom},
      {"the replaced file's room counts", 1000, 4000, CopyOutcome::kCopied},
      {"not enough with it", 999, 4000, CopyOutcome::kNoRoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path to = home() / "qbs";
    // The case before may have left a copy here, and its size would count as room: 4999 free plus
    // 5000 replaced would let the second case through.
    fs::remove(to);
    if (c.existing > 0) writeFile(to, c.existing);
    EXPECT_EQ(copyFile(from, to, freeSpaceOf(c.free), {}), c.outcome);
    if (c.outcome == CopyOutcome::kNoRoom) {
      EXPECT_EQ(fs::exists(to) ? fs::file_size(to) : 0, c.existing) << "left as it was";
    } else {
      EXPECT_EQ(readFile(to), readFile(from));
    }
  }
}

TEST_F(FileCopyTest, AReadOnlyFileOfAnEarlierInstallationIsReplaced) {
  writeFile(disk() / "read.me", 300);
  writeFile(home() / "read.me", 10);
  fs::permissions(home() / "read.me", fs::perms(0444));
  fs::permissions(disk() / "read.me", fs::perms(0444));
  ASSERT_EQ(copyFile(disk() / "read.me", home() / "read.me", {}, {}), CopyOutcome::kCopied);
  EXPECT_EQ(fs::file_size(home() / "read.me"), 300u);
  EXPECT_EQ(fs::status(home() / "read.me").permissions(), fs::perms(0444));
}

TEST_F(FileCopyTest, AFailedWriteLeavesNoPartialFile) {
  writeFile(disk() / "qbs", 100);
  fs::create_directory(home() / "qbs");  // the destination cannot be opened as a file
  EXPECT_EQ(copyFile(disk() / "qbs", home() / "qbs", {}, {}), CopyOutcome::kFailed);
  EXPECT_EQ(copyFile(disk() / "missing", home() / "other", {}, {}), CopyOutcome::kFailed);
  EXPECT_FALSE(fs::exists(home() / "other"));
}

TEST(CopyProgressTest, Percentages) {
  struct Case {
    std::uintmax_t total, copied;
    int percent;
  };
  // Percentages round down (199 of 200 is 99.5, given as 99) and stop at 100 when more is added
  // than the total (25 of 10). A total of 0 gives 0 rather than a division by zero.
  const Case cases[] = {{0, 0, 0}, {3, 1, 33}, {3, 2, 66}, {200, 199, 99}, {200, 200, 100}, {10, 25, 100}};
  for (const Case& c : cases) {
    CopyProgress progress(c.total);
    progress.add(c.copied);
    EXPECT_EQ(progress.percent(), c.percent) << c.copied << " of " << c.total;
  }
  CopyProgress skipped(1000);
  skipped.add(400);
  skipped.complete();
  EXPECT_EQ(skipped.percent(), 100);
}

}  // namespace
}  // namespace qb::setup::test
