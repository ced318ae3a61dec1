#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/database/Database.h"
#include "core/database/Links.h"
#include "core/host/Prompter.h"
#include "core/platform/FileSystem.h"
#include "core/storage/PageCache.h"

namespace qb {

// The program-wide state of the engine: the table of open Databases, the active one, the page
// cache all their index files share, the record buffer every record passes through, the
// Prompter through which the engine speaks and the FileSystem through which every file of its
// Databases is reached. The program owns one; a test makes a fresh one.
class Workspace {
 public:
  static constexpr int kSlots = 21;  // slot 0 for a design in progress, 1..20 open
  static constexpr int kMaxOpen = 20;
  static constexpr int kPageSlots = 12;
  // The page cache of the program and qbsutil, in MiB: QB_PAGE_CACHE_MIB when it is set to a
  // number from 1 to 4096, else kDefaultPageCacheMiB. Pages are held until a job writes its
  // Database out (syncDatabase) or room is needed, and a Database that was not closed properly
  // has its indexes rebuilt at the next open, so the size is only a matter of speed and memory.
  static constexpr long kDefaultPageCacheMiB = 64;
  static long pageCacheMiB();
  // The page slots a cache of `mebibytes` holds (at least kPageSlots).
  static int pageSlotsFor(long mebibytes);
  static constexpr int kRecordBufferSize = 9127;

  // `fileSystem` must outlive the Workspace.
  explicit Workspace(Prompter& prompter, int pageSlots = kPageSlots,
                     FileSystem& fileSystem = realFileSystem());
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  Prompter& prompter() { return *m_prompter; }
  FileSystem& fileSystem() { return *m_fileSystem; }
  PageCache& pageCache() { return m_pageCache; }
  unsigned char* recordBuffer() { return m_recordBuffer.data(); }

  // The Database in `slot` (0..20), or null when the slot is empty.
  Database* database(int slot);
  std::unique_ptr<Database>& slot(int slot) { return m_databases[static_cast<size_t>(slot)]; }

  // The number of the Database the user works in (0: none).
  int activeDatabase = 0;

  // Where link following stands (Links.h).
  LinkState linkState;

  // Finds, from `start` in the current index's order, the first record (forward) or last
  // (backward) that passes the Database's filter conditions; 0 when none does. Installed by the
  // search engine; while none is installed a filter cannot be applied and is switched off.
  std::function<int32_t(Database&, int32_t start, bool forward, std::string& key)> filterSearch;

 private:
  Prompter* m_prompter;
  FileSystem* m_fileSystem;
  PageCache m_pageCache;  // declared before the Databases: their index files use it
  std::vector<unsigned char> m_recordBuffer;
  std::array<std::unique_ptr<Database>, kSlots> m_databases;
};

}  // namespace qb
