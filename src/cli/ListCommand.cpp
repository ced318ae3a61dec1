#include <iostream>

#include "cli/Commands.h"
#include "cli/ConditionOptions.h"
#include "cli/TerminalJobHost.h"
#include "core/database/DatabaseTable.h"
#include "core/platform/FileNames.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/Search.h"

namespace qb::cli {
namespace {

// A shown value on one output line: tabs and line breaks (long texts may hold them) become blanks.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

size_t columnWidth(const Database& db, int f) {
  return std::max(static_cast<size_t>(db.displayWidths[static_cast<size_t>(f - 1)]),
                  db.field(f).trimmedName().size());
}

}  // namespace

int runList(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "list: give one Database");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "list: " + error);
  Session session(args);
  const bool selecting = hasConditionOptions(args);
  if (const int code =
          selecting ? openForSelection(session, path, Access::Read) : session.open(path, Access::Read);
      code != kSuccess)
    return code;
  if (const int code = applyConditionOptions(session, args, "list"); code != kSuccess) return code;
  Database& db = *session.db;

  if (const int code = applyIndexOption(session, args, "list", path); code != kSuccess) return code;
  const int index = db.indexCount() > 0 ? db.currentIndex : 1;

  // With conditions the records are listed through the filter: its first and last records are
  // the first and last that pass, and every step searches on to the next one that passes.
  const bool tsv = args.has("tsv");
  const bool filtered = selecting && hasConditions(db.conditions) && db.indexCount() > 0;
  bool nonePass = false;
  if (filtered) nonePass = !setFilter(db);
  std::string header = "#";
  for (int f = 1; f <= db.fieldCount(); ++f) {
    std::string name = db.field(f).trimmedName();
    if (tsv) {
      header += "\t" + toTerminal(name, session.raw);
    } else {
      // Padded as stored text, one byte a character, before conversion.
      name.resize(std::max(name.size(), columnWidth(db, f)), ' ');
      header += "  " + toTerminal(name, session.raw);
    }
  }

  // The records in index order; a design without an index lists them by record number.
  std::vector<int32_t> records;
  if (db.indexCount() == 0) {
    if (const std::string why = unwalkableDataFile(db); !why.empty()) {
      session.close();
      return report(kDamaged, "list: " + path.shown + ": " + why);
    }
    for (int32_t r = 1; r < db.dataFile.recordCount(); ++r)
      if (isLiveRecord(db, r) && (!selecting || recordPasses(session.ws, db.databaseNumber, r)))
        records.push_back(r);
    nonePass = selecting && hasConditions(db.conditions) && records.empty();
  } else if (!nonePass) {
    stepFirst(db);
    for (bool more = db.currentRecord != 0; more; more = stepNext(db)) records.push_back(db.currentRecord);
  }
  // A damaged index ends the walk early; what was found is not the whole order, so none of it
  // is shown.
  if (index <= db.indexCount() && db.indexFile(index).damaged()) {
    const std::string name = toTerminal(db.index(index).name, session.raw);
    session.close();
    return report(kDamaged,
                  "list: " + path.shown + ": index " + name + " is damaged (qbsutil reindex rebuilds it)");
  }
  // A search that Ctrl-C interrupted switched the filter off: the list would be incomplete.
  // The search has said so on stderr.
  if (filtered && !nonePass && !db.filterActive) return kRefused;
  if (nonePass) {
    if (tsv) std::cout << header << '\n';
    // Through an index the filter's search has said why; without one nobody has yet.
    return db.indexCount() > 0 ? kRefused : report(kRefused, kNoRecordFound);
  }
  std::cout << (tsv ? header : trimRight(header)) << '\n';
  for (int32_t record : records) {
    loadRecord(db, record);
    std::string line = std::to_string(record);
    for (int f = 1; f <= db.fieldCount(); ++f) {
      std::string shown = oneLine(displayValue(db, db.currentValues, f));
      if (tsv) {
        line += "\t" + toTerminal(trimRight(shown), session.raw);
      } else {
        shown.resize(std::max(shown.size(), columnWidth(db, f)), ' ');
        line += "  " + toTerminal(shown, session.raw);
      }
    }
    std::cout << (tsv ? line : trimRight(line)) << '\n';
  }
  session.close();
  return kSuccess;
}

}  // namespace qb::cli
