#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "DatabaseFixture.h"
#include "core/database/IndexKey.h"
#include "core/database/LongText.h"
#include "core/database/Reindex.h"
#include "core/storage/IndexCheck.h"
#include "support/FakeJobHost.h"
#include "support/FaultyFileSystem.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;
using Fault = FaultyFileSystem::Fault;

// A record as the tests expect to find it: its two fields and its long text.
struct Expected {
  std::string name, city, note;
  bool operator==(const Expected&) const = default;
};

constexpr int kSeedRecords = 30;  // two levels in each index

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// One operation under test. It runs on the open Database "Notes" and returns whether it
// reported success; `expect` is brought to what the Database holds when it did.
struct Operation {
  const char* name;
  std::function<bool(DatabaseFixture&, Database&, std::map<int32_t, Expected>& expect)> run;
};

bool setValues(Database& db, const Expected& e) {
  db.editValues[0] = padded(e.name, 10);
  db.editValues[1] = padded(e.city, 8);
  return true;
}

const Operation kOperations[] = {
    {"add",
     [](DatabaseFixture&, Database& db, std::map<int32_t, Expected>& expect) {
       const Expected e{"Newcomer", "Oslo", "a note written under faults"};
       setValues(db, e);
       db.editValues[2] = extendedValueOf(0);
       int32_t record = 0;
       bool ok = writeRecord(db, record, true).written;
       ok = ok && storeExtendedText(db, 3, record, e.note);
       if (!ok && record != 0 && isLiveRecord(db, record)) deleteRecord(db, record);
       ok = syncDatabase(db) && ok;
       if (ok) expect[record] = e;
       return ok;
     }},
    {"rewrite",
     [](DatabaseFixture&, Database& db, std::map<int32_t, Expected>& expect) {
       const int32_t record = 7;
       if (!loadRecord(db, record)) return false;
       db.editValues = db.currentValues;
       const Expected e{"Renamed", "Lima", "another text, longer than the first one was"};
       setValues(db, e);
       int32_t r = record;
       bool ok = writeRecord(db, r, false).written;
       ok = storeExtendedText(db, 3, record, e.note) && ok;
       ok = syncDatabase(db) && ok;
       if (ok)
         expect[record] = e;
       else
         expect.erase(record);  // either form may be on disk; the others must be intact
       return ok;
     }},
    {"delete",
     [](DatabaseFixture&, Database& db, std::map<int32_t, Expected>& expect) {
       const bool ok = deleteRecordAndMove(db, 12) && syncDatabase(db);
       expect.erase(12);
       return ok;
     }},
    {"reindex",
     [](DatabaseFixture&, Database& db, std::map<int32_t, Expected>&) {
       FakeJobHost host;
       return reindex(db, 1, db.indexCount(), host) == JobResult::Completed && syncDatabase(db);
     }},
};

class WriteFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_fx.makeDesign(
        "Notes",
        {makeField("Name", FieldType::Character, "", 10), makeField("City", FieldType::Character, "", 8),
         makeField("Note", FieldType::Extended, "", 4)},
        {makeIndex("Byname", {{1, 'A'}}), makeIndex("Bycity", {{2, 'D'}, {1, 'A'}})}));
    Database* db = m_fx.open("Notes");
    ASSERT_NE(db, nullptr);
    for (int i = 1; i <= kSeedRecords; ++i) {
      const Expected e{"Name" + std::to_string(i * 37 % 101), "City" + std::to_string(i % 7),
                       i % 3 == 0 ? "" : "note of record " + std::to_string(i)};
      setValues(*db, e);
      db->editValues[2] = extendedValueOf(0);
      int32_t record = 0;
      ASSERT_TRUE(writeRecord(*db, record, true).written);
      ASSERT_TRUE(storeExtendedText(*db, 3, record, e.note));
      m_seed[record] = e;
    }
    ASSERT_TRUE(deleteRecord(*db, 5));  // a free record and a free block for the add to reuse
    m_seed.erase(5);
    ASSERT_TRUE(closeDatabase(m_fx.ws, db->databaseNumber));
    for (const auto& entry : fs::directory_iterator(m_fx.dir.path()))
      m_files[entry.path().filename().string()] = readAllBytes(entry.path());
  }

  void restore() {
    for (const auto& entry : fs::directory_iterator(m_fx.dir.path())) fs::remove(entry.path());
    for (const auto& [name, bytes] : m_files) writeAllBytes(m_fx.dir.file(name), bytes);
  }

  // Opens the Database through the real file system and checks every expected record: in use,
  // with its fields and long text. With `indexesTrusted`, both indexes must be sound and hold
  // exactly the records in use.
  void verify(const std::map<int32_t, Expected>& expect, bool indexesTrusted, const std::string& where) {
    SCOPED_TRACE(where);
    ScriptedPrompter prompter;
    Workspace ws(prompter);
    if (!indexesTrusted && !openDatabase(ws, m_fx.folder(), "Notes", 1)) {
      // An index left half made by a failed rebuild is derived data and may block the open
      // until it is rebuilt; the data and long-text files must still hold every record.
      for (const char* index : {"byname.ndx", "bycity.ndx"}) fs::remove(m_fx.dir.file(index));
    }
    if (!ws.database(ws.activeDatabase)) {
      const Status opened = openDatabase(ws, m_fx.folder(), "Notes", 1);
      ASSERT_TRUE(opened.ok()) << opened.reason();
    }
    Database& db = *ws.database(ws.activeDatabase);
    for (const auto& [record, e] : expect) {
      ASSERT_TRUE(isLiveRecord(db, record)) << "record " << record;
      EXPECT_EQ(db.currentValues[0], padded(e.name, 10));
      EXPECT_EQ(db.currentValues[1], padded(e.city, 8));
      EXPECT_EQ(readExtendedText(db, extendedBlockOf(db.currentValues[2])), e.note) << "record " << record;
    }
    if (indexesTrusted) {
      const int32_t live = db.dataFile.liveRecordCount();
      for (int i = 1; i <= db.indexCount(); ++i) {
        int32_t keys = 0;
        const IndexCheckReport report =
            checkIndexFile(db.indexFile(i).path(), db.keyLengths[static_cast<size_t>(i - 1)],
                           [&](int32_t, std::string_view) { ++keys; });
        EXPECT_TRUE(report.sound()) << "index " << i;
        EXPECT_EQ(keys, live) << "index " << i;
      }
    }
    closeDatabase(ws, ws.activeDatabase);
  }

  DatabaseFixture m_fx;
  std::map<int32_t, Expected> m_seed;
  std::map<std::string, std::vector<unsigned char>> m_files;
};

// Runs `op` with a fault at write `n` (0: none); returns the writes the operation made.
struct Outcome {
  bool reported = false;
  bool faulted = false;
  std::string problem;  // writeProblem just after the operation
  bool indexesNeedRebuild = false;
  int writes = 0;
};

