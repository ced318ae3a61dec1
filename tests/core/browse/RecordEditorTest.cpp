/*
 * Drives a record editor over real files in a temporary folder and checks both its state in memory
 * and the bytes it leaves on disk. A test adds records, makes one current with goTo and calls
 * enter; commit then changes editValues, and changeRecord, leave, insert or abort decides what
 * becomes of them. Long texts are the exception, since they reach the disk on commit. The editor
 * and the helpers share the value arrays of one Database, so the order of calls matters: add
 * overwrites editValues, and stored overwrites currentValues.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/browse/RecordEditor.h"
#include "core/database/DatabaseFixture.h"
#include "core/database/IndexKey.h"
#include "core/database/LongText.h"
#include "core/platform/Bytes.h"
#include "support/FaultyFileSystem.h"

namespace qb::test {
namespace {

using Fault = FaultyFileSystem::Fault;

// The layout of "Cards" as the files hold it: record image = 4 status bytes, then the fields
// at their widths; long-text blocks of 1268 bytes.
constexpr int kRecordSize = 4 + 10 + 10 + 8 + 4 + 8;
// The status bytes, Name, Born and Start come before the Note, which puts it at byte 32 of a
// 44-byte record.
constexpr int kNoteOffset = 4 + 10 + 10 + 8;
constexpr int kBlockSize = 1268;
// Field numbers start at 1, while the value arrays start at 0, hence the many subscripts of the
// form kName - 1.
enum Field { kName = 1, kBorn = 2, kStart = 3, kNote = 4, kCity = 5 };

// Also cuts a text that is longer than the width, so the result has exactly the stored length.
std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// A Workspace over a folder and a file system that can fail on demand, with "Cards" (Name,
// Born, Start, Note, City; index by Name) and "Towns" (Town, Zip) designed in it.
class RecordEditorTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScriptedPrompter prompter;
  FaultyFileSystem files;
  // Members are built in the order declared, so the prompter and the file system must stand before
  // the Workspace that is given them.
  Workspace ws{prompter, Workspace::kPageSlots, files};
  // A morning hour of one digit shows which time formats lead with a blank, a zero or nothing.
  FixedClock clock{LocalDateTime{2026, 12, 16, 9, 5, 7}};

  void SetUp() override {
    design(
        "Cards",
        {makeField("Name", FieldType::Character, "Genera", 10), makeField("Born", FieldType::Date, "A", 10),
         makeField("Start", FieldType::Time, "A", 8), makeField("Note", FieldType::Extended, "E", 4),
         makeField("City", FieldType::Character, "Genera", 8)},
        {makeIndex("Cards", {{kName, 'A'}})});
  }
  // Runs before the members are destroyed, so a fault still armed when a test stops early cannot
  // strike during their cleanup.
  void TearDown() override { files.clear(); }

  // A failed assertion in here ends only this function. From SetUp it also keeps the test body
  // from running; from within a test body the test goes on.
  void design(const std::string& name, const std::vector<FieldDef>& fields,
              const std::vector<IndexDef>& indexes) {
    auto db = constructDatabase(ws, dir.path().string() + "/", name, 0, 1);
    db->fields = fields;
    db->indexes = indexes;
    ASSERT_TRUE(writeDesign(*db));
  }
  // Style 1 reads and shows dates month first, style 0 day first. The check is an EXPECT because
  // an ASSERT cannot be used in a function that returns a value. The result is whichever Database
  // is active after opening.
  Database& open(const std::string& name, int dateStyle = 1) {
    EXPECT_TRUE(openDatabase(ws, dir.path().string() + "/", name, dateStyle).ok());
    return *ws.database(ws.activeDatabase);
  }
  // Adds a record of the given values (blank-padded; an Extended field empty).
  static int32_t add(Database& db, const std::vector<std::string>& values) {
    // Goes over the fields of the design, not the given values, so values left out at the end are
    // stored as empty.
    for (int f = 1; f <= db.fieldCount(); ++f) {
      const std::string given =
          static_cast<size_t>(f) <= values.size() ? values[static_cast<size_t>(f - 1)] : "";
      // An empty Extended field is four zero bytes, meaning block 0. Blanks there would read as a
      // block number other than 0.
      db.editValues[static_cast<size_t>(f - 1)] = db.field(f).type == FieldType::Extended
                                                      ? emptyValue(db.field(f))
                                                      : padded(given, db.field(f).width);
    }
    int32_t record = 0;
    EXPECT_TRUE(writeRecord(db, record, true).written);
    return record;
  }
  // Makes `record` current as browsing does.
  static void goTo(Database& db, int32_t record) {
    loadRecord(db, record);
    db.currentRecord = record;
    db.currentKey = buildKey(db, db.currentValues, record, db.currentIndex);
  }
  // Reads the record back through currentValues and so replaces what was there; call goTo again
  // before relying on the current record.
  static std::string stored(Database& db, int32_t record, int field) {
    return loadRecord(db, record) ? db.currentValues[static_cast<size_t>(field - 1)] : "<unreadable>";
  }
  // Follows the index rather than sorting the names, so a key that was not moved shows up as a
  // wrong order.
  static std::vector<std::string> namesInOrder(Database& db) {
    std::vector<std::string> names;
    for (int32_t r : DatabaseFixture::order(db)) names.push_back(stored(db, r, kName));
    return names;
  }
  std::vector<unsigned char> fileBytes(const std::string& file) { return readAllBytes(dir.path() / file); }
  // The block number the data file names for the Note of `record`, read from the bytes.
  int32_t noteBlockOnDisk(int32_t record) {
    // Record n begins at n * 44, so the Note of record 1 is at byte 44 + 32 = 76.
    const auto bytes = fileBytes("cards.dta");
    return getI32LE(bytes.data() + record * kRecordSize + kNoteOffset);
  }
};

TEST_F(RecordEditorTest, EmptyDatabaseGetsANewRecordThatGoesAgainWhenLeftBlank) {
  Database& db = open("Cards");
  RecordEditor editor(ws, db, true);
  // With no record to edit, enter adds one itself and makes it current.
  editor.enter();
  EXPECT_EQ(db.dataFile.liveRecordCount(), 1);
  EXPECT_NE(editor.editedRecord(), 0);
  EXPECT_EQ(db.currentRecord, editor.editedRecord());
  EXPECT_TRUE(editor.blank());
  // The record was never filled, so leaving deletes it and the Database is empty again.
  EXPECT_TRUE(editor.leave());
  EXPECT_EQ(db.dataFile.liveRecordCount(), 0);
  EXPECT_EQ(db.currentRecord, 0);
  EXPECT_FALSE(editor.active());

  // Typed into, the new record stays.
  editor.enter();
  const int32_t record = editor.editedRecord();
  // A single field with text is enough for the record to be kept by leave.
  ASSERT_TRUE(editor.commit(kName, "Ann"));
  EXPECT_TRUE(editor.dirty());
  EXPECT_TRUE(editor.leave());
  EXPECT_EQ(db.dataFile.liveRecordCount(), 1);
  EXPECT_EQ(stored(db, record, kName), padded("Ann", 10));
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(RecordEditorTest, CommitBringsEntriesIntoStoredForm) {
  Database& db = open("Cards");
  add(db, {"Ann"});
  goTo(db, 1);
  RecordEditor editor(ws, db, true);
  editor.enter();
  EXPECT_FALSE(editor.dirty());
  // Columns are the typed entry, the value at full field width, and the text given back to the
  // control. The last drops trailing blanks but keeps the leading blank of a time.
  struct Case {
    Field field;
    std::string typed, stored, shown;
  } cases[] = {
      {kName, "Bea", "Bea       ", "Bea"},
      {kBorn, "7/4/90", "07-04-1990", "07-04-1990"},
      {kStart, "1.30.00", " 1:30:00", " 1:30:00"},
      {kStart, "0", " 0:00:00", " 0:00:00"},
      {kCity, "a city longer than eight", "a city l", "a city l"},
      {kCity, "  \t ", "        ", ""},
  };
  // All entries go through the same editor, so a later entry for a field replaces an earlier one:
  // the blank City must clear "a city l".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(editor.commit(c.field, c.typed));
    EXPECT_EQ(db.editValues[c.field - 1], c.stored);
    EXPECT_EQ(editor.editorText(c.field), c.shown);
  }
  EXPECT_TRUE(editor.dirty());
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(RecordEditorTest, RefusedDatesAndTimesAreAskedForAgainAndCancelEmptiesTheField) {
  Database& db = open("Cards");
  add(db, {"Ann", "01-02-1990", " 1:00:00"});
  goTo(db, 1);
  RecordEditor editor(ws, db, true);
  editor.enter();

  // Month 13 is refused, the scripted answer is accepted, and it is stored in the month-first form
  // with two-digit parts. The prompt offers the refused text again, limited to the field width.
  prompter.answers = {std::string("12/1/1990")};
  ASSERT_TRUE(editor.commit(kBorn, "13-01-1990"));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].caption, "Invalid Date Entry");
  EXPECT_EQ(prompter.asked[0].prompt, "New Date:  (in format mm-dd-yyyy)");
  EXPECT_EQ(prompter.asked[0].text, "13-01-1990");
  EXPECT_EQ(prompter.asked[0].limit, 10);
  EXPECT_EQ(db.editValues[kBorn - 1], "12-01-1990");

  // Asked until accepted; Cancel leaves blanks.
  prompter.answers = {std::string("99-99-9999")};
  // The scripted answer is refused too, and with no answer left the next prompt counts as Cancel.
  // That makes two prompts, three with the earlier one. Commit still returns true, as an emptied
  // field is a valid outcome.
  ASSERT_TRUE(editor.commit(kBorn, "13-01-1990"));
  EXPECT_EQ(prompter.asked.size(), 3u);
  EXPECT_EQ(db.editValues[kBorn - 1], std::string(10, ' '));

  // 75 minutes are refused, and with no scripted answer the first prompt is already cancelled.
  ASSERT_TRUE(editor.commit(kStart, "1:75:00"));
  ASSERT_EQ(prompter.asked.size(), 4u);
  EXPECT_EQ(prompter.asked[3].caption, "Invalid Time Entry");
  EXPECT_EQ(prompter.asked[3].prompt, "New Time:   (in format hh:mm:ss)");
  EXPECT_EQ(db.editValues[kStart - 1], std::string(8, ' '));

  // The prompt names the program's date setting.
  RecordEditor international(ws, db, false);
  // Both editors work on the editValues of the same Database, so the first must finish before the
  // second enters.
  editor.leave();
  international.enter();
  // The Database was opened month first, so the entry is refused as before; only the wording
  // follows the flag given to the constructor.
  ASSERT_TRUE(international.commit(kBorn, "13-01-1990"));
  EXPECT_EQ(prompter.asked.back().prompt, "New Date:  (in format dd.mm.yyyy)");
}

TEST_F(RecordEditorTest, ExtendedTextIsWrittenAtOnceAndAnEmptyTextFreesItsBlock) {
  Database& db = open("Cards");
  const int32_t record = add(db, {"Ann"});
  goTo(db, record);
  RecordEditor editor(ws, db, true);
  editor.enter();

  // The zero is added as a character because a literal would end at it. Blanks, tabs, line ends
  // and the zero after "second" must all be trimmed, while the line break inside the text stays.
  const std::string text = std::string("First line\r\nsecond") + " \t\r\n" + '\0' + "\n  ";
  ASSERT_TRUE(editor.writeExtendedText(kNote, text));
  EXPECT_TRUE(editor.dirty());  // the field now names a block
  const int32_t block = extendedBlockOf(db.editValues[kNote - 1]);
  ASSERT_NE(block, 0);
  // The data file names the block at once, before the record is written back.
  EXPECT_EQ(noteBlockOnDisk(record), block);
  auto ext = fileBytes("cards.ext");
  // Block n occupies the bytes from n * 1268 up to (n + 1) * 1268, so the file must reach at least
  // the end of this block.
  ASSERT_GE(ext.size(), static_cast<size_t>((block + 1) * kBlockSize));
  const unsigned char* head = ext.data() + block * kBlockSize;
  EXPECT_EQ(getU16LE(head), 0);
  EXPECT_EQ(getU16LE(head + 2), 0);
  EXPECT_EQ(getU16LE(head + 4), 1264);
  // The fourth word is the text length after trimming: 10 + 2 + 6 = 18.
  EXPECT_EQ(getU16LE(head + 6), 18);
  // The text starts at byte 8. Comparing 19 bytes includes the zero that follows it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head + 8), 19),
            std::string("First line\r\nsecond") + '\0');
  EXPECT_EQ(editor.editorText(kNote), "First line\r\nsecond");

  // A new text goes over the same block.
  ASSERT_TRUE(editor.commit(kNote, "Shorter"));
  EXPECT_EQ(extendedBlockOf(db.editValues[kNote - 1]), block);
  ext = fileBytes("cards.ext");
  EXPECT_EQ(getU16LE(ext.data() + block * kBlockSize + 6), 7);

  // Emptied: the field and the record name no block, and the block is free for the next text.
  ASSERT_TRUE(editor.commit(kNote, " \r\n"));
  EXPECT_EQ(db.editValues[kNote - 1], std::string(4, '\0'));
  EXPECT_EQ(noteBlockOnDisk(record), 0);
  // The editor must leave before add is called, because add fills the same editValues.
  EXPECT_TRUE(editor.leave());
  const int32_t other = add(db, {"Bea"});
  goTo(db, other);
  editor.enter();
  ASSERT_TRUE(editor.commit(kNote, "reuses the block"));
  EXPECT_EQ(extendedBlockOf(db.editValues[kNote - 1]), block);
}

TEST_F(RecordEditorTest, ChangeOfRecordWritesOnlyADirtyRecordAndDeletesABlankOne) {
  Database& db = open("Cards");
  const int32_t ann = add(db, {"Ann", "", "", "", "Oslo"});
  const int32_t bea = add(db, {"Bea"});
  const int32_t cid = add(db, {"Cid"});
  goTo(db, ann);
  RecordEditor editor(ws, db, true);
  editor.enter();
  EXPECT_EQ(editor.editedRecord(), ann);
  EXPECT_EQ(editor.previousRecord(), 0);

  // Clean: nothing is written.
  const int writesBefore = files.writes();
  goTo(db, bea);
  ASSERT_TRUE(editor.changeRecord());
  EXPECT_EQ(files.writes(), writesBefore);
  EXPECT_EQ(editor.previousRecord(), ann);
  EXPECT_EQ(editor.editedRecord(), bea);
  EXPECT_EQ(db.editValues[kName - 1], padded("Bea", 10));

  // Dirty: written back, keys moved with it.
  ASSERT_TRUE(editor.commit(kName, "Zed"));
  // Loading Cid changes currentValues only; the typed "Zed" is still in editValues for
  // changeRecord to write to Bea's record.
  goTo(db, cid);
  ASSERT_TRUE(editor.changeRecord());
  EXPECT_EQ(stored(db, bea, kName), padded("Zed", 10));
  // The new name changes the index key, which moves the record from the middle of the order to its
  // end.
  EXPECT_TRUE(editor.orderChanged());
  EXPECT_EQ(editor.previousRecord(), bea);
  EXPECT_FALSE(editor.dirty());
  EXPECT_EQ(namesInOrder(db),
            (std::vector<std::string>{padded("Ann", 10), padded("Cid", 10), padded("Zed", 10)}));

  // Emptied: deleted, and nothing to copy from.
  goTo(db, ann);
  ASSERT_TRUE(editor.changeRecord());
  // Ann also has a city, so both fields must be emptied before the record counts as blank.
  ASSERT_TRUE(editor.commit(kName, ""));
  ASSERT_TRUE(editor.commit(kCity, ""));
  EXPECT_TRUE(editor.blank());
  goTo(db, cid);
  ASSERT_TRUE(editor.changeRecord());
  EXPECT_FALSE(isLiveRecord(db, ann));
  // Ann was the record edited last, but a deleted record cannot serve as a source for copying.
  EXPECT_EQ(editor.previousRecord(), 0);
  EXPECT_EQ(db.dataFile.liveRecordCount(), 2);

  // Record 0 as the new current record: the top record is taken.
  db.topRecord = db.firstRecord;
  db.topKey = db.firstKey;
  db.currentRecord = 0;
  ASSERT_TRUE(editor.changeRecord());
  EXPECT_EQ(editor.editedRecord(), db.firstRecord);
  EXPECT_EQ(db.currentRecord, db.firstRecord);
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(RecordEditorTest, AbortKeepsTheStoredRecordAndRemovesANewOne) {
  Database& db = open("Cards");
  const int32_t ann = add(db, {"Ann"});
  goTo(db, ann);
  RecordEditor editor(ws, db, true);
  editor.enter();
  ASSERT_TRUE(editor.commit(kName, "Changed"));
  ASSERT_TRUE(editor.commit(kCity, "Lima"));
  // Commits of ordinary fields have reached editValues only, so abort can drop them without
  // touching the file.
  EXPECT_TRUE(editor.abort());
  EXPECT_EQ(stored(db, ann, kName), padded("Ann", 10));
  EXPECT_EQ(stored(db, ann, kCity), padded("", 8));
  EXPECT_EQ(db.dataFile.liveRecordCount(), 1);

  goTo(db, ann);
  // The first abort ended the editing, so the editor has to enter again before it can insert.
  editor.enter();
  ASSERT_TRUE(editor.insert());
  const int32_t fresh = editor.editedRecord();
  EXPECT_EQ(db.dataFile.liveRecordCount(), 2);
  // An inserted record already exists in the data file, so abort has to delete it and return to
  // the record that was current before.
  EXPECT_TRUE(editor.abort());
  EXPECT_FALSE(isLiveRecord(db, fresh));
  EXPECT_EQ(db.dataFile.liveRecordCount(), 1);
  EXPECT_EQ(db.currentRecord, ann);
}

TEST_F(RecordEditorTest, InsertWritesTheOldRecordAndAddsOneEmptyRecordOnlyOnce) {
  Database& db = open("Cards");
  const int32_t ann = add(db, {"Ann"});
  add(db, {"Bea"});
  goTo(db, ann);
  db.currentRow = 1;
  RecordEditor editor(ws, db, true);
  editor.enter();
  ASSERT_TRUE(editor.commit(kCity, "Oslo"));
  // Insert first writes the dirty record, then adds the empty one and places it at the top of the
  // table, in row 1.
  ASSERT_TRUE(editor.insert());
  EXPECT_EQ(stored(db, ann, kCity), padded("Oslo", 8));
  EXPECT_EQ(editor.previousRecord(), ann);
  const int32_t fresh = editor.editedRecord();
  EXPECT_EQ(db.dataFile.liveRecordCount(), 3);
  EXPECT_EQ(db.currentRecord, fresh);
  EXPECT_EQ(db.topRecord, fresh);
  EXPECT_EQ(db.currentRow, 1);
  // The key is that of the empty values with the new record number, so browsing can continue from
  // a record without a name.
  EXPECT_EQ(db.currentKey, buildKey(db, db.editValues, fresh, 1));
  // A fresh record is dirty and blank at once. Blank decides when it is left, otherwise the empty
  // record would stay.
  EXPECT_TRUE(editor.dirty());
  EXPECT_TRUE(editor.blank());

  EXPECT_FALSE(editor.insert());  // still blank: no second record
  EXPECT_EQ(db.dataFile.liveRecordCount(), 3);
  EXPECT_EQ(editor.editedRecord(), fresh);

  // Moving away from it removes it again.
  goTo(db, ann);
  // The refused second insert did not disturb the first new record, which is still recognised as
  // blank and deleted.
  ASSERT_TRUE(editor.changeRecord());
  EXPECT_FALSE(isLiveRecord(db, fresh));
  EXPECT_EQ(db.dataFile.liveRecordCount(), 2);
}

TEST_F(RecordEditorTest, DeletingMovesToTheNextOrAtTheEndToThePreviousRecord) {
  Database& db = open("Cards");
  const int32_t ann = add(db, {"Ann"});
  const int32_t bea = add(db, {"Bea"});
  const int32_t cid = add(db, {"Cid"});
  // A marker that points at the record must be reset when the record is deleted, or it would name
  // a record that is gone.
  db.markers[3] = bea;
  goTo(db, bea);
  RecordEditor editor(ws, db, true);
  editor.enter();
  // Gives Bea a block of her own, so that the deletion has one to release.
  ASSERT_TRUE(editor.commit(kNote, "a note"));
  const int32_t block = extendedBlockOf(db.editValues[kNote - 1]);
  ASSERT_TRUE(editor.removeEdited());
  EXPECT_EQ(editor.editedRecord(), cid);  // the next one
  EXPECT_EQ(db.currentRecord, cid);
  EXPECT_EQ(db.markers[3], 0);
  EXPECT_EQ(editor.previousRecord(), 0);
  EXPECT_FALSE(editor.dirty());
  // Its block went back to the free chain: the next text takes it.
  ASSERT_TRUE(editor.commit(kNote, "another"));
  EXPECT_EQ(extendedBlockOf(db.editValues[kNote - 1]), block);

  ASSERT_TRUE(editor.removeEdited());  // Cid was the last: Ann
  EXPECT_EQ(editor.editedRecord(), ann);
  EXPECT_EQ(db.editValues[kName - 1], padded("Ann", 10));
  // The result tells whether a record is left to edit, not whether the deletion worked: the last
  // record is gone although this is false.
  EXPECT_FALSE(editor.removeEdited());  // the only one
  EXPECT_EQ(db.currentRecord, 0);
  EXPECT_EQ(db.dataFile.liveRecordCount(), 0);
  // Leaving with no edited record succeeds and adds nothing.
  EXPECT_TRUE(editor.leave());
  EXPECT_EQ(db.dataFile.liveRecordCount(), 0);
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(RecordEditorTest, CopyRecordGivesTheLongTextABlockOfItsOwn) {
  Database& db = open("Cards");
  const int32_t ann = add(db, {"Ann", "07-04-1990", "", "", "Oslo"});
  const int32_t bea = add(db, {"Bea"});
  goTo(db, ann);
  RecordEditor editor(ws, db, true);
  editor.enter();
  // Nothing to copy before another record was edited.
  EXPECT_EQ(editor.copyRecord(kName), "Ann");
  EXPECT_EQ(editor.copyField(kCity), "Oslo");
  EXPECT_FALSE(editor.dirty());

  ASSERT_TRUE(editor.commit(kNote, "Ann's note"));
  const int32_t annBlock = extendedBlockOf(db.editValues[kNote - 1]);

  goTo(db, bea);
  // Writes Ann's record and makes it the source for the copy calls that follow.
  ASSERT_TRUE(editor.changeRecord());
  EXPECT_EQ(editor.copyField(kCity), "Oslo");
  EXPECT_EQ(db.editValues[kCity - 1], padded("Oslo", 8));
  // Only the text is handed over. Taking Ann's block number into the field would leave two records
  // naming one block, and a change or deletion in one would hit the other.
  EXPECT_EQ(editor.copyField(kNote), "Ann's note");
  EXPECT_EQ(db.editValues[kNote - 1], std::string(4, '\0'));  // written into its own block on commit

  // Copies all the fields and returns the text of the one asked for, here Born. The long text is
  // written at once to a new block, which the data file names before the record is left.
  EXPECT_EQ(editor.copyRecord(kBorn), "07-04-1990");
  EXPECT_EQ(db.editValues[kName - 1], padded("Ann", 10));
  const int32_t beaBlock = extendedBlockOf(db.editValues[kNote - 1]);
  EXPECT_NE(beaBlock, 0);
  EXPECT_NE(beaBlock, annBlock);
  EXPECT_EQ(noteBlockOnDisk(bea), beaBlock);
  EXPECT_EQ(readExtendedText(db, beaBlock), "Ann's note");

  // Changing the copy leaves the original alone.
  ASSERT_TRUE(editor.commit(kNote, "Bea's own"));
  EXPECT_EQ(readExtendedText(db, annBlock), "Ann's note");
  ASSERT_TRUE(editor.leave());
  EXPECT_EQ(stored(db, bea, kName), padded("Ann", 10));
  EXPECT_EQ(readExtendedText(db, noteBlockOnDisk(bea)), "Bea's own");
}

TEST_F(RecordEditorTest, InsertDateAndTimeFollowTheFieldAndTheDateSetting) {
  design("Times",
         {makeField("Text", FieldType::Character, "Genera", 12), makeField("Day", FieldType::Date, "A", 10),
          makeField("Note", FieldType::Extended, "E", 4), makeField("A", FieldType::Time, "A", 8),
          makeField("B", FieldType::Time, "B", 5), makeField("C", FieldType::Time, "C", 8),
          makeField("D", FieldType::Time, "D", 6), makeField("E", FieldType::Time, "E", 9),
          makeField("F", FieldType::Time, "F", 10), makeField("Short", FieldType::Character, "Genera", 4)},
         {makeIndex("Times", {{1, 'A'}})});
  // The same design is opened once with month-first and once with day-first dates.
  for (int style : {1, 0}) {
    SCOPED_TRACE(style);
    Database& db = open("Times", style);
    add(db, {"x"});
    goTo(db, 1);
    RecordEditor editor(ws, db, true);
    // Replaces the clock before any date or time is asked for, so the expected texts are fixed.
    editor.setClock(clock);
    editor.enter();
    const bool us = style == 1;
    EXPECT_EQ(editor.dateText(1), us ? "12-16-2026" : "16.12.2026");
    EXPECT_EQ(editor.dateText(3), us ? "12-16-2026" : "16.12.2026");
    // The field has four characters, so the text is cut to fit: "12-1" or "16.1".
    EXPECT_EQ(editor.dateText(10), us ? "12-1" : "16.1");
    // A Date field takes the stored form; it is shown in the form the Database reads back.
    EXPECT_EQ(editor.dateText(2), us ? "12-16-2026" : "16.12.2026");
    ASSERT_TRUE(editor.commit(2, editor.dateText(2)));
    // The stored form is month first under both settings, so the day-first entry 16.12.2026 is
    // turned round on commit.
    EXPECT_EQ(db.editValues[1], "12-16-2026");

    EXPECT_EQ(editor.timeText(1), "9:05:07");
    EXPECT_EQ(editor.timeText(3), "09:05:07");
    EXPECT_EQ(editor.timeText(10), "9:05");
    // The formats differ in their leading unit. For format C, 9 hours and 5 minutes become 9 * 60
    // + 5 = 545 minutes; formats D to F begin with 0 days.
    const std::pair<int, std::string> times[] = {
        {4, " 9:05:07"},   // hours leading
        {5, " 9:05"},      // hours and minutes
        {6, "  545:07"},   // minutes leading
        {7, "  0:09"},     // days and hours
        {8, "  0:09:05"},  // days, hours, minutes
        {9, "0:09:05:07"},
    };
    for (const auto& [field, text] : times) {
      EXPECT_EQ(editor.timeText(field), text) << "field " << field;
      // What Insert Time puts in is an entry the field accepts as it stands.
      ASSERT_TRUE(editor.commit(field, editor.timeText(field)));
      EXPECT_EQ(db.editValues[static_cast<size_t>(field - 1)], padded(text, db.field(field).width));
    }
    EXPECT_TRUE(prompter.asked.empty());
    // Drops the edits so that record 1 keeps its stored values for the second pass.
    editor.abort();
    // Must come last in the pass, since the number is read from db; the next pass opens the files
    // again with the other date setting.
    closeDatabase(ws, db.databaseNumber);
  }
}

TEST_F(RecordEditorTest, RestoreGivesTheStoredValueBack) {
  Database& db = open("Cards");
  const int32_t ann = add(db, {"Ann"});
  goTo(db, ann);
  RecordEditor editor(ws, db, true);
  editor.enter();
  ASSERT_TRUE(editor.commit(kNote, "kept"));
  ASSERT_TRUE(editor.commit(kName, "Typed"));
  // The typed name was never written, so the stored one can replace it in editValues. The Note was
  // written on commit, which is why restoring it below gives "kept" and not an empty text.
  EXPECT_EQ(editor.restore(kName), "Ann");
  EXPECT_EQ(db.editValues[kName - 1], padded("Ann", 10));
  EXPECT_EQ(editor.copyField(kNote), "kept");  // no previous record: unchanged
  EXPECT_EQ(editor.restore(kNote), "kept");
  EXPECT_EQ(editor.extendedText(), "kept");
}

TEST_F(RecordEditorTest, LookupTakesTheSlaveFieldIntoTheMasterField) {
  design("Towns",
         {makeField("Zip", FieldType::Character, "Genera", 5),
          makeField("Town", FieldType::Character, "Genera", 12)},
         {makeIndex("Towns", {{1, 'A'}})});
  Database& towns = open("Towns");
  const int32_t lima = add(towns, {"15001", "Lima"});
  // Opened after Towns so that Cards is the active Database; the reference to Towns stays in use
  // as the slave.
  Database& db = open("Cards");
  const int32_t ann = add(db, {"Ann"});
  goTo(db, ann);
  RecordEditor editor(ws, db, true);
  editor.enter();
  // Record 0 stands for no choice made: the result is empty and the master field keeps its value.
  EXPECT_EQ(editor.takeLookup(towns, 0, 2, kCity), "");  // Abort in the slave: nothing changes
  EXPECT_FALSE(editor.dirty());
  // Town is 12 wide and City 8, so the value is fitted to the master field. Only that field
  // changes.
  EXPECT_EQ(editor.takeLookup(towns, lima, 2, kCity), "Lima");
  EXPECT_EQ(db.editValues[kCity - 1], padded("Lima", 8));
  EXPECT_EQ(db.editValues[kName - 1], padded("Ann", 10));
  ASSERT_TRUE(editor.leave());
  EXPECT_EQ(stored(db, ann, kCity), padded("Lima", 8));
}

TEST_F(RecordEditorTest, AFailedWriteIsReportedAndTheRecordOnDiskStaysWhole) {
  Database& db = open("Cards");
  const int32_t ann = add(db, {"Ann", "", "", "", "Oslo"});
  const int32_t bea = add(db, {"Bea"});
  goTo(db, ann);
  RecordEditor editor(ws, db, true);
  editor.enter();
  ASSERT_TRUE(editor.commit(kNote, "old text"));
  const int32_t block = extendedBlockOf(db.editValues[kNote - 1]);

  // The rewrite on a change of record.
  ASSERT_TRUE(editor.commit(kName, "Changed"));
  // Armed right before the call under test so that the next write is the one that fails; goTo in
  // between only reads.
  files.failWrite(1, Fault::DiskFull);
  goTo(db, bea);
  EXPECT_FALSE(editor.changeRecord());
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_NE(prompter.messages[0].find("Error: "), std::string::npos);
  EXPECT_NE(prompter.messages[0].find("cards.dta"), std::string::npos) << prompter.messages[0];
  EXPECT_NE(prompter.messages[0].find("No space left on device"), std::string::npos) << prompter.messages[0];
  // The fault is removed before the checks, so they read the files undisturbed.
  files.clear();
  EXPECT_EQ(stored(db, ann, kName), padded("Ann", 10));
  EXPECT_EQ(stored(db, ann, kCity), padded("Oslo", 8));
  EXPECT_EQ(noteBlockOnDisk(ann), block);

  // A long text whose new block cannot be written keeps the field's old value.
  goTo(db, ann);
  ASSERT_TRUE(editor.changeRecord());
  goTo(db, bea);
  ASSERT_TRUE(editor.changeRecord());
  files.failWrite(1, Fault::DiskFull);
  EXPECT_FALSE(editor.commit(kNote, "a text for Bea"));
  files.clear();
  // Messages add up over the test, so this is the second failure reported.
  EXPECT_EQ(prompter.messages.size(), 2u);
  EXPECT_NE(prompter.messages[1].find("No space left on device"), std::string::npos) << prompter.messages[1];
  // The field must not name a block that was never completed; it stays at block 0, as the record
  // on disk does.
  EXPECT_EQ(db.editValues[kNote - 1], std::string(4, '\0'));
  EXPECT_EQ(noteBlockOnDisk(bea), 0);

  // Emptying a text whose record cannot be written: the field still names the block the record
  // names, so the block is neither freed under the record nor lost.
  goTo(db, ann);
  // Ann is edited again because her record names a block, which the emptying below tries to
  // release.
  ASSERT_TRUE(editor.changeRecord());
  files.failWrite(1, Fault::DiskFull);
  EXPECT_FALSE(editor.commit(kNote, ""));
  files.clear();
  EXPECT_EQ(prompter.messages.size(), 3u);
  EXPECT_EQ(extendedBlockOf(db.editValues[kNote - 1]), block);
  EXPECT_EQ(noteBlockOnDisk(ann), block);
  EXPECT_EQ(readExtendedText(db, block), "old text");
  goTo(db, bea);
  ASSERT_TRUE(editor.changeRecord());
  prompter.messages.clear();

  // The add of Insert Record, and the rewrite when leaving.
  files.failWrite(1, Fault::DiskFull);
  EXPECT_FALSE(editor.insert());
  files.clear();
  EXPECT_EQ(prompter.messages.size(), 1u);
  // The failed add leaves no half-made record behind, and the editor falls back to an existing
  // one.
  EXPECT_EQ(db.dataFile.liveRecordCount(), 2);
  EXPECT_EQ(editor.editedRecord(), db.currentRecord);
  ASSERT_NE(editor.editedRecord(), 0);
  const int32_t edited = editor.editedRecord();
  // Read from the file instead of written out, so the check holds for whichever record the editor
  // returned to.
  const std::string before = stored(db, edited, kCity);
  goTo(db, edited);
  ASSERT_TRUE(editor.commit(kCity, "Quito"));
  files.failWrite(1, Fault::DiskFull);
  // Leaving reports failure when the rewrite fails, and the city on disk is still the earlier one.
  EXPECT_FALSE(editor.leave());
  files.clear();
  EXPECT_EQ(prompter.messages.size(), 2u);
  EXPECT_EQ(stored(db, edited, kCity), before);
}

}  // namespace
}  // namespace qb::test
