#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/database/DatabaseCheck.h"
#include "core/database/DatabaseFixture.h"
#include "core/database/LongText.h"
#include "core/database/Restructure.h"
#include "core/database/SafetyCopy.h"
#include "support/FakeJobHost.h"
#include "support/FaultyFileSystem.h"
#include "support/FolderSnapshot.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// "Cards" (Name, Qty, Note as long text) with indexes on Name and on Qty, three records with
// long texts, in a temporary folder whose files go through a FaultyFileSystem.
struct SafetyCopyTest : ::testing::Test {
  TempDir dir;
  RecordingPrompter prompter;
  FaultyFileSystem files;
  std::unique_ptr<Workspace> ws = std::make_unique<Workspace>(prompter, Workspace::kPageSlots, files);
  Database* db = nullptr;
  int slot = 0;

  std::string folder() const { return dir.path().string() + "/"; }
  fs::path copyFolder() const { return dir.path() / kSafetyCopyFolder / "cards"; }

  void SetUp() override {
    auto design = constructDatabase(*ws, folder(), "Cards", 0, 1);
    design->fields = {makeField("Name", FieldType::Character, "Genera", 10),
                      makeField("Qty", FieldType::Numeric, "Fix. 0", 6),
                      makeField("Note", FieldType::Extended, "Extend", 4)};
    design->indexes = {makeIndex("Cards", {{1, 'A'}}), makeIndex("Byqty", {{2, 'D'}})};
    ASSERT_TRUE(writeDesign(*design));
    design.reset();
    ASSERT_TRUE(openDatabase(*ws, folder(), "Cards", 1));
    slot = ws->activeDatabase;
    db = ws->database(slot);
    add("ace", "     1", "first note");
    add("king", "    13", "");
    add("queen", "    12", std::string(3000, 'q'));
  }

  void add(const std::string& name, const std::string& qty, const std::string& note) {
    for (int f = 1; f <= db->fieldCount(); ++f)
      db->editValues[static_cast<size_t>(f - 1)] = emptyValue(db->field(f));
    db->editValues[0].replace(0, name.size(), name);
    db->editValues[1] = qty;
    int32_t record = 0;
    ASSERT_TRUE(writeRecord(*db, record, true).written);
    if (note.empty()) return;
    loadRecord(*db, record);
    db->editValues = db->currentValues;
    ASSERT_TRUE(storeExtendedText(*db, 3, record, note));
  }

  // The folder's files as they stand with every change of the open Database on the disk.
  std::map<std::string, std::vector<unsigned char>> onDisk() {
    EXPECT_TRUE(syncDatabase(*db));
    return folderSnapshot(dir.path());
  }

  // Closes the Database and gives the folder's files.
  std::map<std::string, std::vector<unsigned char>> closedFiles() {
    EXPECT_TRUE(closeDatabase(*ws, slot));
    db = nullptr;
    return folderSnapshot(dir.path());
  }
};

TEST_F(SafetyCopyTest, RestoreGivesBackTheExactFilesAndRemovesTheCopy) {
  EXPECT_FALSE(hasSafetyCopy(folder(), "Cards", files));
  const auto before = onDisk();
  ASSERT_TRUE(makeSafetyCopy(*db));
  EXPECT_TRUE(hasSafetyCopy(folder(), "CARDS", files));
  // The copy holds the design, the data, the long texts and both indexes, byte for byte.
  auto copied = folderSnapshot(copyFolder());
  EXPECT_EQ(copied.erase(kSafetyCopyManifest), 1u);
  EXPECT_EQ(copied, before);

  // Changes of every kind afterwards: a record removed, one changed, one added, a text stored.
  ASSERT_TRUE(deleteRecord(*db, 1));
  loadRecord(*db, 2);
  db->editValues = db->currentValues;
  db->editValues[1] = "   200";
  int32_t record = 2;
  ASSERT_TRUE(writeRecord(*db, record, false).written);
  add("jack", "    11", "another note");
  ASSERT_NE(onDisk(), before);

  ASSERT_TRUE(restoreSafetyCopy(*ws, slot));
  db = ws->database(slot);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->databaseNumber, slot);
  EXPECT_EQ(db->dataFile.liveRecordCount(), 3);
  ASSERT_TRUE(loadRecord(*db, 1));
  EXPECT_EQ(readExtendedText(*db, extendedBlockOf(db->currentValues[2])), "first note");
  EXPECT_FALSE(hasSafetyCopy(folder(), "Cards", files));
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_EQ(closedFiles(), before);
  EXPECT_FALSE(fs::exists(copyFolder()));
}

