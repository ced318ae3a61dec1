/*
 * Edits the rows of a global update and runs the two bulk jobs, updating and removing records.
 * UpdateTable pairs target fields with formulas, and its accept checks and encodes them.
 * updateRecords evaluates such rows for each record that passes the conditions, while
 * removeRecords deletes those records. Both jobs run through eachPassingRecord, which handles
 * progress, cancelling, the safety copy and the filter, and both count only the records that
 * succeeded.
 */
#include "core/selection/GlobalUpdate.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Links.h"
#include "core/database/SafetyCopy.h"
#include "core/database/Workspace.h"
#include "core/formulas/Formula.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/formulas/FunctionTable.h"
#include "core/platform/FileNames.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/values/ValueFormat.h"

namespace qb {

namespace {

// Runs `visit` on every record in use that passes the conditions, one progress step a record.
// The filter is kept out of the way meanwhile, so that re-finding the order after a write does
// not search, and the order is found again at the end. Before the first record is visited the
// Database's files are copied aside (SafetyCopy.h); when that fails, nothing is visited and the
// job counts as not started (Cancelled).
template <typename Visit>
JobResult eachPassingRecord(Database& db, JobHost& host, const char* caption, Visit visit) {
  Workspace& ws = *db.workspace;
  const bool filter = db.filterActive;
  // Every way out of the loop is a break, so the filter is restored below after a cancel or a
  // failure too. An early return here would leave it switched off.
  db.filterActive = false;
  const int32_t total = db.dataFile.recordCount();
  // Records are numbered from 1 to total - 1, so a total of 5 means four records and four steps.
  host.setTotalSteps(std::max<long>(total - 1, 0));
  JobResult result = JobResult::Completed;
  bool copied = false;
  for (int32_t r = 1; r < total; ++r) {
    host.stepProgress(r - 1);
    // The person is asked only after a cancel request, and answering no lets the run go on.
    if (host.cancelRequested() &&
        ws.prompter().ask(kCancelProcessing, caption, PromptIcon::Question, false)) {
      result = JobResult::Cancelled;
      break;
    }
    // recordPasses also loads the record, and `visit` relies on finding it in currentValues.
    if (!isLiveRecord(db, r) || !recordPasses(ws, db.databaseNumber, r)) continue;
    // The copy waits for the first passing record, so a run that matches nothing makes none.
    if (!copied && !makeSafetyCopy(db)) {
      result = JobResult::Cancelled;
      break;
    }
    copied = true;
    // A failure stops the run, but changes to earlier records are not undone here.
    if (!visit(r)) {
      result = JobResult::Failed;
      break;
    }
  }
  host.stepProgress(std::max<long>(total - 1, 0));
  db.filterActive = filter;
  setIndex(db, db.currentIndex);
  return result;
}

}  // namespace

std::vector<int> UpdateTable::fieldChoices() const {
  std::vector<int> fields;
  for (int f = 1; f <= m_db->fieldCount(); ++f)
    if (m_db->field(f).type != FieldType::Extended) fields.push_back(f);
  return fields;
}

bool UpdateTable::setField(int n, int field) {
  if (n < 1 || n > kUpdateRows || field < 1 || field > m_db->fieldCount() ||
      m_db->field(field).type == FieldType::Extended)
    return false;
  UpdateRow& row = m_rows[static_cast<size_t>(n - 1)];
  // Choosing the same field again keeps its formula; another field clears it.
  if (row.targetField != field) {
    row.targetField = static_cast<uint8_t>(field);
    row.formulaText.clear();
  }
  return true;
}

bool UpdateTable::setFormula(int n, const std::string& text) {
  if (n < 1 || n > kUpdateRows || row(n).targetField == 0) return false;
  m_rows[static_cast<size_t>(n - 1)].formulaText = text.substr(0, kMaxFormulaLength);
  return true;
}

bool UpdateTable::insertFieldName(int n, const std::string& name, size_t caret) {
  if (n < 1 || n > kUpdateRows || row(n).targetField == 0) return false;
  std::string text = row(n).formulaText;
  // A caret past the end is moved to the end, because std::string::insert throws there. Going
  // through setFormula applies the length limit, so an insertion into a nearly full formula can
  // cut off its tail.
  return setFormula(n, text.insert(std::min(caret, text.size()), "{" + name + "}"));
}

bool UpdateTable::insertFunction(int n, int function, size_t caret) {
  if (n < 1 || n > kUpdateRows || row(n).targetField == 0 || function < 1 || function > kFunctionCount)
    return false;
  std::string text = row(n).formulaText;
  // The parenthesis stays open for the arguments: choosing a function named "Sum" would insert
  // "@Sum(".
  return setFormula(
      n, text.insert(std::min(caret, text.size()), "@" + std::string(functionDef(function).name) + "("));
}

void UpdateTable::insertRow(int n) {
  if (n < 1 || n > kUpdateRows) return;
  // The rows move from the back because the ranges overlap, and the last row drops out to make
  // room.
  std::move_backward(m_rows.begin() + (n - 1), m_rows.end() - 1, m_rows.end());
  m_rows[static_cast<size_t>(n - 1)] = UpdateRow{};
}

void UpdateTable::deleteRow(int n) {
  if (n < 1 || n > kUpdateRows) return;
  // For the last row nothing is moved; it is only cleared.
  std::move(m_rows.begin() + n, m_rows.end(), m_rows.begin() + (n - 1));
  m_rows.back() = UpdateRow{};
}

void UpdateTable::clear() { m_rows = UpdateRows{}; }

// A refused formula does not end the loop: the remaining rows are still checked, and every row
// with a field is encoded. Afterwards the rows hold encoded formulas, not the text as typed.
bool UpdateTable::accept() {
  bool allAccepted = true;
  Prompter& prompter = m_db->workspace->prompter();
  for (UpdateRow& row : m_rows) {
    if (row.targetField == 0) continue;
    const FieldDef& field = m_db->field(row.targetField);
    const std::string& picture = m_db->pictures[static_cast<size_t>(row.targetField - 1)];
    if (!checkFormulaWithReentry(prompter, row.formulaText, field.type, field.format, picture, field.width,
                                 *m_db, m_db->dateFormatFlag != 0))
      allAccepted = false;
    row.formulaText = encodeFormula(row.formulaText, *m_db);
  }
  return allAccepted;
}

bool confirmRemoval(Database& db) {
  return db.workspace->prompter().ask(kRemoveQuestion, kGlobalUpdateCaption, PromptIcon::Question, false);
}

std::string countMessage(long count, const char* tail) {
  // The picture pads the number to 13 characters, so the blanks are removed before the tail is
  // added: 1234567 becomes "1,234,567".
  std::string text = formatValue(static_cast<long double>(count), FieldType::Numeric, "#,###,###,###", 13);
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text + tail;
}

JobResult updateRecords(Database& db, const UpdateRows& rows, JobHost& host, long& count) {
  Workspace& ws = *db.workspace;
  const int a = db.databaseNumber;
  // A "~" in a formula marks a field of a linked Database. Links are followed here only when the
  // conditions do not span them, since otherwise recordPasses has already chosen the linked
  // records, and following again could replace that choice.
  const bool follow =
      !db.conditionsSpanLinks && std::any_of(rows.begin(), rows.end(), [](const UpdateRow& row) {
        return row.targetField != 0 && row.formulaText.find('~') != std::string::npos;
      });
  count = 0;
  const JobResult result = eachPassingRecord(db, host, kUpdatingCaption, [&](int32_t r) {
    ws.linkState.linkedRecord[static_cast<size_t>(a)] = r;
    if (follow) {
      // Link following starts from the current record; the record being updated stands in.
      const int32_t current = db.currentRecord;
      db.currentRecord = r;
      followLinks(ws, a, false);
      db.currentRecord = current;
    }
    // Starting from the current values keeps the fields without an update row as they are when the
    // record is written.
    for (size_t f = 0; f < db.editValues.size() && f < db.currentValues.size(); ++f)
      db.editValues[f] = db.currentValues[f].substr(0, 76);
    for (const UpdateRow& row : rows) {
      if (row.targetField == 0 || row.targetField > db.fieldCount()) continue;
      const FieldDef& field = db.field(row.targetField);
      long double value = 0;
      std::string text =
          evaluateFormula(row.formulaText, field.type, db.pictures[static_cast<size_t>(row.targetField - 1)],
                          field.width, value, true, db);
      // Character fields with format letter C hold capitals, so the result is converted before it
      // is stored.
      if (field.type == FieldType::Character && field.formatLetter() == 'C')
        text = asciiUpper(std::move(text));
      db.editValues[static_cast<size_t>(row.targetField - 1)] = text;
    }
    int32_t record = r;
    // A record that was not written is not counted, and returning false ends the run as Failed.
    if (!writeRecord(db, record, false).written) return false;
    ++count;
    return true;
  });
  return result;
}

JobResult removeRecords(Database& db, JobHost& host, long& count) {
  count = 0;
  const JobResult result = eachPassingRecord(db, host, kRemovingCaption, [&](int32_t r) {
    if (!deleteRecord(db, r)) return false;
    // The current and top positions are cleared when their record is deleted, so that neither goes
    // on naming a record that is gone.
    if (db.currentRecord == r) {
      db.currentRecord = 0;
      db.currentKey.clear();
    }
    if (db.topRecord == r) {
      db.topRecord = 0;
      db.topKey.clear();
    }
    ++count;
    return true;
  });
  return result;
}

}  // namespace qb
