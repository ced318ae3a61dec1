#include <iostream>

#include "cli/Commands.h"
#include "core/database/DatabaseCheck.h"
#include "core/database/DatabaseTable.h"

namespace qb::cli {

int runCheck(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "check: give one Database");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "check: " + error);
  Session session(args);
  // Opening makes a missing data, index or long-text file anew, empty; that it was missing is a
  // fault in its own right, so it is judged from the design first.
  Database* design = nullptr;
  if (const int code = session.readDesignOnly(path, design); code != kSuccess) return code;
  std::vector<std::string> problems = missingFileProblems(*design);
  destroyDatabase(session.ws.slot(0));

  if (const int code = session.open(path, OpenRepair::Never); code != kSuccess) return code;
  const DatabaseCheckReport result = checkDatabase(session.ws, session.db->databaseNumber);
  session.db = nullptr;  // the check closed it
  problems.insert(problems.end(), result.problems.begin(), result.problems.end());

  for (const DatabaseCheckReport::IndexSummary& index : result.indexes)
    std::cout << "index " << toTerminal(index.name, session.raw) << ": " << index.keys << " keys, "
              << index.pages << " pages, height " << index.height << '\n';
  std::cout << "data file: " << result.recordsInUse << " records in use, " << result.freeRecords << " free\n";
  for (const std::string& p : problems) std::cout << "problem: " << toTerminal(p, session.raw) << '\n';
  if (!problems.empty())
    return report(kDamaged, "check: " + path.shown + ": " + std::to_string(problems.size()) +
                                (problems.size() == 1 ? " problem" : " problems") + " found");
  std::cout << "OK\n";
  return kSuccess;
}

}  // namespace qb::cli
