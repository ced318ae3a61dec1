/*
 * Empties one Database through voidDatabase and passes the outcome on to session.finish.
 */
#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Restructure.h"

namespace qb::cli {

int runVoid(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "void: give one Database");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "void: " + error);
  Session session(args);
  if (const int code = session.open(path, Access::Write); code != kSuccess) return code;
  // The answer is laid down before the call, so giving the command counts as the Yes and --yes is
  // not needed.
  session.prompter.answer(kVoidQuestion, true);
  const bool voided = voidDatabase(session.ws, session.db->databaseNumber);
  return session.finish("void", path, voided);
}

}  // namespace qb::cli
