/*
 * Tests transferDatabases and createTargetDatabase on real files in a temporary folder. Each job
 * gets the slot of one Database and the path of the other's design; the tests then compare the
 * outcome, the prompter's messages and the records read back through recordsOf or in index order.
 * Move and Copy out need a target whose design createTargetDatabase has already written, while Add
 * in reads from an existing one. The last test repeats an Add in with the disk filling at a later
 * write each round, and checks that the reported count matches what is on disk.
 */
#include <gtest/gtest.h>

#include "core/database/DatabaseCheck.h"
#include "core/database/LongText.h"
#include "core/platform/FileNames.h"
#include "core/selection/SelectionFixture.h"
#include "core/transfer/DatabaseTransfer.h"
#include "support/FakeJobHost.h"
#include "support/FaultyFileSystem.h"
#include "support/FolderSnapshot.h"

namespace qb::test {
namespace {

// The values of every record in use of `db`, in file order (Extended fields as their text).
std::vector<ValueArray> recordsOf(Database& db) {
  std::vector<ValueArray> records;
  // Record numbers start at 1 and stay below recordCount(), so a file with three records gives r =
  // 1, 2, 3 and a recordCount() of 4.
  for (int32_t r = 1; r < db.dataFile.recordCount(); ++r) {
    // This call also loads the record: the values copied next are the ones it left in
    // currentValues, so it must come before them and nothing may load another record in between.
    if (!isLiveRecord(db, r)) continue;
    ValueArray values = db.currentValues;
    // Fields are numbered from 1 and values from 0, hence f - 1. The stored value of an Extended
    // field only leads to its text block, and block numbers may differ between two Databases, so
    // the text itself is put in its place to make records comparable.
    for (int f = 1; f <= db.fieldCount(); ++f)
      if (db.field(f).type == FieldType::Extended)
        values[static_cast<size_t>(f - 1)] =
            readExtendedText(db, extendedBlockOf(values[static_cast<size_t>(f - 1)]));
    records.push_back(values);
  }
  return records;
}

// Stock (the source of an Add in) and Shop (the active Database), whose fields match by number
// but not by type, width or decimals.
struct AddInTest : ::testing::Test, DatabaseFixture {
  void SetUp() override {
    ASSERT_TRUE(makeDesign("Stock", {makeField("Name", FieldType::Character, "Genera", 10),
                                     makeField("Amount", FieldType::Numeric, "Fix. 2", 10),
                                     makeField("Code", FieldType::Numeric, "Fix. 2", 10),
                                     makeField("Note", FieldType::Extended, "Extend", 4),
                                     makeField("Memo", FieldType::Extended, "Extend", 4)}));
    ASSERT_TRUE(makeDesign("Shop", {makeField("Name", FieldType::Character, "Capita", 6),
                                    makeField("Amount", FieldType::Numeric, "Fix. 0", 8),
                                    makeField("Code", FieldType::Character, "Genera", 5),
                                    makeField("Note", FieldType::Extended, "Extend", 4),
                                    makeField("Memo", FieldType::Character, "Genera", 6),
                                    makeField("Extra", FieldType::Character, "Genera", 3)}));
    Database* stock = open("Stock");
    ASSERT_NE(stock, nullptr);
    // These become records 1, 2 and 3. Deleting record 2 below leaves a gap in the middle of the
    // file, so the job has to pass over a record that is not in use and still reach the third.
    addWithNotes(*stock, {"apple", "   1234.50", "    123.45"}, "first text", "memo text");
    addWithNotes(*stock, {"pear", "     -0.25"}, "", "");
    addWithNotes(*stock, {"fig", "", "  99999.99"}, "third text", "");
    ASSERT_TRUE(deleteRecord(*stock, 2));
    // Stock is closed here so that addIn() has to open it by itself. The test that needs it open
    // beforehand opens it again.
    ASSERT_TRUE(closeDatabase(ws, stock->databaseNumber));
    shop = open("Shop");
    ASSERT_NE(shop, nullptr);
  }

