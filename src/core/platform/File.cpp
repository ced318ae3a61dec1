/*
 * Wraps a FileSystem handle so that each operation returns a plain result and leaves its reason in
 * m_lastStatus. Creating and opening go through openAs, which fills m_handle; transfers, sync,
 * lock and length need that handle and report EBADF without it. createTemporaryBeside builds on
 * createNew to claim a fresh name.
 */
#include "core/platform/File.h"

#include <cerrno>
#include <random>

namespace qb {

bool File::openAs(const std::string& path, OpenMode mode) {
  // Closed first, so a failed open leaves no file open rather than the earlier one.
  close();
  m_handle = m_fs->open(path, mode, m_lastStatus);
  if (m_handle) m_lastStatus = 0;
  return m_handle != nullptr;
}

bool File::create(const std::string& path) { return openAs(path, OpenMode::Create); }
bool File::createNew(const std::string& path) { return openAs(path, OpenMode::CreateNew); }

bool File::open(const std::string& path, bool readOnly) {
  return openAs(path, readOnly ? OpenMode::Read : OpenMode::ReadWrite);
}

bool File::readAt(int64_t offset, void* buffer, size_t size) {
  if (!m_handle || offset < 0) {
    m_lastStatus = EBADF;
    return false;
  }
  const int64_t n = m_handle->readAt(offset, buffer, size);
  // The handle reports an error as a negated errno; a short read returns false with status 0,
  // which tells it from an error.
  m_lastStatus = n < 0 ? static_cast<int>(-n) : 0;
  return n == static_cast<int64_t>(size);
}

bool File::writeAt(int64_t offset, const void* buffer, size_t size) {
  if (!m_handle || offset < 0) {
    m_lastStatus = EBADF;
    return false;
  }
  const int64_t n = m_handle->writeAt(offset, buffer, size);
  m_lastStatus = n < 0 ? static_cast<int>(-n) : (n == static_cast<int64_t>(size) ? 0 : ENOSPC);
  return n == static_cast<int64_t>(size);
}

bool File::sync() {
  if (!m_handle) {
    m_lastStatus = EBADF;
    return false;
  }
  m_lastStatus = m_handle->sync();
  return m_lastStatus == 0;
}

bool File::lock(FileLock kind) {
  if (!m_handle) {
    m_lastStatus = EBADF;
    return false;
  }
  m_lastStatus = m_handle->lock(kind);
  return m_lastStatus == 0;
}

int64_t File::length() {
  if (!m_handle) {
    m_lastStatus = EBADF;
    return -1;
  }
  const int64_t n = m_handle->size();
  m_lastStatus = n < 0 ? static_cast<int>(-n) : 0;
  return n < 0 ? -1 : n;
}

bool createTemporaryBeside(File& file, const std::string& target, std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device entropy;
  std::mt19937_64 draw((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string suffix = ".";
    // sizeof counts the closing NUL, so minus 1 leaves the 36 letters and digits.
    for (int i = 0; i < 12; ++i) suffix += kLetters[draw() % (sizeof kLetters - 1)];
    path = target + suffix + ".tmp";
    if (file.createNew(path)) return true;
    // Only a name already taken earns another draw, up to 16 in all; any other error ends the
    // loop.
    if (file.lastStatus() != EEXIST) break;
  }
  path.clear();
  return false;
}

}  // namespace qb
