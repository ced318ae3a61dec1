#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

#include "core/browse/TablePage.h"
#include "core/database/DesignFile.h"
#include "core/database/IndexKey.h"
#include "core/selection/SelectionFixture.h"

namespace qb::test {
namespace {

using Change = TablePage::Change;

// People named R01, R02, ... in record order, so that record n stands in place n of the Name
// order; odd records are flagged Y.
struct TablePageTest : ::testing::Test {
  SelectionFixture fx;
  Database* db = nullptr;

  void open(int records) {
    fx.makePeople();
    db = fx.openPeople();
    ASSERT_NE(db, nullptr);
    for (int n = 1; n <= records; ++n) {
      char name[8];
      std::snprintf(name, sizeof name, "R%02d", n);
      ASSERT_EQ(fx.add(*db, {name, "", "", n % 2 == 1 ? "Y" : "N"}), n);
    }
    setIndex(*db, 1);
    db->topRecord = db->currentRecord = db->firstRecord;
    db->topKey = db->currentKey = db->firstKey;
    db->currentRow = 1;
  }

  static std::vector<int32_t> rows(const TablePage& page) {
    std::vector<int32_t> r;
    for (int i = 1; i <= page.filledRows(); ++i) r.push_back(page.rowRecord(i));
    return r;
  }
  static std::vector<int32_t> span(int32_t from, int32_t to, int32_t by = 1) {
    std::vector<int32_t> r;
    for (int32_t n = from; n <= to; n += by) r.push_back(n);
    return r;
  }
  // The current record and row agree with the page and with the current key.
  void expectCurrent(const TablePage& page, int32_t record, int row) {
    EXPECT_EQ(db->currentRecord, record);
    EXPECT_EQ(db->currentRow, row);
    EXPECT_EQ(page.rowRecord(row), record);
    loadRecord(*db, record);
    EXPECT_EQ(db->currentKey, buildKey(*db, db->currentValues, record, db->currentIndex));
  }
};

TEST_F(TablePageTest, RowsPerPageBoundsAndAWindowTooLowForOneRow) {
  open(5);
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(80);
  EXPECT_EQ(page.rowsPerPage(), 50);
  page.setRowsPerPage(0);
  ASSERT_TRUE(page.build());
  EXPECT_EQ(page.filledRows(), 0);
  for (Change c : {page.lineDown(), page.lineUp(), page.pageDown(false), page.pageUp(), page.thumbTo(2),
                   page.bottomOfPage(), page.selectRow(1), page.goToRecord(4)})
    EXPECT_EQ(c, Change::None);
  EXPECT_EQ(db->currentRecord, 1);
}

TEST_F(TablePageTest, PagePulledDownWhenTheTopIsTheLastRecord) {
  open(3);
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(10);
  db->topRecord = db->currentRecord = db->lastRecord;
  db->topKey = db->currentKey = db->lastKey;
  db->currentRow = 1;
  ASSERT_TRUE(page.build());
  EXPECT_EQ(rows(page), span(1, 3));
  EXPECT_EQ(db->topRecord, 1);
  EXPECT_EQ(page.bottomRecord(), 3);
  expectCurrent(page, 3, 3);
  EXPECT_EQ(page.thumbPosition(), 0);
  EXPECT_EQ(page.lineDown(), Change::None);
  EXPECT_EQ(page.lineUp(), Change::Row);
  expectCurrent(page, 2, 2);
}

TEST_F(TablePageTest, LineMovesScrollOneRowAtThePageEdges) {
  open(12);
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(5);
  ASSERT_TRUE(page.build());
  EXPECT_EQ(rows(page), span(1, 5));
  EXPECT_EQ(page.lineUp(), Change::None);  // first record in row 1
  EXPECT_EQ(page.bottomOfPage(), Change::Row);
  expectCurrent(page, 5, 5);
  EXPECT_EQ(page.lineDown(), Change::ScrolledDown);
  EXPECT_EQ(rows(page), span(2, 6));
  expectCurrent(page, 6, 5);
  EXPECT_EQ(page.thumbPosition(), 1);
  EXPECT_EQ(page.topOfPage(), Change::Row);
  EXPECT_EQ(page.lineUp(), Change::ScrolledUp);
  EXPECT_EQ(rows(page), span(1, 5));
  expectCurrent(page, 1, 1);
  EXPECT_EQ(page.bottomRecord(), 5);
  EXPECT_EQ(page.thumbPosition(), 0);

  // The last row of the last page: Down does nothing.
  EXPECT_EQ(page.thumbTo(2), Change::Page);
  EXPECT_EQ(rows(page), span(8, 12));
  expectCurrent(page, 12, 5);
  EXPECT_EQ(page.thumbPosition(), 2);
  EXPECT_EQ(page.lineDown(), Change::None);
  expectCurrent(page, 12, 5);
  EXPECT_EQ(page.thumbTo(1), Change::None);
  EXPECT_EQ(page.thumbTo(0), Change::Page);
  EXPECT_EQ(rows(page), span(1, 5));
  expectCurrent(page, 1, 1);
}

TEST_F(TablePageTest, PageDownKeepsTheRowAndPageUpBuildsBackward) {
  open(12);
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(5);
  ASSERT_TRUE(page.build());
  ASSERT_EQ(page.selectRow(2), Change::Row);
  // The old bottom record becomes the top; the current row stays.
  EXPECT_EQ(page.pageDown(false), Change::Page);
  EXPECT_EQ(rows(page), span(5, 9));
  expectCurrent(page, 6, 2);
  // In Edit state the old bottom record becomes current.
  EXPECT_EQ(page.pageDown(true), Change::Page);
  // 9..12 is only four rows: the page is pulled down to 8..12, the current record moving along.
  EXPECT_EQ(rows(page), span(8, 12));
  expectCurrent(page, 9, 2);
  EXPECT_EQ(page.thumbPosition(), 2);
  // Page Down on the last page: the last record becomes current.
  EXPECT_EQ(page.pageDown(false), Change::Row);
  expectCurrent(page, 12, 5);
  EXPECT_EQ(page.pageDown(false), Change::None);

  // Page Up: the old top (8) becomes the bottom of a page built backward, current row kept.
  EXPECT_EQ(page.pageUp(), Change::Page);
  EXPECT_EQ(rows(page), span(4, 8));
  expectCurrent(page, 8, 5);
  ASSERT_EQ(page.selectRow(3), Change::Row);
  // Backward from 4 reaches the first record in row 2: pulled up and completed forward.
  EXPECT_EQ(page.pageUp(), Change::Page);
  EXPECT_EQ(rows(page), span(1, 5));
  expectCurrent(page, 3, 3);
  // At the first page Page Up makes the first record current, then does nothing.
  EXPECT_EQ(page.pageUp(), Change::Row);
  expectCurrent(page, 1, 1);
  EXPECT_EQ(page.pageUp(), Change::None);
}

TEST_F(TablePageTest, CurrentRowBelowALowerWindowEndsThePage) {
  open(12);
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(10);
  ASSERT_TRUE(page.build());
  ASSERT_EQ(page.selectRow(8), Change::Row);
  page.setRowsPerPage(4);
  ASSERT_TRUE(page.build());
  EXPECT_EQ(rows(page), span(5, 8));
  expectCurrent(page, 8, 4);
}

TEST_F(TablePageTest, GoingToARecord) {
  open(20);
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(5);
  ASSERT_TRUE(page.build());
  EXPECT_EQ(page.goToRecord(1), Change::None);
  EXPECT_EQ(page.goToRecord(4), Change::Row);
  expectCurrent(page, 4, 4);
  EXPECT_EQ(page.goToRecord(11), Change::Page);
  EXPECT_EQ(rows(page), span(11, 15));
  expectCurrent(page, 11, 1);
  // Near the end the page is pulled down.
  EXPECT_EQ(page.goToRecord(19), Change::Page);
  EXPECT_EQ(rows(page), span(16, 20));
  expectCurrent(page, 19, 4);
  // A record no longer in use is not gone to.
  ASSERT_TRUE(deleteRecord(*db, 7));
  EXPECT_EQ(page.goToRecord(7), Change::None);
  EXPECT_EQ(page.goToRecord(0), Change::None);
}

TEST_F(TablePageTest, ReloadLandsOnTheFirstRecordForDeletedOrMissingRecords) {
  open(20);
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(5);
  ASSERT_TRUE(page.build());
  EXPECT_TRUE(page.reload(1, 9));
  EXPECT_EQ(rows(page), span(9, 13));
  expectCurrent(page, 9, 1);
  EXPECT_FALSE(page.reload(1, 9));
  ASSERT_TRUE(deleteRecord(*db, 10));
  EXPECT_TRUE(page.reload(1, 10));  // on the free chain
  EXPECT_EQ(rows(page), span(1, 5));
  expectCurrent(page, 1, 1);
  EXPECT_TRUE(page.reload(1, 12));
  EXPECT_TRUE(page.reload(1, 0));
  expectCurrent(page, 1, 1);
  EXPECT_TRUE(page.reload(1, 12));
  EXPECT_TRUE(page.reload(1, 999));  // beyond the file
  expectCurrent(page, 1, 1);
}

TEST_F(TablePageTest, ASavedTopRecordComesBackWhenItLiesAPageOrLessBeforeTheCurrentOne) {
  open(80);
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(10);
  page.reload(1, 14);
  page.restoreTop(11);  // three rows above
  EXPECT_EQ(rows(page), span(11, 20));
  expectCurrent(page, 14, 4);

  page.reload(1, 14);
  page.restoreTop(20);  // after the current record: the current record stays the top
  EXPECT_EQ(rows(page), span(14, 23));
  expectCurrent(page, 14, 1);

  page.reload(1, 70);
  page.restoreTop(15);  // more than a page before: not taken
  expectCurrent(page, 70, 1);

  page.reload(1, 45);
  page.restoreTop(5);  // 40 rows above a window of 10: the page ends at the current record
  EXPECT_EQ(rows(page), span(36, 45));
  expectCurrent(page, 45, 10);

  ASSERT_TRUE(deleteRecord(*db, 30));
  page.reload(1, 33);
  page.restoreTop(30);  // no longer a record
  expectCurrent(page, 33, 1);
}

TEST_F(TablePageTest, FilterPassesOnlyTheRecordsItAccepts) {
  open(20);
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Flag", ConditionRow::kEqual, "Y"}}));
  ASSERT_TRUE(setFilter(*db));
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(4);
  EXPECT_FALSE(page.reload(1, 2));  // refused by the filter: the first record, which was current
  EXPECT_EQ(rows(page), span(1, 7, 2));
  expectCurrent(page, 1, 1);
  EXPECT_TRUE(page.reload(1, 5));
  EXPECT_EQ(rows(page), span(5, 11, 2));
  EXPECT_EQ(page.bottomOfPage(), Change::Row);
  EXPECT_EQ(page.lineDown(), Change::ScrolledDown);
  EXPECT_EQ(rows(page), span(7, 13, 2));
  expectCurrent(page, 13, 4);
  EXPECT_EQ(page.thumbTo(2), Change::Page);
  EXPECT_EQ(rows(page), span(13, 19, 2));
  expectCurrent(page, 19, 4);
  EXPECT_EQ(page.lineDown(), Change::None);
  EXPECT_EQ(page.pageUp(), Change::Page);
  EXPECT_EQ(rows(page), span(7, 13, 2));
  EXPECT_TRUE(db->filterActive);
}

TEST_F(TablePageTest, ARecordWrittenAtTheEdgeRebuildsThePageInsteadOfDamagingTheIndex) {
  open(12);
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(5);
  ASSERT_TRUE(page.build());
  ASSERT_EQ(page.bottomOfPage(), Change::Row);
  // Record 5 (the bottom row) is renamed R99: it moves to the end of the order.
  ASSERT_TRUE(loadRecord(*db, 5));
  db->editValues = db->currentValues;
  db->editValues[0] = "R99       ";
  int32_t record = 5;
  const WriteResult written = writeRecord(*db, record, false);
  ASSERT_TRUE(written.written);
  db->currentKey = written.newKey;
  EXPECT_EQ(page.lineDown(), Change::Page);
  EXPECT_FALSE(db->indexFile(1).damaged());
  EXPECT_EQ(rows(page), (std::vector<int32_t>{1, 2, 3, 4, 6}));
  EXPECT_EQ(page.lineDown(), Change::ScrolledDown);
  EXPECT_EQ(rows(page), (std::vector<int32_t>{2, 3, 4, 6, 7}));
  EXPECT_FALSE(db->indexFile(1).damaged());
}

TEST_F(TablePageTest, EmptyDatabase) {
  open(0);
  TablePage page(fx.ws, *db);
  page.setRowsPerPage(10);
  ASSERT_TRUE(page.build());
  EXPECT_EQ(page.filledRows(), 0);
  EXPECT_EQ(page.thumbPosition(), 0);
  for (Change c : {page.lineDown(), page.lineUp(), page.pageDown(true), page.pageUp(), page.thumbTo(0),
                   page.thumbTo(2), page.topOfPage(), page.selectRow(1)})
    EXPECT_EQ(c, Change::None);
  EXPECT_FALSE(page.reload(1, 3));
  EXPECT_EQ(db->currentRecord, 0);
}

// Counts the reads of data files: the moves of the page step through the index alone, so the
// only records read are those the window formats.
struct CountingFiles : FileSystem {
  long dataReads = 0;
  struct Handle : FileHandle {
    std::unique_ptr<FileHandle> inner;
    long* counter;
    Handle(std::unique_ptr<FileHandle> h, long* c) : inner(std::move(h)), counter(c) {}
    int64_t readAt(int64_t offset, void* buffer, size_t size) override {
      if (counter) ++*counter;
      return inner->readAt(offset, buffer, size);
    }
    int64_t writeAt(int64_t offset, const void* buffer, size_t size) override {
      return inner->writeAt(offset, buffer, size);
    }
    int64_t size() override { return inner->size(); }
    int sync() override { return inner->sync(); }
    int lock(FileLock kind) override { return inner->lock(kind); }
  };
  std::unique_ptr<FileHandle> open(const std::string& path, OpenMode mode, int& error) override {
    auto h = realFileSystem().open(path, mode, error);
    if (!h) return h;
    const bool data = path.size() > 4 && path.compare(path.size() - 4, 4, ".dta") == 0;
    return std::make_unique<Handle>(std::move(h), data ? &dataReads : nullptr);
  }
  int rename(const std::string& from, const std::string& to) override {
    return realFileSystem().rename(from, to);
  }
  int remove(const std::string& path) override { return realFileSystem().remove(path); }
  PathKind kind(const std::string& path) override { return realFileSystem().kind(path); }
  std::vector<std::string> list(const std::string& directory) override {
    return realFileSystem().list(directory);
  }
};

TEST(TablePageReads, MovesReadNoRecords) {
  TempDir dir;
  ScriptedPrompter prompter;
  CountingFiles files;
  Workspace ws(prompter, Workspace::kPageSlots, files);
  const std::string folder = dir.path().string() + "/";
  {
    auto design = constructDatabase(ws, folder, "Many", 0, 1);
    design->fields = {makeField("Name", FieldType::Character, "Genera", 12)};
    design->indexes = {makeIndex("Many", {{1, 'A'}})};
    ASSERT_TRUE(writeDesign(*design));
  }
  ASSERT_TRUE(openDatabase(ws, folder, "Many", 1));
  Database& db = *ws.database(ws.activeDatabase);
  for (int n = 1; n <= 500; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "N%05d      ", n);
    db.editValues[0] = name;
    int32_t record = 0;
    ASSERT_TRUE(writeRecord(db, record, true).written);
  }
  setIndex(db, 1);
  db.topRecord = db.currentRecord = db.firstRecord;
  db.topKey = db.currentKey = db.firstKey;
  TablePage page(ws, db);
  page.setRowsPerPage(50);
  const long before = files.dataReads;
  ASSERT_TRUE(page.build());
  EXPECT_EQ(page.pageDown(false), Change::Page);
  EXPECT_EQ(page.bottomOfPage(), Change::Row);
  EXPECT_EQ(page.lineDown(), Change::ScrolledDown);
  EXPECT_EQ(page.thumbTo(2), Change::Page);
  EXPECT_EQ(page.pageUp(), Change::Page);
  EXPECT_EQ(page.lineUp(), Change::Row);
  EXPECT_EQ(page.rowRecord(1), 402);
  EXPECT_EQ(files.dataReads, before);
  // Going to a record reads it once, to find its key.
  EXPECT_EQ(page.goToRecord(100), Change::Page);
  EXPECT_EQ(files.dataReads, before + 1);
}

}  // namespace
}  // namespace qb::test
