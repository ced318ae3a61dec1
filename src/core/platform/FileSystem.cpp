/*
 * Carries out the FileSystem interface with POSIX calls, turning each failed call into an errno
 * value or a null, empty or Missing result. PosixFileSystem::open checks and prepares a
 * descriptor, then hands it to a PosixFile, which owns it and closes it when destroyed. The folder
 * methods of the base class forward to the one shared PosixFileSystem.
 */
#include "core/platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qb {
namespace {

class PosixFile final : public FileHandle {
 public:
  explicit PosixFile(int fd) : m_fd(fd) {}
  ~PosixFile() override { ::close(m_fd); }
  // Copying is barred because two objects would close the same descriptor.
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  int64_t readAt(int64_t offset, void* buffer, size_t size) override {
    ssize_t n;
    do {
      n = ::pread(m_fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    // The count and the error share one return value, so errno is negated: 0 or more is bytes
    // moved, and the count can be less than asked.
    return n < 0 ? -errno : n;
  }
  int64_t writeAt(int64_t offset, const void* buffer, size_t size) override {
    ssize_t n;
    do {
      n = ::pwrite(m_fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -errno : n;
  }
  int64_t size() override {
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 ? st.st_size : -errno;
  }
  int sync() override { return ::fdatasync(m_fd) == 0 ? 0 : errno; }
  int lock(FileLock kind) override {
    // flock rather than fcntl record locks: closing another descriptor of the same file in this
    // process does not drop it, and a lock held by any other open of the file conflicts.
    const int operation = kind == FileLock::None     ? LOCK_UN
                          : kind == FileLock::Shared ? LOCK_SH | LOCK_NB
                                                     : LOCK_EX | LOCK_NB;
    int result;
    do {
      result = ::flock(m_fd, operation);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
  }

 private:
  int m_fd;
};

int openFlags(OpenMode mode) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer before it can be refused.
  const int common = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::Read:
      return common | O_RDONLY;
    case OpenMode::ReadWrite:
      return common | O_RDWR;
    // O_TRUNC is left out on purpose: open() empties the file itself once it knows what it has
    // opened.
    case OpenMode::Create:
      return common | O_RDWR | O_CREAT;
    case OpenMode::CreateNew:
      return common | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return common | O_RDONLY;
}

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<FileHandle> open(const std::string& path, OpenMode mode, int& error) override {
    const int fd = ::open(path.c_str(), openFlags(mode), 0644);
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    // Checked on the open descriptor, so what was checked is what is used; emptying waits
    // until the file is known to be a regular one.
    struct stat st {};
    // From here each step runs only while error is 0, so the first failure is the one reported,
    // and success leaves error at 0.
    error = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : kNotRegularFile);
    if (error == 0 && mode == OpenMode::Create && st.st_size != 0 && ::ftruncate(fd, 0) != 0) error = errno;
    if (error == 0) {
      // The flag was needed only for opening. The current flags are read first so that clearing it
      // keeps the others.
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    }
    // No PosixFile owns the descriptor yet, so it has to be closed by hand on this path.
    if (error != 0) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd);
  }

  int rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

  PathKind kind(const std::string& path) override {
    struct stat st {};
    // Any stat failure counts as Missing, including a dangling link or a folder that may not be
    // searched.
    if (::stat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISREG(st.st_mode)) return PathKind::Regular;
    return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::Other;
  }

  std::vector<std::string> list(const std::string& directory) override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
      // The name is copied at once because the next readdir may reuse the entry's storage.
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
  }

  int makeDirectory(const std::string& path) override { return ::mkdir(path.c_str(), 0755) == 0 ? 0 : errno; }

  int removeDirectory(const std::string& path) override { return ::rmdir(path.c_str()) == 0 ? 0 : errno; }

  int syncDirectory(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // The result is fixed before close, which could change errno.
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
  }
};

}  // namespace

// PosixFileSystem overrides all three folder methods; without its override, the forwarding call
// would come straight back here and recurse without end.
int FileSystem::makeDirectory(const std::string& path) { return realFileSystem().makeDirectory(path); }

int FileSystem::removeDirectory(const std::string& path) { return realFileSystem().removeDirectory(path); }

int FileSystem::syncDirectory(const std::string& path) { return realFileSystem().syncDirectory(path); }

FileSystem& realFileSystem() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  static PosixFileSystem system;
  return system;
}

std::string fileErrorText(int error) {
  // This value is no errno, so strerror would have no text for it.
  if (error == kNotRegularFile) return "not a regular file";
  if (error == 0) return "no error";
  return std::strerror(error);
}

}  // namespace qb
