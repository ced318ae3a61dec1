/*
 * Looks up one record and prints its number on standard output: find searches by conditions, quick
 * by values for the key fields of an index. Both open the Database for reading and choose the
 * index before searching, because the search runs in that index. They end in the same reporting
 * step, where a record number of 0 or less means that nothing was found and gives the refused exit
 * code.
 */
#include <climits>
#include <cstdlib>
#include <iostream>

#include "cli/Commands.h"
#include "cli/ConditionOptions.h"
#include "core/database/DatabaseTable.h"
#include "core/database/IndexKey.h"
#include "core/selection/Search.h"

namespace qb::cli {

namespace {

// The result line of a search. When nothing was found the search has said why on stderr ("No
// Record found.", "Search interrupted." or a refused value's prompt).
int reportFound(int32_t record) {
  if (record <= 0) return kRefused;
  std::cout << record << '\n';
  return kSuccess;
}

}  // namespace

int runFind(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "find: give one Database");
  if (!hasConditionOptions(args))
    return report(kRefused, "find: give the conditions with --conditions or --where");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "find: " + error);
  Session session(args);
  if (const int code = openForSelection(session, path, Access::Read); code != kSuccess) return code;
  if (const int code = applyConditionOptions(session, args, "find"); code != kSuccess) return code;
  if (const int code = applyIndexOption(session, args, "find", path); code != kSuccess) return code;
  Database& db = *session.db;
  if (db.indexCount() == 0) return report(kRefused, "find: " + path.shown + " has no index to search in");

  const bool backward = args.has("backward");
  // Without --from the search begins at an end of the index. With it, the direction below becomes
  // Next or Previous, relative to the given record.
  SearchDirection direction = backward ? SearchDirection::BackwardFromStart : SearchDirection::Forward;
  if (args.has("from")) {
    const std::string text = args.values("from").back();
    char* end = nullptr;
    const long record = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "12a" leaves end on the "a" and is
    // refused. The range test comes before the cast that isLiveRecord needs.
    if (text.empty() || *end != '\0' || record < 1 || record > INT32_MAX ||
        !isLiveRecord(db, static_cast<int32_t>(record)))
      return report(kRefused, "find: --from " + text + " is not a record in use");
    db.currentRecord = static_cast<int32_t>(record);
    db.currentKey = buildKey(db, db.currentValues, db.currentRecord, db.currentIndex);
    direction = backward ? SearchDirection::Previous : SearchDirection::Next;
  }
  return reportFound(locateRecord(db, direction));
}

int runQuick(const Args& args) {
  if (args.positional.empty()) return report(kRefused, "quick: give the Database and a value per key field");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "quick: " + error);
  Session session(args);
  if (const int code = openForSelection(session, path, Access::Read); code != kSuccess) return code;
  if (const int code = applyIndexOption(session, args, "quick", path); code != kSuccess) return code;
  Database& db = *session.db;
  if (db.indexCount() == 0) return report(kRefused, "quick: " + path.shown + " has no index to search in");
  const IndexDef& index = db.index(db.currentIndex);
  // Fewer values than key fields are accepted, more are not: an index of two key fields takes one
  // or two values after the Database. The subtraction cannot wrap, as an empty argument list was
  // refused above.
  if (args.positional.size() - 1 > index.keyFieldCount)
    return report(kRefused, "quick: index " + index.name + " has " + std::to_string(index.keyFieldCount) +
                                " key fields");
  std::vector<std::string> texts;
  for (size_t i = 1; i < args.positional.size(); ++i) {
    const std::optional<std::string> text = toStored(args.positional[i], session.raw);
    if (!text)
      return report(kRefused, "quick: " + args.positional[i] + " has characters outside code page 437");
    // The order given is kept, so the first text belongs to the first value on the command line.
    texts.push_back(*text);
  }
  return reportFound(quickSearch(db, texts));
}

}  // namespace qb::cli
