/*
 * Runs the three commands that carry records from one Database to another and reads the results
 * back with list, info and check. Each test starts from the same Cards of three records, built in
 * SetUp. The first test is one chain in which every step works on what the one before left:
 * copyout makes Archive, move splits Leeds off Cards, addin brings those records back. The second
 * compares the whole folder before and after each refused command.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/CliFolderTest.h"
#include "cli/CliRun.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// addin, copyout and move between Databases made with qbsutil.
class DatabaseTransferCommandTest : public CliFolderTest {
 protected:
  std::string path(const std::string& name) const { return dir.file(name); }
  // Hides the base class's version: here directories and names starting with a dot are left out of
  // the comparison.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.is_regular_file() && !e.path().filename().string().starts_with("."))
        files[e.path().filename()] = fileText(e.path());
    return files;
  }
  // The rows `list --tsv` prints in index order, without the heading (and the record numbers
  // unless `numbers`).
  std::string rows(const std::string& name, bool numbers = false) {
    const CliOutcome r = run({"list", "--tsv", path(name)});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out;
    std::istringstream lines(r.out);
    // The heading is read into out just to step past it, hence the clear that follows.
    std::getline(lines, out);
    out.clear();
    // Each line is cut after its first tab, which drops the record number. A line without a tab is
    // kept whole, since npos + 1 is 0.
    for (std::string line; std::getline(lines, line);)
      out += (numbers ? line : line.substr(line.find('\t') + 1)) + "\n";
    return out;
  }

  void SetUp() override {
    ok({"create", path("Cards"), "Name:C:10", "City:C:10", "Amount:N:F2:9", "Notes:E", "--index",
        "Cards=Name", "--index", "Bycity=City"});
    ok({"add", path("Cards"), "Smith", "Leeds", "1234.5", "a note"});
    ok({"add", path("Cards"), "Jones", "York", "3", ""});
    ok({"add", path("Cards"), "Brown", "Leeds", "9", ""});
  }
};

TEST_F(DatabaseTransferCommandTest, CopyOutMakesTheTargetAndMoveTakesTheMatchingRecords) {
  // The index is called Bycity, so the lower-case spelling shows that index names are matched
  // without regard to case.
  CliOutcome r = run({"copyout", path("Cards"), path("Archive"), "--index", "bycity"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3 Records transferred.\n");
  // Added in City order (Smith and Brown of Leeds in their record order, then Jones: records 1,
  // 2, 3 of the new Database), listed by Name.
  EXPECT_EQ(rows("Archive", true),
            "2\tBrown\tLeeds\t     9.00\t\n"
            "3\tJones\tYork\t     3.00\t\n"
            "1\tSmith\tLeeds\t  1234.50\ta note\n");
  EXPECT_TRUE(fs::exists(path("archive.ndx")));
  const std::string info = run({"info", path("Archive")}).out;
  EXPECT_NE(info.find("Archive"), std::string::npos) << info;
  // Bycity sets the order of copying but is not itself carried over to the new Database.
  EXPECT_EQ(info.find("Bycity"), std::string::npos) << info;

  // The target is given with its extension and read back below as plain Leeds; both name the same
  // Database.
  r = run({"move", path("Cards"), path("Leeds.dsn"), "--where", "City = Leeds"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2 Records transferred.\n");
  EXPECT_EQ(rows("Cards"), "Jones\tYork\t     3.00\t\n");
  EXPECT_EQ(rows("Leeds"), "Brown\tLeeds\t     9.00\t\nSmith\tLeeds\t  1234.50\ta note\n");
  EXPECT_EQ(run({"check", path("Cards")}).status, 0);
  EXPECT_EQ(run({"check", path("Leeds")}).status, 0);

  // The receiving Database comes first and the source second, so Leeds' two records return to
  // Cards.
  r = run({"addin", path("Cards"), path("Leeds")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2 Records transferred.\n");
  EXPECT_EQ(rows("Cards"),
            "Brown\tLeeds\t     9.00\t\nJones\tYork\t     3.00\t\nSmith\tLeeds\t  1234.50\ta note\n");
}

TEST_F(DatabaseTransferCommandTest, RefusalsChangeNothing) {
  ok({"create", path("Other"), "Name:C:14"});
  // A lone data file with no design is enough to make move refuse the name Taken. It is written
  // before the snapshot, so it counts as part of the unchanged folder.
  std::ofstream(path("taken.dta")) << "x";
  const auto before = snapshot();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The second and third cases name Cards itself, once by its design file and once in capitals;
  // both must be recognised as the same file.
  const Case cases[] = {
      {{"addin", path("Cards"), path("Missing")}, "Unable to copy from this non-existent File."},
      {{"addin", path("Cards"), path("cards.dsn")}, "Unable to copy to the same File."},
      {{"copyout", path("Cards"), path("CARDS")}, "Unable to copy to the same File."},
      {{"move", path("Cards"), path("Taken")}, "Unable to create this File."},
      {{"copyout", path("Cards"), path("Other"), "--index", "Nosuch"}, "Nosuch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    const CliOutcome r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(), before);
  }
}

}  // namespace
}  // namespace qb::test
