// The safety copy around the global update and the removal of matching records: the copy is
// taken before the first record changes, a disk that runs full while it is taken stops the job
// before anything changes, and putting the copy back gives the exact files of before.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/database/DatabaseCheck.h"
#include "core/database/SafetyCopy.h"
#include "core/selection/GlobalUpdate.h"
#include "core/selection/SelectionFixture.h"
#include "support/FakeJobHost.h"
#include "support/FaultyFileSystem.h"
#include "support/FolderSnapshot.h"

namespace qb::test {
namespace {

using Row = ConditionRow;

// Items (Name, Qty, Price, Notes as long text) indexed by Name and by Price, with four records,
// in a temporary folder reached through a FaultyFileSystem.
struct BulkChangeUndoTest : ::testing::Test {
  // Members are built in this order and destroyed in reverse, so prompter and files exist before
  // ws is constructed with them.
  TempDir dir;
  RecordingPrompter prompter;
  FaultyFileSystem files;
  std::unique_ptr<Workspace> ws = std::make_unique<Workspace>(prompter, Workspace::kPageSlots, files);
  Database* db = nullptr;
  int slot = 0;
  FakeJobHost host;

  void SetUp() override {
    installSelection(*ws);
    auto design = constructDatabase(*ws, dir.path().string() + "/", "Items", 0, 1);
    design->fields = {makeField("Name", FieldType::Character, "Genera", 10),
                      makeField("Qty", FieldType::Numeric, "Fix. 0", 6),
                      makeField("Price", FieldType::Numeric, "Fix. 2", 8),
                      makeField("Notes", FieldType::Extended, "E", 4)};
    design->indexes = {makeIndex("Items", {{1, 'A'}}), makeIndex("Byprice", {{3, 'D'}})};
    ASSERT_TRUE(writeDesign(*design));
    design.reset();
    ASSERT_TRUE(openDatabase(*ws, dir.path().string() + "/", "Items", 1));
    slot = ws->activeDatabase;
    db = ws->database(slot);
    const char* rows[][3] = {{"PEN", "     1", "    2.00"},
                             {"INK", "     3", "   10.50"},
                             {"PAD", "     0", "    1.25"},
                             {"CLIP", "    40", "    0.05"}};
    // Blank values come first, so Notes stays empty and Name keeps its width: replace overwrites
    // three characters for PEN and leaves the rest of the empty value standing.
    for (const auto& row : rows) {
      for (int f = 1; f <= db->fieldCount(); ++f)
        db->editValues[static_cast<size_t>(f - 1)] = emptyValue(db->field(f));
      db->editValues[0].replace(0, std::string(row[0]).size(), row[0]);
      db->editValues[1] = row[1];
      db->editValues[2] = row[2];
      int32_t record = 0;
      ASSERT_TRUE(writeRecord(*db, record, true).written);
    }
  }

  // Syncs before reading the folder, so that changes still held in memory count in the comparison.
  // The Database stays open.
  std::map<std::string, std::vector<unsigned char>> onDisk() {
    EXPECT_TRUE(syncDatabase(*db));
    return folderSnapshot(dir.path());
  }

  // Closes the Database and drops the pointer to it, so a test can call this only after its last
  // use of db.
  std::map<std::string, std::vector<unsigned char>> closedFiles() {
    EXPECT_TRUE(closeDatabase(*ws, slot));
    db = nullptr;
    return folderSnapshot(dir.path());
  }

  // Replaces the whole condition set by one row. The order counts: the editor refuses a value
  // while the row has no operator, and accept comes last.
  void setConditions(const std::string& field, uint8_t op, const std::string& value) {
    ConditionEditor editor(*ws, slot);
    editor.clear();
    ASSERT_TRUE(editor.setField(1, findConditionField(editor.fieldEntries(), field)));
    ASSERT_TRUE(editor.setOperator(1, op));
    ASSERT_TRUE(editor.setValue(1, value));
    editor.accept();
  }

