#include "core/storage/DataFile.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>

#include "core/platform/Bytes.h"

namespace qb {

void DataFile::clear() {
  m_file.close();
  m_firstFree = 0;
  m_freeCount = 0;
  m_rootPage = 0;
  m_storedRecordSize = 0;
  m_recordCount = 0;
  m_unit = 0;
  m_readOnly = false;
}

bool DataFile::createFile(const std::string& path, int recordSize, FileLock lock) {
  clear();
  if (recordSize < kMinRecordSize || recordSize > kMaxRecordSize) return false;
  if (!(lock == FileLock::None ? m_file.create(path) : m_file.createNew(path))) return false;
  if (lock != FileLock::None && !m_file.lock(lock)) {
    m_file.close();  // keeps the lock's error as the last status
    m_file.fileSystem().remove(path);
    return false;
  }
  m_unit = recordSize;
  m_scratch.assign(static_cast<size_t>(recordSize), 0);
  m_firstFree = -1;
  m_freeCount = 0;
  m_rootPage = 0;
  m_storedRecordSize = static_cast<uint16_t>(recordSize);
  if (!writeHeader()) {
    m_file.close();
    return false;
  }
  m_recordCount = 1;
  return true;
}

bool DataFile::openFile(const std::string& path, int recordSize, bool readOnly, FileLock lock) {
  clear();
  if (recordSize < kMinRecordSize || recordSize > kMaxRecordSize) return false;
  if (!m_file.open(path, readOnly)) return false;
  // The header is read only once the lock is held, so it is the one the last writer left.
  if (lock != FileLock::None && !m_file.lock(lock)) {
    m_file.close();  // keeps the lock's error as the last status
    return false;
  }
  m_readOnly = readOnly;
  m_unit = recordSize;
  m_scratch.assign(static_cast<size_t>(recordSize), 0);
  // A file shorter than its header reads as all zeros rather than leftovers.
  m_file.readAt(0, m_scratch.data(), m_scratch.size());
  m_firstFree = getI32LE(&m_scratch[kFirstFreeOffset]);
  m_freeCount = getI32LE(&m_scratch[kFreeCountOffset]);
  m_rootPage = getI32LE(&m_scratch[kRootPageOffset]);
  m_storedRecordSize = getU16LE(&m_scratch[kRecordSizeOffset]);
  const int64_t length = m_file.length();
  const int64_t records = length < 0 ? 0 : length / recordSize;
  // Record 0 is the header even in a file too short to hold it, so no record is ever given
  // number 0.
  m_recordCount = static_cast<int32_t>(std::clamp<int64_t>(records, 1, INT32_MAX));
  return true;
}

bool DataFile::writeHeader() {
  std::fill(m_scratch.begin(), m_scratch.end(), 0);
  putI32LE(&m_scratch[kFirstFreeOffset], m_firstFree);
  putI32LE(&m_scratch[kFreeCountOffset], m_freeCount);
  putI32LE(&m_scratch[kRootPageOffset], m_rootPage);
  putU16LE(&m_scratch[kRecordSizeOffset], m_storedRecordSize);
  return m_file.writeAt(0, m_scratch.data(), m_scratch.size());
}

bool DataFile::closeFile() {
  if (!m_file.isOpen()) return true;
  const bool written = m_readOnly || writeHeader();
  m_file.close();
  return written;
}

bool DataFile::flush() { return m_file.isOpen() && (m_readOnly || (writeHeader() && m_file.sync())); }

bool DataFile::readRecordAt(int32_t record, unsigned char* buffer) {
  if (record < 0 || !m_file.isOpen()) return false;
  if (!m_file.readAt(offsetOf(record), m_scratch.data(), m_scratch.size())) return false;
  std::memcpy(buffer, m_scratch.data(), m_scratch.size());
  return true;
}

bool DataFile::writeRecordAt(int32_t record, const unsigned char* buffer) {
  if (record < 0 || !m_file.isOpen()) return false;
  assert(m_unit >= kMinRecordSize);
  return m_file.writeAt(offsetOf(record), buffer, static_cast<size_t>(m_unit));
}

bool DataFile::readRecordsAt(int32_t first, int32_t count, unsigned char* buffer) {
  if (first < 0 || count < 0 || !m_file.isOpen()) return false;
  return m_file.readAt(offsetOf(first), buffer, static_cast<size_t>(count) * static_cast<size_t>(m_unit));
}

bool DataFile::writeRecordsAt(int32_t first, int32_t count, const unsigned char* buffer) {
  if (first < 0 || count <= 0 || !m_file.isOpen()) return false;
  if (!m_file.writeAt(offsetOf(first), buffer, static_cast<size_t>(count) * static_cast<size_t>(m_unit)))
    return false;
  m_recordCount = std::max(m_recordCount, first + count);
  return true;
}

int32_t DataFile::appendRecords(int32_t count, const unsigned char* buffer) {
  if (count <= 0 || !m_file.isOpen() || count > INT32_MAX - m_recordCount) return 0;
  const int32_t first = m_recordCount;
  if (!m_file.writeAt(offsetOf(first), buffer, static_cast<size_t>(count) * static_cast<size_t>(m_unit)))
    return 0;
  m_recordCount += count;
  return first;
}

int32_t DataFile::reserveRecord() {
  // A chain link outside the file (a damaged header or record) would hand out the header or a
  // record past the end; the chain is abandoned instead and the file grows.
  if (m_firstFree != -1 && (m_firstFree < 1 || m_firstFree >= m_recordCount)) {
    m_firstFree = -1;
    m_freeCount = 0;
  }
  if (m_firstFree == -1) return m_recordCount++;
  const int32_t record = m_firstFree;
  std::fill(m_scratch.begin(), m_scratch.end(), 0);
  m_scratch[0] = m_scratch[1] = m_scratch[2] = m_scratch[3] = 0xFF;
  // A record cut short by the end of the file ends the chain; a read the system refused gives
  // nothing out.
  if (!m_file.readAt(offsetOf(record), m_scratch.data(), m_scratch.size()) && m_file.lastStatus() != 0)
    return 0;
  m_firstFree = getI32LE(m_scratch.data());
  m_freeCount = m_freeCount > 0 ? m_freeCount - 1 : 0;
  return record;
}

int32_t DataFile::insertRecord(const unsigned char* buffer) {
  const int32_t firstFree = m_firstFree, freeCount = m_freeCount, recordCount = m_recordCount;
  const int32_t record = reserveRecord();
  if (record != 0 && writeRecordAt(record, buffer)) return record;
  m_firstFree = firstFree;
  m_freeCount = freeCount;
  m_recordCount = recordCount;
  return 0;
}

bool DataFile::releaseRecord(int32_t record) {
  if (record < 1 || record >= m_recordCount) return false;
  // The rest of a freed record has no meaning; zeros keep whatever it held out of the chain.
  std::fill(m_scratch.begin(), m_scratch.end(), 0);
  putI32LE(m_scratch.data(), m_firstFree);
  if (!m_file.writeAt(offsetOf(record), m_scratch.data(), m_scratch.size())) return false;
  m_firstFree = record;
  ++m_freeCount;
  return true;
}

}  // namespace qb
