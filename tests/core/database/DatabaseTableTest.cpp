/*
 * Checks the record operations of an open Database against the files they leave. The tests open a
 * design, mostly the Cards one written by SetUp, then add, rewrite, delete or step through records
 * and compare the position held in the Database and, in several cases, the bytes on disk. Index
 * files are read or damaged after a close, and the Database is opened again where the effect
 * matters. Further tests cover opens that fail, the limit on open Databases, the reuse of
 * long-text blocks and the rebuilding of indexes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DatabaseFixture.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/IndexKey.h"
#include "core/database/LongText.h"
#include "core/database/Reindex.h"
#include "core/storage/IndexCheck.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

class DatabaseTableTest : public ::testing::Test {
 protected:
  DatabaseFixture fx;

  void SetUp() override {
    // Writes only the design; the data, index and extended files are made by the first open.
    // Byname orders by Name, Bycity by City descending and then Name ascending.
    ASSERT_TRUE(fx.makeDesign("Cards",
                              {makeField("Name", FieldType::Character, "Genera", 10),
                               makeField("City", FieldType::Character, "Genera", 8),
                               makeField("Notes", FieldType::Extended, "Extend", 4)},
                              {makeIndex("Byname", {{1, 'A'}}), makeIndex("Bycity", {{2, 'D'}, {1, 'A'}})}));
  }

  // The (record, key) pairs an index file holds, in key order, read from the closed file.
  std::vector<std::pair<int32_t, std::string>> entries(const std::string& file, int keyLength) {
    std::vector<std::pair<int32_t, std::string>> found;
    // The file must be closed first, and a check that finds it unsound fails the test even if the
    // pairs look right.
    const auto report = checkIndexFile(fx.dir.file(file), keyLength, [&](int32_t r, std::string_view k) {
      found.emplace_back(r, std::string(k));
    });
    EXPECT_TRUE(report.sound());
    return found;
  }
};

TEST_F(DatabaseTableTest, OpeningCreatesMissingFilesAndAnEmptyOrder) {
  Database* db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(fx.ws.activeDatabase, 1);
  EXPECT_EQ(db->recordSize, 4 + 10 + 8 + 4);
  // A key is its fields followed by the 4-byte record number: 10 + 4 for Byname, 8 + 10 + 4 for
  // Bycity.
  EXPECT_EQ(db->keyLengths[0], 14);
  EXPECT_EQ(db->keyLengths[1], 22);
  EXPECT_EQ(db->firstRecord, 0);
  EXPECT_EQ(db->lastRecord, 0);
  EXPECT_EQ(db->currentRecord, 0);
  EXPECT_EQ(db->displayWidths, (std::vector<int>{10, 8, 20}));
  for (const char* f : {"cards.dta", "byname.ndx", "bycity.ndx", "cards.ext"})
    EXPECT_TRUE(fs::exists(fx.dir.path() / f)) << f;
  EXPECT_EQ(fs::file_size(fx.dir.path() / "cards.ext"), 1268u);
  closeDatabase(fx.ws, 1);
  EXPECT_EQ(fx.ws.activeDatabase, 0);
  // An empty data file is its header alone, which takes the space of one record.
  EXPECT_EQ(readAllBytes(fx.dir.path() / "cards.dta").size(), 26u);
}

TEST_F(DatabaseTableTest, AddRewriteAndDeleteKeepEveryIndexInStep) {
  Database* db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  const int32_t smith = fx.add(*db, {"smith", "Paris"});
  const int32_t adams = fx.add(*db, {"Adams", "Rome"});
  const int32_t jones = fx.add(*db, {"Jones", "Paris"});
  EXPECT_EQ((std::vector<int32_t>{smith, adams, jones}), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(DatabaseFixture::order(*db), (std::vector<int32_t>{adams, jones, smith}));
  // City runs backwards, so Rome leads; the two Paris records then go by Name, Jones before smith.
  setIndex(*db, 2);
  EXPECT_EQ(DatabaseFixture::order(*db), (std::vector<int32_t>{adams, jones, smith}));  // Rome first

  // Rewrite Jones to Berlin: the current index (Bycity) changes its order.
  loadRecord(*db, jones);
  db->editValues = db->currentValues;
  db->editValues[1] = "Berlin  ";
  int32_t r = jones;
  WriteResult w = writeRecord(*db, r, false);
  EXPECT_TRUE(w.orderChanged);
  EXPECT_EQ(DatabaseFixture::order(*db), (std::vector<int32_t>{adams, smith, jones}));

  // A rewrite that changes no key field leaves the indexes alone: a key taken out behind its
  // back stays out.
  loadRecord(*db, adams);
  db->editValues = db->currentValues;
  db->editValues[2] = extendedValueOf(0);
  const std::string adamsKey = buildKey(*db, db->currentValues, adams, 1);
  ASSERT_TRUE(db->indexFile(1).removeEntry(adams, adamsKey));
  r = adams;
  EXPECT_FALSE(writeRecord(*db, r, false).orderChanged);
  int32_t found = 0;
  EXPECT_FALSE(db->indexFile(1).locateExact(adamsKey, found));
  // Put back by hand, or the delete and the walks below would miss Adams.
  ASSERT_TRUE(db->indexFile(1).insertEntry(adams, adamsKey));

  // A rewrite changing only a key of another index does not reorder the current one.
  setIndex(*db, 1);
  loadRecord(*db, smith);
  db->editValues = db->currentValues;
  // City is part of Bycity alone, so the entry there moves while Byname, the current index, stays
  // as it was.
  db->editValues[1] = "Athens  ";
  r = smith;
  EXPECT_FALSE(writeRecord(*db, r, false).orderChanged);

  // Deleting frees the record for the next add.
  db->currentRecord = adams;
  db->currentKey = buildKey(*db, db->currentValues, adams, 1);
  loadRecord(*db, adams);
  // The key needs Adams's own values, so it is built after loadRecord; record and key together are
  // the position the delete moves from.
  db->currentKey = buildKey(*db, db->currentValues, adams, 1);
  ASSERT_TRUE(deleteRecordAndMove(*db, adams));
  EXPECT_EQ(db->currentRecord, jones);
  EXPECT_FALSE(deleteRecord(*db, adams));  // no longer in use
  EXPECT_EQ(fx.add(*db, {"Brown", "Oslo"}), adams);
  EXPECT_EQ(db->dataFile.liveRecordCount(), 3);
  closeDatabase(fx.ws, 1);

  // The files hold exactly the keys of the live records.
  const auto byName = entries("byname.ndx", 14);
  ASSERT_EQ(byName.size(), 3u);
  EXPECT_EQ(byName[0].first, adams);  // BROWN
  // The length is passed because the key contains zero bytes. The name is in capitals and
  // blank-padded to 10, and the record number 2 follows with its highest byte first.
  EXPECT_EQ(byName[0].second, std::string("BROWN     \0\0\0\2", 14));
  EXPECT_EQ(byName[1].first, jones);
  EXPECT_EQ(byName[2].first, smith);
  const auto byCity = entries("bycity.ndx", 22);
  ASSERT_EQ(byCity.size(), 3u);
  EXPECT_EQ(byCity[0].first, adams);  // OSLO descending comes first
  EXPECT_EQ(byCity[1].first, jones);  // BERLIN
  EXPECT_EQ(byCity[2].first, smith);  // ATHENS
}

TEST_F(DatabaseTableTest, StepsStopAtTheEndsAndDeletingTheOnlyRecordEmptiesTheOrder) {
  Database* db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  const int32_t only = fx.add(*db, {"Solo", "X"});
  stepFirst(*db);
  EXPECT_EQ(db->currentRecord, only);
  EXPECT_FALSE(stepNext(*db));
  EXPECT_FALSE(stepPrevious(*db));
  ASSERT_TRUE(deleteRecordAndMove(*db, only));
  EXPECT_EQ(db->currentRecord, 0);
  EXPECT_EQ(db->firstRecord, 0);
  EXPECT_EQ(db->dataFile.liveRecordCount(), 0);
}

TEST_F(DatabaseTableTest, SteppingThroughADamagedIndexEndsAndMarksItDamaged) {
  Database* db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  for (int n = 10; n < 50; ++n) fx.add(*db, {"N" + std::to_string(n), "X"});
  EXPECT_EQ(DatabaseFixture::order(*db).size(), 40u);
  EXPECT_FALSE(db->indexFile(1).damaged());
  closeDatabase(fx.ws, fx.ws.activeDatabase);

  // 40 keys make a root over leaves; the damage goes into the first leaf of byname.ndx.
  const std::vector<unsigned char> good = readAllBytes(fx.dir.path() / "byname.ndx");
  auto le32 = [&](size_t at) {
    return static_cast<int32_t>(good[at] | good[at + 1] << 8 | good[at + 2] << 16 | good[at + 3] << 24);
  };
  // The file header holds the root's page number at byte 8 and the page size at byte 12. A page
  // starts with its item count in one byte, then the number of its leftmost child page in four.
  const size_t pageSize = good[12] | good[13] << 8;
  const int32_t root = le32(8);
  const int32_t firstLeaf = le32(pageSize * static_cast<size_t>(root) + 1);
  // A root without children would mean that all keys fit on one page, and the damage below would
  // miss its mark.
  ASSERT_GT(firstLeaf, 0);
  const size_t leafAt = pageSize * static_cast<size_t>(firstLeaf);
  struct Damage {
    const char* name;
    size_t at;
    unsigned char value;
  };
  // Items begin 5 bytes into the page and an item's key text 9 bytes into the item, so the first
  // case turns the N of the leaf's first key into z. The second gives the leaf a child, the root,
  // so a descent would go round for ever.
  for (const Damage& d : {Damage{"keys out of order: item 1 made the largest", leafAt + 5 + 9, 'z'},
                          Damage{"child pointer cycle: the leaf leading back to the root", leafAt + 1,
                                 static_cast<unsigned char>(root)}}) {
    SCOPED_TRACE(d.name);
    std::vector<unsigned char> bad = good;
    bad[d.at] = d.value;
    writeAllBytes(fx.dir.path() / "byname.ndx", bad);
    db = fx.open("Cards");
    ASSERT_NE(db, nullptr);
    int forward = 0;
    // The cap of 1000 lets the test fail instead of hang if the steps never end.
    for (stepFirst(*db); db->currentRecord != 0 && forward < 1000 && stepNext(*db);) ++forward;
    int backward = 0;
    for (stepLast(*db); db->currentRecord != 0 && backward < 1000 && stepPrevious(*db);) ++backward;
    // Forty records take 39 steps, so neither walk may go further than a whole one would.
    EXPECT_LT(forward, 40);
    EXPECT_LT(backward, 40);
    EXPECT_TRUE(db->indexFile(1).damaged());
    EXPECT_FALSE(db->indexFile(2).damaged());
    closeDatabase(fx.ws, fx.ws.activeDatabase);
  }

  // Any one changed bit in the items of the root or the first leaf (counts, page numbers, key
  // lengths and key bytes): stepping both ways ends within the items the pages hold, since each
  // step must pass a key not met before.
  const int pages = static_cast<int>(good.size() / pageSize) - 1;
  const size_t itemSize = (pageSize - 5) / 22;
  for (const int32_t page : {root, firstLeaf}) {
    const size_t base = pageSize * static_cast<size_t>(page);
    // Covers the page head and the items in use, by the count in the undamaged page; the bytes
    // behind them hold no live item.
    for (size_t at = base; at < base + 5 + good[base] * itemSize; ++at) {
      std::vector<unsigned char> bad = good;
      // Flips the lowest bit: an N in a key becomes an O, and a count of 22 becomes 23.
      bad[at] ^= 0x01;
      writeAllBytes(fx.dir.path() / "byname.ndx", bad);
      db = fx.open("Cards");
      ASSERT_NE(db, nullptr);
      int steps = 0;
      for (stepFirst(*db); db->currentRecord != 0 && steps < 10000 && stepNext(*db);) ++steps;
      for (stepLast(*db); db->currentRecord != 0 && steps < 10000 && stepPrevious(*db);) ++steps;
      // steps adds up both directions: at most 22 items on each page, twice. Page 0, the file
      // header, is not among the pages.
      ASSERT_LE(steps, 2 * 22 * pages) << "byte " << at << " changed";
      closeDatabase(fx.ws, fx.ws.activeDatabase);
    }
  }
}

TEST_F(DatabaseTableTest, DeletingTheLastRecordOfTheOrderMovesToThePreviousOne) {
  Database* db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  for (const char* name : {"B", "A", "C"}) fx.add(*db, {name, "X"});  // order: 2 A, 1 B, 3 C
  stepLast(*db);
  // The top record is set to the record about to be deleted, so the delete has to move both.
  db->topRecord = db->currentRecord;
  db->topKey = db->currentKey;
  ASSERT_EQ(db->currentRecord, 3);
  ASSERT_TRUE(deleteRecordAndMove(*db, 3));
  // Nothing follows C, so the position falls back to B, which becomes the last record too.
  EXPECT_EQ(db->currentRecord, 1);
  EXPECT_EQ(db->topRecord, 1);
  EXPECT_EQ(db->lastRecord, 1);
  EXPECT_EQ(db->currentKey, buildKey(*db, {"B         ", "X       ", extendedValueOf(0)}, 1, 1));
  // A record in the middle moves to the next one.
  fx.add(*db, {"C", "X"});
  stepFirst(*db);
  ASSERT_TRUE(stepNext(*db));
  ASSERT_EQ(db->currentRecord, 1);
  ASSERT_TRUE(deleteRecordAndMove(*db, 1));
  EXPECT_EQ(db->currentRecord, 3);
  EXPECT_EQ(db->topRecord, 3);  // the top record was deleted too and moves with it
  EXPECT_EQ(DatabaseFixture::order(*db), (std::vector<int32_t>{2, 3}));
}

TEST_F(DatabaseTableTest, AFilterNarrowsTheOrderAndOneNoRecordPassesIsSwitchedOff) {
  Database* db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  for (const char* name : {"A", "B", "C", "D", "E"})
    fx.add(*db, {name, std::string(name) == "B" || std::string(name) == "D" ? "Paris" : "Rome"});
  // Captured by reference in the search, so changing it later changes what the filter accepts.
  std::string wanted = "Paris";
  // Stands in for the condition search: walks the current index from `start`.
  fx.ws.filterSearch = [&wanted](Database& d, int32_t start, bool forward, std::string& key) -> int32_t {
    IndexFile& file = d.indexFile(d.currentIndex);
    loadRecord(d, start);
    std::string k = buildKey(d, d.currentValues, start, d.currentIndex);
    int32_t r = start;
    // Positions the index on the starting record; without its key there, there is nothing to walk
    // from.
    if (!file.locateExact(k, r)) return 0;
    for (;;) {
      loadRecord(d, r);
      if (d.currentValues[1].rfind(wanted, 0) == 0) {
        key = k;
        return r;
      }
      // Running off either end means that no record passes, which is told by 0.
      if (!(forward ? file.stepForward(r, k) : file.stepBackward(r, k))) return 0;
    }
  };
  // Set before setIndex, which finds the first and last record afresh, now through the search: 2
  // and 4, the Paris records.
  db->filterActive = true;
  setIndex(*db, 1);
  EXPECT_TRUE(db->filterActive);
  EXPECT_EQ(db->firstRecord, 2);
  EXPECT_EQ(db->lastRecord, 4);
  EXPECT_EQ(DatabaseFixture::order(*db), (std::vector<int32_t>{2, 4}));
  stepLast(*db);
  EXPECT_TRUE(stepPrevious(*db));
  EXPECT_EQ(db->currentRecord, 2);

  // No city begins with Oslo, so setIndex finds no record for the filter, clears filterActive and
  // takes the ends of the whole index.
  wanted = "Oslo";
  setIndex(*db, 1);
  EXPECT_FALSE(db->filterActive);
  EXPECT_EQ(DatabaseFixture::order(*db), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(DatabaseTableTest, AMissingIndexFileIsRebuiltFromTheDataAndTheRepairIsTold) {
  Database* db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  fx.add(*db, {"A", "B"});
  // The marker exists while the Database is open and goes with an orderly close, so the repair
  // below is due to the missing index alone.
  EXPECT_TRUE(fs::exists(fx.dir.path() / ".cards.open"));
  closeDatabase(fx.ws, 1);
  EXPECT_FALSE(fs::exists(fx.dir.path() / ".cards.open"));
  fs::remove(fx.dir.path() / "bycity.ndx");
  db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->firstRecord, 1);
  setIndex(*db, 2);
  EXPECT_EQ(db->firstRecord, 1);
  EXPECT_TRUE(fs::exists(fx.dir.path() / "bycity.ndx"));
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{std::string("Error: ") + kRepairedMessage});
}

TEST_F(DatabaseTableTest, FailedOpensLeaveNoTrace) {
  const auto before = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fx.dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  // An index file of another key length, found among otherwise missing files.
  writeAllBytes(fx.dir.path() / "bycity.ndx", std::vector<unsigned char>(400, 0));
  // A header whose page size, 291, leaves (291 - 5) / 22 = 13 bytes an item, too few for Bycity's
  // 22-byte keys. The size is stored low byte first: 35, then 1.
  std::vector<unsigned char> wrong(291, 0);
  wrong[12] = 291 & 0xFF;
  wrong[13] = 291 >> 8;
  wrong[0] = wrong[1] = wrong[2] = wrong[3] = 0xFF;
  writeAllBytes(fx.dir.path() / "bycity.ndx", wrong);
  const auto files = before();
  // Without repair (as a check opens), damaged files fail the open and stay as they were.
  auto openCards = [&] {
    return openDatabase(fx.ws, fx.folder(), "Cards", 1, OpenFailure::Tell, Access::Read).ok();
  };
  EXPECT_FALSE(openCards());
  EXPECT_EQ(before(), files);
  EXPECT_EQ(readAllBytes(fx.dir.path() / "bycity.ndx"), wrong);
  EXPECT_EQ(fx.ws.activeDatabase, 0);
  EXPECT_EQ(fx.ws.database(1), nullptr);
  ASSERT_EQ(fx.prompter.messages.size(), 1u);
  EXPECT_EQ(fx.prompter.messages[0], "Error: Unable to open this Database.");
  fs::remove(fx.dir.path() / "bycity.ndx");

  // A data file shorter than its header.
  writeAllBytes(fx.dir.path() / "cards.dta", {1, 2, 3});
  EXPECT_FALSE(openCards());
  EXPECT_EQ(readAllBytes(fx.dir.path() / "cards.dta"), (std::vector<unsigned char>{1, 2, 3}));
  // The index files are missing as well; a failed open must not have made them.
  EXPECT_FALSE(fs::exists(fx.dir.path() / "byname.ndx"));
  fs::remove(fx.dir.path() / "cards.dta");

  // An extended file shorter than its header block.
  writeAllBytes(fx.dir.path() / "Cards.EXT", std::vector<unsigned char>(100, 7));
  EXPECT_FALSE(openCards());
  EXPECT_EQ(readAllBytes(fx.dir.path() / "Cards.EXT"), std::vector<unsigned char>(100, 7));
  EXPECT_FALSE(fs::exists(fx.dir.path() / "cards.dta"));
  fs::remove(fx.dir.path() / "Cards.EXT");

  // A missing design.
  EXPECT_EQ(fx.open("Nothing"), nullptr);
  // One message from each of the three damaged opens and one for the missing design.
  EXPECT_EQ(fx.prompter.messages.size(), 4u);
}

TEST_F(DatabaseTableTest, AFailedOpenNamesItsReasonAndCanStayQuiet) {
  writeAllBytes(fx.dir.path() / "cards.dta", {1, 2, 3});
  const Status status = openDatabase(fx.ws, fx.folder(), "Cards", 1, OpenFailure::Quiet, Access::Read);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.reason(), "data file cards.dta: damaged header or shorter than its header");
  EXPECT_TRUE(fx.prompter.messages.empty());
  // This call leaves the failure mode at its default, which shows the message; the status carries
  // the precise reason that the message does not give.
  EXPECT_EQ(openDatabase(fx.ws, fx.folder(), "Nothing", 1).reason(), "design file Nothing.dsn: not found");
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Error: Unable to open this Database."});
  fs::remove(fx.dir.path() / "cards.dta");
  const Status opened = openDatabase(fx.ws, fx.folder(), "Cards", 1);
  EXPECT_TRUE(opened.ok());
  EXPECT_TRUE(opened.reason().empty());
}

TEST_F(DatabaseTableTest, TheTwentyFirstDatabaseIsRefusedAndClosingActivatesTheHighestSlot) {
  // Twenty-one Databases (a Workspace has each Database open at most once).
  const auto name = [](int i) { return "Db" + std::to_string(i); };
  for (int i = 1; i <= 21; ++i)
    ASSERT_TRUE(fx.makeDesign(name(i), {makeField("Name", FieldType::Character, "Genera", 10)}));
  for (int i = 1; i <= 20; ++i) ASSERT_NE(fx.open(name(i)), nullptr) << i;
  EXPECT_EQ(fx.ws.activeDatabase, 20);
  EXPECT_EQ(fx.open(name(21)), nullptr);
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Error: Unable to open this Database."});
  // Leaves 2, 5 and 7 open. Closing 7 then activates 5, the highest slot in use, and the next open
  // takes slot 1, the lowest free one.
  for (int s = 1; s <= 20; ++s)
    if (s != 2 && s != 5 && s != 7) closeDatabase(fx.ws, s);
  closeDatabase(fx.ws, 7);
  EXPECT_EQ(fx.ws.activeDatabase, 5);
  ASSERT_NE(fx.open(name(21)), nullptr);
  EXPECT_EQ(fx.ws.activeDatabase, 1);
}

TEST_F(DatabaseTableTest, ExtendedBlocksAreStoredFreedAndReused) {
  Database* db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  const int32_t r = fx.add(*db, {"A", "B"});
  db->editValues[2] = extendedValueOf(0);
  // Without its trailing blank and line break the text has 1259 characters, and that is the length
  // stored.
  storeExtendedText(*db, 3, r, std::string(1259, 'x') + " \r\n");
  EXPECT_EQ(extendedBlockOf(db->editValues[2]), 1);
  EXPECT_EQ(db->extendedFile.head(), 2);
  loadRecord(*db, r);
  EXPECT_EQ(extendedBlockOf(db->currentValues[2]), 1);
  EXPECT_EQ(displayValue(*db, db->currentValues, 3), std::string(17, 'x') + "...");

  auto ext = readAllBytes(fx.dir.path() / "cards.ext");
  // A header block and block 1, which starts at byte 1268. Its text begins 8 bytes in, so 1259
  // characters end at offset 1266 and the last byte stays 0.
  ASSERT_EQ(ext.size(), 2u * 1268);
  EXPECT_EQ(ext[0], 2);
  EXPECT_EQ(ext[1268 + 4] | ext[1268 + 5] << 8, 1264);
  EXPECT_EQ(ext[1268 + 6] | ext[1268 + 7] << 8, 1259);
  EXPECT_EQ(ext[1268 + 8], 'x');
  EXPECT_EQ(ext[1268 + 1266], 'x');
  EXPECT_EQ(ext[1268 + 1267], 0);

  // Blanks and line breaks only: stored as empty, the block freed and reused next.
  storeExtendedText(*db, 3, r, "  \r\n\t ");
  EXPECT_EQ(extendedBlockOf(db->editValues[2]), 0);
  EXPECT_EQ(db->extendedFile.head(), 1);
  EXPECT_EQ(displayValue(*db, db->editValues, 3), std::string(20, ' '));
  storeExtendedText(*db, 3, r, "  short text");
  EXPECT_EQ(extendedBlockOf(db->editValues[2]), 1);
  loadRecord(*db, r);
  EXPECT_EQ(displayValue(*db, db->currentValues, 3), "short text          ");

  // Freeing 3 then 5 and allocating twice gives 5, then 3.
  for (int i = 0; i < 5; ++i) allocateExtendedBlock(*db);
  // Block 1 is in use, the five new ones are 2 to 6, and the header block is counted too.
  EXPECT_EQ(db->extendedFile.blockCount(), 7);
  freeExtendedBlock(*db, 3);
  freeExtendedBlock(*db, 5);
  // Freed blocks form a chain used from its newest end; when it is empty, block 7 comes from the
  // end of the file.
  EXPECT_EQ(allocateExtendedBlock(*db), 5);
  EXPECT_EQ(allocateExtendedBlock(*db), 3);
  EXPECT_EQ(allocateExtendedBlock(*db), 7);

  // Deleting the record frees its block.
  ASSERT_TRUE(deleteRecord(*db, r));
  EXPECT_EQ(db->extendedFile.head(), 1);
  closeDatabase(fx.ws, 1);
  db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->extendedFile.head(), 1);
  // Blocks 1 to 7 have been given out, so the file would grow with 8, but the freed block 1 goes
  // first.
  EXPECT_EQ(db->extendedFile.next(), 8);
}

// A job host that asks to cancel at one step.
struct CancellingHost : JobHost {
  long cancelAt = 0;
  long step = 0;
  long total = 0;
  void setTotalSteps(long t) override { total = t; }
  void stepProgress(long done) override { step = done; }
  void setDetail(const std::string&) override {}
  // Stays true while progress stands at that step, and is false again once it moves on.
  bool cancelRequested() override { return step == cancelAt; }
};

TEST_F(DatabaseTableTest, ReindexRebuildsEveryIndexAndAsksBeforeCancelling) {
  Database* db = fx.open("Cards");
  ASSERT_NE(db, nullptr);
  for (const char* name : {"C", "A", "B"}) fx.add(*db, {name, "X"});
  // Record 2 is A, which leaves C as record 1 and B as record 3.
  ASSERT_TRUE(deleteRecord(*db, 2));
  db->indexFile(1).eraseIndexFile();  // as if the file had been lost
  ASSERT_TRUE(db->indexFile(1).createIndexFile(fx.dir.file("byname.ndx"), 14));

  CancellingHost host;
  host.cancelAt = 2;
  fx.prompter.answer = false;  // No: carry on
  EXPECT_EQ(reindex(*db, 1, 2, host), JobResult::Completed);
  // Two indexes by three records: the deleted one still counts as a step.
  EXPECT_EQ(host.total, 2 * 3);
  EXPECT_EQ(
      fx.prompter.questions,
      std::vector<std::string>{"If processing is cancelled, Indexes will not be accurate. Cancel anyway?"});
  setIndex(*db, 1);
  EXPECT_EQ(DatabaseFixture::order(*db), (std::vector<int32_t>{3, 1}));

  // The same host asks to cancel at step 2 again, and this time Yes ends the run.
  fx.prompter.answer = true;
  EXPECT_EQ(reindex(*db, 1, 1, host), JobResult::Cancelled);
}

}  // namespace
}  // namespace qb::test
