#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qb {

// The one way the engine reaches files: every open, transfer, size, sync, rename, remove and
// folder listing goes through a FileSystem, so a test can put a faulty one in its place. The
// Workspace holds the one its Databases use; code without a Workspace uses realFileSystem().
//
// Errors are errno values, plus kNotRegularFile for a path that names (or links to) something
// other than a regular file: a folder, a FIFO, a device or a socket is never read, written,
// emptied or created over.

inline constexpr int kNotRegularFile = 0x10000;

enum class OpenMode {
  Read,       // an existing regular file, for reading only
  ReadWrite,  // an existing regular file, for reading and writing
  Create,     // an existing regular file emptied, or a new one; reading and writing
  CreateNew,  // a new file where nothing of that name exists, not even a link (O_EXCL|O_NOFOLLOW)
};

enum class PathKind { Missing, Regular, Directory, Other };

// An advisory lock on a whole open file, as flock(2) takes it: any number of Shared locks, or one
// Exclusive lock, per file. It belongs to the open file (two opens of one path, even in one
// process, are two holders) and ends when that file is closed or its process ends, so a crash
// never leaves a stale lock.
enum class FileLock { None, Shared, Exclusive };

// An open file. Transfers are at byte offsets, one system call each (EINTR retried).
class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Bytes moved (a read may return fewer at the end of the file), or -errno.
  virtual int64_t readAt(int64_t offset, void* buffer, size_t size) = 0;
  virtual int64_t writeAt(int64_t offset, const void* buffer, size_t size) = 0;
  // The length in bytes, or -errno.
  virtual int64_t size() = 0;
  // Puts the data written so far on the disk (fdatasync); 0 or errno.
  virtual int sync() = 0;
  // Takes `kind` without waiting (None releases it); 0, EWOULDBLOCK when another holder has a
  // lock that conflicts, or errno.
  virtual int lock(FileLock kind) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Null on failure, with `error` set.
  virtual std::unique_ptr<FileHandle> open(const std::string& path, OpenMode mode, int& error) = 0;
  // 0 or errno. rename replaces `to` in one step.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  // What `path` names, links followed.
  virtual PathKind kind(const std::string& path) = 0;
  // The names in `directory` ("." for the empty path), without "." and ".."; empty when it
  // cannot be listed.
  virtual std::vector<std::string> list(const std::string& directory) = 0;
  // Folders: make one (EEXIST when something of that name exists), remove an empty one, and put
  // a folder's entries (files made, renamed or removed in it) on the disk. 0 or errno. They reach
  // the operating system's folders unless overridden, so a FileSystem that only watches or fails
  // file transfers need not repeat them.
  virtual int makeDirectory(const std::string& path);
  virtual int removeDirectory(const std::string& path);
  virtual int syncDirectory(const std::string& path);
};

// The operating system's files (POSIX).
FileSystem& realFileSystem();

// A short English reason for an error of the FileSystem ("No space left on device", "not a
// regular file").
std::string fileErrorText(int error);

}  // namespace qb
