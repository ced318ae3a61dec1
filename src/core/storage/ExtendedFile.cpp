#include "core/storage/ExtendedFile.h"

#include <algorithm>
#include <cstring>

#include "core/database/Database.h"
#include "core/database/Workspace.h"
#include "core/platform/Bytes.h"
#include "core/platform/FileNames.h"

namespace qb {

bool ExtendedFile::create(const std::string& path) {
  m_blockCount = 0;
  if (!m_file.create(path)) return false;
  unsigned char header[kBlockSize] = {};
  putI32LE(header, 1);
  if (!m_file.writeAt(0, header, kBlockSize)) {
    m_file.close();
    return false;
  }
  m_blockCount = 1;
  return true;
}

bool ExtendedFile::open(const std::string& path) {
  m_blockCount = 0;
  if (!m_file.open(path)) return false;
  const int64_t length = m_file.length();
  if (length < kBlockSize) {
    m_file.close();
    return false;
  }
  m_blockCount = static_cast<int32_t>(std::min<int64_t>(length / kBlockSize, INT32_MAX - 1));
  return true;
}

bool ExtendedFile::readBlock(int32_t block, unsigned char* buffer) {
  if (block < 0 || block >= m_blockCount) return false;
  return m_file.readAt(static_cast<int64_t>(block) * kBlockSize, buffer, kBlockSize);
}

bool ExtendedFile::writeBlock(int32_t block, const unsigned char* buffer) {
  if (block < 0 || block > m_blockCount) return false;
  if (!m_file.writeAt(static_cast<int64_t>(block) * kBlockSize, buffer, kBlockSize)) return false;
  if (block == m_blockCount) ++m_blockCount;
  return true;
}

namespace {

// A chain link that does not name a block of the file or the block just past it ends the
// chain: the next block is then appended rather than a used block or the header overwritten.
int32_t checkedLink(const ExtendedFile& file, int32_t link) {
  return link >= 1 && link <= file.blockCount() ? link : file.blockCount();
}

// Reads the block after the head on the free chain into extendedNext (0 at the end of file).
void readNextLink(Database& db) {
  db.extendedNext = 0;
  if (db.extendedHead >= db.extendedFile.blockCount()) return;
  unsigned char* buffer = db.extendedBuffer.data();
  std::memset(buffer, 0, ExtendedFile::kBufferSize);
  if (db.extendedFile.readBlock(db.extendedHead, buffer))
    db.extendedNext = checkedLink(db.extendedFile, getI32LE(buffer));
  else
    db.extendedNext = db.extendedFile.blockCount();
}

}  // namespace

int32_t extendedBlockOf(const std::string& value) {
  if (value.size() < 4) return 0;
  return getI32LE(reinterpret_cast<const unsigned char*>(value.data()));
}

std::string extendedValueOf(int32_t block) {
  std::string value(4, '\0');
  putI32LE(reinterpret_cast<unsigned char*>(value.data()), block);
  return value;
}

bool openExtendedFile(Database& db) {
  db.extendedBuffer.assign(ExtendedFile::kBufferSize, 0);
  const std::string existing = findExistingFile(db.directory, db.name + ".ext");
  const bool opened = existing.empty() ? db.extendedFile.create(db.filePath(db.name, ".ext"))
                                       : db.extendedFile.open(existing);
  if (!opened) return false;
  unsigned char* buffer = db.extendedBuffer.data();
  if (!db.extendedFile.readBlock(0, buffer)) return false;
  db.extendedHead = checkedLink(db.extendedFile, getI32LE(buffer));
  readNextLink(db);
  std::memset(buffer, 0, ExtendedFile::kBufferSize);
  return true;
}

std::string readExtendedText(Database& db, int32_t block) {
  if (db.extendedBuffer.empty() || block < 1) return {};
  unsigned char* buffer = db.extendedBuffer.data();
  if (!db.extendedFile.readBlock(block, buffer)) return {};
  buffer[ExtendedFile::kBlockSize] = 0;
  const char* text = reinterpret_cast<const char*>(buffer + ExtendedFile::kTextOffset);
  return std::string(text, strnlen(text, ExtendedFile::kMaxTextLength));
}

int32_t allocateExtendedBlock(Database& db) {
  if (db.extendedBuffer.empty()) return 0;
  unsigned char* buffer = db.extendedBuffer.data();
  putI32LE(buffer, 0);
  const int32_t block = db.extendedHead;
  if (!db.extendedFile.writeBlock(block, buffer)) return 0;
  db.extendedHead = db.extendedNext != 0 ? db.extendedNext : db.extendedFile.blockCount();
  std::memset(buffer, 0, ExtendedFile::kBufferSize);
  putI32LE(buffer, db.extendedHead);
  db.extendedFile.writeBlock(0, buffer);
  readNextLink(db);
  return block;
}

void freeExtendedBlock(Database& db, int32_t block) {
  if (db.extendedBuffer.empty() || block < 1 || block >= db.extendedFile.blockCount()) return;
  unsigned char* buffer = db.extendedBuffer.data();
  std::memset(buffer, 0, ExtendedFile::kBufferSize);
  putI32LE(buffer, db.extendedHead);
  db.extendedNext = db.extendedHead;
  db.extendedHead = block;
  db.extendedFile.writeBlock(block, buffer);
  putI32LE(buffer, block);
  db.extendedFile.writeBlock(0, buffer);
}

void storeExtendedText(Database& db, int field, int32_t record, const std::string& text) {
  if (db.extendedBuffer.empty() || field < 1 || field > db.fieldCount()) return;
  std::string stored = text;
  while (!stored.empty() && (stored.back() == 0 || stored.back() == 9 || stored.back() == 10 ||
                             stored.back() == 13 || stored.back() == 32))
    stored.pop_back();
  if (stored.size() > ExtendedFile::kMaxTextLength) stored.resize(ExtendedFile::kMaxTextLength);

  FieldValue& edit = db.editValues[static_cast<size_t>(field - 1)];
  const int32_t current = extendedBlockOf(edit);
  unsigned char* buffer = db.extendedBuffer.data();
  int32_t block = current;
  std::memset(buffer, 0, ExtendedFile::kBufferSize);
  if (!stored.empty()) {
    putU16LE(buffer + ExtendedFile::kLengthMarkOffset, ExtendedFile::kLengthMark);
    putU16LE(buffer + ExtendedFile::kTextLengthOffset, static_cast<uint16_t>(stored.size()));
    std::memcpy(buffer + ExtendedFile::kTextOffset, stored.data(), stored.size());
    if (current != 0) {
      db.extendedFile.writeBlock(current, buffer);
    } else if (const int32_t fresh = allocateExtendedBlock(db); fresh != 0) {
      block = fresh;
    }
  } else {
    if (current != 0) freeExtendedBlock(db, current);
    block = 0;
  }
  edit = extendedValueOf(block);
  if (record == 0) return;
  loadRecord(db, record);
  db.currentValues[static_cast<size_t>(field - 1)] = edit;
  buildRecordImage(db, db.currentValues);
  db.dataFile.writeRecordAt(record, db.workspace->recordBuffer());
}

}  // namespace qb
