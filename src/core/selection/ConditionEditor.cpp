/*
 * Edits the selection conditions of one active database on a private copy of its rows. The
 * constructor copies the rows and lists the fields they may name; the setters and insert calls
 * change the copy, and load replaces it from a file. Nothing reaches the database until accept,
 * which checks every value through prepareConditionValue, stores the rows and rebuilds the links.
 * A row is filled in order: link, field, operator, value, and each setter refuses when the step it
 * depends on is missing.
 */
#include "core/selection/ConditionEditor.h"

#include <algorithm>
#include <optional>

#include "core/database/Database.h"
#include "core/database/Workspace.h"
#include "core/formulas/FunctionTable.h"
#include "core/platform/FileNames.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/ConditionLayout.h"
#include "core/values/ReentryPrompt.h"
#include "core/values/ValueEntry.h"

namespace qb {

namespace {

std::string trimmed(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

// The functions each field type offers, by name.
constexpr std::string_view kCharacterFunctions[] = {"Chain", "Char",   "Dayname", "Join", "Monthname",
                                                    "Now",   "String", "Substr",  "Today"};
constexpr std::string_view kDateFunctions[] = {"Adddays", "Addmonths", "Addyears", "Today"};
constexpr std::string_view kNumericFunctions[] = {
    "Abs",    "Add",   "Ascii", "Atan",  "Cos",   "Day",     "Div",  "Frac",  "Int",
    "Length", "Month", "Mult",  "Now",   "Pi",    "Powered", "Rand", "Round", "Sin",
    "Sqr",    "Sqrt",  "Subt",  "Today", "Value", "Where",   "Year"};
constexpr std::string_view kTimeFunctions[] = {"Hours", "Minutes", "Now", "Seconds"};

// Whether function n's first argument is a date (Adddays ... Year).
bool takesDateFirst(int n) {
  // The range test must come first, since it keeps functionDef from being asked for a number
  // outside 1 to kFunctionCount.
  return n >= 1 && n <= kFunctionCount && fieldTypeOf(functionDef(n).parameters[0]) == FieldType::Date;
}

// Resets what was derived from the value and leaves valueText alone, so the text can be parsed
// again.
void clearFunction(ConditionRow& row) {
  row.functionNumber = 0;
  row.argumentDatabases.fill(0);
  row.argumentFields.fill(0);
  for (auto& text : row.argumentTexts) text.clear();
}

void clearValue(ConditionRow& row) {
  clearFunction(row);
  row.valueText.clear();
}

std::string cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// The field named between the braces of `text`, or -1.
int referencedField(const std::vector<ConditionFieldEntry>& entries, const std::string& text) {
  const size_t open = text.find('{');
  if (open == std::string::npos) return -1;
  // A missing closing brace is tolerated: "{Price" names the same field as "{Price}".
  const size_t close = text.find('}', open + 1);
  return findConditionField(
      entries, text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

// "mm-dd-yyyy" and "dd.mm.yyyy" into each other.
std::string swapDateForm(const std::string& text, bool usDates) {
  // Swapping the first two parts works in both directions: "03-25-2024" becomes "25.03.2024" and
  // back. The text must have at least 10 characters with two-digit day and month, which
  // toDisplayDate checks by length before calling.
  const std::string sep = usDates ? "-" : ".";
  return text.substr(3, 2) + sep + text.substr(0, 2) + sep + text.substr(6, 4);
}

bool inEntries(const std::vector<ConditionFieldEntry>& entries, int database, int field) {
  return std::any_of(entries.begin(), entries.end(), [&](const ConditionFieldEntry& e) {
    return e.database == database && e.field == field;
  });
}

Database* openNamed(Workspace& ws, const std::string& name) {
  // Slots without an open database are skipped, and the lowest number wins when two names match.
  for (int n = 1; n <= Workspace::kMaxOpen; ++n)
    if (Database* db = ws.database(n); db && equalsIgnoringCase(trimmed(db->name), trimmed(name))) return db;
  return nullptr;
}

struct PrepareError {
  std::string caption;
  std::string prompt = kNewValuePrompt;
};

// One attempt at a function value; an error leaves the row's function bytes cleared.
std::optional<PrepareError> prepareFunction(Database& active, ConditionRow& row, std::string& value,
                                            FieldType type, const std::vector<ConditionFieldEntry>& entries) {
  // The value starts with "@", so the name runs from position 1 up to the "(", or to the end when
  // there is none. It is upper-cased and cut to 10 characters for the lookup.
  size_t open = value.find('(');
  const int n = findFunction(
      cut(asciiUpper(value.substr(1, open == std::string::npos ? std::string::npos : open - 1)), 10));
  if (n == 0 || !conditionFunctionAllowed(n, type)) return PrepareError{kInvalidFunction};
  // Missing brackets are supplied and text after the first ")" is dropped, so "@Today" becomes
  // "@Today()". The repairs are made in the caller's value and so also show up in the prompt if a
  // later check fails.
  if (open == std::string::npos) {
    value += "(";
    open = value.size() - 1;
  }
  const size_t close = value.find(')', open);
  if (close == std::string::npos)
    value += ")";
  else
    value.resize(close + 1);
  // Takes the text between the brackets: in "@Round({Price},2)", 17 characters with "(" at 6, it
  // is the 9 characters "{Price},2".
  const std::string inner = value.substr(open + 1, value.size() - open - 2);
  std::vector<std::string> arguments;
  // Blank brackets give no arguments at all, while a lone comma gives two empty ones, so "@Today(
  // )" passes as a call without parameters.
  if (!trimmed(inner).empty() || inner.find(',') != std::string::npos) {
    size_t start = 0;
    for (size_t comma; (comma = inner.find(',', start)) != std::string::npos; start = comma + 1)
      arguments.push_back(inner.substr(start, comma - start));
    arguments.push_back(inner.substr(start));
  }
  const size_t given = trimmed(inner).empty()
                           ? static_cast<size_t>(std::count(inner.begin(), inner.end(), ','))
                           : arguments.size();
  const FunctionDef& function = functionDef(n);
  if (given != static_cast<size_t>(function.parameterCount)) return PrepareError{kWrongParameterCount};
  const bool usDates = active.dateFormatFlag != 0;
  bool changed = false;
  for (size_t i = 0; i < arguments.size() && i < 3; ++i) {
    std::string& argument = arguments[i];
    // Function calls cannot be nested, so an argument holding "@" or "(" is refused.
    if (argument.find('@') != std::string::npos || argument.find('(') != std::string::npos)
      return PrepareError{kInvalidFunction};
    if (argument.find('{') != std::string::npos) {
      const int entry = referencedField(entries, argument);
      if (entry < 0) return PrepareError{kInvalidFieldname};
      // A field argument is kept as database and field number; a literal leaves both at 0, which
      // is how later code tells them apart.
      row.argumentDatabases[i] = static_cast<uint8_t>(entries[static_cast<size_t>(entry)].database);
      row.argumentFields[i] = static_cast<uint8_t>(entries[static_cast<size_t>(entry)].field);
    } else if (i == 0 && takesDateFirst(n)) {
      std::string date = trimmed(argument);
      if (!normaliseEntry(date, FieldType::Date, "A", "##-##-####", 10, usDates))
        return PrepareError{std::string(kInvalidDateCaption), dateReentryPrompt(usDates)};
      if (date != argument) {
        // The normalised date must also go into the value text, which is rebuilt below, because
        // toDisplayDate later searches the value for the stored argument.
        argument = date;
        changed = true;
      }
    }
    row.argumentTexts[i] = cut(argument, ConditionRow::kArgumentCapacity);
  }
  if (changed) {
    std::string rebuilt = value.substr(0, open + 1);
    for (size_t i = 0; i < arguments.size(); ++i) rebuilt += (i ? "," : "") + arguments[i];
    value = rebuilt + ")";
  }
  // Set last, so a row has a function number only when all its arguments passed. Argument slots
  // may already be filled on an error, and the caller clears them.
  row.functionNumber = static_cast<uint8_t>(n);
  return std::nullopt;
}

}  // namespace

std::vector<ConditionFieldEntry> conditionFieldEntries(Workspace& ws, int active) {
  std::vector<ConditionFieldEntry> entries;
  Database* db = ws.database(active);
  if (!db) return entries;
  // The active database's fields come first under their bare names; linked ones follow as
  // "Database~Field". The position in this list is the entry number the editor's methods take.
  for (int f = 1; f <= db->fieldCount(); ++f) entries.push_back({active, f, db->field(f).trimmedName()});
  for (const ConditionLink& link : conditionLinksFrom(ws, active)) {
    Database* slave = ws.database(link.slave);
    // A link whose database is not open adds nothing.
    for (int f = 1; slave && f <= slave->fieldCount(); ++f)
      entries.push_back({link.slave, f, trimmed(slave->name) + "~" + slave->field(f).trimmedName()});
  }
  return entries;
}

int findConditionField(const std::vector<ConditionFieldEntry>& entries, std::string_view name) {
  std::string wanted = trimmed(name);
  // Spaces around the tilde do not count: "Orders ~ Date" is looked up as "Orders~Date".
  if (const size_t tilde = wanted.find('~'); tilde != std::string::npos)
    wanted = trimmed(wanted.substr(0, tilde)) + "~" + trimmed(wanted.substr(tilde + 1));
  for (size_t i = 0; i < entries.size(); ++i)
    if (equalsIgnoringCase(entries[i].name, wanted)) return static_cast<int>(i);
  return -1;
}

bool conditionFunctionAllowed(int n, FieldType type) {
  if (n < 1 || n > kFunctionCount) return false;
  const auto offered = [&](const auto& names) {
    // Names are turned into numbers by findFunction, so the lists above do not depend on the order
    // of the function table.
    return std::any_of(std::begin(names), std::end(names),
                       [&](std::string_view name) { return findFunction(name) == n; });
  };
  switch (type) {
    case FieldType::Character:
    case FieldType::Extended:
      return offered(kCharacterFunctions);
    case FieldType::Date:
      return offered(kDateFunctions);
    case FieldType::Numeric:
      return offered(kNumericFunctions);
    case FieldType::Time:
      return offered(kTimeFunctions);
  }
  return false;
}

std::vector<int> conditionFunctions(FieldType type) {
  std::vector<int> functions;
  // The result is in ascending function number, not in the order of the name lists.
  for (int n = 1; n <= kFunctionCount; ++n)
    if (conditionFunctionAllowed(n, type)) functions.push_back(n);
  return functions;
}

bool prepareConditionValue(Database& active, ConditionRow& row,
                           const std::vector<ConditionFieldEntry>& entries, Prompter& prompter) {
  Database* owner = active.workspace->database(row.databaseNumber);
  // A row that names no existing field has nothing to check and passes unchanged.
  if (!owner || row.fieldNumber < 1 || row.fieldNumber > owner->fieldCount()) return true;
  const FieldDef& field = owner->field(row.fieldNumber);
  const bool usDates = active.dateFormatFlag != 0;
  // Each pass parses the text afresh, and the loop ends when a value is accepted or the prompt is
  // cancelled.
  while (true) {
    clearFunction(row);
    std::string value = row.valueText;
    // An "@" anywhere makes the value a function, and what stands before it is dropped: "x @Today"
    // is read as "@Today".
    if (const size_t at = value.find('@'); at != std::string::npos) value.erase(0, at);
    std::optional<PrepareError> error;
    if (!value.empty() && value[0] == '@') {
      error = prepareFunction(active, row, value, field.type, entries);
    } else if (value.find('{') != std::string::npos) {
      const int entry = referencedField(entries, value);
      if (entry < 0) {
        error = PrepareError{kInvalidFieldname};
      } else {
        // A plain field reference uses argument slot 0 while the function number stays 0; that
        // pair of facts marks it for toDisplayDate.
        row.argumentDatabases[0] = static_cast<uint8_t>(entries[static_cast<size_t>(entry)].database);
        row.argumentFields[0] = static_cast<uint8_t>(entries[static_cast<size_t>(entry)].field);
        row.argumentTexts[0] = cut(value, ConditionRow::kArgumentCapacity);
      }
    } else if (row.operatorNumber >= 1 && row.operatorNumber < ConditionRow::kContains &&
               field.type != FieldType::Extended) {
      // Field numbers start at 1 but pictures are indexed from 0.
      const std::string& picture = owner->pictures[static_cast<size_t>(row.fieldNumber - 1)];
      if (!normaliseEntry(value, field.type, field.format, picture, field.width, usDates)) {
        error = field.type == FieldType::Date
                    ? PrepareError{std::string(kInvalidDateCaption), dateReentryPrompt(usDates)}
                    : PrepareError{std::string(kInvalidTimeCaption),
                                   timeReentryPrompt(field.formatLetter(), field.width)};
      }
    }
    if (!error) {
      row.valueText = cut(value, ConditionRow::kValueCapacity);
      return true;
    }
    // The failed attempt may have filled some argument slots, and they must not outlive it.
    clearFunction(row);
    const std::optional<std::string> answer =
        prompter.input(error->caption, error->prompt, value, ConditionRow::kValueCapacity, false);
    if (!answer) {
      // Cancelling keeps the row's field and operator but empties its value.
      clearValue(row);
      return false;
    }
    row.valueText = cut(*answer, ConditionRow::kValueCapacity);
  }
}

void toDisplayDate(Database& active, ConditionRow& row, bool usDates) {
  Database* owner = active.workspace->database(row.databaseNumber);
  if (!owner || row.fieldNumber < 1 || row.fieldNumber > owner->fieldCount() ||
      owner->field(row.fieldNumber).type != FieldType::Date)
    return;
  // The separator shows which form a date is in: with US dates on, a "." means it still has to be
  // swapped. A date already in the wanted form is untouched, so repeated calls do no harm.
  const char foreign = usDates ? '.' : '-';
  const auto shown = [&](const std::string& text) {
    return text.size() >= 10 && text.find(foreign) != std::string::npos ? swapDateForm(text, usDates) : text;
  };
  if (row.functionNumber != 0) {
    // Within a function only a literal date in the first argument can need swapping; a field
    // reference there has no date text.
    if (!takesDateFirst(row.functionNumber) || row.argumentFields[0] != 0) return;
    const std::string old = row.argumentTexts[0];
    const std::string now = shown(trimmed(old));
    if (now == trimmed(old)) return;
    // The argument and its copy inside the value change together: "@Adddays(25.03.2024,5)" becomes
    // "@Adddays(03-25-2024,5)" and the stored argument "03-25-2024".
    row.argumentTexts[0] = now;
    if (const size_t at = row.valueText.find(old); at != std::string::npos && !old.empty())
      row.valueText = cut(row.valueText.replace(at, old.size(), now), ConditionRow::kValueCapacity);
  } else if (row.argumentFields[0] == 0 && row.operatorNumber < ConditionRow::kContains) {
    row.valueText = shown(row.valueText);
  }
}

ConditionEditor::ConditionEditor(Workspace& ws, int active) : m_ws(&ws), m_active(active) {
  // The list is built once, so entry numbers stay valid for the editor's lifetime. If the database
  // is not open, the list is empty and no field can be set.
  m_entries = conditionFieldEntries(ws, active);
  if (Database* db = ws.database(active)) {
    m_rows = db->conditions;
    for (ConditionRow& r : m_rows) toDisplayDate(*db, r, db->dateFormatFlag != 0);
  }
}

bool ConditionEditor::setLink(int n, uint8_t link) {
  if (n < 1 || n > kConditionRows || link > ConditionRow::kOr) return false;
  // The first row, and a row below one without a field, has nothing to join to. Asking for a link
  // there returns false and also removes the link the row had.
  if (n == 1 || !hasField(n - 1)) {
    at(n).link = ConditionRow::kNoLink;
    return link == ConditionRow::kNoLink;
  }
  at(n).link = link;
  return true;
}

bool ConditionEditor::setField(int n, int entry) {
  if (n < 1 || n > kConditionRows || entry < 0 || static_cast<size_t>(entry) >= m_entries.size())
    return false;
  // A row after the first needs a link before it can take a field. The exception is a row right
  // below a separator, one with a link but no field, which starts a new group without a link of
  // its own.
  if (n > 1 && row(n).link == ConditionRow::kNoLink &&
      !(row(n - 1).link != ConditionRow::kNoLink && !hasField(n - 1)))
    return false;
  const ConditionFieldEntry& e = m_entries[static_cast<size_t>(entry)];
  ConditionRow& r = at(n);
  r.databaseNumber = static_cast<uint8_t>(e.database);
  r.fieldNumber = static_cast<uint8_t>(e.field);
  // load finds the database again by this name, because its number depends on what is open.
  r.databaseName = cut(m_ws->database(e.database)->name, ConditionRow::kDatabaseNameCapacity);
  // The old value was meant for the previous field; the operator is kept.
  clearValue(r);
  return true;
}

bool ConditionEditor::setOperator(int n, uint8_t operatorNumber) {
  if (!hasField(n) || operatorNumber > ConditionRow::kNotContains) return false;
  at(n).operatorNumber = operatorNumber;
  // Without an operator there is nothing to compare, and setValue would refuse a value, so none is
  // left behind.
  if (operatorNumber == 0) clearValue(at(n));
  return true;
}

bool ConditionEditor::setValue(int n, const std::string& text) {
  if (n < 1 || n > kConditionRows || row(n).operatorNumber == 0) return false;
  at(n).valueText = cut(text, ConditionRow::kValueCapacity);
  return true;
}

bool ConditionEditor::insertFieldName(int n, int entry, size_t caret) {
  if (n < 1 || n > kConditionRows || entry < 0 || static_cast<size_t>(entry) >= m_entries.size())
    return false;
  ConditionRow& r = at(n);
  // A literal value is not overwritten: the reference goes only into an empty value, a function or
  // in place of another reference.
  if (r.operatorNumber == 0 || !(r.valueText.empty() || r.valueText[0] == '@' || r.valueText[0] == '{'))
    return false;
  const std::string reference = "{" + m_entries[static_cast<size_t>(entry)].name + "}";
  if (!r.valueText.empty() && r.valueText[0] == '@')
    r.valueText =
        cut(r.valueText.insert(std::min(caret, r.valueText.size()), reference), ConditionRow::kValueCapacity);
  else
    r.valueText = cut(reference, 20);
  return true;
}

bool ConditionEditor::insertFunction(int n, int function) {
  if (n < 1 || n > kConditionRows || row(n).operatorNumber == 0 || function < 1 || function > kFunctionCount)
    return false;
  // Replaces the whole value and leaves the bracket open for the arguments; prepareFunction adds
  // the ")" if it is still missing on accept.
  at(n).valueText = "@" + std::string(functionDef(function).name) + "(";
  return true;
}

void ConditionEditor::insertRow(int n) {
  if (n < 1 || n > kConditionRows) return;
  // Moves the rows from n on down by one, starting from the end so none is overwritten before it
  // has moved. The last row is lost.
  std::move_backward(m_rows.begin() + (n - 1), m_rows.end() - 1, m_rows.end());
  at(n) = ConditionRow{};
}

void ConditionEditor::deleteRow(int n) {
  if (n < 1 || n > kConditionRows) return;
  std::move(m_rows.begin() + n, m_rows.end(), m_rows.begin() + (n - 1));
  m_rows.back() = ConditionRow{};
  // The row that moved up may now be first or stand right below a separator, where it must not
  // carry a link.
  if (n == 1 || (row(n - 1).link != ConditionRow::kNoLink && !hasField(n - 1)))
    at(n).link = ConditionRow::kNoLink;
}

void ConditionEditor::clear() { m_rows = ConditionSet{}; }

// Writes the rows as they stand, without the checks accept makes.
bool ConditionEditor::save(const std::string& path) const { return writeConditionFile(path, m_rows); }

bool ConditionEditor::load(const std::string& path, int* dropped) {
  ConditionSet loaded;
  if (!readConditionFile(path, loaded)) {
    m_ws->prompter().message(kUnableToOpenFile, kErrorCaption, PromptIcon::Information);
    return false;
  }
  Database* active = m_ws->database(m_active);
  int lost = 0;
  // Database numbers in the file are replaced by those of the databases open now, found by name. A
  // row that cannot be matched is blanked, and one with only an unusable value loses just that
  // value; either way it adds one to the count.
  for (ConditionRow& r : loaded) {
    if (r.fieldNumber == 0) continue;
    Database* owner = openNamed(*m_ws, r.databaseName);
    if (!owner || !inEntries(m_entries, owner->databaseNumber, r.fieldNumber)) {
      r = ConditionRow{};
      ++lost;
      continue;
    }
    r.databaseNumber = static_cast<uint8_t>(owner->databaseNumber);
    bool valueLost = false;
    for (size_t i = 0; i < 3 && !valueLost; ++i) {
      // 0 marks a literal or unused argument, which names no database to look up.
      if (r.argumentDatabases[i] == 0) continue;
      const std::string& text = r.argumentTexts[i];
      Database* argumentDb = active;
      // The name stands between the brace and the tilde: in "{Orders~Date}" the tilde is at 7, so
      // 6 characters from position 1 give "Orders". Without a tilde the field belongs to the
      // active database.
      if (const size_t tilde = text.find('~'); tilde != std::string::npos)
        argumentDb =
            tilde > 1 ? openNamed(*m_ws, cut(text.substr(1, tilde - 1), ConditionRow::kDatabaseNameCapacity))
                      : nullptr;
      if (!argumentDb || !inEntries(m_entries, argumentDb->databaseNumber, r.argumentFields[i]))
        valueLost = true;
      else
        r.argumentDatabases[i] = static_cast<uint8_t>(argumentDb->databaseNumber);
    }
    // The function comes from the file but the field's type from the open database, so the two may
    // no longer fit.
    if (r.functionNumber != 0 &&
        !conditionFunctionAllowed(r.functionNumber, owner->field(r.fieldNumber).type))
      valueLost = true;
    if (valueLost) {
      clearValue(r);
      ++lost;
    }
    // Done after the numbers are renewed, because toDisplayDate finds the field through them.
    if (active) toDisplayDate(*active, r, active->dateFormatFlag != 0);
  }
  // The edited rows are replaced only here, so a file that cannot be read leaves them as they
  // were.
  m_rows = loaded;
  if (dropped) *dropped = lost;
  return true;
}

bool ConditionEditor::accept() {
  Database* db = m_ws->database(m_active);
  if (!db) return false;
  bool spans = false;
  bool allAccepted = true;
  for (int n = 1; n <= kConditionRows; ++n) {
    ConditionRow& r = at(n);
    if (r.fieldNumber == 0 || r.databaseNumber == 0) {
      // A row without a field is blanked except for its link. And stays and makes the row a
      // separator; Or moves to the next row, replacing the link there. As the loop runs downward,
      // an Or passes over several empty rows until it meets one with a field.
      const uint8_t link = r.link;
      r = ConditionRow{};
      if (link == ConditionRow::kAnd) {
        r.link = link;
        r.rowKind = ConditionRow::kSeparator;
      } else if (link == ConditionRow::kOr && n < kConditionRows) {
        at(n + 1).link = ConditionRow::kOr;
      }
      continue;
    }
    // A field without an operator is no condition, so the whole row goes, link included.
    if (r.operatorNumber == 0) {
      r = ConditionRow{};
      continue;
    }
    r.rowKind = ConditionRow::kCondition;
    // A cancelled prompt does not stop the loop: the remaining rows are still checked, and
    // everything is stored with that value empty although the result is false.
    if (!prepareConditionValue(*db, r, m_entries, m_ws->prompter())) allAccepted = false;
    if (r.databaseNumber != m_active) spans = true;
    // Must follow prepareConditionValue, which fills in the argument databases. A row on an active
    // field still spans links when its value refers to a linked database.
    for (uint8_t argumentDb : r.argumentDatabases)
      if (argumentDb != 0 && argumentDb != m_active) spans = true;
  }
  db->conditions = m_rows;
  db->conditionsSpanLinks = spans;
  rebuildConditionLinks(*m_ws, m_active);
  return allAccepted;
}

}  // namespace qb