  // Adds a record and then its long texts, which need the record number that add() returns. The
  // texts go to fields 4 and 5, so this suits only a layout like Stock's. An empty text is not
  // stored at all, which leaves the field as add() made it.
  void addWithNotes(Database& db, const std::vector<std::string>& values, const std::string& note,
                    const std::string& memo) {
    const int32_t record = add(db, values);
    loadRecord(db, record);
    // The edit values are set to the stored record first, so that they agree with it while the
    // texts are attached.
    db.editValues = db.currentValues;
    if (!note.empty()) storeExtendedText(db, 4, record, note);
    if (!memo.empty()) storeExtendedText(db, 5, record, memo);
  }

  // Runs the job with Shop as the receiving Database, given by slot, and Stock as the source,
  // given by path. The false means that no conditions are applied.
  DatabaseTransferOutcome addIn() {
    return transferDatabases(ws, shop->databaseNumber, TransferType::AddIn, folder() + "stock.dsn", false,
                             host, prompter);
  }

  Database* shop = nullptr;
  FakeJobHost host;
};

TEST_F(AddInTest, FieldsMatchByNumberAndTakeTheTargetsForm) {
  const int slot = shop->databaseNumber;
  const DatabaseTransferOutcome outcome = addIn();
  EXPECT_EQ(outcome.result, JobResult::Completed);
  EXPECT_EQ(outcome.count, 2);
  // 0 says that the other Database was not already open; the next test gets its slot number here
  // instead.
  EXPECT_EQ(outcome.otherDatabase, 0);
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"Transferring Data: 2 Records transferred."});
  // The source was opened for the job only.
  EXPECT_EQ(ws.activeDatabase, slot);
  // Shop's slot must be the one slot in use. A source left open by the job would show up as a
  // second.
  for (int s = 0; s < Workspace::kSlots; ++s) EXPECT_EQ(ws.database(s) != nullptr, s == slot);
  // The total covers every record number of the source, the deleted one included, so it is 3
  // although 2 records are transferred.
  EXPECT_EQ(host.total, 3);

  // File order, the deleted record passed over. Names Capitalized and cut; Amount laid into no
  // decimals (a half goes to the even number, as everywhere a number meets a picture); a number into a
  // Character field of width 5 goes left-aligned and cut; an empty number stays empty; long texts copied;
  // Extended into Character and a field the source does not have stay empty.
  const std::vector<ValueArray> expected = {
      {"APPLE ", "    1234", "123.4", "first text", "      ", "   "},
      {"FIG   ", "        ", "99999", "third text", "      ", "   "},
  };
  // Code shows that a number going into a Character field is cut, not rounded: "    123.45" loses
  // its leading blanks and keeps five characters, "123.4", and 99999.99 becomes "99999".
  EXPECT_EQ(recordsOf(*shop), expected);
  EXPECT_TRUE(checkDatabase(ws, slot).problems.empty());
}

TEST_F(AddInTest, UsesTheOtherDatabaseWhereItIsOpen) {
  Database* stock = open("Stock");
  ASSERT_NE(stock, nullptr);
  const int stockSlot = stock->databaseNumber;
  // Opening Stock made it the active Database, so Shop is made active again before the job.
  ws.activeDatabase = shop->databaseNumber;
  const DatabaseTransferOutcome outcome = addIn();
  EXPECT_EQ(outcome.count, 2);
  EXPECT_EQ(outcome.otherDatabase, stockSlot);
  EXPECT_EQ(ws.database(stockSlot), stock);  // still open, in its own slot
  // Adding into itself is refused.
  const DatabaseTransferOutcome same =
      transferDatabases(ws, stockSlot, TransferType::AddIn, folder() + "STOCK.dsn", false, host, prompter);
  // The path is written as STOCK.dsn while the design was opened as Stock, so the refusal also
  // shows that the two names are compared without regard to case.
  EXPECT_EQ(same.result, JobResult::Cancelled);
  EXPECT_EQ(prompter.messages.back(), ": Unable to copy to the same File.");
  const DatabaseTransferOutcome missing =
      transferDatabases(ws, stockSlot, TransferType::AddIn, folder() + "nothing.dsn", false, host, prompter);
  EXPECT_EQ(missing.result, JobResult::Cancelled);
  EXPECT_EQ(prompter.messages.back(), ": Unable to open this File.");
  // Both refused jobs leave Stock with the two records it had, apple and fig.
  EXPECT_EQ(recordsOf(*stock).size(), 2u);
}

