/*
 * Sets up and tears down the state the engine shares, works out the page cache size from the
 * environment, and hands out Databases by slot with a bounds check.
 */
#include "core/database/Workspace.h"

#include <algorithm>
#include <cstdlib>

namespace qb {

Workspace::Workspace(Prompter& prompter, int pageSlots, FileSystem& fileSystem)
    : m_prompter(&prompter),
      m_fileSystem(&fileSystem),
      m_pageCache(pageSlots),
      m_recordBuffer(kRecordBufferSize, 0) {}

Workspace::~Workspace() {
  // The members are still alive here, so each Database goes while the page cache its index files
  // use exists.
  for (auto& db : m_databases)
    if (db) destroyDatabase(db);
}

long Workspace::pageCacheMiB() {
  const char* text = std::getenv("QB_PAGE_CACHE_MIB");
  if (!text || !*text) return kDefaultPageCacheMiB;
  char* end = nullptr;
  const long mebibytes = std::strtol(text, &end, 10);
  // Trailing text, as in "64MB", fails the end test; a number too big for long fails the range
  // test.
  return (*end == '\0' && mebibytes >= 1 && mebibytes <= 4096) ? mebibytes : kDefaultPageCacheMiB;
}

int Workspace::pageSlotsFor(long mebibytes) {
  const long long slots =
      (static_cast<long long>(mebibytes) << 20) / static_cast<long long>(PageCache::kSlotBytes);
  return static_cast<int>(std::clamp<long long>(slots, kPageSlots, 1 << 24));
}

Database* Workspace::database(int slot) {
  if (slot < 0 || slot >= kSlots) return nullptr;
  return m_databases[static_cast<size_t>(slot)].get();
}

}  // namespace qb
