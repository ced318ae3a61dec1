// Damaged and oversized files: check names each fault, and no command reads for ever or grows
// without bound on them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Reads four bytes, lowest first, by starting at the highest and shifting each into place: 03 00
// 00 00 gives 3. The cast to unsigned char keeps a byte above 127 from being sign-extended over
// the others. The caller must see that at + 3 lies inside the string.
int32_t le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}
// The reverse of le32: 99 is stored as the bytes 63 00 00 00 in hexadecimal. It overwrites in
// place, so the file keeps its length and just the four bytes change.
void put32(std::string& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

constexpr size_t kBlock = 1268;  // long-text block
// This is 1099511627776 bytes; the cases for sparse files look for its leading digits, 1099511, in
// what check prints.
constexpr int64_t kTerabyte = int64_t{1} << 40;

class DamagedFilesTest : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir scratch;

  std::string db() const { return dir.file("Cards"); }
  // The files on disk have lower-case names such as cards.ndx, although the Database is called
  // Cards, so tests pass the lower-case name here.
  fs::path at(const std::string& name) const { return dir.path() / name; }

  struct Timed {
    CliOutcome outcome;
    double seconds = 0;
  };
  // Runs qbsutil, killed after 60 s so that a hang fails the test instead of stalling it.
  Timed run(const std::vector<std::string>& args) {
    const auto out = scratch.path() / "out";
    const auto err = scratch.path() / "err";
    // A run killed at the limit ends with a status that is neither 0 nor 2, so the status checks
    // below fail on it.
    std::string command = "timeout -s KILL 60 " + shellQuoted(QBSUTIL_PATH);
    for (const auto& a : args) command += " " + shellQuoted(a);
    command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string()) + " </dev/null";
    // The steady clock is not moved by changes to the system time. The measured time includes
    // starting the shell and timeout.
    const auto start = std::chrono::steady_clock::now();
    const int raw = std::system(command.c_str());
    Timed t;
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    t.outcome.out = fileText(out);
    t.outcome.err = fileText(err);
    return t;
  }

  std::string bytes(const std::string& name) const { return fileText(at(name)); }
  void write(const std::string& name, const std::string& content) const {
    // Truncating matters when a case made the file longer, even a terabyte long: writing the
    // original bytes back also brings back the original length.
    std::ofstream(at(name), std::ios::binary | std::ios::trunc) << content;
  }
  // Grows a file to a terabyte without writing it (a sparse file); false where the file system
  // cannot, and the case is then left out.
  bool grow(const std::string& name) const {
    std::error_code ec;
    // The overload with an error code reports a refusal through ec instead of throwing, so the
    // caller can skip the case.
    fs::resize_file(at(name), kTerabyte, ec);
    return !ec;
  }
};

