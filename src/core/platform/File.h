#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qb {

// An open file read and written in whole transfers at byte offsets (pread/pwrite), one
// transfer per call. Nothing throws: every call keeps the operating system's result as the
// last file status, and a transfer that moved fewer bytes than asked reports it.
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Creates the file or truncates an existing one, opened for reading and writing.
  bool create(const std::string& path);
  // Opens an existing file for reading and writing.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return m_fd >= 0; }

  // Transfers exactly `size` bytes at `offset`; false when fewer were moved (the rest of the
  // buffer is then unspecified for a read).
  bool readAt(int64_t offset, void* buffer, size_t size);
  bool writeAt(int64_t offset, const void* buffer, size_t size);

  // The file's length in bytes, or -1 when it cannot be had.
  int64_t length();

  // errno of the last failed call, 0 after a successful one.
  int lastStatus() const { return m_lastStatus; }

 private:
  int m_fd = -1;
  int m_lastStatus = 0;
};

// Test seam: makes the Nth write from now (1 = the next) and every one after it fail as a full
// disk would, until cleared with 0. Only tests set it.
void injectWriteFailureAfter(int writes);

}  // namespace qb