TEST_F(AddInTest, CancelKeepsWhatWasTransferred) {
  prompter.answer = false;  // "No": carry on
  host.cancelAt = 1;
  // The question comes up at step 1 and is answered with No, so the job runs to its end and both
  // live records arrive.
  EXPECT_EQ(addIn().count, 2);
  EXPECT_EQ(prompter.questions, std::vector<std::string>{"Cancel processing?"});

  prompter.answer = true;
  host.cancelAt = 2;  // before the third record
  // The first run has already left its count message, so the check below compares the number of
  // messages instead of expecting none.
  const size_t messages = prompter.messages.size();
  const DatabaseTransferOutcome outcome = addIn();
  EXPECT_EQ(outcome.result, JobResult::Cancelled);
  // Steps count source records, not transferred ones: apple was added, the deleted record 2 passed
  // over, and the job stopped before fig.
  EXPECT_EQ(outcome.count, 1);
  EXPECT_EQ(prompter.messages.size(), messages);  // no count message
  // Two records from the first run and one from the cancelled run; cancelling takes nothing back.
  EXPECT_EQ(recordsOf(*shop).size(), 3u);
  EXPECT_TRUE(checkDatabase(ws, shop->databaseNumber).problems.empty());
}

// People (Name, Amount, Born, Flag) by Name, moved and copied into new Databases.
struct MoveTest : ::testing::Test, SelectionFixture {
  void SetUp() override {
    makePeople();
    people = openPeople();
    ASSERT_NE(people, nullptr);
    // The names are added out of order on purpose: Dan, Ann, Cid, Bob are records 1 to 4, while
    // the index gives Ann, Bob, Cid, Dan. File order and index order can then be told apart.
    for (const auto& [name, amount] : std::vector<std::pair<std::string, std::string>>{
             {"Dan", "   50.00"}, {"Ann", "  150.00"}, {"Cid", "  300.00"}, {"Bob", "   20.00"}})
      add(*people, {name, amount});
  }

  // Follows the index through order() and loads each record in turn, which replaces currentValues.
  // Three characters are enough because each test name has three letters before its padding.
  std::vector<std::string> namesInOrder(Database& db) {
    std::vector<std::string> names;
    for (int32_t r : order(db)) {
      loadRecord(db, r);
      names.push_back(db.currentValues[0].substr(0, 3));
    }
    return names;
  }

  Database* people = nullptr;
  FakeJobHost host;
};

TEST_F(MoveTest, MoveWithConditionsTakesOnlyTheMatchingRecords) {
  // Amounts above 100 are Ann's 150 and Cid's 300, so these two move, while Dan with 50 and Bob
  // with 20 stay.
  ASSERT_TRUE(setConditions(*people, {{0, "Amount", ConditionRow::kGreater, "100"}}));
  // A marker holds a record number, and here one points at a record that will move and one at a
  // record that will stay.
  people->markers[3] = 3;  // Cid
  people->markers[4] = 1;  // Dan
  const std::string target = folder() + "archive.dsn";
  ASSERT_TRUE(createTargetDatabase(ws, *people, target));
  const DatabaseTransferOutcome outcome =
      transferDatabases(ws, people->databaseNumber, TransferType::Move, target, true, host, prompter);
  EXPECT_EQ(outcome.result, JobResult::Completed);
  EXPECT_EQ(outcome.count, 2);
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"Transferring Data: 2 Records transferred."});
  EXPECT_EQ(namesInOrder(*people), (std::vector<std::string>{"Bob", "Dan"}));
  // Cid has left, so its marker is cleared to 0. Dan is still record 1, so the other marker keeps
  // its value.
  EXPECT_EQ(people->markers[3], 0);
  EXPECT_EQ(people->markers[4], 1);
  EXPECT_TRUE(checkDatabase(ws, people->databaseNumber).problems.empty());

  Database* archive = open("Archive");
  ASSERT_NE(archive, nullptr);
  // Added in the index order of the walk: Ann is record 1.
  loadRecord(*archive, 1);
  EXPECT_EQ(archive->currentValues[0], "Ann       ");
  EXPECT_EQ(archive->currentValues[1], "  150.00");
  EXPECT_EQ(namesInOrder(*archive), (std::vector<std::string>{"Ann", "Cid"}));
}

