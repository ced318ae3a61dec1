/*
 * Copies one file's bytes, and separately its permissions and times, and asks how much room a file
 * system has. copyFileInto moves the data through a 64 KiB buffer and syncs the target at the end,
 * so an empty result means the sync succeeded too.
 */
#include "core/platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace qb {

std::string copyFileInto(FileSystem& fileSystem, const std::string& from, File& to) {
  constexpr size_t kChunk = 1 << 16;
  const size_t slash = from.find_last_of('/');
  const std::string name = slash == std::string::npos ? from : from.substr(slash + 1);
  File source(fileSystem);
  const auto sourceFailure = [&] {
    // A failure that leaves the status at 0 would read "no error", so it is reported as EIO.
    return name + ": " + fileErrorText(source.lastStatus() != 0 ? source.lastStatus() : EIO);
  };
  if (!source.open(from, true)) return sourceFailure();
  const int64_t length = source.length();
  if (length < 0) return sourceFailure();
  std::vector<unsigned char> buffer(kChunk);
  // The length is taken once: 150000 bytes go as 65536, 65536 and 18928.
  for (int64_t at = 0; at < length;) {
    const size_t size = static_cast<size_t>(std::min<int64_t>(length - at, static_cast<int64_t>(kChunk)));
    if (!source.readAt(at, buffer.data(), size)) return sourceFailure();
    if (!to.writeAt(at, buffer.data(), size)) return fileErrorText(to.lastStatus());
    at += static_cast<int64_t>(size);
  }
  if (!to.sync()) return fileErrorText(to.lastStatus());
  return {};
}

int64_t availableSpace(const std::string& path) {
  struct statvfs info {};
  if (::statvfs(path.empty() ? "." : path.c_str(), &info) != 0) return -1;
  // f_bavail counts blocks of f_frsize bytes; both are widened before multiplying so the product
  // is formed in 64 bits.
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

int copyFileAttributes(const std::string& from, const std::string& to) {
  struct stat source {};
  if (::stat(from.c_str(), &source) != 0) return errno;
  if (::chmod(to.c_str(), source.st_mode & 07777) != 0) return errno;
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  return ::utimensat(AT_FDCWD, to.c_str(), times, 0) == 0 ? 0 : errno;
}

}  // namespace qb
