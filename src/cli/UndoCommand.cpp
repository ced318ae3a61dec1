#include <iostream>

#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"
#include "core/database/SafetyCopy.h"

namespace qb::cli {

int runUndo(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "undo: give one Database");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "undo: " + error);
  Session session(args);
  // Opened for writing: no other program may have it open while its files are put back.
  if (const int code = session.open(path, Access::Write); code != kSuccess) return code;
  Database* before = session.db;
  const int slot = before->databaseNumber;
  if (!hasSafetyCopy(before->directory, before->name, session.ws.fileSystem())) {
    session.close();
    return report(kRefused, "undo: " + path.shown + " has no safety copy to restore");
  }
  const Status restored = restoreSafetyCopy(session.ws, slot);
  session.db = session.ws.database(slot);
  if (!restored) {
    // Nothing was changed when the Database is still the one that was opened.
    const bool untouched = session.db == before;
    session.close();
    return report(untouched ? kRefused : kDamaged, "undo: " + path.shown + ": " +
                                                       toTerminal(restored.reason(), session.raw) +
                                                       (untouched ? "; nothing was changed" : ""));
  }
  if (const int code = session.finish("undo", path); code != kSuccess) return code;
  std::cout << "Restored " << toTerminal(path.name, session.raw)
            << " as it was before the last bulk change.\n";
  return kSuccess;
}

}  // namespace qb::cli
