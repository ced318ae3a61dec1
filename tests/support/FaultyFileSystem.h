#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/FileSystem.h"

namespace qb::test {

// The real file system with faults on demand: the Nth read or write from now fails (or every
// one from then on), a read comes back short, or a write finds the disk full. Renames and
// removes can fail too. Counts what it did so a test can try a fault at every write in turn.
class FaultyFileSystem final : public FileSystem {
 public:
  enum class Fault {
    Error,     // the call fails with EIO, nothing moved
    DiskFull,  // a write fails with ENOSPC, nothing written
    Short,     // half the bytes are moved and the call reports that many
  };

  // The `n`th write from now (1 = the next) fails as `fault`; with `sticky`, every write after
  // it fails too, as on a disk that stays full. 0 clears it.
  void failWrite(int n, Fault fault = Fault::DiskFull, bool sticky = true);
  void failRead(int n, Fault fault = Fault::Error, bool sticky = false);
  // The next rename fails (EIO) when set.
  void failRenames(bool fail) { m_failRenames = fail; }
  void clear();

  int writes() const { return m_writes; }
  int reads() const { return m_reads; }
  // Faults injected so far.
  int faults() const { return m_faults; }

  // Cuts the file at `path` to `length` bytes.
  static bool truncate(const std::string& path, int64_t length);

  std::unique_ptr<FileHandle> open(const std::string& path, OpenMode mode, int& error) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  PathKind kind(const std::string& path) override;
  std::vector<std::string> list(const std::string& directory) override;
  int makeDirectory(const std::string& path) override;
  int removeDirectory(const std::string& path) override;
  int syncDirectory(const std::string& path) override;

  // For the handles: whether this transfer fails, and how.
  struct Plan {
    bool fail = false;
    Fault fault = Fault::Error;
  };
  Plan nextWrite();
  Plan nextRead();

 private:
  struct Trigger {
    int countdown = 0;  // 0: off
    Fault fault = Fault::Error;
    bool sticky = false;
    bool firing = false;
  };
  Plan step(Trigger& trigger);

  Trigger m_write, m_read;
  bool m_failRenames = false;
  int m_writes = 0;
  int m_reads = 0;
  int m_faults = 0;
};

}  // namespace qb::test
