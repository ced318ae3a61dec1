/*
 * Decides whether the records now loaded satisfy a set of condition rows. recordPasses lets
 * matchAcrossLinks load a record and its linked records and passes evaluateConditions as the test
 * to run on them. evaluateConditions walks the rows, skips those that can no longer matter, and
 * calls testRow for the rest. testRow asks for emptiness, compares numbers or compares text,
 * taking its right-hand side from a literal, another field or conditionFunctionValue. The shared
 * input is the currentValues of each Database, so these must be loaded before a row is tested.
 */
#include "core/selection/ConditionEvaluation.h"

#include <array>

#include "core/database/Database.h"
#include "core/database/LongText.h"
#include "core/database/Workspace.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/formulas/FunctionTable.h"
#include "core/platform/FileNames.h"
#include "core/storage/ExtendedFile.h"
#include "core/values/NumberText.h"
#include "core/values/ValueFormat.h"

namespace qb {

namespace {

constexpr size_t kTextLimit = 76;

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; }

bool isBlank(const std::string& text) {
  for (char c : text)
    if (!isTrimmed(c)) return false;
  return true;
}

// The Database `number` and its field `field`, or null when either is not there.
Database* fieldOwner(Workspace& ws, int number, int field) {
  // A field number counts from 1 and must also lie within currentValues, because currentText
  // indexes that vector without a check of its own.
  Database* db = number >= 1 && number < kDatabaseNumbers ? ws.database(number) : nullptr;
  if (!db || field < 1 || field > db->fieldCount() || static_cast<size_t>(field) > db->currentValues.size())
    return nullptr;
  return db;
}

const FieldValue& currentText(Database& db, int field) {
  return db.currentValues[static_cast<size_t>(field - 1)];
}

// The text a field stands for in a comparison: its stored text, or for an Extended field the
// beginning (at most 76 characters) or the whole of its long text.
std::string fieldText(Database& db, int field, bool wholeLongText = false) {
  // An Extended field stores a block number, not its text, so its raw value must not be compared
  // as text. Block 0 stands for no long text and gives an empty string without reading the file.
  const FieldValue& value = currentText(db, field);
  if (db.field(field).type != FieldType::Extended) return value;
  const int32_t block = extendedBlockOf(value);
  if (block == 0) return {};
  std::string text = readExtendedText(db, block);
  if (!wholeLongText && text.size() > kTextLimit) text.resize(kTextLimit);
  return text;
}

// Numbers are compared exactly, with no tolerance. The two "contains" operators have no numeric
// meaning and give false here; testRow sends them to the text version instead.
bool compare(int op, long double j, long double g) {
  switch (op) {
    case ConditionRow::kEqual:
      return j == g;
    case ConditionRow::kLess:
      return j < g;
    case ConditionRow::kGreater:
      return j > g;
    case ConditionRow::kNotEqual:
      return j != g;
    case ConditionRow::kLessOrEqual:
      return j <= g;
    case ConditionRow::kGreaterOrEqual:
      return j >= g;
    default:
      return false;
  }
}

bool compare(int op, const std::string& s, const std::string& v) {
  const int c = s.compare(v);  // byte order: char_traits<char> compares as unsigned char
  switch (op) {
    case ConditionRow::kEqual:
      return c == 0;
    case ConditionRow::kLess:
      return c < 0;
    case ConditionRow::kGreater:
      return c > 0;
    case ConditionRow::kNotEqual:
      return c != 0;
    case ConditionRow::kLessOrEqual:
      return c <= 0;
    case ConditionRow::kGreaterOrEqual:
      return c >= 0;
    case ConditionRow::kContains:
      // An empty `v` is found in every text, so "contains" is then true and "not contains" false.
      // This can happen when a function or a referenced field gives an empty text.
      return s.find(v) != std::string::npos;
    case ConditionRow::kNotContains:
      return s.find(v) == std::string::npos;
    default:
      return false;
  }
}

// The first argument field serves two purposes: with a function it describes that function's first
// argument, and without one it is the field whose value is compared. The function number must
// therefore be tested too.
bool isFieldReference(const ConditionRow& row) {
  return row.functionNumber == 0 && row.argumentFields[0] != 0;
}

}  // namespace

