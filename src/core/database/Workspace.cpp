#include "core/database/Workspace.h"

namespace qb {

Workspace::Workspace(Prompter& prompter, int pageSlots, FileSystem& fileSystem)
    : m_prompter(&prompter),
      m_fileSystem(&fileSystem),
      m_pageCache(pageSlots),
      m_recordBuffer(kRecordBufferSize, 0) {}

Workspace::~Workspace() {
  for (auto& db : m_databases)
    if (db) destroyDatabase(db);
}

Database* Workspace::database(int slot) {
  if (slot < 0 || slot >= kSlots) return nullptr;
  return m_databases[static_cast<size_t>(slot)].get();
}

}  // namespace qb
