/*
 * Rebuilds every index of one Database, from 1 to indexCount, showing progress on the terminal.
 * The data file is checked first, so one that can't be walked is reported with its reason before
 * reindex is called.
 */
#include <iostream>

#include "cli/Commands.h"
#include "cli/TerminalJobHost.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Reindex.h"
#include "core/storage/FileLayoutCheck.h"

namespace qb::cli {

int runReindex(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "reindex: give one Database");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "reindex: " + error);
  Session session(args);
  if (const int code = session.open(path, Access::Write); code != kSuccess) return code;
  Database& db = *session.db;
  if (const std::string why = unwalkableDataFile(db); !why.empty()) {
    session.close();
    return report(kDamaged, "reindex: " + path.shown + ": " + why);
  }
  TerminalJobHost host("Reindexing Database:  " + db.name);
  const JobResult result = reindex(db, 1, db.indexCount(), host);
  // A cancelled run ends here just like a failed one: the session is closed without finish, and
  // the code returned is kDamaged.
  if (result != JobResult::Completed) {
    session.close();
    return kDamaged;
  }
  return session.finish("reindex", path);
}

}  // namespace qb::cli