// Only the end is trimmed, so leading blanks still count: " ab " becomes " AB", which differs from
// "AB".
std::string comparableText(std::string text) {
  while (!text.empty() && isTrimmed(text.back())) text.pop_back();
  return asciiUpper(std::move(text));
}

bool hasConditions(const ConditionSet& set) {
  for (const ConditionRow& row : set)
    if (row.rowKind == ConditionRow::kCondition) return true;
  return false;
}

// Each argument is prepared both as text and as a number, and applyFunction receives both arrays.
// A row with an unknown field or function number gives the value 0 and an empty text.
ConditionValue conditionFunctionValue(Database& active, const ConditionRow& row) {
  ConditionValue result;
  Workspace& ws = *active.workspace;
  Database* owner = fieldOwner(ws, row.databaseNumber, row.fieldNumber);
  if (!owner || row.functionNumber < 1 || row.functionNumber > kFunctionCount) return result;
  const FunctionDef& function = functionDef(row.functionNumber);
  std::array<std::string, 3> texts;
  std::array<long double, 3> values{};
  for (size_t i = 0; i < static_cast<size_t>(function.parameterCount) && i < 3; ++i) {
    Database* argumentDb = fieldOwner(ws, row.argumentDatabases[i], row.argumentFields[i]);
    // An argument that names no reachable field falls back to its literal text.
    const bool isField = argumentDb && row.argumentFields[i] != 0;
    std::string text = isField ? fieldText(*argumentDb, row.argumentFields[i]) : row.argumentTexts[i];
    text = comparableText(std::move(text));
    if (text.size() > kTextLimit) text.resize(kTextLimit);
    const std::optional<FieldType> argumentType =
        isField ? std::optional<FieldType>(argumentDb->field(row.argumentFields[i]).type) : std::nullopt;
    // The order of these cases matters. A Date, Numeric or Time field is read by its own type and
    // picture; otherwise a first parameter declared as a date is read in the stored form
    // "mm-dd-yyyy"; what remains is read as a plain number.
    if (argumentType && (argumentType == FieldType::Date || argumentType == FieldType::Numeric ||
                         argumentType == FieldType::Time))
      values[i] = parseValue(text, *argumentType,
                             argumentDb->pictures[static_cast<size_t>(row.argumentFields[i] - 1)]);
    else if (i == 0 && fieldTypeOf(function.parameters[0]) == FieldType::Date)
      values[i] = parseValue(text, FieldType::Date, "mm-dd-yyyy");
    else
      values[i] = textToNumber(text);
    texts[i] = std::move(text);
  }
  const FieldDef& field = owner->field(row.fieldNumber);
  result.text =
      applyFunction(row.functionNumber, field.type, owner->pictures[static_cast<size_t>(row.fieldNumber - 1)],
                    field.width, texts, values, result.value, *owner);
  return result;
}

