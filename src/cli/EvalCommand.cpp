// qbsutil eval, and the --link option of qbsutil create.

#include <iostream>

#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Links.h"
#include "core/platform/FileNames.h"
#include "core/values/FieldFormats.h"
#include "core/formulas/Formula.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/values/Picture.h"

namespace qb::cli {
namespace {

bool isNumber(const std::string& s) {
  return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The format text for a FORMAT written as qbsutil create takes it (G, C, F<d>, C<d>, $<d>,
// P<d>, A-F); empty when it is no format of the type.
std::string formatTextOf(char type, const std::string& format) {
  const std::string f = asciiUpper(format);
  if (f.empty()) return {};
  const std::string digits = f.substr(1);
  if (!digits.empty() && (!isNumber(digits) || std::stoi(digits) > 18)) return {};
  const int d = digits.empty() ? 0 : std::stoi(digits);
  const std::string letters = type == 'C' ? "GC" : type == 'N' ? "GFC$P" : type == 'D' || type == 'T' ? "ABCDEF" : "";
  const auto index = letters.find(f[0]);
  if (index == std::string::npos || (!digits.empty() && (type != 'N' || index == 0))) return {};
  return formatText(type, static_cast<int>(index), d);
}

// Opens, from the same folder, each Database the links name.
void resolveLinksOf(Session& session) {
  const int opened = session.db->databaseNumber;
  session.prompter.hold(true);
  resolveLinks(session.ws, opened, [&](const std::string& directory, const std::string& name) {
    return openDatabase(session.ws, directory, name, session.dateStyle);
  });
  session.prompter.hold(false);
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
  const char type = typeOption[0];
  int width = defaultWidth(type);
  if (args.has("width")) {
    const std::string w = args.values("width").back();
    if (!isNumber(w) || std::stoi(w) < 1 || std::stoi(w) > 76) return report(kRefused, "eval: --width is 1 to 76");
    width = std::stoi(w);
  }
  std::string format;
  std::string picture = defaultPicture(type);
  if (args.has("format")) {
    format = formatTextOf(type, args.values("format").back());
    if (format.empty()) return report(kRefused, "eval: --format " + args.values("format").back() +
                                                    " is not a format of type " + typeOption);
    picture = buildPicture(format, type, width);
  } else if (type == 'N' && args.has("width")) {
    picture.clear();  // General: as many decimals as the width allows
  } else if (type == 'T' && args.has("width")) {
    // The first Time format, as create gives a Time field without one: the default picture is
    // 14 wide and cut to a narrower width it would lose its leading unit.
    format = formatText(type, 0, 0);
    picture = buildPicture(format, type, width);
  }

  if (const int code = session.open(path); code != kSuccess) return code;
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
  if (type == 'C' && !format.empty() && format.front() == 'C') result = asciiUpper(result);
  std::cout << toTerminal(result, session.raw) << '\n';
  closeAll(session);
  return kSuccess;
}

bool parseLinkOptions(const std::vector<std::string>& givenTexts, const DatabasePath& master,
                      const std::vector<FieldDef>& fields, bool raw, std::vector<LinkDef>& links,
                      std::string& error) {
  if (givenTexts.size() > static_cast<size_t>(kMaxLinks)) {
    error = "at most 12 links";
    return false;
  }
  for (const std::string& given : givenTexts) {
    const size_t colon = given.find(':');
    const size_t eq = given.find('=', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || eq == std::string::npos) {
      error = "link " + given + ": expected SLAVE:SLAVEINDEX=MASTERFIELD";
      return false;
    }
    const std::optional<std::string> slaveName = toStored(given.substr(0, colon), raw);
    const std::optional<std::string> indexName = toStored(given.substr(colon + 1, eq - colon - 1), raw);
    const std::optional<std::string> fieldName = toStored(given.substr(eq + 1), raw);
    if (!slaveName || !indexName || !fieldName || slaveName->empty() || slaveName->size() > kMaxDatabaseName) {
      error = "link " + given + ": a Database name has 1 to 8 characters";
      return false;
    }
    for (const LinkDef& other : links)
      if (equalsIgnoringCase(other.name, *slaveName)) {
        error = "link " + given + ": Such a Link already exists.";
        return false;
      }
    TerminalPrompter quiet(false, raw);
    quiet.hold(true);
    Workspace ws(quiet);
    auto slave = constructDatabase(ws, master.directory, *slaveName, 0, 1);
    if (equalsIgnoringCase(*slaveName, master.name) || !readDesign(*slave)) {
      error = "link " + given + ": no Database " + *slaveName + " in " + master.directory;
      return false;
    }
    int slaveIndex = 0;
    for (int i = 1; i <= slave->indexCount(); ++i)
      if (equalsIgnoringCase(slave->index(i).name, *indexName) || *indexName == std::to_string(i)) slaveIndex = i;
    if (slaveIndex == 0) {
      error = "link " + given + ": " + *slaveName + " has no index " + *indexName;
      return false;
    }
    const IndexDef& index = slave->index(slaveIndex);
    const int slaveField = index.keyFieldCount > 0 ? index.keyFields[0] : 0;
    int masterField = 0;
    for (size_t f = 0; f < fields.size(); ++f)
      if (equalsIgnoringCase(fields[f].trimmedName(), *fieldName)) masterField = static_cast<int>(f) + 1;
    if (masterField == 0) {
      error = "link " + given + ": no field named " + *fieldName;
      return false;
    }
    // The master field must hold values of the slave field's kind.
    const FieldDef& m = fields[static_cast<size_t>(masterField - 1)];
    const bool linkable = slaveField != 0 && m.type == slave->field(slaveField).type &&
                          (m.type == 'D' || (m.format == slave->field(slaveField).format &&
                                             m.width == slave->field(slaveField).width));
    if (!linkable) {
      error = "link " + given + ": field " + *fieldName + " cannot be linked to the first key field of " +
              *slaveName + "~" + *indexName;
      return false;
    }
    LinkDef link;
    link.kind = LinkDef::kLinkedIsSlave;
    // The slot the slave takes when it is opened after this Database; opening re-establishes it.
    link.database = static_cast<uint8_t>(links.size() + 2);
    link.slaveIndex = static_cast<uint8_t>(slaveIndex);
    link.slaveField = static_cast<uint8_t>(slaveField);
    link.masterField = static_cast<uint8_t>(masterField);
    link.name = slave->name;
    links.push_back(link);
  }
  return true;
}

}  // namespace qb::cli
