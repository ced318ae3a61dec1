// Formulas of any text: the syntax check, the conversions between the typed and stored forms
// and the evaluator must end, without reading outside a buffer, for every input, including
// stored-form marks typed directly and field values that themselves look like formulas.
//
// Input: byte 0 chooses the result type, byte 1 the width, byte 2 the use-edit flag, the
// picture and the reading of the rest: as it stands ("value of field 1" "\n" "formula"), or each
// byte as one piece of formula text from a table, so that random bytes make formulas with
// calls, references, groups and operators.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "core/database/Database.h"
#include "core/database/Workspace.h"
#include "core/formulas/Formula.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/host/Prompter.h"
#include "core/values/Picture.h"

namespace {

using qb::SilentPrompter;

qb::FieldDef field(const char* name, qb::FieldType type, const char* format, int width) {
  qb::FieldDef f;
  f.name = name;
  f.type = type;
  f.format = format;
  f.width = static_cast<uint8_t>(width);
  return f;
}

// Two Databases held in memory only (no files): Main in slot 1 linked to its slave Other in
// slot 2.
struct World {
  SilentPrompter prompter;
  qb::Workspace ws{prompter};
  qb::Database* main = nullptr;
  qb::Database* other = nullptr;

  World() {
    ws.slot(1) = qb::constructDatabase(ws, "/nonexistent/", "Main", 1, 1);
    ws.slot(2) = qb::constructDatabase(ws, "/nonexistent/", "Other", 2, 1);
    main = ws.database(1);
    other = ws.database(2);
    main->fields = {field("Name", qb::FieldType::Character, "Genera", 20),
                    field("Price", qb::FieldType::Numeric, "Fix. 2", 8),
                    field("Qty", qb::FieldType::Numeric, "Genera", 5),
                    field("Start", qb::FieldType::Date, "A - Mo", 10),
                    field("Spent", qb::FieldType::Time, "A - Hr", 9),
                    field("Note", qb::FieldType::Extended, "Extend", 4)};
    other->fields = {field("Code", qb::FieldType::Character, "Genera", 10),
                     field("Total", qb::FieldType::Numeric, "Com. 1", 9)};
    qb::LinkDef link;
    link.kind = qb::LinkDef::kLinkedIsSlave;
    link.database = 2;
    link.slaveIndex = 1;
    link.slaveField = 1;
    link.masterField = 1;
    link.name = "Other";
    main->links = {link};
    for (qb::Database* db : {main, other})
      for (const qb::FieldDef& f : db->fields) {
        db->pictures.push_back(qb::buildPicture(f.format, f.type, f.width));
        db->displayWidths.push_back(f.width);
      }
    main->currentValues = {"Smith", "   12.50", "    3", "01-15-1992", "  1:30:00", std::string(4, '\0')};
    main->editValues = main->currentValues;
    other->currentValues = {"SMITH", "  1,234.5"};
    other->editValues = other->currentValues;
    ws.activeDatabase = 1;
  }
};

// Pieces of formulas: every function, references of both forms, marks, operators, literals.
constexpr const char* kPieces[] = {
    "@Abs(",
    "@Add(",
    "@Adddays(",
    "@Addmonths(",
    "@Addyears(",
    "@Ascii(",
    "@Atan(",
    "@Chain(",
    "@Char(",
    "@Cos(",
    "@Day(",
    "@Dayname(",
    "@Div(",
    "@Frac(",
    "@Hours(",
    "@Int(",
    "@Join(",
    "@Lcase(",
    "@Length(",
    "@Minutes(",
    "@Month(",
    "@Monthname(",
    "@Mult(",
    "@Now()",
    "@Pi()",
    "@Powered(",
    "@Proper(",
    "@Rand(",
    "@Round(",
    "@Seconds(",
    "@Sin(",
    "@Sqr(",
    "@Sqrt(",
    "@String(",
    "@Substr(",
    "@Subt(",
    "@Today()",
    "@Ucase(",
    "@Value(",
    "@Where(",
    "@Year(",
    "{Name}",
    "{Price}",
    "{Qty}",
    "{Start}",
    "{Spent}",
    "{Note}",
    "{Other~Code}",
    "{Other~Total}",
    "{",
    "}",
    "~",
    "(",
    ")",
    ",",
    ",",
    "-",
    "+",
    "%",
    "/",
    "*",
    "^",
    " ",
    "@",
    "@Foo(",
    "\x7f",
    "\x7f"
    "8(",
    "\x7f"
    "26(",
    "\xae",
    "\xaf",
    "\xae"
    "1\xaf",
    "\xae"
    "2~2\xaf",
    "\xae"
    "7\xaf",
    "0",
    "1",
    "2",
    "3",
    "7",
    "9",
    "10",
    "255",
    "256",
    "-1",
    "99999999999999999999",
    "1e300",
    ".",
    "0.5",
    "01-31-1992",
    "02-29-1992",
    "13/45/90",
    "7/4/90",
    "?"
    "?-15-1990",
    "12:30:00",
    "abc",
    "Smith",
    "x",
};

std::string piecesOf(const uint8_t* data, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) text += kPieces[data[i] % std::size(kPieces)];
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size < 3) return 0;
  static constexpr qb::FieldType kTypes[] = {qb::FieldType::Character, qb::FieldType::Numeric,
                                             qb::FieldType::Date, qb::FieldType::Time,
                                             qb::FieldType::Extended};
  const qb::FieldType type = kTypes[data[0] % 5];
  const int width = data[1] % 90;
  const bool useEdit = data[2] & 1;
  const std::string picture =
      (data[2] & 2) ? qb::buildPicture(type == qb::FieldType::Numeric ? "$Mo. 2" : "A - Hr", type, width)
                    : std::string();
  // Random inputs are long; a formula holds 255 characters, so most are cut to fit.
  std::string text = (data[2] & 4) ? piecesOf(data + 3, std::min<size_t>(size - 3, 1 + data[0] % 60))
                                   : std::string(reinterpret_cast<const char*>(data + 3), size - 3);
  const auto newline = text.find('\n');
  std::string value = newline == std::string::npos ? std::string() : text.substr(0, newline);
  std::string formula = newline == std::string::npos ? text : text.substr(newline + 1);
  value.resize(20, ' ');
  if (!(data[2] & 8) && formula.size() > 255) formula.resize(data[1]);
  world.main->currentValues[0] = value;
  world.main->editValues[0] = value;

  qb::Database& db = *world.main;
  long double result = 0;
  std::string checked = formula;
  qb::checkFormula(checked, type, "A - Mo", picture, width, db);
  const std::string stored = qb::encodeFormula(checked, db);
  const std::string shown = qb::evaluateFormula(stored, type, picture, width, result, useEdit, db);
  if (shown.size() > 255) __builtin_trap();
  qb::decodeFormula(stored, db);
  // The raw text as a stored formula: marks and numbers straight from the input.
  qb::evaluateFormula(formula, type, picture, width, result, useEdit, db);
  qb::decodeFormula(formula, db);
  return 0;
}
