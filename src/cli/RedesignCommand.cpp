/*
 * Replaces the design of one Database with the fields given on the command line. The rows are
 * built and checked against the open Database before saveDesign runs, so a bad or repeated field
 * is refused with nothing saved. The questions saving may ask get their answers beforehand, and
 * the Database is looked up again by its slot afterwards.
 */
#include <iostream>

#include "cli/Commands.h"
#include "cli/TerminalJobHost.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Restructure.h"
#include "core/platform/FileNames.h"

namespace qb::cli {

namespace {

// The rows the design dialog would hand over: the fields as given, each taking the place of
// the old field of its name (letter case ignored).
bool buildRows(const Args& args, const Database& db, std::vector<DesignRow>& rows, std::string& error) {
  // The first argument is the Database, so it doesn't count as a field; runRedesign has refused
  // fewer than two arguments, which keeps this unsigned subtraction from wrapping.
  if (args.positional.size() - 1 > static_cast<size_t>(kMaxFields)) {
    error = "at most 120 fields";
    return false;
  }
  for (size_t i = 1; i < args.positional.size(); ++i) {
    FieldDef field;
    if (!parseField(args.positional[i], args.has("raw"), field, error)) return false;
    // An oldField of 0 marks a new field; the loop below puts in the number, counted from 1, of an
    // old field with the same name.
    DesignRow row{field.trimmedName(), field.type, field.format, field.width, 0};
    for (const DesignRow& other : rows)
      if (equalsIgnoringCase(other.name, row.name)) {
        error = "two fields are named " + args.positional[i].substr(0, args.positional[i].find(':'));
        return false;
      }
    for (int f = 1; f <= db.fieldCount(); ++f)
      if (equalsIgnoringCase(db.field(f).trimmedName(), row.name)) row.oldField = f;
    rows.push_back(row);
  }
  return true;
}

}  // namespace

int runRedesign(const Args& args) {
  if (args.positional.size() < 2)
    return report(kRefused, "redesign: give the Database and at least one field");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "redesign: " + error);
  Session session(args);
  if (const int code = session.open(path, Access::Write); code != kSuccess) return code;
  const int slot = session.db->databaseNumber;
  if (!session.db->links.empty())
    return report(kRefused, "redesign: " + path.shown + " has links in use; its design cannot be changed");
  std::vector<DesignRow> rows;
  if (!buildRows(args, *session.db, rows, error)) return report(kRefused, "redesign: " + error);

  session.prompter.answer(kDesignChangedQuestion, true);
  session.prompter.answer(kKeepLayoutQuestion, args.has("keep-layout"));
  const JobRunner runJob = [&](const std::string& title, const std::function<JobResult(JobHost&)>& job) {
    TerminalJobHost host(title);
    return job(host);
  };
  SaveResult result;
  {
    const InterruptGuard guard;
    result = saveDesign(session.ws, slot, rows, runJob);
  }
  // The pointer taken before the save may no longer hold, so it is fetched anew; null here means
  // the Database did not open again and is reported as damaged.
  session.db = session.ws.database(slot);
  if (result == SaveResult::Stay) return kRefused;
  if (result == SaveResult::Cancel) return report(kRefused, "redesign: cancelled; nothing changed");
  if (!session.db) return report(kDamaged, "redesign: " + path.shown + ": " + kUnableToOpenDatabase);
  return session.finish("redesign", path);
}

}  // namespace qb::cli
