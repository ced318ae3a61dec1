/*
 * Checks how qbsutil behaves when several programs use one Database, and when its files are
 * read-only or missing. One test lets two shell loops add records side by side and compares what
 * each add reported with what the Database holds afterwards. Another holds a lock in the test
 * process through HeldLock and runs commands against it: readers may share, writers need the
 * Database to themselves. Snapshots of the folder show that a refused or reading command changed
 * nothing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "cli/CliRun.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Follows the "qbsutil: <path>: " prefix on stderr; the tests compare the whole line, so another
// kind of failure cannot pass for a lock refusal.
const std::string kInUse = "Unable to open this Database. (in use by another program)";

class LockTest : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir scratch;

  std::string db() const { return dir.file("Cards"); }
  CliOutcome run(const std::vector<std::string>& args) { return runQbsutil(args, scratch.path()); }

  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path())) files[e.path().filename()] = fileText(e.path());
    return files;
  }

  void SetUp() override {
    // Notes is an Extended field, so an add writes its text to the long-text file as well as a
    // record to the data file.
    ASSERT_EQ(run({"create", db(), "Name:C:12", "Notes:E", "--index", "Cards=Name"}).status, 0);
    ASSERT_EQ(run({"add", db(), "First", "a long text"}).status, 0);
  }

  // The records `list --tsv` shows: name to record numbers.
  std::map<std::string, std::vector<std::string>> listed() {
    const CliOutcome r = run({"list", "--tsv", db()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::vector<std::string>> names;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string record, name, notes;
      std::getline(fields, record, '\t');
      std::getline(fields, name, '\t');
      std::getline(fields, notes, '\t');
      // Record numbers are collected in a list, so a name stored twice shows up as two entries
      // instead of one hiding the other.
      names[name].push_back(record);
      // The text must belong to the name: A7 has to carry "text of A7". This catches a record that
      // points to the long text of another.
      EXPECT_EQ(notes, name == "First" ? "a long text" : "text of " + name) << line;
    }
    return names;
  }
};

// A lock on the data file held by this test process, as another program holds it.
class HeldLock {
 public:
  // LOCK_NB keeps the test from hanging when the lock is taken. O_CLOEXEC keeps a started program
  // from inheriting the descriptor, which would share the lock with it.
  HeldLock(const std::string& path, int operation) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    m_held = m_fd >= 0 && ::flock(m_fd, operation | LOCK_NB) == 0;
  }
  ~HeldLock() {
    // Closing the only descriptor of the open file also gives up its lock.
    if (m_fd >= 0) ::close(m_fd);
  }
  bool held() const { return m_held; }

 private:
  int m_fd;
  bool m_held = false;
};

TEST_F(LockTest, TwoProgramsAddingAtOnceLoseNoReportedRecord) {
  // Two shell loops of 100 adds each run side by side; each add leaves its exit status, its
  // output and its messages in files of the scratch folder.
  const fs::path logs = scratch.path() / "logs";
  fs::create_directory(logs);
  // The inner shell expands $i and $?, the latter being the status of the add just before it. Each
  // loop runs in the background and "wait" holds the shell until both have ended, so the files are
  // complete when they are read.
  std::string loops;
  for (const char* who : {"A", "B"})
    loops += "(for i in $(seq 1 100); do " + shellQuoted(QBSUTIL_PATH) + " add " + shellQuoted(db()) + " " +
             who + "$i \"text of " + who + "$i\" >" + shellQuoted(logs.string()) + "/" + who + "$i.out 2>" +
             shellQuoted(logs.string()) + "/" + who + "$i.err; echo $? >" + shellQuoted(logs.string()) + "/" +
             who + "$i.rc; done) & ";
  ASSERT_EQ(std::system(("sh -c " + shellQuoted(loops + "wait")).c_str()), 0);

  const auto names = listed();
  int added = 0, refused = 0;
  // Starts with the number of First, so that an add reporting that number again is found out too.
  std::set<std::string> records{names.at("First").front()};
  for (const char* who : {"A", "B"}) {
    for (int i = 1; i <= 100; ++i) {
      const std::string name = who + std::to_string(i);
      const std::string rc = fileText(logs / (name + ".rc"));
      const std::string out = fileText(logs / (name + ".out"));
      if (rc == "0\n") {
        ++added;
        // Reported as added: present exactly once, under the record number it was given.
        ASSERT_EQ(names.count(name), 1u) << name;
        // The add prints its record number and a newline: "57\n" must match a list holding just
        // "57".
        EXPECT_EQ(names.at(name), std::vector<std::string>{out.substr(0, out.size() - 1)}) << name;
        // insert() reports false when the number is there already, that is, when two adds were
        // given the same record.
        EXPECT_TRUE(records.insert(names.at(name).front()).second) << name;
      } else {
        ++refused;
        EXPECT_EQ(rc, "1\n") << name << ": " << fileText(logs / (name + ".err"));
        EXPECT_EQ(fileText(logs / (name + ".err")), "qbsutil: " + db() + ": " + kInUse + "\n") << name;
        EXPECT_EQ(names.count(name), 0u) << name;
      }
    }
  }
  // Together with the checks above this rules out records that nobody reported; the 1 is First.
  EXPECT_EQ(names.size(), static_cast<size_t>(added + 1));
  // How many adds are refused depends on timing, so no number is expected; at least one has to get
  // through.
  EXPECT_GT(added, 0);
  std::cout << "added " << added << ", refused " << refused << '\n';
  const CliOutcome check = run({"check", db()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST_F(LockTest, ReadersRunTogetherButNeverBesideAWriter) {
  struct Case {
    int held;  // LOCK_SH or LOCK_EX, held by this process
    std::vector<std::string> command;
    int status;
  };
  // Under an exclusive lock even the reading commands fail. Under a shared one list, info and
  // check succeed, while add, delete, reindex and undo are refused.
  const std::vector<Case> cases = {
      {LOCK_EX, {"list", db()}, 1},         {LOCK_EX, {"info", db()}, 1},
      {LOCK_EX, {"check", db()}, 1},        {LOCK_EX, {"eval", db(), "1+1"}, 1},
      {LOCK_EX, {"add", db(), "X", ""}, 1}, {LOCK_EX, {"delete", db(), "1"}, 1},
      {LOCK_EX, {"reindex", db()}, 1},      {LOCK_SH, {"list", db()}, 0},
      {LOCK_SH, {"info", db()}, 0},         {LOCK_SH, {"check", db()}, 0},
      {LOCK_SH, {"add", db(), "X", ""}, 1}, {LOCK_SH, {"delete", db(), "1"}, 1},
      {LOCK_SH, {"reindex", db()}, 1},      {LOCK_SH, {"undo", db()}, 1},
  };
  for (const Case& c : cases) {
    const std::string label = (c.held == LOCK_EX ? "exclusive, " : "shared, ") + c.command[0];
    const auto before = snapshot();
    // Held until the end of this round, so the snapshot below is taken under the lock and the next
    // round starts without it.
    HeldLock lock(dir.file("cards.dta"), c.held);
    ASSERT_TRUE(lock.held()) << label;
    const CliOutcome r = run(c.command);
    EXPECT_EQ(r.status, c.status) << label << ": " << r.err;
    if (c.status == 1) {
      EXPECT_EQ(r.err, "qbsutil: " + db() + ": " + kInUse + "\n") << label;
    }
    EXPECT_EQ(snapshot(), before) << label;
  }
  // With the lock gone, a writer goes ahead.
  EXPECT_EQ(run({"add", db(), "X", ""}).status, 0);
}

TEST_F(LockTest, ReadOnlyDatabasesCanBeReadAndMissingFilesAreNotMade) {
  const auto before = snapshot();
  for (const auto& e : fs::directory_iterator(dir.path()))
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Without write permission an ordinary user can make no file in the folder, so a reading command
  // that had to leave one there would fail.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"list", db()}, {"info", db()}, {"check", db()}, {"eval", db(), "2*3"}}) {
    const CliOutcome r = run(command);
    EXPECT_EQ(r.status, 0) << command[0] << ": " << r.err;
  }
  EXPECT_EQ(snapshot(), before);
  // Needed before the rename below, which has to change the folder. The checks above are EXPECTs,
  // so a failed one does not skip this.
  fs::permissions(dir.path(), fs::perms::owner_all);

  // A data file moved away is named and stays missing.
  fs::rename(dir.path() / "cards.dta", scratch.path() / "cards.dta");
  const auto without = snapshot();
  for (const char* command : {"list", "info", "check"}) {
    const CliOutcome r = run({command, db()});
    // A missing file gives status 2, unlike the 1 of a Database in use.
    EXPECT_EQ(r.status, 2) << command;
    // The file name may come on either stream, so both are searched.
    EXPECT_NE((r.out + r.err).find("cards.dta"), std::string::npos) << command << ": " << r.err;
    EXPECT_EQ(snapshot(), without) << command;
  }
}

}  // namespace
}  // namespace qb::test
