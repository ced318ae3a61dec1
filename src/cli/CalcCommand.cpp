/*
 * Adds a calculated item, with a label where there is room, to the form of a Database. Arguments
 * that need no open Database are checked first; then the Database and those its links reach are
 * opened, since the formula is checked against their fields. The form is changed in memory only
 * after the last refusal, and writeDesign then saves it. Linked Databases are closed before the
 * main one on every way out after the links are resolved.
 */
#include <algorithm>
#include <iostream>

#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Links.h"
#include "core/formulas/Formula.h"
#include "core/values/Picture.h"

namespace qb::cli {
namespace {

// Where a calculated item may stand: the form's 90 columns (stored columns start at 3) and rows
// 1-255.
constexpr int kFirstColumn = 3;
// Columns 3 to 92 inclusive make up the 90 columns.
constexpr int kLastColumn = 92;
constexpr int kDefaultColumn = 16;  // where the default form places its fields

// Four digits at most keep stoi from overflowing: "0255" reads as 255, but "00255" is refused. The
// value is overwritten even when it is out of range, so callers must heed the result.
bool parseNumber(const std::string& s, int low, int high, int& value) {
  if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoi(s);
  return value >= low && value <= high;
}

// Closes every open Database except the session's own, or all of them when session.db is null.
void closeLinked(Session& session) {
  for (int n = Workspace::kMaxOpen; n >= 1; --n)
    if (session.ws.database(n) && (!session.db || n != session.db->databaseNumber))
      closeDatabase(session.ws, n);
}

}  // namespace

int runCalc(const Args& args) {
  if (args.positional.size() != 4)
    return report(kRefused, "calc: give the Database, the row, the item and one formula");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "calc: " + error);
  int row = 0;
  if (!parseNumber(args.positional[1], 1, 255, row)) return report(kRefused, "calc: the row is 1 to 255");
  FieldDef item;
  Session session(args);
  if (!parseField(args.positional[2], session.raw, item, error)) return report(kRefused, "calc: " + error);
  if (item.type == FieldType::Extended)
    return report(kRefused, "calc: a calculated item is of type C, N, D or T");
  int column = kDefaultColumn;
  // When --column is given more than once, the last one counts.
  if (args.has("column") && !parseNumber(args.values("column").back(), kFirstColumn, kLastColumn, column))
    return report(kRefused,
                  "calc: --column is " + std::to_string(kFirstColumn) + " to " + std::to_string(kLastColumn));
  // From column 16 an item of width 77 ends at column 92 and fits; width 78 is refused.
  if (column + item.width - 1 > kLastColumn)
    return report(kRefused,
                  "calc: the item does not fit in the form's width from column " + std::to_string(column));
  const std::optional<std::string> typed = toStored(args.positional[3], session.raw);
  if (!typed) return report(kRefused, "calc: the formula has a character outside code page 437");
  if (typed->empty() || typed->size() > static_cast<size_t>(FormFormula::kFormulaCapacity))
    return report(kRefused, "calc: a formula has 1 to 255 characters");
  // The label (the item's name and ":") ends one column before the item, as the default form has it.
  const std::string labelText = item.trimmedName() + ":";
  // For "Total:" before column 16 this gives 16 - 1 - 6 = 9, so the label fills columns 9 to 14
  // and column 15 stays blank. A longer name can make the result negative, and the item is then
  // added without a label.
  const int labelColumn = column - 1 - static_cast<int>(labelText.size());

  if (const int code = session.open(path, Access::Write); code != kSuccess) return code;
  // A formula may name fields of the Databases the links reach; they open from the same folder.
  const int opened = session.db->databaseNumber;
  resolveLinks(session.ws, opened, [&](const std::string& directory, const std::string& name) {
    return openDatabase(session.ws, directory, name, session.dateStyle, OpenFailure::Quiet, Access::Write)
        .ok();
  });
  // Looked up again by the number noted before the links were opened; db and closeLinked both rely
  // on this pointer.
  session.db = session.ws.database(opened);
  Database& db = *session.db;
  const auto refuse = [&](const std::string& message) {
    closeLinked(session);
    session.close();
    return report(kRefused, message);
  };
  if (db.formulas.size() >= static_cast<size_t>(kMaxFormulas)) return refuse("calc: the form is full");
  // Room for the label matters only when one will be placed.
  if (labelColumn >= 0 && db.formLabels.size() >= static_cast<size_t>(kMaxFormLabels))
    return refuse("calc: the form is full");

  std::string formula = *typed;
  const std::string picture = buildPicture(item.format, item.type, item.width);
  if (const int code = checkFormula(formula, item.type, item.format, picture, item.width, db);
      code != kFormulaOk)
    return refuse(formulaErrorMessage(code, item.type));
  FormFormula calculated;
  calculated.type = item.type;
  calculated.format = item.format;
  calculated.width = item.width;
  // The casts lose nothing: the column is at most 92 and the row at most 255, both checked above.
  calculated.column = static_cast<uint8_t>(column);
  calculated.row = static_cast<uint8_t>(row);
  calculated.formula = encodeFormula(formula, db);
  db.formulas.push_back(calculated);
  if (labelColumn >= 0)
    db.formLabels.push_back({static_cast<uint8_t>(labelColumn), static_cast<uint8_t>(row), labelText});
  const bool written = writeDesign(db);
  // Done before the result is examined, so that success and failure alike have only the main
  // Database left to close.
  closeLinked(session);
  if (!written) {
    session.close();
    return report(kDamaged, "calc: " + path.shown + ": Unable to save this Design.");
  }
  return session.finish("calc", path);
}

}  // namespace qb::cli
