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
  // A missing data, index or long-text file is reported and left missing: the check opens for
  // reading, which makes nothing, and the rest can only be checked once the file is back (a
  // reindex makes a missing index anew).
  Database* design = nullptr;
  if (const int code = session.readDesignOnly(path, design); code != kSuccess) return code;
  std::vector<std::string> problems = missingFileProblems(*design);
  destroyDatabase(session.ws.slot(0));

  if (problems.empty()) {
    if (const int code = session.open(path, Access::Read); code != kSuccess) return code;
    const DatabaseCheckReport result = checkDatabase(session.ws, session.db->databaseNumber);
    session.db = nullptr;  // the check closed it
    problems = result.problems;
    for (const DatabaseCheckReport::IndexSummary& index : result.indexes)
      std::cout << "index " << toTerminal(index.name, session.raw) << ": " << index.keys << " keys, "
                << index.pages << " pages, height " << index.height << '\n';
    if (result.dataFileWalked)
      std::cout << "data file: " << result.recordsInUse << " records in use, " << result.freeRecords
                << " free\n";
    else
      std::cout << "data file: not read through, " << result.dataFileLength << " bytes\n";
  }
  for (const std::string& p : problems) std::cout << "problem: " << toTerminal(p, session.raw) << '\n';
  if (!problems.empty())
    return report(kDamaged, "check: " + path.shown + ": " + std::to_string(problems.size()) +
                                (problems.size() == 1 ? " problem" : " problems") + " found");
  std::cout << "OK\n";
  return kSuccess;
}

}  // namespace qb::cli
