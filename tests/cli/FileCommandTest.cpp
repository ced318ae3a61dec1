/*
 * Runs the file and index commands of qbsutil on a small Database in a temporary folder and judges
 * them by exit status, messages, listings and the files left on disk. SetUp builds the same
 * two-record Database for each test, so the tests share no state. Where a command must be refused,
 * the folder's contents are recorded beforehand and compared afterwards. Where it must succeed, a
 * later listing or check shows that design, data and indexes still belong together.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "cli/CliRun.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

class FileCommandTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Kept apart from dir, so that nothing written here can show up in names() or snapshot().
  TempDir scratch;

  std::string at(const std::string& name) const { return dir.file(name); }
  CliOutcome run(const std::vector<std::string>& args) { return runQbsutil(args, scratch.path()); }

  std::set<std::string> names(const fs::path& folder) const {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
      if (!e.path().filename().string().starts_with(".")) found.insert(e.path().filename());
    return found;
  }
  // Unlike names(), this keeps hidden files but skips folders, and it does not look inside them.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.is_regular_file()) files[e.path().filename()] = fileText(e.path());
    return files;
  }

  void SetUp() override {
    ASSERT_EQ(run({"create", at("Cards"), "Name:C:12", "City:C:10", "--index", "Cards=Name", "--index",
                   "Bycity=City"})
                  .status,
              0);
    // Smith of Leeds becomes record 1 and Adams of York record 2. By Name the order is 2, 1 and by
    // City 1, 2, so a listing tells which index it followed.
    ASSERT_EQ(run({"add", at("Cards"), "Smith", "Leeds"}).status, 0);
    ASSERT_EQ(run({"add", at("Cards"), "Adams", "York"}).status, 0);
  }
};

TEST_F(FileCommandTest, RenameCopyAndDeleteAWholeDatabase) {
  // The new name is bare and the files get it in lower case. The index named after the Database
  // follows it to members.ndx, while bycity.ndx keeps its name.
  const CliOutcome renamed = run({"file", "rename", at("cards.dsn"), "Members"});
  ASSERT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(names(dir.path()),
            (std::set<std::string>{"members.dsn", "members.dta", "members.ndx", "bycity.ndx"}));
  const CliOutcome info = run({"info", at("Members")});
  EXPECT_NE(info.out.find("Members"), std::string::npos) << info.out;
  EXPECT_EQ(run({"list", "--tsv", "--index", "Bycity", at("Members")}).out,
            "#\tName\tCity\n1\tSmith\tLeeds\n2\tAdams\tYork\n");

  fs::create_directory(dir.path() / "backup");
  const CliOutcome copied = run({"file", "copy", at("members.dsn"), at("backup") + "/", "--data"});
  ASSERT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(run({"list", "--tsv", at("backup/Members")}).out,
            "#\tName\tCity\n2\tAdams\tYork\n1\tSmith\tLeeds\n");
  // The same folder, now without the trailing slash, already holds the files of the first copy.
  const CliOutcome again = run({"file", "copy", at("members.dsn"), at("backup"), "--data"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "qbsutil: Unable to copy this File.\n");

  const CliOutcome deleted = run({"file", "delete", at("members.dsn")});
  ASSERT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_EQ(names(dir.path()), std::set<std::string>{"backup"});
  EXPECT_EQ(names(dir.path() / "backup").size(), 4u);
}

TEST_F(FileCommandTest, RefusalsSayWhyExitOneAndChangeNothing) {
  // One snapshot serves all the cases: a change made by any of them shows in the last comparison,
  // though not which one made it.
  const auto before = snapshot();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"file", "delete", at("cards.dta")}, "Unable to delete this File."},
      {{"file", "rename", at("cards.dsn"), "sub/name"}, "Unable to rename this File."},
      {{"file", "rename", at("cards.ndx"), "other"}, "Unable to rename this File."},
      {{"file", "copy", at("cards.dsn"), at("cards.dsn")}, "Unable to copy this File."},
      {{"file", "copy", at("missing.txt"), at("x.txt")}, "Unable to copy this File."},
  };
  for (const Case& c : cases) {
    const CliOutcome r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[1] << " " << c.args[2];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  {
    // Another program holds the Database.
    const int fd = ::open(at("cards.dta").c_str(), O_RDONLY | O_CLOEXEC);
    // An flock belongs to the open file, so another open of cards.dta conflicts with it. LOCK_NB
    // makes a lock that cannot be had fail at once instead of waiting.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const CliOutcome r = run({"file", "delete", at("cards.dsn")});
    ::close(fd);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unable to delete this open Database."), std::string::npos) << r.err;
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(FileCommandTest, IndexRenameAndDelete) {
  // This takes the name Other in the folder, so that the first rename below has something to
  // collide with.
  ASSERT_EQ(run({"create", at("Other"), "Name:C:14"}).status, 0);
  const auto before = snapshot();
  const CliOutcome taken = run({"index", at("Cards"), "rename", "bycity", "Other"});
  EXPECT_EQ(taken.status, 1);
  EXPECT_NE(taken.err.find("Unable to rename this Index."), std::string::npos) << taken.err;
  EXPECT_EQ(run({"index", at("Cards"), "rename", "nosuch", "Town"}).status, 1);
  EXPECT_EQ(snapshot(), before);

  const CliOutcome renamed = run({"index", at("Cards"), "rename", "bycity", "Town"});
  ASSERT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_TRUE(fs::exists(at("town.ndx")));
  EXPECT_FALSE(fs::exists(at("bycity.ndx")));
  EXPECT_EQ(run({"list", "--tsv", "--index", "Town", at("Cards")}).out,
            "#\tName\tCity\n1\tSmith\tLeeds\n2\tAdams\tYork\n");

  // An index can be given by number: 1 is Cards, the first one named in create. Town is then the
  // only index left, and deleting that one is refused.
  ASSERT_EQ(run({"index", at("Cards"), "delete", "1"}).status, 0);
  EXPECT_FALSE(fs::exists(at("cards.ndx")));
  const CliOutcome info = run({"info", at("Cards")});
  EXPECT_NE(info.out.find("Indexes: 1"), std::string::npos) << info.out;
  EXPECT_EQ(run({"check", at("Cards")}).status, 0);
  const CliOutcome last = run({"index", at("Cards"), "delete", "Town"});
  EXPECT_EQ(last.status, 1);
  EXPECT_TRUE(fs::exists(at("town.ndx")));
}

}  // namespace
}  // namespace qb::test
