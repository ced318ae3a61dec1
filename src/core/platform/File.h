#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/platform/FileSystem.h"

namespace qb {

// An open file of a FileSystem, read and written in whole transfers at byte offsets, one
// transfer per call. Nothing throws: every call keeps its result as the last file status (an
// errno value or kNotRegularFile), and a transfer that moved fewer bytes than asked fails (a
// short write reports ENOSPC, as the disk ran full under it).
class File {
 public:
  explicit File(FileSystem& fileSystem = realFileSystem()) : m_fs(&fileSystem) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept = default;
  File& operator=(File&& other) noexcept = default;

  // Creates the file or empties an existing regular one, opened for reading and writing.
  bool create(const std::string& path);
  // Creates a file that must not exist yet, not even as a link (for temporary files).
  bool createNew(const std::string& path);
  // Opens an existing regular file, for reading and writing unless `readOnly`.
  bool open(const std::string& path, bool readOnly = false);
  void close() { m_handle.reset(); }
  bool isOpen() const { return m_handle != nullptr; }

  // Transfers exactly `size` bytes at `offset`; false when fewer were moved (the rest of the
  // buffer is then unspecified for a read).
  bool readAt(int64_t offset, void* buffer, size_t size);
  bool writeAt(int64_t offset, const void* buffer, size_t size);
  // Puts what was written on the disk (fdatasync).
  bool sync();
  // Takes an advisory lock on the whole file without waiting (see FileLock); false with
  // lastStatus() EWOULDBLOCK when another open of the file holds a conflicting one.
  bool lock(FileLock kind);

  // The file's length in bytes, or -1 when it cannot be had.
  int64_t length();

  // The error of the last failed call, 0 after a successful one.
  int lastStatus() const { return m_lastStatus; }
  FileSystem& fileSystem() const { return *m_fs; }

 private:
  bool openAs(const std::string& path, OpenMode mode);

  FileSystem* m_fs;
  std::unique_ptr<FileHandle> m_handle;
  int m_lastStatus = 0;
};

// Creates an empty file with an unpredictable name beside `target` (same folder, so a rename
// over `target` stays on one file system) and opens it in `file`; its path goes to `path`.
// The name is never a link and never an existing file. False when none could be made.
bool createTemporaryBeside(File& file, const std::string& target, std::string& path);

}  // namespace qb
