#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace qb::setup {

inline constexpr std::size_t kCopyBlockSize = 16384;

// The free bytes of the disk holding `folder`. The installer asks through this seam so that a
// test can play a full disk.
using FreeSpaceQuery = std::function<std::uintmax_t(const std::filesystem::path& folder)>;
std::uintmax_t freeSpaceOnDisk(const std::filesystem::path& folder);

enum class CopyOutcome { kCopied, kNoRoom, kFailed };

// Copies `from` to `to` in blocks of kCopyBlockSize bytes, calling `onBlock` with the size of
// each block once it is written. A file is not started when the free space plus the size of
// the file it replaces is less than its size. On success `to` gets the source's modification
// time and permission bits; on a read or write error the partial `to` is removed.
CopyOutcome copyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                     const FreeSpaceQuery& freeSpace, const std::function<void(std::uintmax_t)>& onBlock);

// Bytes copied out of a total, as the percentage the progress box shows (0 to 100).
class CopyProgress {
 public:
  explicit CopyProgress(std::uintmax_t total = 0) : m_total(total) {}
  void add(std::uintmax_t bytes) { m_copied += bytes; }
  // Ends at 100 % whatever was skipped on the way.
  void complete() { m_copied = m_total; }
  std::uintmax_t total() const { return m_total; }
  std::uintmax_t copied() const { return m_copied; }
  int percent() const;

 private:
  std::uintmax_t m_total = 0;
  std::uintmax_t m_copied = 0;
};

}  // namespace qb::setup
