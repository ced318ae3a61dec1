/*
 * Saves edited designs over a small Database in a temporary folder and checks what becomes of its
 * records, long texts, indexes and files, whether the save goes through, is refused or is
 * cancelled. A test takes the current design as rows, edits them and hands them to saveDesign with
 * a job runner that works at once; the fixture's prompter supplies the answers and keeps the
 * questions and messages for checking. A save can open the Database anew, so later checks find it
 * by its slot. Checks on index files or raw bytes need a closed or freshly opened Database.
 * Voiding and the copy dialog's model are tested at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/database/DatabaseFixture.h"
#include "core/database/IndexKey.h"
#include "core/database/LongText.h"
#include "core/database/Restructure.h"
#include "core/platform/FileNames.h"
#include "core/storage/ExtendedFile.h"
#include "core/storage/IndexCheck.h"
#include "support/FakeJobHost.h"

namespace qb::test {
namespace {

// "Stock": Name, Qty (Fixed, 2 decimals), Code, Gone, Price (Fixed, 2 decimals), Note (long
// text), Born; indexes on Name and on Code + Qty descending. Three records; the second is
// deleted before a redesign, so the records are renumbered.
struct RestructureTest : ::testing::Test {
  // Field numbers start at 1, so these values serve as they are in index keys and field calls, but
  // need 1 taken off to index a vector of rows or values.
  enum { Name = 1, Qty, Code, Gone, Price, Note, Born };
  DatabaseFixture fx;
  Database* db = nullptr;
  int slot = 0;
  std::vector<std::string> titles;
  FakeJobHost host;
  // Runs the job inside the call and passes on its result, so a save has finished when saveDesign
  // returns. The titles show which jobs ran and in what order.
  JobRunner runJob = [this](const std::string& title, const std::function<JobResult(JobHost&)>& job) {
    titles.push_back(title);
    return job(host);
  };

  void SetUp() override {
    ASSERT_TRUE(
        fx.makeDesign("Stock",
                      {makeField("Name", FieldType::Character, "Genera", 10),
                       makeField("Qty", FieldType::Numeric, "Fix. 2", 8),
                       makeField("Code", FieldType::Character, "Genera", 6),
                       makeField("Gone", FieldType::Character, "Genera", 4),
                       makeField("Price", FieldType::Numeric, "Fix. 2", 8),
                       makeField("Note", FieldType::Extended, "Extend", 4),
                       makeField("Born", FieldType::Date, "A - Mo", 10)},
                      {makeIndex("Stock", {{Name, 'A'}}), makeIndex("Bycode", {{Code, 'A'}, {Qty, 'D'}})}));
    db = fx.open("Stock");
    ASSERT_NE(db, nullptr);
    slot = db->databaseNumber;
    add({"apple", "   12.50", "12a3", "x", "   12.50", "", "07-04-1990"}, "first text");
    add({"pear", "    1.00", "9", "y", "    1.00", "", ""}, "");
    add({"fig", "   -0.25", "", "z", "  100.25", "", "12-31-1999"}, "third text");
    ASSERT_TRUE(deleteRecord(*db, 2));
  }

  void add(const std::vector<std::string>& values, const std::string& note) {
    const int32_t record = fx.add(*db, values);
    if (note.empty()) return;
    // The note goes in as a second step because storing it takes the record number that the add
    // gives. The edit values are set from the loaded record first, so that they belong to this
    // record.
    loadRecord(*db, record);
    db->editValues = db->currentValues;
    storeExtendedText(*db, Note, record, note);
  }

  // The rows of the design dialog as it opens: every field in its place.
  std::vector<DesignRow> currentRows() const {
    std::vector<DesignRow> rows;
    for (int f = 1; f <= db->fieldCount(); ++f) {
      const FieldDef& d = db->field(f);
      // The last member is the number of the field the row came from. It stays with the row when
      // rows move, and a row for a new field has 0 there.
      rows.push_back({d.trimmedName(), d.type, d.format, d.width, f});
    }
    return rows;
  }

  std::string path(const std::string& name) const { return fx.dir.file(name); }
  std::vector<unsigned char> bytes(const std::string& name) const { return readAllBytes(path(name)); }
  Database& current() { return *fx.ws.database(slot); }
  // Loads the record into the Database, so its current values change with each call. The result
  // keeps its padding: Name of record 3 is "fig" and seven spaces.
  std::string value(int32_t record, int f) {
    loadRecord(current(), record);
    return current().currentValues[static_cast<size_t>(f - 1)];
  }

  // Closes the Database and checks that each index file is sound and holds `keys` keys.
  void expectIndexesSound(int keys) {
    Database& d = current();
    // Paths and key lengths are copied out before the close, because the Database can't be asked
    // for them afterwards. A caller must not use db or current() after this check without opening
    // the Database again.
    std::vector<std::pair<std::string, int>> files;
    for (int i = 1; i <= d.indexCount(); ++i)
      files.push_back({d.indexFile(i).path(), d.keyLengths[static_cast<size_t>(i - 1)]});
    closeDatabase(fx.ws, slot);
    for (const auto& [file, keyLength] : files) {
      const IndexCheckReport report = checkIndexFile(file, keyLength);
      EXPECT_TRUE(report.sound()) << file << ": " << (report.problems.empty() ? "" : report.problems[0]);
      EXPECT_EQ(report.keys, keys) << file;
    }
  }

  // Closes and opens the Database again, so that its files on disk are complete.
  void reopen() {
    closeDatabase(fx.ws, slot);
    db = fx.open("Stock");
    ASSERT_NE(db, nullptr);
    // The slot is taken again along with the pointer, since nothing here promises that the
    // Database returns under its old number.
    slot = db->databaseNumber;
  }

  bool temporaryFilesLeft() const {
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test.
    for (const auto& entry : std::filesystem::directory_iterator(fx.dir.path()))
      if (entry.path().filename().string().rfind("$$$$$$$$", 0) == 0) return true;
    return false;
  }
};

// A change counts when the stored values would have to be converted or moved. The source numbers
// show it for whole fields: swapping Code and Gone gives 1, 2, 4, 3, while an unused row in
// between leaves the used rows at 1 to 7 in order.
TEST_F(RestructureTest, DesignChangeIsJudgedByWhatTheRecordsHold) {
  struct Case {
    const char* what;
    void (*edit)(std::vector<DesignRow>&);
    bool changed;
  };
  const Case cases[] = {
      {"nothing", [](std::vector<DesignRow>&) {}, false},
      {"a rename", [](std::vector<DesignRow>& r) { r[0].name = "Title"; }, false},
      {"a Date format", [](std::vector<DesignRow>& r) { r[Born - 1].format = "C - Da"; }, false},
      {"an unused row between", [](std::vector<DesignRow>& r) { r.insert(r.begin() + 2, DesignRow{}); },
       false},
      {"a width", [](std::vector<DesignRow>& r) { r[Code - 1].width = 7; }, true},
      {"Numeric decimals", [](std::vector<DesignRow>& r) { r[Qty - 1].format = "Fix. 3"; }, true},
      {"a Character format", [](std::vector<DesignRow>& r) { r[Name - 1].format = "Capita"; }, true},
      {"a type", [](std::vector<DesignRow>& r) { r[Code - 1].type = FieldType::Numeric; }, true},
      {"two fields swapped", [](std::vector<DesignRow>& r) { std::swap(r[Code - 1], r[Gone - 1]); }, true},
      {"a field removed", [](std::vector<DesignRow>& r) { r.pop_back(); }, true},
      {"a new field",
       [](std::vector<DesignRow>& r) {
         r.push_back({"Extra", FieldType::Character, "Genera", 5, 0});
       },
       true},
  };
  // Each case edits a fresh set of rows, so no edit carries over into the next.
  for (const Case& c : cases) {
    std::vector<DesignRow> rows = currentRows();
    c.edit(rows);
    EXPECT_EQ(designChanged(*db, rows), c.changed) << c.what;
  }
}

TEST_F(RestructureTest, RedesignConvertsRenumbersAndRebuildsIndexes) {
  std::vector<DesignRow> rows = currentRows();
  rows[Name - 1].format = "Capita";  // upper-cased
  rows[Qty - 1].format = "Fix. 3";   // through the number, 3 decimals
  rows[Qty - 1].width = 9;
  // Only the digits of the text count: "12a3" becomes 123, set to the right in 8 places. The empty
  // code of "fig" stays blank and does not turn into 0.
  rows[Code - 1] = {"CODE", FieldType::Numeric, "Genera", 8, Code};       // text to number
  // The first 5 of the 8 stored characters remain, so "   12.50" becomes "   12" and "  100.25"
  // becomes "  100".
  rows[Price - 1] = {"Price", FieldType::Character, "Genera", 5, Price};  // the old text, cut
  // Rows are removed and inserted only after the edits above, because the enum gives places in the
  // old design. Without Gone and with Extra in front, Name, Qty and Code move from 1, 2, 3 to 2,
  // 3, 4, while Price, Note and Born stay at 5, 6, 7.
  rows.erase(rows.begin() + (Gone - 1));
  rows.insert(rows.begin(), DesignRow{"Extra", FieldType::Character, "Genera", 3, 0});
  fx.prompter.answer = true;  // continue; keep the table and form
  ASSERT_EQ(saveDesign(fx.ws, slot, rows, runJob), SaveResult::Ok);
  EXPECT_EQ(fx.prompter.questions, (std::vector<std::string>{kDesignChangedQuestion, kKeepLayoutQuestion}));
  EXPECT_TRUE(fx.prompter.messages.empty()) << fx.prompter.messages.front();  // no repair at the reopen
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Redesigning Database:  Stock", "Reindexing Database:  Stock"}));
  EXPECT_FALSE(temporaryFilesLeft());

  // New fields: Extra, Name, Qty, CODE, Price, Note, Born; records 1 and 3 became 1 and 2.
  Database& d = current();
  ASSERT_EQ(d.fieldCount(), 7);
  // The count is one more than the number of records: 3 for the two that remain. No free record is
  // left, as the deleted one was not carried over.
  EXPECT_EQ(d.dataFile.recordCount(), 3);
  EXPECT_EQ(d.dataFile.freeCount(), 0);
  struct Expected {
    int32_t record;
    int field;
    std::string value;
  };
  const Expected expected[] = {
      {1, 1, "   "},        {1, 2, "APPLE     "}, {1, 3, "   12.500"}, {1, 4, "     123"}, {1, 5, "   12"},
      {1, 7, "07-04-1990"}, {2, 2, "FIG       "}, {2, 3, "   -0.250"}, {2, 4, "        "}, {2, 5, "  100"},
  };
  for (const Expected& e : expected)
    EXPECT_EQ(value(e.record, e.field), e.value) << e.record << "/" << e.field;
  // The field's value leads to a block in the long text file and is not the text itself. Reading
  // the texts back shows that each renumbered record still finds its own.
  EXPECT_EQ(readExtendedText(d, extendedBlockOf(value(1, 6))), "first text");
  EXPECT_EQ(readExtendedText(d, extendedBlockOf(value(2, 6))), "third text");

  // The second index now keys on fields 4 and 3, in that order.
  ASSERT_EQ(d.indexCount(), 2);
  EXPECT_EQ(d.index(2).keyFieldCount, 2);
  EXPECT_EQ(d.index(2).keyFields[0], 4);
  EXPECT_EQ(d.index(2).keyFields[1], 3);
  EXPECT_EQ(d.index(2).keyOrders[1], 'D');
  // The table kept its columns, renumbered; the new field has none.
  ASSERT_FALSE(d.columns.empty());
  // Field 2 is now Name, which was field 1 before Extra went in front.
  EXPECT_EQ(d.columns[0].field, 2);
  expectIndexesSound(2);
}

TEST_F(RestructureTest, CancelledRedesignLeavesTheDatabaseWhole) {
  // The records added in SetUp must be complete on disk before the bytes are taken, or the
  // comparison at the end would find differences that the cancelled save did not make.
  reopen();
  const auto design = bytes("stock.dsn"), data = bytes("stock.dta"), text = bytes("stock.ext");
  std::vector<DesignRow> rows = currentRows();
  rows[Qty - 1].format = "Fix. 3";
  // One answer serves every question, so it both lets the redesign start and confirms the cancel
  // once the host stops the job.
  fx.prompter.answer = true;
  host.cancelAt = 2;
  ASSERT_EQ(saveDesign(fx.ws, slot, rows, runJob), SaveResult::Cancel);
  EXPECT_EQ(fx.prompter.questions.back(), kRedesignCancelQuestion);
  EXPECT_FALSE(temporaryFilesLeft());
  ASSERT_EQ(fx.ws.database(slot), db);  // the same record, still open
  EXPECT_EQ(value(3, Name), "fig       ");
  EXPECT_EQ(db->index(1).keyFieldCount, 1);
  expectIndexesSound(2);
  // The index check has just closed the Database, so these are its files after the last write.
  EXPECT_EQ(bytes("stock.dsn"), design);
  EXPECT_EQ(bytes("stock.dta"), data);
  EXPECT_EQ(bytes("stock.ext"), text);
}

TEST_F(RestructureTest, UnchangedDesignRenamesWithoutTouchingTheData) {
  reopen();
  const auto data = bytes("stock.dta");
  std::vector<DesignRow> rows = currentRows();
  rows[Name - 1].name = "Title";
  rows[Born - 1].format = "C - Da";
  fx.prompter.answer = false;  // do not keep the table and form
  ASSERT_EQ(saveDesign(fx.ws, slot, rows, runJob), SaveResult::Ok);
  EXPECT_EQ(fx.prompter.questions, std::vector<std::string>{kKeepLayoutQuestion});
  // No job ran: neither the records nor the indexes were rebuilt for a new name and Date format.
  EXPECT_TRUE(titles.empty());
  EXPECT_EQ(db->field(Name).name, "Title     ");
  EXPECT_EQ(db->field(Born).format, "C - Da");
  // The new format shows a date in 11 characters, although the field's own width in the rows is
  // still 10.
  EXPECT_EQ(db->displayWidths[Born - 1], 11);
  // Closing first brings out any write still pending, which would then show as a difference in the
  // data file.
  closeDatabase(fx.ws, slot);
  EXPECT_EQ(bytes("stock.dta"), data);
}

TEST_F(RestructureTest, RefusedAndRemovedKeys) {
  // Widths of 13 in all: the dialog stays open and nothing is asked or written.
  const auto design = bytes("stock.dsn");
  const std::vector<DesignRow> narrow{{"A", FieldType::Character, "Genera", 6, 1},
                                      {"B", FieldType::Character, "Genera", 7, 0}};
  EXPECT_EQ(saveDesign(fx.ws, slot, narrow, runJob), SaveResult::Stay);
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Error: Field Widths must total at least 14."});
  EXPECT_TRUE(fx.prompter.questions.empty());
  EXPECT_EQ(bytes("stock.dsn"), design);

  // "Continue anyway?" answered No changes nothing.
  std::vector<DesignRow> rows = currentRows();
  rows.erase(rows.begin() + (Code - 1));
  EXPECT_EQ(saveDesign(fx.ws, slot, rows, runJob), SaveResult::Cancel);
  EXPECT_EQ(bytes("stock.dsn"), design);

  // Without Code, the index on Code + Qty keeps Qty; without Name, the first index has no key.
  rows.erase(rows.begin());
  fx.prompter.answer = true;
  ASSERT_EQ(saveDesign(fx.ws, slot, rows, runJob), SaveResult::Ok);
  Database& d = current();
  ASSERT_EQ(d.indexCount(), 2);
  EXPECT_EQ(d.index(1).keyFieldCount, 0);
  EXPECT_EQ(d.index(2).keyFieldCount, 1);
  // Qty was field 2 and becomes field 1 once Name is gone, so the remaining key is renumbered too.
  EXPECT_EQ(d.index(2).keyFields[0], 1);
  // Both indexes must hold a key for each of the two records, even the first, which has no key
  // field left.
  expectIndexesSound(2);
}

TEST_F(RestructureTest, VoidEmptiesTheFilesAndKeepsTheDesign) {
  // Selects an index other than the first, so that the check after the void can tell a kept choice
  // from a reset one.
  setIndex(*db, 2);
  fx.prompter.answer = false;
  EXPECT_FALSE(voidDatabase(fx.ws, slot));
  EXPECT_EQ(db->dataFile.liveRecordCount(), 2);

  fx.prompter.answer = true;
  ASSERT_TRUE(voidDatabase(fx.ws, slot));
  EXPECT_EQ(fx.prompter.questions.back(), kVoidQuestion);
  EXPECT_EQ(db->currentIndex, 2);
  EXPECT_EQ(db->firstRecord, 0);
  EXPECT_EQ(db->fieldCount(), 7);
  // An empty data file counts 1, in line with the 3 for two records after a redesign; the long
  // text file also counts 1 when emptied.
  EXPECT_EQ(db->dataFile.recordCount(), 1);
  EXPECT_EQ(db->extendedFile.blockCount(), 1);
  // Usable at once: a new record is record 1, filed in both indexes.
  EXPECT_EQ(fx.add(*db, {"kiwi"}), 1);
  expectIndexesSound(1);
}

TEST(CopyDialogModelTest, NameLimitAndChoice) {
  CopyDialogModel model("Copy Database", "Stockroom", 9);
  // A limit of 9 leaves room for 8 characters, so the nine letters of "Stockroom" lose the last
  // one.
  EXPECT_EQ(model.name(), "Stockroo");
  EXPECT_FALSE(model.allData());
  model.chooseAllData();
  EXPECT_TRUE(model.allData());
  model.chooseDesignOnly();
  EXPECT_FALSE(model.allData());
}

}  // namespace
}  // namespace qb::test
