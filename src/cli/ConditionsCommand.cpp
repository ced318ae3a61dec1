/*
 * Shows a condition set as numbered rows, or writes it to a condition file with --save, without
 * running a search. The Database is opened for reading with its links resolved, then the options
 * are applied to it, and only then is there a set to show or save. Saving takes the rows from the
 * Database itself, while printing reads them through a new ConditionEditor, so the two can differ
 * in how dates are written.
 */
#include <iostream>

#include "cli/Commands.h"
#include "cli/ConditionOptions.h"
#include "core/selection/ConditionEditor.h"
#include "core/selection/ConditionLayout.h"

namespace qb::cli {

namespace {

// One row as the condition dialog shows it: link, field, operator, value.
std::string rowLine(Workspace& ws, int n, const ConditionRow& row, bool raw) {
  std::string line = (n < 10 ? "0" : "") + std::to_string(n) + "  ";
  // Link and operator numbers are checked before they index the name tables; one out of range is
  // shown as a question mark.
  line += row.link <= 2 ? kConditionLinkNames[row.link] : "?  ";
  if (row.rowKind == ConditionRow::kSeparator) return line;
  std::string field;
  // A row whose Database is not open or whose field number is out of range gets a blank field
  // name. Fields of the active Database go without the "Database~" prefix.
  if (Database* db = ws.database(row.databaseNumber);
      db && row.fieldNumber >= 1 && row.fieldNumber <= db->fieldCount())
    field = (row.databaseNumber == ws.activeDatabase ? "" : db->name + "~") +
            db->field(row.fieldNumber).trimmedName();
  line += "  " + toTerminal(field, raw) + " " +
          std::string(row.operatorNumber <= 8 ? kConditionOperatorNames[row.operatorNumber] : "? ");
  return line + " " + toTerminal(row.valueText, raw);
}

}  // namespace

int runConditions(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "conditions: give one Database");
  // applyConditionOptions succeeds when neither option is given, so that case has to be refused
  // here.
  if (!hasConditionOptions(args))
    return report(kRefused, "conditions: give the conditions with --where or --conditions");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "conditions: " + error);
  Session session(args);
  if (const int code = openForSelection(session, path, Access::Read); code != kSuccess) return code;
  if (const int code = applyConditionOptions(session, args, "conditions"); code != kSuccess) return code;
  Database& db = *session.db;
  if (args.has("save")) {
    const std::string file = args.values("save").back();
    // As the dialog's OK leaves them: dates month first, whatever the setting.
    if (!writeConditionFile(file, db.conditions)) return report(kRefused, "conditions: cannot write " + file);
    return kSuccess;
  }
  // As the condition dialog shows them: dates in the date setting.
  const ConditionEditor shown(session.ws, db.databaseNumber);
  for (int n = 1; n <= kConditionRows; ++n) {
    const ConditionRow& row = shown.row(n);
    if (row.rowKind != ConditionRow::kEmpty) std::cout << rowLine(session.ws, n, row, session.raw) << '\n';
  }
  return kSuccess;
}

}  // namespace qb::cli