bool testRow(Database& active, const ConditionRow& row, const ChosenRecords& chosen) {
  Workspace& ws = *active.workspace;
  Database* owner = fieldOwner(ws, row.databaseNumber, row.fieldNumber);
  // A row on a Database with no record in hand fails whatever its operator, even "<>" or a test
  // for emptiness.
  if (!owner || chosen[row.databaseNumber] < 1) return false;
  const FieldDef& field = owner->field(row.fieldNumber);
  const std::string& picture = owner->pictures[static_cast<size_t>(row.fieldNumber - 1)];
  const int op = row.operatorNumber;

  if (isBlank(row.valueText)) {
    // An empty value asks whether the field is empty; ">" and "<>" ask whether it is not.
    // A long text is empty when the field names no block (its 4 bytes are a number, not text).
    const FieldValue& text = currentText(*owner, row.fieldNumber);
    const bool empty = field.type == FieldType::Extended ? extendedBlockOf(text) == 0 : isBlank(text);
    return op == ConditionRow::kGreater || op == ConditionRow::kNotEqual ? !empty : empty;
  }

  Database* reference =
      isFieldReference(row) ? fieldOwner(ws, row.argumentDatabases[0], row.argumentFields[0]) : nullptr;
  // Comparisons "=" to ">=" on types other than Character and Extended go by value, so differently
  // written numbers can be equal. "Contains" on such a field falls through to the text comparison
  // below.
  if (op >= ConditionRow::kEqual && op <= ConditionRow::kGreaterOrEqual &&
      field.type != FieldType::Character && field.type != FieldType::Extended) {
    // Stays 0 when a referenced field is not there; the text branch uses an empty string in that
    // case.
    long double g = 0;
    if (row.functionNumber != 0) {
      g = conditionFunctionValue(active, row).value;
    } else if (isFieldReference(row)) {
      if (reference) {
        const int f = row.argumentFields[0];
        // The referenced field is parsed with its own type and picture, not those of the field
        // being tested, since the two may be written differently.
        g = parseValue(currentText(*reference, f), reference->field(f).type,
                       reference->pictures[static_cast<size_t>(f - 1)]);
      }
    } else {
      g = parseValue(row.valueText, field.type, picture);
    }
    return compare(op, parseValue(currentText(*owner, row.fieldNumber), field.type, picture), g);
  }

  std::string v;
  if (row.functionNumber != 0)
    v = conditionFunctionValue(active, row).text;
  else if (isFieldReference(row))
    v = reference ? fieldText(*reference, row.argumentFields[0]) : std::string();
  else
    v = row.valueText;
  v = comparableText(std::move(v));
  const bool contains = op == ConditionRow::kContains || op == ConditionRow::kNotContains;
  // The whole long text is searched only for the two "contains" operators; the others compare at
  // most its first 76 characters.
  std::string s =
      comparableText(fieldText(*owner, row.fieldNumber, field.type == FieldType::Extended && contains));
  // A stored "03-15-2024" is searched as "15.03.2024", so a value of "15.03" finds it. The length
  // test keeps the fixed positions inside the text.
  if (owner->dateFormatFlag == 0 && contains && field.type == FieldType::Date && !isBlank(s) &&
      s.size() >= 10)
    s = s.substr(3, 2) + "." + s.substr(0, 2) + "." + s.substr(6, 4);  // what the person sees
  return compare(op, s, v);
}

// Skipping is what makes "and" bind tighter. For "A and B or C" with A false, B is skipped and C
// is tested; with A and B true, C is skipped. An empty set accepts every record.
bool evaluateConditions(Database& active, const ConditionSet& set, const ChosenRecords& chosen) {
  bool result = true;
  size_t r = 0;
  const auto separatorAt = [&](size_t i) { return set[i].rowKind == ConditionRow::kSeparator; };
  while (r < set.size()) {
    const ConditionRow& row = set[r];
    if (row.rowKind == ConditionRow::kSeparator) {
      // A failed group decides the whole set. Past this point `result` is true again, so the next
      // group starts like the first.
      if (!result) return false;
      ++r;
    } else if (row.rowKind != ConditionRow::kCondition) {
      ++r;
    } else if (result && row.link == ConditionRow::kOr) {
      // This group already holds: the rest of it cannot change that.
      for (++r; r < set.size() && !separatorAt(r);) ++r;
    } else if (!result && row.link == ConditionRow::kAnd) {
      // This "and" chain already failed: go on at the next "or" or group.
      for (++r; r < set.size() && !separatorAt(r) && set[r].link != ConditionRow::kOr;) ++r;
    } else {
      // Plain assignment is enough: an "and" row gets here only after a true result and an "or"
      // row only after a false one, so this row alone decides the outcome so far.
      result = testRow(active, row, chosen);
      ++r;
    }
  }
  return result;
}

bool evaluateConditions(Database& active, const ChosenRecords& chosen) {
  return evaluateConditions(active, active.conditions, chosen);
}

void rebuildConditionLinks(Workspace& ws, int a) {
  if (Database* db = ws.database(a)) db->conditionLinks = conditionLinksFrom(ws, a);
}

// Uses conditionLinks as stored and does not rebuild them, so they must match the present links
// and conditions beforehand.
bool recordPasses(Workspace& ws, int a, int32_t record) {
  Database* db = ws.database(a);
  if (!db) return false;
  return matchAcrossLinks(ws, a, record, db->conditionLinks, db->conditionsSpanLinks,
                          [&](const ChosenRecords& chosen) { return evaluateConditions(*db, chosen); });
}

}  // namespace qb
