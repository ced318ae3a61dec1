#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/File.h"

namespace qb {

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
//
// The file keeps the head of the free chain, the block after it and one block buffer while it
// is open. A failed operation reports false and leaves the chain as it was in memory, so a block
// that could not be written is never handed out as written.
class ExtendedFile {
 public:
  static constexpr int kBlockSize = 1268;
  static constexpr int kBufferSize = kBlockSize + 1;  // a block and a spare zero byte
  static constexpr int kLengthMarkOffset = 4;
  static constexpr int kLengthMark = 1264;
  static constexpr int kTextLengthOffset = 6;
  static constexpr int kTextOffset = 8;
  static constexpr int kMaxTextLength = 1259;

  explicit ExtendedFile(FileSystem& fileSystem = realFileSystem()) : m_file(fileSystem) {}

  // Both read the header and the first free block's link; false when the file cannot be
  // created or opened, or is shorter than its header.
  bool create(const std::string& path);
  // A `readOnly` file is opened for reading only; every write then fails.
  bool open(const std::string& path, bool readOnly = false);
  void close();
  bool isOpen() const { return m_file.isOpen(); }
  // Puts everything written on the disk.
  bool flush() { return m_file.sync(); }

  // One block transfer; false when the block could not be moved whole. `block` must lie within
  // the file (a write may also add the block just past its end).
  bool readBlock(int32_t block, unsigned char* buffer);
  bool writeBlock(int32_t block, const unsigned char* buffer);
  // Blocks in the file, header included.
  int32_t blockCount() const { return m_blockCount; }

  // Writes `block` (kBlockSize bytes, its first four set to zero here) into the head of the
  // free chain and moves the head on. The block number, or 0 when it could not be written.
  int32_t allocateBlock(unsigned char* block);
  // Puts `block` (a used block of the file) at the head of the free chain. False when it is not
  // a block of the file or could not be written.
  bool freeBlock(int32_t block);

  // The head of the free chain and the block after it (0 before it has been read).
  int32_t head() const { return m_head; }
  int32_t next() const { return m_next; }
  // The block buffer (kBufferSize bytes, the last always zero after a read), for the one block
  // the caller is working on.
  unsigned char* buffer() { return m_buffer.data(); }
  int lastStatus() const { return m_file.lastStatus(); }

 private:
  bool readChain();
  void readNextLink();
  int32_t checkedLink(int32_t link) const;
  bool writeHead(int32_t head);

  File m_file;
  int32_t m_blockCount = 0;
  int32_t m_head = 0;
  int32_t m_next = 0;
  std::vector<unsigned char> m_buffer;
};

}  // namespace qb