TEST_F(DamagedFilesTest, CheckNamesEachFaultAndNoCommandHangsOnIt) {
  ASSERT_EQ(
      run({"create", db(), "Name:C:12", "City:C:C:10", "Amount:N:F2:9", "Notes:E", "--index", "Cards=Name"})
          .outcome.status,
      0);
  // 40 records give an index of a root and three leaves, the last page of the file a leaf;
  // three records have long texts.
  for (int n = 1; n <= 40; ++n) {
    // The zero keeps the keys in the same order as the record numbers: N02 sorts before N10, which
    // N2 would not.
    const std::string name = "N" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    const std::string text = n <= 3 ? "text " + name : "";
    ASSERT_EQ(run({"add", db(), name, "X", "1", text}).outcome.status, 0);
  }
  ASSERT_EQ(run({"delete", db(), "3"}).outcome.status, 0);  // block 3 becomes the free chain's head
  ASSERT_EQ(run({"check", db()}).outcome.status, 0);

  std::map<std::string, std::string> pristine;
  // The four files are kept in memory as the starting point of every case, so the Database is
  // built just once.
  for (const char* f : {"cards.dsn", "cards.dta", "cards.ndx", "cards.ext"}) pristine[f] = bytes(f);
  const std::string& ndx = pristine["cards.ndx"];
  // The page size is a two-byte number, low byte first, at byte 12 of the index header. Page n
  // starts at n times this size, which is how rootAt and leafAt are found.
  const size_t pageSize = static_cast<unsigned char>(ndx[12]) | (static_cast<unsigned char>(ndx[13]) << 8);
  const int32_t root = le32(ndx, 8);
  const size_t rootAt = pageSize * static_cast<size_t>(root);
  // The number of the root's leftmost child follows the page's first byte. Zero there would mean
  // that the root is itself a leaf, and the cases below need a separate leaf to damage.
  const int32_t firstLeaf = le32(ndx, rootAt + 1);
  ASSERT_NE(firstLeaf, 0);
  // The case that cuts half a page off the end must hit a leaf and leave the root whole.
  ASSERT_LT(root, static_cast<int32_t>(ndx.size() / pageSize) - 1);  // the root is not the last page
  const size_t leafAt = pageSize * static_cast<size_t>(firstLeaf);
  ASSERT_EQ(ndx.size() % pageSize, 0u);
  ASSERT_EQ(le32(pristine["cards.ext"], 0), 3);  // head: block 3, then the end (block 4)

  // What list is expected to do: kListed means it prints the records and exits 0 in spite of the
  // damage, kListDamaged that it stops with status 2 and one line naming the index.
  enum Walk { kListed, kListDamaged };
  struct Damage {
    const char* name;
    std::function<bool()> apply;  // false when the damage cannot be made here
    const char* check;            // what check says about it
    Walk list;
    // True where the fault lies in the index file, which reindex can build anew from the records;
    // faults in the data or long-text file stay.
    bool reindexRepairs;
  };
  // Works on a fresh copy of the original bytes, so a change sees no trace of an earlier case. It
  // returns true because an edit of this kind can be made on any file system.
  auto edit = [&](const std::string& file, const std::function<void(std::string&)>& change) {
    std::string b = pristine[file];
    change(b);
    write(file, b);
    return true;
  };
  // Some expected messages follow from the numbers. The length mark 1264 is 4F0 in hexadecimal, so
  // clearing its low byte leaves 400, which is 1024. The free chain ends by naming the block just
  // past the file, here 4; appending a block of zeros makes 4 a real block whose next block reads
  // as 0, and the file then has 5 blocks.
  const std::vector<Damage> damages = {
      {"page cycle", [&] { return edit("cards.ndx", [&](std::string& b) { put32(b, leafAt + 1, root); }); },
       "is reached more than once", kListDamaged, true},
      {"keys out of order",
       [&] { return edit("cards.ndx", [&](std::string& b) { b[leafAt + 5 + 9] = 'z'; }); },
       "is not above the key before it", kListDamaged, true},
      {"truncated page",
       [&] { return edit("cards.ndx", [&](std::string& b) { b.resize(b.size() - pageSize / 2); }); },
       "is not a whole number of", kListDamaged, true},
      {"index grown by a partial page",
       [&] { return edit("cards.ndx", [&](std::string& b) { b += std::string(100, 'x'); }); },
       "100 bytes past the last whole page", kListed, true},
      {"index grown by whole pages",
       [&] { return edit("cards.ndx", [&](std::string& b) { b += std::string(2 * pageSize, '\0'); }); },
       "the file extends 2 pages beyond the last page in the tree", kListed, true},
      {"non-zero reserved index header byte",
       [&] { return edit("cards.ndx", [&](std::string& b) { b[20] = 1; }); },
       "byte 20 of the header record is not zero", kListed, true},
      {"data file with a root page",
       [&] { return edit("cards.dta", [&](std::string& b) { put32(b, 8, 5); }); },
       "data file: the header's root page is 5", kListed, false},
      {"sparse huge data file", [&] { return grow("cards.dta"); }, "data file: 1099511", kListed, false},
      {"sparse huge index file", [&] { return grow("cards.ndx"); }, "index Cards: 1099511", kListed, true},
      {"sparse huge long-text file", [&] { return grow("cards.ext"); }, "long-text file: 1099511", kListed,
       false},
      {"long-text file grown by a partial block",
       [&] { return edit("cards.ext", [&](std::string& b) { b += std::string(10, '\0'); }); },
       "long-text file: its length of", kListed, false},
      {"long-text chain cycle",
       [&] { return edit("cards.ext", [&](std::string& b) { put32(b, 3 * kBlock, 3); }); },
       "long-text file: the free chain runs in a circle at block 3", kListed, false},
      {"long-text chain outside the file",
       [&] { return edit("cards.ext", [&](std::string& b) { put32(b, 0, 99); }); },
       "long-text file: the free chain leads from the header to block 99", kListed, false},
      {"bad length mark", [&] { return edit("cards.ext", [&](std::string& b) { b[2 * kBlock + 4] = 0; }); },
       "long-text file: used block 2 has the length mark 1024, not 1264", kListed, false},
      {"non-zero reserved long-text header byte",
       [&] { return edit("cards.ext", [&](std::string& b) { b[100] = 7; }); },
       "long-text file: byte 100 of the header block is not zero", kListed, false},
      {"long-text file grown by a whole block",
       [&] { return edit("cards.ext", [&](std::string& b) { b += std::string(kBlock, '\0'); }); },
       "long-text file: the free chain leads from free block 4 to block 0, outside the file (5 blocks)",
       kListed, false},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    // All four files are put back, not just the damaged one, because reindex at the end of the
    // previous case may have rewritten others.
    for (const auto& [file, content] : pristine) write(file, content);
    if (!d.apply()) continue;  // no sparse files in this temporary folder

    Timed t = run({"check", db()});
    EXPECT_EQ(t.outcome.status, 2) << t.outcome.out << t.outcome.err;
    EXPECT_NE(t.outcome.out.find(d.check), std::string::npos) << t.outcome.out;
    // Well below the 60 s at which run kills the command, so a slow walk through a huge file fails
    // too, not just an endless one.
    EXPECT_LT(t.seconds, 10.0);

    t = run({"list", db()});
    EXPECT_LT(t.seconds, 10.0);
    if (d.list == kListDamaged) {
      EXPECT_EQ(t.outcome.status, 2);
      // Counting line ends shows that the damage is reported once and not again for every record
      // or page.
      EXPECT_EQ(std::count(t.outcome.err.begin(), t.outcome.err.end(), '\n'), 1) << t.outcome.err;
      EXPECT_NE(t.outcome.err.find("list: " + db() + ": index Cards is damaged"), std::string::npos)
          << t.outcome.err;
    } else {
      EXPECT_EQ(t.outcome.status, 0) << t.outcome.err;
    }

    // Reindex runs on every kind of damage to show that it comes to an end; its status matters
    // just where it is expected to repair.
    t = run({"reindex", db()});
    EXPECT_LT(t.seconds, 10.0);
    if (d.reindexRepairs) {
      EXPECT_EQ(t.outcome.status, 0) << t.outcome.err;
      const Timed again = run({"check", db()});
      EXPECT_EQ(again.outcome.status, 0) << again.outcome.out;
      // 40 records were added and one deleted, so the rebuilt index holds 39 keys.
      EXPECT_NE(again.outcome.out.find("index Cards: 39 keys"), std::string::npos) << again.outcome.out;
    }
  }
  // The sparse data file: the open for reindexing will not repair it, naming the file, and
  // leaves the index as it was.
  for (const auto& [file, content] : pristine) write(file, content);
  if (!grow("cards.dta")) GTEST_SKIP() << "the temporary folder holds no sparse files";
  const Timed t = run({"reindex", db()});
  EXPECT_EQ(t.outcome.status, 2);
  EXPECT_LT(t.seconds, 10.0);
  EXPECT_NE(t.outcome.err.find("data file cards.dta: "), std::string::npos) << t.outcome.err;
  EXPECT_EQ(bytes("cards.ndx"), pristine["cards.ndx"]);
}

}  // namespace
}  // namespace qb::test
