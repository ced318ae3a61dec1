#pragma once

#include <cstdint>
#include <string>

#include "core/platform/File.h"

namespace qb {

struct Database;

// The long-text file (.ext) of a Database: blocks of 1268 bytes.
//   block 0 (header)  bytes 0-3 the block to use next (head of the free chain), the rest zero
//   used block        bytes 0-3 zero, 4-5 1264, 6-7 text length, 8.. the text and a zero byte
//   free block        bytes 0-3 the next block on the free chain, the rest zero
// The chain ends at the block just past the end of the file. A new file holds only block 0
// with the head 1.
//
// The header does not follow the fixed-record header of DataFile (a data file header would put
// -1 and the record size where this file keeps its head and zeros), so blocks are transferred
// directly; the file's header is written only by the operations below, never on close.
class ExtendedFile {
 public:
  static constexpr int kBlockSize = 1268;
  static constexpr int kBufferSize = kBlockSize + 1;  // a block and a spare zero byte
  static constexpr int kLengthMarkOffset = 4;
  static constexpr int kLengthMark = 1264;
  static constexpr int kTextLengthOffset = 6;
  static constexpr int kTextOffset = 8;
  static constexpr int kMaxTextLength = 1259;

  bool create(const std::string& path);
  bool open(const std::string& path);
  void close() { m_file.close(); }
  bool isOpen() const { return m_file.isOpen(); }

  // One block transfer; false when the block could not be moved whole.
  bool readBlock(int32_t block, unsigned char* buffer);
  bool writeBlock(int32_t block, const unsigned char* buffer);
  // Blocks in the file, header included.
  int32_t blockCount() const { return m_blockCount; }

 private:
  File m_file;
  int32_t m_blockCount = 0;
};

// Opens (or, when missing, creates) the Database's extended file and its block buffer.
// False when an existing file cannot be opened or is shorter than its header, or a missing one
// cannot be created.
bool openExtendedFile(Database& db);
// Reads block `block` into extendedBuffer and returns its text (the zero-terminated text from
// byte 8, at most 1259 characters). Empty when the block cannot be read.
std::string readExtendedText(Database& db, int32_t block);
// Stores `text` as the long text of Extended field `field` of the record `record` (the current
// block number is taken from editValues): rewritten in place, put in a new block, or freed when
// the text is empty. Then the record is reloaded, the field's current value set and the record
// written back. The indexes are not touched.
void storeExtendedText(Database& db, int field, int32_t record, const std::string& text);
// Writes the block prepared in extendedBuffer into the next free block and returns its number
// (0 when the Database has no extended file or the write failed).
int32_t allocateExtendedBlock(Database& db);
// Puts block `block` on the free chain.
void freeExtendedBlock(Database& db, int32_t block);

// The block number held in an Extended field's 4 stored bytes.
int32_t extendedBlockOf(const std::string& value);
// The 4 stored bytes for a block number.
std::string extendedValueOf(int32_t block);

}  // namespace qb
