#include <iostream>

#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Links.h"
#include "core/formulas/Formula.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/platform/FileNames.h"
#include "core/values/FieldFormats.h"
#include "core/values/Picture.h"

namespace qb::cli {
namespace {

bool isNumber(const std::string& s) {
  return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The format text for a FORMAT written as qbsutil create takes it; empty when it is no format of
// the type.
std::string formatTextOf(FieldType type, const std::string& format) {
  if (format.empty() || format.size() > 10) return {};
  std::string error;
  return formatTextOfCode(type, format, error);
}

// Opens, from the same folder, each Database the links name.
void resolveLinksOf(Session& session) {
  const int opened = session.db->databaseNumber;
  const Access access = session.db->access;  // linked Databases are opened the same way
  resolveLinks(session.ws, opened, [&](const std::string& directory, const std::string& name) {
    return openDatabase(session.ws, directory, name, session.dateStyle, OpenFailure::Quiet, access).ok();
  });
  session.db = session.ws.database(opened);
}

void closeAll(Session& session) {
  for (int n = Workspace::kMaxOpen; n >= 1; --n)
    if (session.ws.database(n)) closeDatabase(session.ws, n);
  session.db = nullptr;
}

}  // namespace

int runEval(const Args& args) {
  if (args.positional.size() != 2) return report(kRefused, "eval: give the Database and one formula");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "eval: " + error);
  Session session(args);
  const std::optional<std::string> typed = toStored(args.positional[1], session.raw);
  if (!typed) return report(kRefused, "eval: the formula has a character outside code page 437");
  if (typed->size() > static_cast<size_t>(kMaxFormulaLength))
    return report(kRefused, "eval: a formula has at most 255 characters");

  const std::string typeOption = args.has("type") ? asciiUpper(args.values("type").back()) : "N";
  if (typeOption.size() != 1 || std::string("CNDT").find(typeOption[0]) == std::string::npos)
    return report(kRefused, "eval: --type is one of C, N, D, T");
  const FieldType type = *fieldTypeOf(typeOption[0]);
  int width = defaultWidth(type);
  if (args.has("width")) {
    const std::string w = args.values("width").back();
    if (!isNumber(w) || std::stoi(w) < 1 || std::stoi(w) > 76)
      return report(kRefused, "eval: --width is 1 to 76");
    width = std::stoi(w);
  }
  std::string format;
  std::string picture = defaultPicture(type);
  if (args.has("format")) {
    format = formatTextOf(type, args.values("format").back());
    if (format.empty())
      return report(kRefused, "eval: --format " + args.values("format").back() + " is not a format of type " +
                                  typeOption);
    picture = buildPicture(format, type, width);
  } else if (type == FieldType::Numeric && args.has("width")) {
    picture.clear();  // General: as many decimals as the width allows
  } else if (type == FieldType::Time && args.has("width")) {
    // The first Time format, as create gives a Time field without one: the default picture is
    // 14 wide and cut to a narrower width it would lose its leading unit.
    format = formatText(type, 0, 0);
    picture = buildPicture(format, type, width);
  }

  if (const int code = session.open(path, Access::Read); code != kSuccess) return code;
  resolveLinksOf(session);
  Database& db = *session.db;
  int32_t record = db.firstRecord;
  if (args.has("record")) {
    const std::string r = args.values("record").back();
    if (!isNumber(r) || !isLiveRecord(db, std::stoi(r))) {
      closeAll(session);
      return report(kRefused, "eval: " + r + " is not a record of " + path.shown);
    }
    record = std::stoi(r);
  }

  std::string formula = *typed;
  if (const int code = checkFormula(formula, type, format, picture, width, db); code != kFormulaOk) {
    closeAll(session);
    std::cerr << toTerminal(formulaErrorMessage(code, type), session.raw) << '\n';
    return kRefused;
  }
  const std::string stored = encodeFormula(formula, db);

  db.currentRecord = record;
  if (record > 0) loadRecord(db, record);
  session.ws.activeDatabase = db.databaseNumber;
  followLinks(session.ws, db.databaseNumber, false);
  long double value = 0;
  std::string result = evaluateFormula(stored, type, picture, width, value, false, db);
  // A calculated item of the Capitalized format shows its text in capitals.
  if (type == FieldType::Character && !format.empty() && format.front() == 'C') result = asciiUpper(result);
  std::cout << toTerminal(result, session.raw) << '\n';
  closeAll(session);
  return kSuccess;
}

}  // namespace qb::cli
