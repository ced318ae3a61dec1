/*
 * Each open handle wraps a real one and asks its file system before a read or write whether to
 * pass the transfer on, halve it or fail it. The triggers and counters live in the file system, so
 * transfers are counted across all of its handles together, and it must outlive them. Other calls
 * go straight to the real file system, except a rename while renames are set to fail.
 */
#include "support/FaultyFileSystem.h"

#include <unistd.h>

#include <cerrno>

namespace qb::test {
namespace {

class FaultyFile final : public FileHandle {
 public:
  FaultyFile(FaultyFileSystem& owner, std::unique_ptr<FileHandle> real)
      : m_owner(owner), m_real(std::move(real)) {}

  int64_t readAt(int64_t offset, void* buffer, size_t size) override {
    const FaultyFileSystem::Plan plan = m_owner.nextRead();
    if (!plan.fail) return m_real->readAt(offset, buffer, size);
    // Half is rounded down: a request for 5 bytes moves at most 2, and a request for 1 byte
    // becomes one for 0.
    if (plan.fault == FaultyFileSystem::Fault::Short) return m_real->readAt(offset, buffer, size / 2);
    return -EIO;
  }
  int64_t writeAt(int64_t offset, const void* buffer, size_t size) override {
    const FaultyFileSystem::Plan plan = m_owner.nextWrite();
    if (!plan.fail) return m_real->writeAt(offset, buffer, size);
    if (plan.fault == FaultyFileSystem::Fault::Short) return m_real->writeAt(offset, buffer, size / 2);
    // Failed transfers return a negative errno value, since the result is otherwise a byte count;
    // rename() below returns its EIO as a positive number.
    return plan.fault == FaultyFileSystem::Fault::DiskFull ? -ENOSPC : -EIO;
  }
  int64_t size() override { return m_real->size(); }
  int sync() override { return m_real->sync(); }
  int lock(FileLock kind) override { return m_real->lock(kind); }

 private:
  FaultyFileSystem& m_owner;
  std::unique_ptr<FileHandle> m_real;
};

}  // namespace

void FaultyFileSystem::failWrite(int n, Fault fault, bool sticky) { m_write = {n, fault, sticky, false}; }
void FaultyFileSystem::failRead(int n, Fault fault, bool sticky) { m_read = {n, fault, sticky, false}; }

// The counts of writes, reads and faults run on; only the pending faults are dropped.
void FaultyFileSystem::clear() {
  m_write = m_read = Trigger{};
  m_failRenames = false;
}

FaultyFileSystem::Plan FaultyFileSystem::step(Trigger& trigger) {
  if (trigger.firing) {
    if (!trigger.sticky) trigger.firing = false;
    ++m_faults;
    return {true, trigger.fault};
  }
  if (trigger.countdown == 0) return {};
  // With a countdown of 3, two calls pass and the third brings it to 0 and fails. A sticky trigger
  // then stays firing, while another rests at 0, which is off.
  if (--trigger.countdown > 0) return {};
  trigger.firing = trigger.sticky;
  ++m_faults;
  return {true, trigger.fault};
}

FaultyFileSystem::Plan FaultyFileSystem::nextWrite() {
  ++m_writes;
  return step(m_write);
}

FaultyFileSystem::Plan FaultyFileSystem::nextRead() {
  ++m_reads;
  return step(m_read);
}

bool FaultyFileSystem::truncate(const std::string& path, int64_t length) {
  return ::truncate(path.c_str(), length) == 0;
}

std::unique_ptr<FileHandle> FaultyFileSystem::open(const std::string& path, OpenMode mode, int& error) {
  auto real = realFileSystem().open(path, mode, error);
  if (!real) return nullptr;
  return std::make_unique<FaultyFile>(*this, std::move(real));
}

int FaultyFileSystem::rename(const std::string& from, const std::string& to) {
  // The flag is not reset here, so renames keep failing, with the disk untouched, until
  // failRenames(false) or clear().
  if (m_failRenames) {
    ++m_faults;
    return EIO;
  }
  return realFileSystem().rename(from, to);
}

int FaultyFileSystem::remove(const std::string& path) { return realFileSystem().remove(path); }
PathKind FaultyFileSystem::kind(const std::string& path) { return realFileSystem().kind(path); }

std::vector<std::string> FaultyFileSystem::list(const std::string& directory) {
  return realFileSystem().list(directory);
}

int FaultyFileSystem::makeDirectory(const std::string& path) { return realFileSystem().makeDirectory(path); }
int FaultyFileSystem::removeDirectory(const std::string& path) {
  return realFileSystem().removeDirectory(path);
}
int FaultyFileSystem::syncDirectory(const std::string& path) { return realFileSystem().syncDirectory(path); }

}  // namespace qb::test
