/*
 * Keeps two arrays as inverses of each other, slot by ref and ref by slot, with 0 for no entry in
 * both. The lookups check the range first, so a stray number gives 0 instead of reading past an
 * array. Numbering writes both arrays together and uses the second as its record of visited
 * Databases.
 */
#include "core/layout/DatabaseRef.h"

#include "core/database/Database.h"
#include "core/database/Workspace.h"

namespace qb {

int DatabaseRefs::database(int ref) const {
  return ref >= kOwnDatabaseRef && ref <= kLastDatabaseRef ? refToDatabase[static_cast<size_t>(ref)] : 0;
}

int DatabaseRefs::ref(int database) const {
  return database >= 1 && database <= Workspace::kMaxOpen ? databaseToRef[static_cast<size_t>(database)] : 0;
}

DatabaseRefs numberDatabaseRefs(Workspace& ws, int own) {
  DatabaseRefs refs;
  Database* first = own >= 1 && own <= Workspace::kMaxOpen ? ws.database(own) : nullptr;
  if (!first) return refs;
  int next = kOwnDatabaseRef;
  const auto number = [&](int slot) {
    refs.refToDatabase[static_cast<size_t>(next)] = static_cast<uint8_t>(slot);
    refs.databaseToRef[static_cast<size_t>(slot)] = static_cast<uint8_t>(next);
    ++next;
  };
  number(own);
  const auto walk = [&](auto&& self, const Database& from) -> void {
    for (const LinkDef& link : from.links) {
      const int slot = link.database;
      // A slot that already has a ref is passed over, which also ends the walk when links form a
      // circle.
      if (slot < 1 || slot > Workspace::kMaxOpen || refs.databaseToRef[static_cast<size_t>(slot)] != 0)
        continue;
      Database* linked = ws.database(slot);
      if (!linked || next > kLastDatabaseRef) continue;
      number(slot);
      self(self, *linked);
    }
  };
  walk(walk, *first);
  return refs;
}

}  // namespace qb