TEST_F(SafetyCopyTest, ANewCopyReplacesThePreviousOne) {
  ASSERT_TRUE(makeSafetyCopy(*db));
  add("two", "     2", "");
  const auto second = onDisk();
  ASSERT_TRUE(makeSafetyCopy(*db));
  auto copied = folderSnapshot(copyFolder());
  copied.erase(kSafetyCopyManifest);
  EXPECT_EQ(copied, second);
  // Nothing is left of the previous copy or of the building of this one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / kSafetyCopyFolder), fs::directory_iterator()),
            1);
}

// A disk that runs full at any write of the copy (the Database's own flush, a file of the copy,
// its manifest) stops it with the reason, leaves the Database as it was and the previous copy
// whole, and leaves no half copy behind.
TEST_F(SafetyCopyTest, AFullDiskAtAnyWriteKeepsThePreviousCopyWhole) {
  ASSERT_TRUE(makeSafetyCopy(*db));
  const auto previous = folderSnapshot(copyFolder());
  add("two", "     2", "");
  ASSERT_TRUE(closeDatabase(*ws, slot));
  // Back to one state each time: the previous copy, and the Database just opened.
  const auto reset = [&] {
    if (db) closeDatabase(*ws, slot);
    fs::remove_all(copyFolder());
    fs::create_directories(copyFolder());
    for (const auto& [name, bytes] : previous) writeAllBytes(copyFolder() / name, bytes);
    ASSERT_TRUE(openDatabase(*ws, folder(), "Cards", 1));
    slot = ws->activeDatabase;
    db = ws->database(slot);
    prompter.messages.clear();
  };
  db = nullptr;
  reset();
  const int start = files.writes();
  ASSERT_TRUE(makeSafetyCopy(*db));
  const int writes = files.writes() - start;
  ASSERT_GE(writes, 6);  // five files and the manifest at least
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE(n);
    reset();
    files.failWrite(n, FaultyFileSystem::Fault::DiskFull, true);
    const Status copy = makeSafetyCopy(*db);
    files.clear();
    EXPECT_FALSE(copy);
    EXPECT_NE(copy.reason().find("No space left on device"), std::string::npos) << copy.reason();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].starts_with("Error: Unable to make the safety copy of Cards: "));
    EXPECT_TRUE(prompter.messages[0].ends_with("No space left on device. Nothing was changed."));
    EXPECT_EQ(folderSnapshot(copyFolder()), previous);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / kSafetyCopyFolder), fs::directory_iterator()),
              1);
    EXPECT_EQ(db->dataFile.liveRecordCount(), 4);
  }
}

TEST_F(SafetyCopyTest, AFullDiskDuringTheRestoreLeavesTheDatabaseOpenAndUnchanged) {
  ASSERT_TRUE(makeSafetyCopy(*db));
  add("two", "     2", "");
  const auto now = onDisk();
  const auto copy = folderSnapshot(copyFolder());
  files.failWrite(3, FaultyFileSystem::Fault::DiskFull, true);
  const Status restored = restoreSafetyCopy(*ws, slot);
  files.clear();
  EXPECT_FALSE(restored);
  EXPECT_NE(restored.reason().find("No space left on device"), std::string::npos) << restored.reason();
  ASSERT_EQ(ws->database(slot), db);
  EXPECT_EQ(db->dataFile.liveRecordCount(), 4);
  EXPECT_EQ(folderSnapshot(copyFolder()), copy);
  EXPECT_EQ(closedFiles(), now);  // no temporary file left beside the Database either
}

TEST_F(SafetyCopyTest, AnIncompleteCopyIsNotRestored) {
  ASSERT_TRUE(makeSafetyCopy(*db));
  add("two", "     2", "");
  const auto now = onDisk();
  struct Damage {
    const char* what;
    std::function<void(const fs::path&)> apply;
  };
  const Damage damages[] = {
      {"a file cut short",
       [](const fs::path& f) { FaultyFileSystem::truncate((f / "cards.dta").string(), 10); }},
      {"a file missing", [](const fs::path& f) { fs::remove(f / "byqty.ndx"); }},
      {"no manifest end",
       [](const fs::path& f) {
         auto bytes = readAllBytes(f / kSafetyCopyManifest);
         bytes.resize(bytes.size() - 4);
         writeAllBytes(f / kSafetyCopyManifest, bytes);
       }},
  };
  const auto whole = folderSnapshot(copyFolder());
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    for (const auto& [name, bytes] : whole) writeAllBytes(copyFolder() / name, bytes);
    damage.apply(copyFolder());
    EXPECT_FALSE(restoreSafetyCopy(*ws, slot));
    ASSERT_EQ(ws->database(slot), db);
  }
  EXPECT_EQ(closedFiles(), now);
}

