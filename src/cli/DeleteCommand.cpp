/*
 * Deletes the numbered records of one Database. The numbers are parsed before the Database is
 * opened and all of them are checked before the first deletion, so a refused list deletes nothing.
 */
#include <set>

#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"

namespace qb::cli {

int runDelete(const Args& args) {
  if (args.positional.size() < 2) return report(kRefused, "delete: give the Database and the record numbers");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "delete: " + error);
  std::vector<int32_t> records;
  for (size_t i = 1; i < args.positional.size(); ++i) {
    const std::string& a = args.positional[i];
    // Ten digits at most keep stoll in range; the comparison then refuses a number such as
    // 4294967296, which has ten digits but does not fit an int32_t.
    if (a.empty() || a.size() > 10 || a.find_first_not_of("0123456789") != std::string::npos ||
        std::stoll(a) > INT32_MAX)
      return report(kRefused, "delete: " + a + " is not a record number");
    records.push_back(static_cast<int32_t>(std::stoll(a)));
  }
  Session session(args);
  if (const int code = session.open(path, Access::Write); code != kSuccess) return code;
  Database& db = *session.db;
  std::set<int32_t> seen;
  for (int32_t r : records) {
    if (!seen.insert(r).second)
      return report(kRefused, "delete: record " + std::to_string(r) + " given twice");
    if (!isLiveRecord(db, r))
      return report(kRefused, "delete: " + path.shown + " has no record " + std::to_string(r) + " in use");
  }
  bool deleted = true;
  // The call stands left of && so that the remaining records are still deleted after one has
  // failed.
  for (int32_t r : records) deleted = deleteRecordAndMove(db, r) && deleted;
  return session.finish("delete", path, deleted);
}

}  // namespace qb::cli
