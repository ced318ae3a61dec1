#include "core/platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qb {
namespace {

// Writes left before injected failures begin; 0 means no injection.
int g_writesBeforeFailure = 0;

bool injectedWriteFailure() {
  if (g_writesBeforeFailure == 0) return false;
  if (g_writesBeforeFailure == 1) return true;
  --g_writesBeforeFailure;
  return false;
}

}  // namespace

void injectWriteFailureAfter(int writes) { g_writesBeforeFailure = writes; }

File::~File() { close(); }

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_lastStatus(other.m_lastStatus) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    m_fd = std::exchange(other.m_fd, -1);
    m_lastStatus = other.m_lastStatus;
  }
  return *this;
}

bool File::create(const std::string& path) {
  close();
  m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  m_lastStatus = m_fd < 0 ? errno : 0;
  return m_fd >= 0;
}

bool File::open(const std::string& path) {
  close();
  m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (m_fd >= 0) {
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && !S_ISREG(st.st_mode)) {
      ::close(m_fd);
      m_fd = -1;
      m_lastStatus = EISDIR;
      return false;
    }
  }
  m_lastStatus = m_fd < 0 ? errno : 0;
  return m_fd >= 0;
}

void File::close() {
  if (m_fd >= 0) {
    m_lastStatus = ::close(m_fd) == 0 ? 0 : errno;
    m_fd = -1;
  }
}

bool File::readAt(int64_t offset, void* buffer, size_t size) {
  if (m_fd < 0 || offset < 0) {
    m_lastStatus = EBADF;
    return false;
  }
  ssize_t n;
  do {
    n = ::pread(m_fd, buffer, size, offset);
  } while (n < 0 && errno == EINTR);
  m_lastStatus = n < 0 ? errno : 0;
  return n == static_cast<ssize_t>(size);
}

bool File::writeAt(int64_t offset, const void* buffer, size_t size) {
  if (m_fd < 0 || offset < 0) {
    m_lastStatus = EBADF;
    return false;
  }
  if (injectedWriteFailure()) {
    m_lastStatus = ENOSPC;
    return false;
  }
  ssize_t n;
  do {
    n = ::pwrite(m_fd, buffer, size, offset);
  } while (n < 0 && errno == EINTR);
  m_lastStatus = n < 0 ? errno : (n == static_cast<ssize_t>(size) ? 0 : ENOSPC);
  return n == static_cast<ssize_t>(size);
}

int64_t File::length() {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
    m_lastStatus = m_fd < 0 ? EBADF : errno;
    return -1;
  }
  m_lastStatus = 0;
  return st.st_size;
}

}  // namespace qb