TEST_F(MoveTest, CopyOutWalksTheCurrentOrderAndLeavesTheSource) {
  const std::string target = folder() + "copy.dsn";
  ASSERT_TRUE(createTargetDatabase(ws, *people, target));
  const DatabaseTransferOutcome outcome =
      transferDatabases(ws, people->databaseNumber, TransferType::CopyOut, target, false, host, prompter);
  EXPECT_EQ(outcome.count, 4);
  EXPECT_EQ(namesInOrder(*people), (std::vector<std::string>{"Ann", "Bob", "Cid", "Dan"}));
  Database* copy = open("Copy");
  ASSERT_NE(copy, nullptr);
  std::vector<std::string> fileOrder;
  // recordsOf reads in file order, so this shows the order in which records were written. Dan is
  // record 1 in People but comes last in the copy, because the walk followed the index.
  for (const ValueArray& values : recordsOf(*copy)) fileOrder.push_back(values[0].substr(0, 3));
  EXPECT_EQ(fileOrder, (std::vector<std::string>{"Ann", "Bob", "Cid", "Dan"}));
}

TEST_F(MoveTest, NewTargetKeepsFirstIndexUnderItsNameAndNoLinks) {
  // A design with a second index and a link.
  auto design = constructDatabase(ws, folder(), "Linked", 0, 1);
  design->fields = people->fields;
  design->indexes = {makeIndex("Linked", {{2, 'D'}, {1, 'A'}}), makeIndex("Byflag", {{4, 'A'}})};
  LinkDef link;
  link.kind = LinkDef::kLinkedIsSlave;
  link.slaveIndex = 1;
  link.slaveField = 1;
  link.masterField = 1;
  link.name = "People";
  design->links = {link};
  // The design is written and read back to prove that the link survives on disk; otherwise finding
  // no links in the new target would prove nothing.
  ASSERT_TRUE(writeDesign(*design));
  ASSERT_TRUE(readDesign(*design));
  ASSERT_EQ(design->links.size(), 1u);

  // Any file of the new name refuses it, leaving the folder as it was.
  for (const char* existing : {"archive.dta", "ARCHIVE.NDX", "archive.ext"}) {
    writeAllBytes(dir.file(existing), {'x'});
    const auto before = folderSnapshot(dir.path());
    EXPECT_FALSE(createTargetDatabase(ws, *design, folder() + "archive.dsn"));
    EXPECT_EQ(folderSnapshot(dir.path()), before);
    // Removed again so that the next round can be refused only because of its own file.
    std::filesystem::remove(dir.file(existing));
  }

  ASSERT_TRUE(createTargetDatabase(ws, *design, folder() + "archive.dsn"));
  // The design is read without opening the Database, since opening would make the data files whose
  // absence is checked at the end.
  auto made = constructDatabase(ws, folder(), "archive", 0, 1);
  ASSERT_TRUE(readDesign(*made));
  ASSERT_EQ(made->indexCount(), 1);
  EXPECT_EQ(made->index(1).name, "Archive");
  EXPECT_EQ(made->index(1).keyFieldCount, 2);
  // keyFields counts from 0 and ascending() from 1, so both lines look at the first key part:
  // field 2, descending.
  EXPECT_EQ(made->index(1).keyFields[0], 2);
  EXPECT_FALSE(made->index(1).ascending(1));
  EXPECT_TRUE(made->links.empty());
  EXPECT_EQ(made->fields.size(), people->fields.size());
  // Only the design: the transfer makes the other files when it opens the Database.
  EXPECT_TRUE(findExistingFile(folder(), "archive.dta").empty());
}

