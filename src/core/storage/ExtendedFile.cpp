#include "core/storage/ExtendedFile.h"

#include <algorithm>
#include <cstring>

#include "core/platform/Bytes.h"

namespace qb {

bool ExtendedFile::create(const std::string& path) {
  close();
  if (!m_file.create(path)) return false;
  unsigned char header[kBlockSize] = {};
  putI32LE(header, 1);
  if (!m_file.writeAt(0, header, kBlockSize)) {
    m_file.close();
    return false;
  }
  m_blockCount = 1;
  return readChain();
}

bool ExtendedFile::open(const std::string& path, bool readOnly) {
  close();
  if (!m_file.open(path, readOnly)) return false;
  const int64_t length = m_file.length();
  if (length < kBlockSize) {
    m_file.close();
    return false;
  }
  m_blockCount = static_cast<int32_t>(std::min<int64_t>(length / kBlockSize, INT32_MAX - 1));
  return readChain();
}

void ExtendedFile::close() {
  m_file.close();
  m_blockCount = m_head = m_next = 0;
  m_buffer.clear();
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

// A chain link that does not name a block of the file or the block just past it ends the
// chain: the next block is then appended rather than a used block or the header overwritten.
int32_t ExtendedFile::checkedLink(int32_t link) const {
  return link >= 1 && link <= m_blockCount ? link : m_blockCount;
}

bool ExtendedFile::readChain() {
  m_buffer.assign(kBufferSize, 0);
  if (!readBlock(0, m_buffer.data())) {
    close();
    return false;
  }
  m_head = checkedLink(getI32LE(m_buffer.data()));
  readNextLink();
  std::memset(m_buffer.data(), 0, kBufferSize);
  return true;
}

// Reads the block after the head on the free chain (0 at the end of file).
void ExtendedFile::readNextLink() {
  m_next = 0;
  if (m_head >= m_blockCount) return;
  unsigned char link[kBlockSize] = {};
  m_next = readBlock(m_head, link) ? checkedLink(getI32LE(link)) : m_blockCount;
}

bool ExtendedFile::writeHead(int32_t head) {
  unsigned char header[kBlockSize] = {};
  putI32LE(header, head);
  return writeBlock(0, header);
}

int32_t ExtendedFile::allocateBlock(unsigned char* block) {
  if (!isOpen()) return 0;
  putI32LE(block, 0);
  const int32_t taken = m_head;
  if (!writeBlock(taken, block)) return 0;
  const int32_t head = m_next != 0 ? m_next : m_blockCount;
  // Until the header names the new head, the block stays at the head of the chain in memory
  // and on disk: it is written but not given out, so nothing can come to name it.
  if (!writeHead(head)) return 0;
  m_head = head;
  readNextLink();
  return taken;
}

bool ExtendedFile::freeBlock(int32_t block) {
  if (!isOpen() || block < 1 || block >= m_blockCount) return false;
  unsigned char link[kBlockSize] = {};
  putI32LE(link, m_head);
  if (!writeBlock(block, link) || !writeHead(block)) return false;
  m_next = m_head;
  m_head = block;
  return true;
}

}  // namespace qb
