/*
 * Repairs a Database by opening it with the repairing open, prints one line per fix and then
 * finishes the session as other writing commands do.
 */
#include <iostream>

#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Repair.h"

namespace qb::cli {

int runRepair(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "repair: give one Database");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "repair: " + error);
  Session session(args);
  RepairReport repairs;
  const Status status =
      openDatabaseRepairing(session.ws, path.directory, path.name, session.dateStyle, repairs);
  // Printed before the status is checked, so the fixes noted by a repair that then failed are
  // still shown.
  for (const std::string& fix : repairs.fixes) std::cout << toTerminal(fix, session.raw) << '\n';
  if (!status.ok())
    return report(kDamaged, path.shown + ": " + kUnableToOpenDatabase + " (" + status.reason() + ")");
  // This open went through the workspace, not through Session::open, so session.db is set here
  // before finish.
  session.db = session.ws.database(session.ws.activeDatabase);
  if (repairs.fixes.empty()) std::cout << "Nothing to fix.\n";
  return session.finish("repair", path);
}

}  // namespace qb::cli
