/*
 * Keeps long texts in blocks of a separate file, while the record holds only a 4-byte block
 * number. storeExtendedText fills the extended file's buffer, writes the block, and then has
 * writeFieldValue put the number into the record. Reading, storing and allocating share that one
 * buffer, so its content does not outlast the next of these calls.
 */
#include "core/database/LongText.h"

#include <cstring>

#include "core/database/Database.h"
#include "core/database/Workspace.h"
#include "core/platform/Bytes.h"
#include "core/platform/FileNames.h"

namespace qb {

int32_t extendedBlockOf(const std::string& value) {
  // A value too short to hold a number counts as no text. The low byte comes first: 2C 01 00 00 is
  // block 300.
  if (value.size() < 4) return 0;
  return getI32LE(reinterpret_cast<const unsigned char*>(value.data()));
}

std::string extendedValueOf(int32_t block) {
  std::string value(4, '\0');
  putI32LE(reinterpret_cast<unsigned char*>(value.data()), block);
  return value;
}

bool openExtendedFile(Database& db) {
  const std::string existing = findExistingFile(db.directory, db.name + ".ext", db.workspace->fileSystem());
  return existing.empty() ? db.extendedFile.create(db.filePath(db.name, ".ext"))
                          : db.extendedFile.open(existing, db.access == Access::Read);
}

std::string readExtendedText(Database& db, int32_t block) {
  if (!db.extendedFile.isOpen() || block < 1) return {};
  unsigned char* buffer = db.extendedFile.buffer();
  if (!db.extendedFile.readBlock(block, buffer)) return {};
  // Puts a zero just past the block, so a text that fills it still ends there.
  buffer[ExtendedFile::kBlockSize] = 0;
  const char* text = reinterpret_cast<const char*>(buffer + ExtendedFile::kTextOffset);
  return std::string(text, strnlen(text, ExtendedFile::kMaxTextLength));
}

int32_t allocateExtendedBlock(Database& db) {
  if (!db.extendedFile.isOpen()) return 0;
  unsigned char* buffer = db.extendedFile.buffer();
  const int32_t block = db.extendedFile.allocateBlock(buffer);
  // The buffer is cleared only after allocateBlock has used it, so callers must fill it before
  // allocating and not rely on it afterwards.
  std::memset(buffer, 0, ExtendedFile::kBufferSize);
  return block;
}

bool freeExtendedBlock(Database& db, int32_t block) { return db.extendedFile.freeBlock(block); }

namespace {

// Trailing blanks, tabs, line ends and zero bytes are not kept.
std::string storedText(const std::string& text) {
  std::string stored = text;
  // Trimming comes before cutting, so trailing blanks do not use up the length limit. A text of
  // blanks alone becomes empty, which frees its block.
  while (!stored.empty() && (stored.back() == 0 || stored.back() == 9 || stored.back() == 10 ||
                             stored.back() == 13 || stored.back() == 32))
    stored.pop_back();
  if (stored.size() > ExtendedFile::kMaxTextLength) stored.resize(ExtendedFile::kMaxTextLength);
  return stored;
}

// Sets field `field` of record `record` on disk to `value`.
bool writeFieldValue(Database& db, int field, int32_t record, const FieldValue& value) {
  // Record 0 has nothing on disk to update, so this counts as success.
  if (record == 0) return true;
  // Reloading means that only this field changes on disk; unsaved edits to other fields stay in
  // editValues.
  if (!loadRecord(db, record)) return false;
  db.currentValues[static_cast<size_t>(field - 1)] = value;
  buildRecordImage(db, db.currentValues);
  return db.dataFile.writeRecordAt(record, db.workspace->recordBuffer());
}

}  // namespace

bool storeExtendedText(Database& db, int field, int32_t record, const std::string& text) {
  if (!db.extendedFile.isOpen() || field < 1 || field > db.fieldCount()) return false;
  const std::string stored = storedText(text);
  FieldValue& edit = db.editValues[static_cast<size_t>(field - 1)];
  const int32_t current = extendedBlockOf(edit);

  if (stored.empty()) {
    edit = extendedValueOf(0);
    if (!writeFieldValue(db, field, record, edit)) return false;
    // A block that cannot be freed is only lost space; the record no longer names it.
    return current == 0 || freeExtendedBlock(db, current);
  }

  unsigned char* buffer = db.extendedFile.buffer();
  // Clears what an earlier text left behind, which would otherwise be written out after a shorter
  // one.
  std::memset(buffer, 0, ExtendedFile::kBufferSize);
  putU16LE(buffer + ExtendedFile::kLengthMarkOffset, ExtendedFile::kLengthMark);
  putU16LE(buffer + ExtendedFile::kTextLengthOffset, static_cast<uint16_t>(stored.size()));
  std::memcpy(buffer + ExtendedFile::kTextOffset, stored.data(), stored.size());
  if (current != 0) {
    const bool written = db.extendedFile.writeBlock(current, buffer);
    // The record is written even if the block write failed, because writeFieldValue stands before
    // the &&; the result still reports the failure.
    return writeFieldValue(db, field, record, edit) && written;
  }
  const int32_t fresh = allocateExtendedBlock(db);
  if (fresh == 0) {
    // The edit value still holds block 0 here, so the record is written as having no text.
    writeFieldValue(db, field, record, edit);
    return false;
  }
  edit = extendedValueOf(fresh);
  if (writeFieldValue(db, field, record, edit)) return true;
  // The record does not name the new block: give it back and leave the field as it was.
  freeExtendedBlock(db, fresh);
  // This path is reached only when the field had no block before, so 0 restores its earlier state.
  edit = extendedValueOf(0);
  return false;
}

}  // namespace qb
