#include "core/platform/FileExtent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qb {

bool measureFileExtent(const std::string& path, FileExtent& extent) {
  extent = FileExtent{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  extent.length = st.st_size;
  extent.written = st.st_size;
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return true;
  }
  // Past this many stretches of data the rest counts as written: the answer stays quick and
  // errs towards trusting the file.
  constexpr int kMaxStretches = 1 << 16;
  int64_t written = 0;
  off_t at = 0;
  int stretches = 0;
  while (at < st.st_size) {
    const off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data < 0) {
      // ENXIO: only a hole lies past `at`. Anything else: holes cannot be told, count it written.
      if (errno != ENXIO) written += st.st_size - at;
      break;
    }
    const off_t hole = ::lseek(fd, data, SEEK_HOLE);
    if (hole < 0 || ++stretches > kMaxStretches) {
      written += st.st_size - data;
      break;
    }
    written += hole - data;
    at = hole;
  }
  extent.written = written;
  ::close(fd);
  return true;
}

}  // namespace qb
