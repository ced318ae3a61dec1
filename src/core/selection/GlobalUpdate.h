#pragma once

// Changing or removing every record that passes a Database's condition set: the rows of the
// update dialog (a field and the formula giving its new value), their checking on OK, and the two
// jobs. Both jobs take one record at a time: a cancel between records leaves each record either
// as it was or fully written, with its indexes in step.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/host/JobHost.h"

namespace qb {

struct Database;

inline constexpr int kUpdateRows = 12;
inline constexpr const char* kUpdatingCaption = "Updating Records";
inline constexpr const char* kRemovingCaption = "Removing Records";
inline constexpr const char* kCancelProcessing = "Cancel processing?";
inline constexpr const char* kRemoveQuestion = "Remove all matching Records from Database?";
inline constexpr const char* kGlobalUpdateCaption = "Global Update";

struct UpdateRow {
  uint8_t targetField = 0;  // field of the active Database (0: the row is empty)
  std::string formulaText;  // typed form while editing, stored form after accept
};
using UpdateRows = std::array<UpdateRow, kUpdateRows>;

// The update dialog's rows. Rows count from 1.
class UpdateTable {
 public:
  explicit UpdateTable(Database& db) : m_db(&db) {}

  const UpdateRows& rows() const { return m_rows; }
  const UpdateRow& row(int n) const { return m_rows[static_cast<size_t>(n - 1)]; }
  // The fields a row may take: every field that is not Extended.
  std::vector<int> fieldChoices() const;

  // A different field empties the row's formula; an Extended field is refused.
  bool setField(int n, int field);
  // The formula of a row with a field (at most 255 characters).
  bool setFormula(int n, const std::string& text);
  // "{name}" of a field entry, or "@" name "(" of function n, inserted at `caret` into the
  // formula of a row with a field.
  bool insertFieldName(int n, const std::string& name, size_t caret);
  bool insertFunction(int n, int function, size_t caret);
  void insertRow(int n);
  void deleteRow(int n);
  void clear();

  // OK: checks each row's formula for its field (asking for a corrected one through the
  // Prompter; Cancel empties it) and converts it to stored form. False when a formula was
  // emptied by a cancelled correction (the rows are converted all the same).
  bool accept();

 private:
  Database* m_db;
  UpdateRows m_rows;
};

// "Remove all matching Records from Database?" (Yes/No, No the default).
bool confirmRemoval(Database& db);

// "1,234 Records updated." and the like: the count with thousands separators, then `tail`.
std::string countMessage(long count, const char* tail);

// Recomputes the rows' fields (formulas in stored form) of every record that passes the
// condition set, in row order, each row seeing the new values of the rows before it; a
// Capitalized field stays upper-case. Links are followed for formulas that name linked
// Databases. `count` receives the records written; the caller shows countMessage(count,
// " Records updated.") (the program in a message box under kUpdatingCaption, qbsutil on stdout).
// A record that cannot be written stops the job with Failed. Before the first record that
// passes is changed the Database's files are copied aside (makeSafetyCopy, SafetyCopy.h); when
// the copy cannot be made nothing is changed and the result is Cancelled (the reason was shown).
JobResult updateRecords(Database& db, const UpdateRows& rows, JobHost& host, long& count);
// Removes every record that passes the condition set (keys, long texts, markers); `count`
// receives the records removed, shown by the caller as " Records removed.". A record that cannot
// be removed stops the job with Failed. The safety copy is taken as for updateRecords.
JobResult removeRecords(Database& db, JobHost& host, long& count);

}  // namespace qb