// A disk that fills during the job: the job ends Failed and every record it counted is whole.
TEST(DatabaseTransferFaults, FullDiskStopsWithTheCountedRecordsWhole) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  {
    ScriptedPrompter prompter;
    Workspace ws(prompter);
    for (const char* name : {"Src", "Dst"}) {
      auto design = constructDatabase(ws, folder, name, 0, 1);
      design->fields = {makeField("Name", FieldType::Character, "Genera", 10),
                        makeField("Note", FieldType::Extended, "Extend", 4)};
      ASSERT_TRUE(writeDesign(*design));
    }
    ASSERT_TRUE(openDatabase(ws, folder, "Src", 1));
    Database& src = *ws.database(ws.activeDatabase);
    for (int i = 0; i < 6; ++i) {
      src.editValues = {std::string("name") + char('0' + i) + "     ", extendedValueOf(0)};
      int32_t record = 0;
      ASSERT_TRUE(writeRecord(src, record, true).written);
      loadRecord(src, record);
      src.editValues = src.currentValues;
      ASSERT_TRUE(storeExtendedText(src, 2, record, "long text " + std::to_string(i)));
    }
    // Closing comes before the snapshot so that the saved bytes are those of a finished source.
    // Dst has never been opened, so the snapshot holds just its design.
    ASSERT_TRUE(closeDatabase(ws, src.databaseNumber));
  }
  const auto pristine = folderSnapshot(dir.path());
  int failed = 0;
  // Each round lets one more write succeed than the last. The first round whose job finishes
  // before reaching write n completes, and the loop ends there.
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    for (const auto& [name, bytes] : pristine) writeAllBytes(dir.path() / name, bytes);
    // An earlier round made these files and the snapshot has none to put over them, so they are
    // removed to start with an empty target.
    for (const char* extra : {"dst.dta", "dst.ndx", "dst.ext"}) std::filesystem::remove(dir.path() / extra);
    FaultyFileSystem faulty;
    ScriptedPrompter prompter;
    Workspace ws(prompter, Workspace::kPageSlots, faulty);
    ASSERT_TRUE(openDatabase(ws, folder, "Dst", 1));
    const int slot = ws.activeDatabase;
    FakeJobHost host;
    // Armed after the target is open, so that write 1 is the first write of the job and not one
    // made while opening.
    faulty.failWrite(n, FaultyFileSystem::Fault::DiskFull);
    const DatabaseTransferOutcome outcome =
        transferDatabases(ws, slot, TransferType::AddIn, folder + "src.dsn", false, host, prompter);
    // The fault is lifted before closing, so closing is not struck by it.
    faulty.clear();
    closeDatabase(ws, slot);
    if (outcome.result == JobResult::Completed) {
      EXPECT_EQ(outcome.count, 6);
      break;
    }
    ++failed;
    EXPECT_EQ(outcome.result, JobResult::Failed);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].starts_with("Transferring Data: A Record could not be written"));
    // The space before the number matters: with a count of 2, a message ending in "12 Records
    // transferred." would not pass.
    EXPECT_TRUE(
        prompter.messages[0].ends_with(" " + std::to_string(outcome.count) + " Records transferred."));
    // Opened again (repaired if it must be), the target holds the counted records, each whole.
    ScriptedPrompter again;
    // This Workspace uses the real file system, so it sees what actually reached the disk.
    Workspace fresh(again);
    ASSERT_TRUE(openDatabase(fresh, folder, "Dst", 1));
    Database& dst = *fresh.database(fresh.activeDatabase);
    const std::vector<ValueArray> records = recordsOf(dst);
    EXPECT_EQ(static_cast<long>(records.size()), outcome.count);
    // Both limits are needed because a wrong record count above does not end the test, and the
    // loop must not run past either one.
    for (size_t i = 0; i < records.size() && i < static_cast<size_t>(outcome.count); ++i) {
      EXPECT_EQ(records[i][0], std::string("name") + char('0' + i) + "     ");
      EXPECT_EQ(records[i][1], "long text " + std::to_string(i));
    }
  }
  // Guards against a loop that proves nothing: at least four rounds must have failed before one
  // completed.
  EXPECT_GT(failed, 3);
}

}  // namespace
}  // namespace qb::test