TEST_F(SafetyCopyTest, VoidTakesTheCopyAndItsUndoBringsTheRecordsBack) {
  const auto before = onDisk();
  prompter.answer = true;  // Void anyway? Yes
  ASSERT_TRUE(voidDatabase(*ws, slot));
  EXPECT_EQ(db->dataFile.liveRecordCount(), 0);
  ASSERT_TRUE(hasSafetyCopy(folder(), "Cards", files));
  ASSERT_TRUE(restoreSafetyCopy(*ws, slot));
  db = ws->database(slot);
  EXPECT_EQ(db->dataFile.liveRecordCount(), 3);
  EXPECT_TRUE(checkDatabase(*ws, slot).problems.empty());
  db = nullptr;
  EXPECT_EQ(folderSnapshot(dir.path()), before);
}

TEST_F(SafetyCopyTest, AFailedCopyStopsTheVoidAndTheRedesign) {
  // A file stands where the copies' folder should be: no copy can be made.
  writeAllBytes(dir.path() / kSafetyCopyFolder, {'x'});
  const auto before = onDisk();
  prompter.answer = true;
  EXPECT_FALSE(voidDatabase(*ws, slot));
  std::vector<DesignRow> rows;
  for (int f = 1; f <= db->fieldCount(); ++f)
    rows.push_back({db->field(f).name, db->field(f).type, db->field(f).format, db->field(f).width, f});
  rows[0].width = 12;
  int jobs = 0;
  const JobRunner runJob = [&](const std::string&, const std::function<JobResult(JobHost&)>&) {
    ++jobs;
    return JobResult::Completed;
  };
  EXPECT_EQ(saveDesign(*ws, slot, rows, runJob), SaveResult::Cancel);
  EXPECT_EQ(jobs, 0);
  const std::string refused =
      "Error: Unable to make the safety copy of Cards: .quillbase-undo is not a folder. Nothing was changed.";
  EXPECT_EQ(prompter.messages, (std::vector<std::string>{refused, refused}));
  EXPECT_EQ(ws->database(slot), db);
  EXPECT_EQ(db->dataFile.liveRecordCount(), 3);
  EXPECT_EQ(closedFiles(), before);
}

// A redesign that added an index is undone: the design comes back and the index file the copy
// does not hold is removed.
TEST_F(SafetyCopyTest, UndoOfARedesignRemovesTheIndexTheCopyHasNot) {
  const auto before = onDisk();
  std::vector<DesignRow> rows;
  for (int f = 1; f <= db->fieldCount(); ++f)
    rows.push_back({db->field(f).name, db->field(f).type, db->field(f).format, db->field(f).width, f});
  rows[1].width = 8;  // Qty wider: the records are converted
  prompter.answer = true;
  FakeJobHost host;
  const JobRunner runJob = [&](const std::string&, const std::function<JobResult(JobHost&)>& job) {
    return job(host);
  };
  ASSERT_EQ(saveDesign(*ws, slot, rows, runJob), SaveResult::Ok);
  db = ws->database(slot);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->field(2).width, 8);
  db->indexes.push_back(makeIndex("Extra", {{1, 'D'}}));
  ASSERT_TRUE(writeDesign(*db));
  ASSERT_TRUE(closeDatabase(*ws, slot));
  ASSERT_TRUE(openDatabase(*ws, folder(), "Cards", 1));
  slot = ws->activeDatabase;
  db = ws->database(slot);
  ASSERT_TRUE(fs::exists(dir.path() / "extra.ndx"));

  ASSERT_TRUE(restoreSafetyCopy(*ws, slot));
  db = ws->database(slot);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->field(2).width, 6);
  EXPECT_EQ(db->indexCount(), 2);
  EXPECT_EQ(closedFiles(), before);
}

}  // namespace
}  // namespace qb::test
