/*
 * Copies one file in blocks after checking that the target disk has room, and works out progress
 * as a percentage. copyFile compares sizes, moves the data through descriptors that close
 * themselves, removes the target if the copy fails, and last passes on the source's time and
 * permissions.
 */
#include "setup/FileCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace qb::setup {
namespace {

// A file descriptor closed on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // A copy would close the same descriptor twice.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }
  // Closes now and says whether the last writes reached the file.
  bool close() {
    int fd = m_fd;
    // Cleared first so that the destructor does not close the number again, which may by then
    // belong to another file.
    m_fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int m_fd;
};

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // write may take only part of the data, so the rest is offered again.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

ssize_t readSome(int fd, char* data, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, data, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool copyBlocks(int in, int out, const std::function<void(std::uintmax_t)>& onBlock) {
  std::array<char, kCopyBlockSize> block;
  for (;;) {
    ssize_t got = readSome(in, block.data(), block.size());
    if (got < 0) return false;
    if (got == 0) return true;
    if (!writeAll(out, block.data(), static_cast<std::size_t>(got))) return false;
    if (onBlock) onBlock(static_cast<std::uintmax_t>(got));
  }
}

}  // namespace

std::uintmax_t freeSpaceOnDisk(const fs::path& folder) {
  std::error_code error;
  fs::space_info info = fs::space(folder, error);
  // A failed query counts as no space, so copyFile then reports kNoRoom unless the replaced file
  // is large enough.
  return error ? 0 : info.available;
}

CopyOutcome copyFile(const fs::path& from, const fs::path& to, const FreeSpaceQuery& freeSpace,
                     const std::function<void(std::uintmax_t)>& onBlock) {
  std::error_code error;
  std::uintmax_t size = fs::file_size(from, error);
  if (error) return CopyOutcome::kFailed;
  std::uintmax_t replaced = fs::is_regular_file(to, error) ? fs::file_size(to, error) : 0;
  // A failed file_size returns the largest value, which would wrap the sum below.
  if (error) replaced = 0;
  std::uintmax_t free = freeSpace ? freeSpace(to.parent_path()) : freeSpaceOnDisk(to.parent_path());
  // Truncating the old file frees its space: 200 free plus 150 replaced is enough for 300.
  if (free + replaced < size) return CopyOutcome::kNoRoom;

  fs::file_status status = fs::status(from, error);
  if (error) return CopyOutcome::kFailed;
  Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return CopyOutcome::kFailed;
  // A read-only file left by an earlier installation is replaced all the same.
  if (replaced > 0) fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, error);
  // A newly created file stays private to the owner until the source's permissions are set at the
  // end.
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (out.get() < 0) return CopyOutcome::kFailed;
  bool copied = copyBlocks(in.get(), out.get(), onBlock);
  // close() stands first so that it runs even when copying has failed.
  copied = out.close() && copied;
  if (!copied) {
    // Half a program is worse than none: it would start and crash.
    fs::remove(to, error);
    return CopyOutcome::kFailed;
  }
  // Failing to carry over the time or permissions does not undo the copy.
  fs::file_time_type time = fs::last_write_time(from, error);
  if (!error) fs::last_write_time(to, time, error);
  fs::permissions(to, status.permissions() & fs::perms::mask, error);
  return CopyOutcome::kCopied;
}

int CopyProgress::percent() const {
  if (m_total == 0) return 0;
  // Rounds down and stops at 100: 150 of 400 gives 37.
  return static_cast<int>(std::min<std::uintmax_t>(100, m_copied * 100 / m_total));
}

}  // namespace qb::setup
