/*
 * Checks that files left by an interrupted write, or damaged on purpose, are repaired at the next
 * open without losing records that were reported stored. SetUp builds thirty records, frees one
 * and keeps the bytes of the closed files; restore puts those bytes back before a trial. The crash
 * test runs an operation through a FaultyFileSystem, drops that Workspace, and hands the expected
 * records to verify, which opens the folder through the real file system. The damage test patches
 * known offsets instead and compares the repair report and the records with m_seed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "DatabaseFixture.h"
#include "core/database/DatabaseCheck.h"
#include "core/database/LongText.h"
#include "core/database/Reindex.h"
#include "core/database/Repair.h"
#include "core/platform/Bytes.h"
#include "support/FakeJobHost.h"
#include "support/FaultyFileSystem.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;
using Fault = FaultyFileSystem::Fault;

// Holds the text as given, without padding and with the note itself rather than its block number.
struct Expected {
  std::string name, city, note;
  bool operator==(const Expected&) const = default;
};

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// Leaves editValues[2], the note's block number, to the caller: an add resets it, a rewrite keeps
// the one it loaded.
void setValues(Database& db, const Expected& e) {
  db.editValues[0] = padded(e.name, 10);
  db.editValues[1] = padded(e.city, 8);
}

bool addRecord(Database& db, const Expected& e, std::map<int32_t, Expected>& expect) {
  setValues(db, e);
  db.editValues[2] = extendedValueOf(0);
  int32_t record = 0;
  // writeRecord sets record to the number given, which the note needs, so the note is tried only
  // after a written record.
  bool ok = writeRecord(db, record, true).written && storeExtendedText(db, 3, record, e.note);
  // Sync runs even after a failure. The record enters expect only when all three steps succeeded,
  // since a later crash may not lose what was reported stored.
  ok = syncDatabase(db) && ok;
  if (ok) expect[record] = e;
  return ok;
}

// An operation run up to a crash. It returns whether it reported success; `expect` holds the
// records that must survive, `either` a record that may be found in its old or new form.
struct Operation {
  const char* name;
  // The crash loop ignores the result; what the operation leaves in the two maps decides what must
  // be found.
  std::function<bool(Database&, std::map<int32_t, Expected>&, std::map<int32_t, Expected>&)> run;
};

const Operation kOperations[] = {
    {"add twice (the first reuses a freed record)",
     [](Database& db, std::map<int32_t, Expected>& expect, std::map<int32_t, Expected>&) {
       // The first add takes record 5, freed in SetUp. If it fails, the second is not tried, and
       // each record becomes expected as soon as its own add is synced.
       return addRecord(db, {"Newcomer", "Oslo", "a note written before the crash"}, expect) &&
              addRecord(db, {"Latecomer", "Bergen", "another note"}, expect);
     }},
    {"rewrite",
     [](Database& db, std::map<int32_t, Expected>& expect, std::map<int32_t, Expected>& either) {
       if (!loadRecord(db, 7)) return false;
       db.editValues = db.currentValues;
       const Expected e{"Renamed", "Lima", "another text, longer than the first one was"};
       // Moved out of expect before the first write, because from then on a crash may leave old or
       // new values.
       either[7] = expect[7];
       expect.erase(7);
       setValues(db, e);
       int32_t r = 7;
       bool ok = writeRecord(db, r, false).written;
       // With ok on the right of &&, this step and the sync run even when the one before failed.
       ok = storeExtendedText(db, 3, 7, e.note) && ok;
       ok = syncDatabase(db) && ok;
       if (ok) {
         expect[7] = e;
         either.erase(7);
       } else {
         either[8] = e;  // the new form, under a key the check below knows
       }
       return ok;
     }},
    {"delete",
     [](Database& db, std::map<int32_t, Expected>& expect, std::map<int32_t, Expected>&) {
       // Taken out before the deletes are tried: after a crash records 12 and 13 may be present or
       // gone, and verify accepts both.
       expect.erase(12);
       expect.erase(13);
       return deleteRecordAndMove(db, 12) && deleteRecordAndMove(db, 13) && syncDatabase(db);
     }},
    {"reindex",
     [](Database& db, std::map<int32_t, Expected>&, std::map<int32_t, Expected>&) {
       FakeJobHost host;
       return reindex(db, 1, db.indexCount(), host) == JobResult::Completed && syncDatabase(db);
     }},
    {"design write",
     [](Database& db, std::map<int32_t, Expected>&, std::map<int32_t, Expected>&) {
       db.columns.clear();
       return writeDesign(db);
     }},
};

class CrashRepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_fx.makeDesign(
        "Notes",
        {makeField("Name", FieldType::Character, "", 10), makeField("City", FieldType::Character, "", 8),
         makeField("Note", FieldType::Extended, "", 4)},
        {makeIndex("Byname", {{1, 'A'}}), makeIndex("Bycity", {{2, 'D'}, {1, 'A'}})}));
    Database* db = m_fx.open("Notes");
    ASSERT_NE(db, nullptr);
    // 37 and 101 share no factor, so the thirty names differ and are not in record order: record 1
    // is Name37, record 3 is Name10. Cities repeat every seven records, and every third record has
    // an empty note.
    for (int i = 1; i <= 30; ++i)
      ASSERT_TRUE(addRecord(*db,
                            {"Name" + std::to_string(i * 37 % 101), "City" + std::to_string(i % 7),
                             i % 3 == 0 ? "" : "note of record " + std::to_string(i)},
                            m_seed));
    ASSERT_TRUE(deleteRecord(*db, 5));  // a free record and a free block for the add to reuse
    m_seed.erase(5);
    // The bytes are read after the close, so restored files are those of a complete Database.
    ASSERT_TRUE(closeDatabase(m_fx.ws, db->databaseNumber));
    for (const auto& entry : fs::directory_iterator(m_fx.dir.path()))
      m_files[entry.path().filename().string()] = readAllBytes(entry.path());
  }

  void restore() {
    // Empties the folder first, so that a marker or other file left by the last trial cannot
    // affect the next.
    for (const auto& entry : fs::directory_iterator(m_fx.dir.path())) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : m_files) writeAllBytes(m_fx.dir.file(name), bytes);
  }

  // Opens through the real file system (repairing), counts the expected records not found whole
  // and checks the Database.
  int verify(const std::map<int32_t, Expected>& expect, const std::map<int32_t, Expected>& either,
             bool crashed, const std::string& where) {
    SCOPED_TRACE(where);
    ScriptedPrompter prompter;
    Workspace ws(prompter);
    const Status opened = openDatabase(ws, m_fx.folder(), "Notes", 1);
    EXPECT_TRUE(opened.ok()) << opened.reason();
    if (!opened.ok()) return static_cast<int>(expect.size());
    if (crashed) {
      EXPECT_EQ(prompter.messages, std::vector<std::string>{std::string("Error: ") + kRepairedMessage});
    }
    Database& db = *ws.database(ws.activeDatabase);
    auto found = [&](int32_t record, const Expected& e) {
      // isLiveRecord comes first: it fills currentValues, which the comparisons and the note
      // lookup read.
      return isLiveRecord(db, record) && db.currentValues[0] == padded(e.name, 10) &&
             db.currentValues[1] == padded(e.city, 8) &&
             readExtendedText(db, extendedBlockOf(db.currentValues[2])) == e.note;
    };
    int lost = 0;
    for (const auto& [record, e] : expect)
      if (!found(record, e)) ++lost;
    // A rewrite cut short keeps the record in use, each of its values in its old or its new form
    // (the fields and the long text are written one after the other).
    if (either.count(7)) {
      const Expected& before = either.at(7);
      const Expected& after = either.at(8);
      // Name and City must be both old or both new; a mix counts as lost. The note is judged
      // separately and may be of either form.
      const bool kept = isLiveRecord(db, 7) && db.currentValues[0] == padded(before.name, 10) &&
                        db.currentValues[1] == padded(before.city, 8);
      const bool changed = isLiveRecord(db, 7) && db.currentValues[0] == padded(after.name, 10) &&
                           db.currentValues[1] == padded(after.city, 8);
      const std::string note = readExtendedText(db, extendedBlockOf(db.currentValues[2]));
      if (!(kept || changed) || (note != before.note && note != after.note)) ++lost;
    }
    EXPECT_EQ(lost, 0);
    const DatabaseCheckReport check = checkDatabase(ws, ws.activeDatabase);
    EXPECT_TRUE(check.problems.empty()) << check.problems.front();
    return lost;
  }

  DatabaseFixture m_fx;
  std::map<int32_t, Expected> m_seed;
  std::map<std::string, std::vector<unsigned char>> m_files;
};

// A crash after the Nth write: every later write is dropped, the close included, and the
// process state is thrown away. The next open repairs; nothing reported done is lost.
TEST_F(CrashRepairTest, ACrashAfterAnyWriteIsRepairedAtTheNextOpenWithNothingReportedLost) {
  int crashes = 0, lost = 0;
  for (const Operation& op : kOperations) {
    // Lets n writes pass and fails the next, beginning with the very first (n = 0), until a run
    // meets no fault.
    for (int n = 0;; ++n) {
      restore();
      std::map<int32_t, Expected> expect = m_seed, either;
      bool crashed = false;
      {
        // The end of this block stands for the end of the process. The Workspace is declared after
        // the file system it uses, so it is destroyed before it.
        FaultyFileSystem faulty;
        ScriptedPrompter prompter;
        Workspace ws(prompter, Workspace::kPageSlots, faulty);
        ASSERT_TRUE(openDatabase(ws, m_fx.folder(), "Notes", 1));
        Database& db = *ws.database(ws.activeDatabase);
        // Armed after the open, so the count starts at the operation's own writes and runs on into
        // the close.
        faulty.failWrite(n + 1, Fault::Error, true);
        op.run(db, expect, either);
        closeDatabase(ws, ws.activeDatabase);
        crashed = faulty.faults() > 0;
      }
      if (!crashed) break;  // the operation and the close made fewer than n writes
      ++crashes;
      EXPECT_TRUE(fs::exists(m_fx.dir.file(".notes.open"))) << op.name << ", crash after write " << n;
      lost += verify(expect, either, true, std::string(op.name) + ", crash after write " + std::to_string(n));
    }
  }
  std::cout << "crash points tried: " << crashes << ", records lost: " << lost << '\n';
  RecordProperty("crashPoints", crashes);
  // Guards against an injected fault that never fires: the loops would then end at n = 0 and
  // report no loss.
  EXPECT_GT(crashes, 40);
  EXPECT_EQ(lost, 0);
}

// Damage found at the open, with no marker, is repaired the same way.
TEST_F(CrashRepairTest, DamagedFilesAreRepairedWithoutLosingARecord) {
  // Bytes per record: 4 that hold the link of a free record, Name, City and the 4-byte block
  // number, 26 in all. Record r starts at r * 26, after a header of the same size, and its block
  // number lies 22 bytes in.
  const int32_t unit = 4 + 10 + 8 + 4;
  auto patch = [&](const char* file, int64_t offset, std::vector<unsigned char> bytes) {
    std::vector<unsigned char> all = readAllBytes(m_fx.dir.file(file));
    std::copy(bytes.begin(), bytes.end(), all.begin() + offset);
    writeAllBytes(m_fx.dir.file(file), all);
  };
  auto link = [](int32_t value) {
    std::vector<unsigned char> b(4);
    putI32LE(b.data(), value);
    return b;
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* fix;  // the start of a line the report must hold
  };
  const Case cases[] = {
      {"free link out of range", [&] { patch("notes.dta", 5 * unit, link(9999)); },
       "data file notes.dta: free chain"},
      {"free chain in a circle",
       [&] {
         // The header names record 5 as the first free one and record 5 names itself, so following
         // the chain would never end.
         patch("notes.dta", 0, link(5));
         patch("notes.dta", 5 * unit, link(5));
       },
       "data file notes.dta: free chain"},
      {"header counts wrong", [&] { patch("notes.dta", 4, link(7)); }, "data file notes.dta: header counts"},
      {"index cut short", [&] { FaultyFileSystem::truncate(m_fx.dir.file("byname.ndx"), 700); },
       "index Byname:"},
      {"index page damaged",
       [&] {
         // Bytes 12 and 13 hold the page size, which is also the offset of page 1, the first page
         // behind the header.
         const std::vector<unsigned char> index = readAllBytes(m_fx.dir.file("bycity.ndx"));
         patch("bycity.ndx", getU16LE(index.data() + 12), std::vector<unsigned char>(40, 0xFF));
       },
       "index Bycity:"},
      {"index missing", [&] { fs::remove(m_fx.dir.file("byname.ndx")); }, "index Byname: was missing"},
      {"block named by two records",
       [&] {
         // Copies the block number of record 1 (bytes 48 to 51) over that of record 2 (from byte
         // 74). Record 1 keeps the block, and record 2 loses its note.
         const std::vector<unsigned char> data = readAllBytes(m_fx.dir.file("notes.dta"));
         patch("notes.dta", 2 * unit + 22, {data.begin() + unit + 22, data.begin() + unit + 26});
       },
       "record 2, field Note: long-text block 1 is named by record 1 too"},
      {"block outside the file", [&] { patch("notes.dta", 4 * unit + 22, link(5000)); },
       "record 4, field Note: long-text block 5000 lies outside the file"},
      {"long-text free chain broken", [&] { patch("notes.ext", 0, link(2)); },
       "long-text file notes.ext: free chain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restore();
    c.damage();
    ScriptedPrompter prompter;
    Workspace ws(prompter);
    RepairReport report;
    const Status opened = openDatabaseRepairing(ws, m_fx.folder(), "Notes", 1, report);
    ASSERT_TRUE(opened.ok()) << opened.reason();
    std::string all;
    for (const std::string& fix : report.fixes) all += fix + "\n";
    EXPECT_NE(all.find(c.fix), std::string::npos) << all;
    Database& db = *ws.database(ws.activeDatabase);
    for (const auto& [record, e] : m_seed) {
      ASSERT_TRUE(isLiveRecord(db, record)) << record;
      EXPECT_EQ(db.currentValues[0], padded(e.name, 10)) << record;
      const std::string note = readExtendedText(db, extendedBlockOf(db.currentValues[2]));
      // A fix that begins with this record's number means that its note could not be kept. The
      // comma stops record 2 from matching a line on record 20.
      const bool emptied = std::string(c.fix).find("record " + std::to_string(record) + ",") == 0;
      EXPECT_EQ(note, emptied ? "" : e.note) << record;
    }
    const DatabaseCheckReport check = checkDatabase(ws, ws.activeDatabase);
    EXPECT_TRUE(check.problems.empty()) << check.problems.front();
  }
  // A sound Database has nothing to fix.
  restore();
  ScriptedPrompter prompter;
  Workspace ws(prompter);
  RepairReport report;
  ASSERT_TRUE(openDatabaseRepairing(ws, m_fx.folder(), "Notes", 1, report).ok());
  EXPECT_TRUE(report.fixes.empty()) << report.fixes.front();
}

// A create stopped after writing its design leaves files that open (the missing ones made).
TEST_F(CrashRepairTest, AHalfCreatedDatabaseOpens) {
  // The files are cut to no bytes; the design stays and supplies the fields and indexes.
  for (const char* file : {"notes.dta", "byname.ndx", "bycity.ndx", "notes.ext"})
    writeAllBytes(m_fx.dir.file(file), {});
  Database* db = m_fx.open("Notes");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->dataFile.liveRecordCount(), 0);
  EXPECT_TRUE(checkDatabase(m_fx.ws, db->databaseNumber).problems.empty());
}

}  // namespace
}  // namespace qb::test