  // n goes up only after the formula is set, so field and formula land in the same row.
  UpdateRows rows(const std::vector<std::pair<int, std::string>>& given) {
    UpdateTable table(*db);
    int n = 1;
    for (const auto& [field, formula] : given) {
      EXPECT_TRUE(table.setField(n, field));
      EXPECT_TRUE(table.setFormula(n++, formula));
    }
    EXPECT_TRUE(table.accept());
    return table.rows();
  }
};

struct BulkJob {
  const char* name;
  std::function<JobResult(BulkChangeUndoTest&, long&)> run;
  long count;
};

const BulkJob kJobs[] = {
    {"update every record",
     [](BulkChangeUndoTest& t, long& count) {
       // No condition is set when this job runs, so it takes all four records. It has to come
       // before the jobs that set one.
       return updateRecords(*t.db, t.rows({{2, "{Qty}+1"}, {1, "@Lcase({Name})"}}), t.host, count);
     },
     4},
    {"update the matching records",
     [](BulkChangeUndoTest& t, long& count) {
       // PEN at 2.00 and INK at 10.50 are above 1.5, PAD at 1.25 and CLIP at 0.05 are not, hence
       // 2. Price is also the key of Byprice, so the undo has an index to put back as well.
       t.setConditions("Price", Row::kGreater, "1.5");
       return updateRecords(*t.db, t.rows({{3, "{Price}*10"}}), t.host, count);
     },
     2},
    {"remove the matching records",
     [](BulkChangeUndoTest& t, long& count) {
       // PEN has Qty 1 and PAD has 0, so two records go.
       t.setConditions("Qty", Row::kLess, "2");
       return removeRecords(*t.db, t.host, count);
     },
     2},
};

TEST_F(BulkChangeUndoTest, UndoGivesBackTheExactFiles) {
  // The jobs share one Database: a later job starts from the files the earlier undo put back, and
  // its count relies on them.
  for (const BulkJob& job : kJobs) {
    SCOPED_TRACE(job.name);
    const auto before = onDisk();
    long count = 0;
    ASSERT_EQ(job.run(*this, count), JobResult::Completed);
    EXPECT_EQ(count, job.count);
    ASSERT_TRUE(hasSafetyCopy(db->directory, db->name, files));
    // Without a difference here, the equality after the restore would prove nothing.
    ASSERT_NE(onDisk(), before);
    ASSERT_TRUE(restoreSafetyCopy(*ws, slot));
    // The pointer is fetched again from the slot, since the restore may have replaced the Database
    // behind it.
    db = ws->database(slot);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->dataFile.liveRecordCount(), 4);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(onDisk(), before);
  }
  EXPECT_EQ(closedFiles().size(), 5u);  // design, data, long texts, two indexes
}

// A disk that is full from the Nth write on, whether the Database's own flush or a file of the
// copy meets it first, stops the update before any record changes.
TEST_F(BulkChangeUndoTest, AFullDiskDuringTheSafetyCopyStopsTheJobBeforeAnyRecordChanges) {
  const UpdateRows update = rows({{2, "{Qty}+1"}});
  const auto before = onDisk();
  for (int n : {1, 2, 4}) {
    SCOPED_TRACE(n);
    prompter.messages.clear();
    // The disk stays full from write n on; with n = 4 the first three writes still succeed.
    files.failWrite(n, FaultyFileSystem::Fault::DiskFull, true);
    // Starts at -1, so the 0 expected below can only come from the job.
    long count = -1;
    EXPECT_EQ(updateRecords(*db, update, host, count), JobResult::Cancelled);
    // The fault is lifted before onDisk, whose sync must be able to write.
    files.clear();
    EXPECT_EQ(count, 0);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].starts_with("Error: Unable to make the safety copy of Items: "));
    EXPECT_TRUE(prompter.messages[0].ends_with(": No space left on device. Nothing was changed."));
    // A copy that was broken off must not pass for a usable one, or a later undo could put back
    // partial files.
    EXPECT_FALSE(hasSafetyCopy(db->directory, db->name, files));
    EXPECT_EQ(onDisk(), before);
  }
  setConditions("Qty", Row::kLess, "2");
  files.failWrite(1, FaultyFileSystem::Fault::DiskFull, true);
  long count = -1;
  EXPECT_EQ(removeRecords(*db, host, count), JobResult::Cancelled);
  files.clear();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(closedFiles(), before);
}

TEST_F(BulkChangeUndoTest, ACancelledUpdateKeepsEachRecordWholeAndCanBeUndone) {
  const auto before = onDisk();
  host.cancelAt = 2;
  prompter.answer = true;  // "Cancel processing?" Yes
  long count = 0;
  EXPECT_EQ(updateRecords(*db, rows({{3, "{Price}+100"}, {1, "X"}}), host, count), JobResult::Cancelled);
  // Two of the four records are changed, so the check that follows sees old and new records side
  // by side.
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(checkDatabase(*ws, slot).problems.empty());  // closes it
  // The check left the Database closed, so it is opened again for the restore, and slot and db are
  // taken anew.
  ASSERT_TRUE(openDatabase(*ws, dir.path().string() + "/", "Items", 1));
  slot = ws->activeDatabase;
  db = ws->database(slot);
  ASSERT_TRUE(restoreSafetyCopy(*ws, slot));
  db = ws->database(slot);
  EXPECT_EQ(onDisk(), before);
}

TEST_F(BulkChangeUndoTest, AJobThatChangesNothingKeepsThePreviousCopy) {
  long count = 0;
  ASSERT_EQ(updateRecords(*db, rows({{2, "7"}}), host, count), JobResult::Completed);
  // This copy holds the quantities from before the update. All records now have Qty 7, so a new
  // copy taken by the removal would differ from it.
  const auto copy = folderSnapshot(safetyCopyFolder(db->directory, db->name));
  setConditions("Name", Row::kEqual, "NONE");
  ASSERT_EQ(removeRecords(*db, host, count), JobResult::Completed);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(folderSnapshot(safetyCopyFolder(db->directory, db->name)), copy);
}

}  // namespace
}  // namespace qb::test
