/*
 * Checks that a read open leaves the Database folder as it was, and that opens exclude one another
 * according to their access. The fixture fills and closes a small Database, then backdates its
 * files. The tests open it through fx.ws, and the locking test adds a second Workspace to contend
 * for the same files. Folder snapshots taken before and after an open are compared to prove that
 * nothing was written.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "DatabaseFixture.h"
#include "core/database/DatabaseTable.h"
#include "core/database/LongText.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Both members take part in the comparison, so rewriting a file with the same bytes still counts
// as a change.
struct FileState {
  std::vector<unsigned char> bytes;
  fs::file_time_type modified;
  bool operator==(const FileState&) const = default;
};

class AccessTest : public ::testing::Test {
 protected:
  DatabaseFixture fx;

  void SetUp() override {
    ASSERT_TRUE(fx.makeDesign("Cards",
                              {makeField("Name", FieldType::Character, "Genera", 10),
                               makeField("City", FieldType::Character, "Genera", 8),
                               makeField("Notes", FieldType::Extended, "Extend", 4)},
                              {makeIndex("Byname", {{1, 'A'}}), makeIndex("Bycity", {{2, 'D'}, {1, 'A'}})}));
    Database* db = fx.open("Cards");
    ASSERT_NE(db, nullptr);
    for (const char* name : {"Smith", "Adams", "Jones"}) {
      const int32_t r = fx.add(*db, {name, "Paris"});
      // Field 3 is element 2 of the values. It starts at block 0, meaning no long text, before the
      // note is stored and given a block.
      db->editValues[2] = extendedValueOf(0);
      ASSERT_TRUE(storeExtendedText(*db, 3, r, std::string("notes of ") + name));
    }
    // Closed before the times are set back, because an open Database could still write and would
    // hold its lock against the tests.
    ASSERT_TRUE(closeDatabase(fx.ws, 1));
    // Times well in the past, so that any write at all would show in them.
    for (const auto& e : fs::directory_iterator(fx.dir.path()))
      fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(48));
  }

  // Keyed by file name, so a file that appears or vanishes makes two snapshots differ as well.
  std::map<std::string, FileState> snapshot() const {
    std::map<std::string, FileState> files;
    for (const auto& e : fs::directory_iterator(fx.dir.path()))
      files[e.path().filename()] = {readAllBytes(e.path()), fs::last_write_time(e.path())};
    return files;
  }

  Status open(Workspace& ws, Access access) {
    return openDatabase(ws, fx.folder(), "Cards", 1, OpenFailure::Quiet, access);
  }
};

TEST_F(AccessTest, ReadingWritesNoByteAndMakesNoFile) {
  const auto before = snapshot();
  ASSERT_TRUE(open(fx.ws, Access::Read));
  Database& db = *fx.ws.database(1);
  EXPECT_TRUE(db.dataFile.isReadOnly());
  std::vector<std::string> notes;
  // The records were added as Smith, Adams, Jones; the order comes from Byname, hence Adams first.
  for (int32_t r : DatabaseFixture::order(db)) {
    ASSERT_TRUE(loadRecord(db, r));
    notes.push_back(readExtendedText(db, extendedBlockOf(db.currentValues[2])));
  }
  EXPECT_EQ(notes, (std::vector<std::string>{"notes of Adams", "notes of Jones", "notes of Smith"}));
  // A write attempted through a read open reaches nothing.
  fx.add(db, {"Brown", "Rome"});
  EXPECT_TRUE(closeDatabase(fx.ws, 1));
  // Compared after the close, so that the close is covered too.
  EXPECT_EQ(snapshot(), before);

  // A missing file fails the read open, named, and stays missing.
  const std::vector<std::pair<std::string, std::string>> missing = {
      {"cards.dta", "data file cards.dta: not found"},
      {"bycity.ndx", "index file bycity.ndx: not found"},
      {"cards.ext", "extended file cards.ext: not found"}};
  for (const auto& [file, reason] : missing) {
    // Renaming keeps bytes and time, and the file is put back at the end of the pass, so one file
    // at a time is missing.
    fs::rename(fx.dir.path() / file, fx.dir.path() / "moved");
    const auto without = snapshot();
    const Status status = open(fx.ws, Access::Read);
    EXPECT_EQ(status.reason(), reason);
    EXPECT_EQ(snapshot(), without) << file;
    EXPECT_EQ(fx.ws.database(1), nullptr);
    fs::rename(fx.dir.path() / "moved", fx.dir.path() / file);
  }
}

TEST_F(AccessTest, OneWriterOrAnyNumberOfReaders) {
  // A second Workspace holds its own open of the data file, as another program would.
  RecordingPrompter otherPrompter;
  Workspace other(otherPrompter);
  struct Case {
    Access first, second;
    bool together;
  };
  for (const Case& c : {Case{Access::Write, Access::Write, false}, Case{Access::Write, Access::Read, false},
                        Case{Access::Read, Access::Write, false}, Case{Access::Read, Access::Read, true}}) {
    const std::string label =
        std::to_string(static_cast<int>(c.first)) + std::to_string(static_cast<int>(c.second));
    ASSERT_TRUE(open(fx.ws, c.first)) << label;
    const Status second = openDatabase(other, fx.folder(), "Cards", 1, OpenFailure::Tell, c.second);
    EXPECT_EQ(second.ok(), c.together) << label;
    if (!c.together) {
      EXPECT_EQ(second.reason(), kInUseByAnotherProgram) << label;
      EXPECT_EQ(otherPrompter.messages.back(), "Error: Unable to open this Database.");
    }
    // Needed where both readers got in: a Workspace refuses a Database it already has open, so the
    // reopen below would fail.
    closeDatabase(other, 1);
    ASSERT_TRUE(closeDatabase(fx.ws, 1));
    // Closing drops the lock.
    EXPECT_TRUE(open(other, c.second)) << label;
    closeDatabase(other, 1);
  }

  // A Workspace opens a Database once: a second open is refused rather than waiting on or
  // sharing its own lock.
  ASSERT_TRUE(open(fx.ws, Access::Write));
  // The added "./" and the capitals spell the same Database differently; the refusal must not
  // depend on the spelling.
  EXPECT_EQ(openDatabase(fx.ws, fx.folder() + "./", "CARDS", 1, OpenFailure::Quiet).reason(), kAlreadyOpen);
  EXPECT_EQ(open(fx.ws, Access::Read).reason(), kAlreadyOpen);
  EXPECT_EQ(fx.ws.database(2), nullptr);
}

}  // namespace
}  // namespace qb::test