TEST_F(WriteFaultTest, AFaultAtEveryWriteIsReportedAndLeavesWhatWasDoneReadable) {
  struct Kind {
    Fault fault;
    bool sticky;
  };
  const Kind kinds[] = {{Fault::DiskFull, true}, {Fault::Error, false}, {Fault::Short, false}};
  int tried = 0;
  for (const Operation& op : kOperations) {
    // A clean run gives the number of write points and must itself succeed.
    auto attempt = [&](int n, Kind kind, std::map<int32_t, Expected>& expect) {
      restore();
      FaultyFileSystem faulty;
      ScriptedPrompter prompter;
      Workspace ws(prompter, Workspace::kPageSlots, faulty);
      Outcome out;
      EXPECT_TRUE(openDatabase(ws, m_fx.folder(), "Notes", 1));
      Database* db = ws.database(ws.activeDatabase);
      if (!db) return out;
      const int before = faulty.writes();
      if (n > 0) faulty.failWrite(n, kind.fault, kind.sticky);
      out.reported = op.run(m_fx, *db, expect);
      out.faulted = faulty.faults() > 0;
      out.writes = faulty.writes() - before;
      out.indexesNeedRebuild = db->indexesNeedRebuild;
      out.problem = writeProblem(*db);
      closeDatabase(ws, ws.activeDatabase);
      return out;
    };
    std::map<int32_t, Expected> clean = m_seed;
    const Outcome baseline = attempt(0, kinds[0], clean);
    ASSERT_TRUE(baseline.reported) << op.name;
    ASSERT_GT(baseline.writes, 0) << op.name;
    verify(clean, true, std::string(op.name) + " without faults");
    for (const Kind& kind : kinds)
      for (int n = 1; n <= baseline.writes; ++n) {
        const std::string where = std::string(op.name) + ", fault " +
                                  std::to_string(static_cast<int>(kind.fault)) + " at write " +
                                  std::to_string(n);
        std::map<int32_t, Expected> expect = m_seed;
        const Outcome out = attempt(n, kind, expect);
        ++tried;
        if (out.faulted) {
          EXPECT_FALSE(out.reported) << where;
          // A full disk is named as the cause, with the file it struck.
          if (kind.fault == Fault::DiskFull) {
            EXPECT_NE(out.problem.find(fileErrorText(ENOSPC)), std::string::npos)
                << where << ": " << out.problem;
          }
        }
        verify(expect, out.reported && !out.indexesNeedRebuild, where);
      }
  }
  RecordProperty("faultPoints", tried);
  EXPECT_GT(tried, 0);
}

TEST_F(WriteFaultTest, AFailedDesignWriteKeepsTheOldDesignAndLeavesNoTemporaryFile) {
  const auto before = readAllBytes(m_fx.dir.file("notes.dsn"));
  const size_t entries = m_files.size();
  for (int n = 1; n <= 3; ++n) {
    FaultyFileSystem faulty;
    ScriptedPrompter prompter;
    Workspace ws(prompter, Workspace::kPageSlots, faulty);
    auto db = constructDatabase(ws, m_fx.folder(), "Notes", 0, 1);
    ASSERT_TRUE(readDesign(*db));
    db->fields[1].name = "Town";
    if (n < 3)
      faulty.failWrite(1, n == 1 ? Fault::DiskFull : Fault::Short);
    else
      faulty.failRenames(true);
    EXPECT_FALSE(writeDesign(*db)) << "fault " << n;
    EXPECT_EQ(readAllBytes(m_fx.dir.file("notes.dsn")), before) << "fault " << n;
    EXPECT_EQ(
        static_cast<size_t>(std::distance(fs::directory_iterator(m_fx.dir.path()), fs::directory_iterator())),
        entries);
  }
}

TEST_F(WriteFaultTest, FilesThatAreNotRegularAreRefusedAndLeftAlone) {
  // A data file replaced by a FIFO, and one that is a link to a device: neither is created
  // over, emptied or written through.
  fs::remove(m_fx.dir.file("notes.dta"));
  ASSERT_EQ(::mkfifo(m_fx.dir.file("notes.dta").c_str(), 0644), 0);
  const Status opened = openDatabase(m_fx.ws, m_fx.folder(), "Notes", 1);
  EXPECT_FALSE(opened.ok());
  EXPECT_NE(opened.reason().find("not a regular file"), std::string::npos) << opened.reason();
  EXPECT_TRUE(fs::is_fifo(m_fx.dir.file("notes.dta")));

  fs::remove(m_fx.dir.file("notes.dta"));
  fs::create_symlink("/dev/null", m_fx.dir.file("notes.dta"));
  EXPECT_FALSE(openDatabase(m_fx.ws, m_fx.folder(), "Notes", 1));
  EXPECT_TRUE(fs::is_symlink(m_fx.dir.file("notes.dta")));

  // A design whose name is taken by a folder is not replaced by writeDesign.
  auto db = constructDatabase(m_fx.ws, m_fx.folder(), "Other", 0, 1);
  db->fields = {makeField("Name", FieldType::Character, "", 10)};
  fs::create_directory(m_fx.dir.file("other.dsn"));
  EXPECT_FALSE(writeDesign(*db));
  EXPECT_TRUE(fs::is_directory(m_fx.dir.file("other.dsn")));
}

}  // namespace
}  // namespace qb::test
