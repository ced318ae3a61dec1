#pragma once

// The rules of editing a condition set, kept apart from any dialog: the list of fields a row may
// name, what each edit of a row is allowed to do, the processing of OK (which turns the rows into
// conditions, separators and empty rows and validates every value), and loading and saving .cnd
// files. The dialog shows a ConditionEditor and forwards the person's edits to it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/ConditionRow.h"
#include "core/values/FieldType.h"

namespace qb {

class Workspace;
class Prompter;
struct Database;

// One field a row may name: a field of the active Database ("Name") or of a Database reached
// through its links ("Pets~Pet").
struct ConditionFieldEntry {
  int database = 0;
  int field = 0;
  std::string name;
};

// The active Database's fields, then those of every Database its links reach (each once, depth
// first), each as its name without surrounding blanks.
std::vector<ConditionFieldEntry> conditionFieldEntries(Workspace& ws, int active);
// The entry named `name` ("Field" or "Database~Field", letter case and surrounding blanks
// ignored), or -1.
int findConditionField(const std::vector<ConditionFieldEntry>& entries, std::string_view name);

// Whether function n may give the value of a condition on a field of `type` (Extended counts as
// Character), and those functions in table order.
bool conditionFunctionAllowed(int n, FieldType type);
std::vector<int> conditionFunctions(FieldType type);

// How the dialog shows a row's link (0 none, 1, 2) and operator (1..8; 0 none).
inline constexpr std::array<std::string_view, 3> kConditionLinkNames = {"   ", "and", "or "};
inline constexpr std::array<std::string_view, 9> kConditionOperatorNames = {"  ", "= ", "< ", "> ", "<>",
                                                                            "<=", ">=", "..", "!!"};

inline constexpr const char* kInvalidFunction = "Invalid Function";
inline constexpr const char* kWrongParameterCount = "Wrong Number of Parameters";
inline constexpr const char* kInvalidFieldname = "Invalid Fieldname";
inline constexpr const char* kNewValuePrompt = "New Value:";
inline constexpr const char* kUnableToOpenFile = "Unable to open this File.";

// Validates the value of a condition row and fills its function and argument bytes: a function
// call "@Name(a,b)" (arguments literal or "{field}"), a field reference "{field}", or a literal,
// which is brought into stored form for the comparisons "=" to ">=" (a date as "mm-dd-yyyy").
// An error is asked again through the Prompter ("Invalid Function", "Wrong Number of
// Parameters", "Invalid Fieldname", or the date and time re-entry); Cancel empties the value and
// gives false.
bool prepareConditionValue(Database& active, ConditionRow& row,
                           const std::vector<ConditionFieldEntry>& entries, Prompter& prompter);

// Shows a Date row's value (or the date argument of its function) in the date setting of
// `usDates`: "dd.mm.yyyy" becomes "mm-dd-yyyy" under the US setting and the other way round.
void toDisplayDate(Database& active, ConditionRow& row, bool usDates);

// The condition dialog's working copy of the active Database's set. Rows count from 1.
class ConditionEditor {
 public:
  // Copies the set of Database `active`, its Date values shown in the Database's date setting.
  ConditionEditor(Workspace& ws, int active);

  const ConditionSet& rows() const { return m_rows; }
  const ConditionRow& row(int n) const { return m_rows[static_cast<size_t>(n - 1)]; }
  const std::vector<ConditionFieldEntry>& fieldEntries() const { return m_entries; }

  // Each edit returns false when the row may not take it (nothing changes then).
  // A link only on a row after the first whose previous row has a field.
  bool setLink(int n, uint8_t link);
  // A field (entry index) clears the value; a row after the first without a link takes one only
  // when the row before it has a link and no field.
  bool setField(int n, int entry);
  bool setOperator(int n, uint8_t operatorNumber);
  // The value of a row with an operator (at most 50 characters).
  bool setValue(int n, const std::string& text);
  // "{name}" of the entry: inserted at `caret` into a value beginning with "@", else the whole
  // value (rows with an operator whose value is empty or begins with "@" or "{").
  bool insertFieldName(int n, int entry, size_t caret);
  // "@" name "(" as the whole value (rows with an operator).
  bool insertFunction(int n, int function);
  void insertRow(int n);
  void deleteRow(int n);
  void clear();

  // The rows as they stand, as a .cnd file.
  bool save(const std::string& path) const;
  // Reads a .cnd file into the rows, re-mapping each row to the open Database of its name;
  // rows (and function values) naming what is not open or not offered are dropped, and their
  // count is put in `dropped`. False, with "Unable to open this File." shown, when the file
  // cannot be read or is not a condition file (nothing changes then).
  bool load(const std::string& path, int* dropped = nullptr);

  // OK: turns the rows into conditions, separators and empty rows, prepares every value, and
  // makes the result the Database's set (with conditionsSpanLinks and conditionLinks). False when
  // a value was emptied because its re-entry was cancelled (the set is taken all the same).
  bool accept();

 private:
  ConditionRow& at(int n) { return m_rows[static_cast<size_t>(n - 1)]; }
  bool hasField(int n) const { return n >= 1 && n <= kConditionRows && row(n).fieldNumber != 0; }

  Workspace* m_ws;
  int m_active;
  ConditionSet m_rows;
  std::vector<ConditionFieldEntry> m_entries;
};

}  // namespace qb
