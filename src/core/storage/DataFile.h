#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/File.h"

namespace qb {

// A file of fixed-size records: the data file of a Database and, below the page cache, every
// index file. Record 0 is the header:
//   bytes 0-3   firstFree   int32, first record on the free chain, -1 when empty
//   bytes 4-7   freeCount   int32, records on the free chain
//   bytes 8-11  rootPage    int32, root page of an index file, 0 in a data file
//   bytes 12-13 recordSize  uint16, the size of every record, header included
//   the rest of record 0 is zero.
// Record k starts at byte k * recordSize. A freed record holds the next free record's number in
// its first four bytes (-1 ends the chain); records in use start with four zero bytes.
//
// The header is held in memory while the file is open and written by flush() and closeFile(),
// so a file that is never closed keeps the header of its last flush or close. Every transfer
// reports whether it reached the file; the error is kept in lastStatus(). An operation that
// fails changes nothing in memory (a record not written is not taken from the free chain), so
// the header written later still describes the file.
class DataFile {
 public:
  static constexpr int kHeaderBytes = 14;
  static constexpr int kFirstFreeOffset = 0;
  static constexpr int kFreeCountOffset = 4;
  static constexpr int kRootPageOffset = 8;
  static constexpr int kRecordSizeOffset = 12;
  static constexpr int kMinRecordSize = kHeaderBytes;
  static constexpr int kMaxRecordSize = 65535;

  explicit DataFile(FileSystem& fileSystem = realFileSystem()) : m_file(fileSystem) {}
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  DataFile(DataFile&&) = default;
  DataFile& operator=(DataFile&&) = default;

  // Creates the file (truncating an existing one) with a fresh header: empty free chain, root 0.
  // Fails when the file cannot be created or the size cannot hold the header. With a `lock`, the
  // file must not exist yet (so nothing another holder of the lock wrote is emptied) and is
  // locked before its header is written; lastStatus() is EWOULDBLOCK when the lock was refused.
  bool createFile(const std::string& path, int recordSize, FileLock lock = FileLock::None);
  // Opens an existing file and reads its header. The stored record size is kept but not
  // compared: the file is read and written in units of `recordSize`. A `readOnly` file is opened
  // for reading only and never written, not even its header at close. A `lock` is taken before
  // the header is read; when it is refused the file is closed again with lastStatus()
  // EWOULDBLOCK.
  bool openFile(const std::string& path, int recordSize, bool readOnly = false,
                FileLock lock = FileLock::None);
  // Writes the header record (unless the file is read-only) and closes the file; false when the
  // header could not be written (the file is closed all the same).
  bool closeFile();
  // Closes the file without writing its header (for a file about to be deleted).
  void abandonFile() { m_file.close(); }
  // Writes the header record and puts everything written on the disk (nothing for a read-only
  // file).
  bool flush();
  bool isOpen() const { return m_file.isOpen(); }
  bool isReadOnly() const { return m_readOnly; }

  // One record transfer at record number `record`; `buffer` holds recordSize() bytes. A failed
  // read leaves the buffer as it was; a negative record number fails.
  bool readRecordAt(int32_t record, unsigned char* buffer);
  bool writeRecordAt(int32_t record, const unsigned char* buffer);

  // `count` consecutive records from `first` in one transfer; `buffer` holds count * recordSize()
  // bytes. False (buffer contents unspecified) when any of them could not be read whole.
  bool readRecordsAt(int32_t first, int32_t count, unsigned char* buffer);
  // Writes `count` consecutive records from `first` (inside the file or just past its end) in
  // one transfer; false when they could not all be written.
  bool writeRecordsAt(int32_t first, int32_t count, const unsigned char* buffer);
  // Writes `count` records at the end of the file in one transfer, leaving the free chain alone;
  // the first record's number, or 0 (nothing counted as written) when the write failed.
  int32_t appendRecords(int32_t count, const unsigned char* buffer);

  // A record number for a new record: the most recently freed one, else the end of the file.
  // 0 when the free chain's next link cannot be read (nothing changes then).
  int32_t reserveRecord();
  // A record number past the end of the file, leaving the free chain alone.
  int32_t reserveAtEnd() { return m_recordCount++; }
  // reserveRecord(), then writes `buffer` there. 0 when it could not be written; the record
  // then stays free.
  int32_t insertRecord(const unsigned char* buffer);
  // Puts `record` on the free chain; the file never shrinks. False (nothing changed) when the
  // link could not be written or `record` is not a record of the file.
  bool releaseRecord(int32_t record);

  // Records in the file, header included: one more than the highest record number used.
  int32_t recordCount() const { return m_recordCount; }
  // Records in use: recordCount - freeCount - 1.
  int32_t liveRecordCount() const { return m_recordCount - m_freeCount - 1; }

  int recordSize() const { return m_unit; }
  int32_t firstFree() const { return m_firstFree; }
  int32_t freeCount() const { return m_freeCount; }
  int32_t rootPage() const { return m_rootPage; }
  void setRootPage(int32_t page) { m_rootPage = page; }
  // The record size stored in the header (may differ from recordSize() in a foreign file).
  uint16_t storedRecordSize() const { return m_storedRecordSize; }
  int lastStatus() const { return m_file.lastStatus(); }
  FileSystem& fileSystem() const { return m_file.fileSystem(); }

 private:
  void clear();
  bool writeHeader();
  int64_t offsetOf(int32_t record) const { return static_cast<int64_t>(record) * m_unit; }

  File m_file;
  int32_t m_firstFree = 0;
  int32_t m_freeCount = 0;
  int32_t m_rootPage = 0;
  uint16_t m_storedRecordSize = 0;
  int32_t m_recordCount = 0;
  int m_unit = 0;
  bool m_readOnly = false;
  // Scratch record for the header, free-chain links and reads that must not touch the caller's
  // buffer on failure; sized to this file's records, so record sizes are not limited by it.
  std::vector<unsigned char> m_scratch;
};

}  // namespace qb
