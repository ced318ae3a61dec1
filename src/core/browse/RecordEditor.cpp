/*
 * Carries one record at a time through editing: enter or changeRecord takes up the current record,
 * commit changes its values, and changeRecord, insert or leave settles it by writing it back or
 * deleting it when blank. Typed values wait in editValues, while loadRecord fills currentValues,
 * which is therefore overwritten by many steps here. Extended texts are the exception: they are
 * stored as soon as they are committed. An m_edited of 0 means no record is being edited, and
 * m_dirty decides whether settling does anything. Until enter has run, commit, changeRecord and
 * insert do nothing.
 */
#include "core/browse/RecordEditor.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/IndexKey.h"
#include "core/database/LongText.h"
#include "core/database/Workspace.h"
#include "core/values/DateText.h"
#include "core/values/ReentryPrompt.h"
#include "core/values/TimeText.h"

namespace qb {
namespace {

// The message of a write the disk refused; the file and the system's reason follow it.
constexpr const char* kRecordNotWritten = "Unable to write this Record.";

std::string withoutTrailingBlanks(std::string text) {
  const size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// `text` blank-padded or cut to `width`.
std::string fitted(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// An Extended value holds a block number, not characters, so it is tested for block 0 instead of
// for blanks.
bool isEmptyValue(const FieldDef& field, const FieldValue& value) {
  if (field.type == FieldType::Extended) return extendedBlockOf(value) == 0;
  return value.find_first_not_of(' ') == std::string::npos;
}

// "mm-dd-yyyy" as "dd.mm.yyyy".
std::string dayFirst(const std::string& date) {
  // substr throws when its start lies past the end of the text, so the date must have at least six
  // characters; editingText checks the value before coming here.
  return date.substr(3, 2) + "." + date.substr(0, 2) + "." + date.substr(6);
}

}  // namespace

RecordEditor::RecordEditor(Workspace& ws, Database& db, bool settingsUsDates)
    : m_ws(ws), m_db(db), m_settingsUsDates(settingsUsDates) {}

void RecordEditor::reportWriteFailure() {
  const std::string problem = writeProblem(m_db);
  std::string text = kRecordNotWritten;
  if (!problem.empty()) text += "\n(" + problem + ")";
  m_ws.prompter().message(text, kErrorCaption, PromptIcon::Information);
}

void RecordEditor::enter() {
  if (m_active) return;
  m_active = true;
  // m_orderChanged is cleared only here, so it gathers changes over the whole edit session and can
  // still be read after leave.
  m_dirty = m_abandoned = m_orderChanged = false;
  m_edited = m_previous = 0;
  m_extendedText.clear();
  if (m_db.dataFile.liveRecordCount() > 0) {
    takeCurrent();
    return;
  }
  // The new empty record stays dirty, so that it goes again when it is left blank.
  insert();
}

// With no current record the top record is taken, together with its key. This overwrites
// editValues, so changes to the old record must be settled first.
void RecordEditor::takeCurrent() {
  if (m_db.currentRecord == 0) {
    m_db.currentRecord = m_db.topRecord;
    m_db.currentKey = m_db.topKey;
  }
  m_edited = m_db.currentRecord;
  m_dirty = m_abandoned = false;
  m_extendedText.clear();
  if (m_edited != 0 && loadRecord(m_db, m_edited)) {
    m_db.editValues = m_db.currentValues;
    return;
  }
  // Without a loaded record, editValues still gets one empty entry per field, so indexing it by
  // field number stays valid.
  m_db.editValues.clear();
  for (const FieldDef& field : m_db.fields) m_db.editValues.push_back(emptyValue(field));
}

// A blank date does not go through dayFirst, which would put dots between the blanks; it comes out
// as an empty text.
std::string RecordEditor::editingText(int field, const std::string& value) const {
  const FieldDef& def = m_db.field(field);
  // A Database that reads dates day first is shown them day first, so that an unchanged date
  // reads back as the same date.
  if (def.type == FieldType::Date && m_db.dateFormatFlag == 0 && isValidDate(value) &&
      value.find_first_not_of(' ') != std::string::npos)
    return dayFirst(value);
  return withoutTrailingBlanks(value);
}

std::string RecordEditor::editorText(int field) {
  if (field < 1 || field > m_db.fieldCount()) return {};
  const FieldValue& value = m_db.editValues[static_cast<size_t>(field - 1)];
  if (m_db.field(field).type == FieldType::Extended) {
    const int32_t block = extendedBlockOf(value);
    m_extendedText = block == 0 ? std::string() : readExtendedText(m_db, block);
    return m_extendedText;
  }
  return editingText(field, value);
}

bool RecordEditor::commit(int field, const std::string& text) {
  // Having nothing to commit counts as success, because false is kept for an Extended text that
  // could not be written.
  if (!m_active || m_edited == 0 || field < 1 || field > m_db.fieldCount()) return true;
  const FieldDef& def = m_db.field(field);
  if (def.type == FieldType::Extended) return writeExtendedText(field, text);
  std::string entry = text.substr(0, def.width);
  const bool usDates = m_db.dateFormatFlag != 0;
  if (!normaliseWithReentry(m_ws.prompter(), entry, def.type, def.format,
                            m_db.pictures[static_cast<size_t>(field - 1)], def.width, usDates,
                            m_settingsUsDates))
    entry.clear();  // cancelled: the field is emptied
  // Normalising can change the length, so the entry is fitted again: "Smith" in a field of width
  // 10 is stored with five blanks after it.
  m_db.editValues[static_cast<size_t>(field - 1)] = fitted(entry, def.width);
  m_dirty = true;
  return true;
}

bool RecordEditor::writeExtendedText(int field, const std::string& text) {
  if (m_edited == 0 || field < 1 || field > m_db.fieldCount() ||
      m_db.field(field).type != FieldType::Extended)
    return false;
  // A reference into editValues, so a block number changed there by storeExtendedText is seen
  // through it; the copy below keeps the old one for comparison.
  FieldValue& edit = m_db.editValues[static_cast<size_t>(field - 1)];
  const FieldValue before = edit;
  if (storeExtendedText(m_db, field, m_edited, text)) {
    const int32_t block = extendedBlockOf(edit);
    m_extendedText = block == 0 ? std::string() : readExtendedText(m_db, block);
    // A text stored in the same block leaves the field's value as it was, so the record need not
    // be written again for it.
    if (edit != before) m_dirty = true;
    return true;
  }
  reportWriteFailure();
  // The field names what the data file names, so no later write can name a block that was
  // never written.
  if (loadRecord(m_db, m_edited)) edit = m_db.currentValues[static_cast<size_t>(field - 1)];
  return false;
}

bool RecordEditor::blank() const {
  for (int f = 1; f <= m_db.fieldCount(); ++f)
    if (!isEmptyValue(m_db.field(f), m_db.editValues[static_cast<size_t>(f - 1)])) return false;
  return true;
}

// The editing state is cleared before any disk work, so whatever the result, no record is being
// edited afterwards and the caller has to take one up. A record that is not dirty is left alone,
// without even the test for blank.
bool RecordEditor::settleEdited() {
  const int32_t old = m_edited;
  m_previous = old;
  m_edited = 0;
  if (old == 0 || !m_dirty) return true;
  m_dirty = false;
  if (blank()) {
    // A deleted record must not remain the source for Copy Record and Copy Field.
    m_previous = 0;
    m_orderChanged = true;
    // Noted before the deletion and setIndex, since the question is whether the record was on top
    // before them.
    const bool wasTop = m_db.topRecord == old;
    const bool removed = deleteRecord(m_db, old);
    if (!removed) reportWriteFailure();
    setIndex(m_db, m_db.currentIndex);
    if (wasTop) {
      const bool current = m_db.currentRecord != 0;
      // The current record takes the top place of the deleted one, or the first record when there
      // is none; in that case takeCurrent, which changeRecord calls next, picks up this new top.
      m_db.topRecord = current ? m_db.currentRecord : m_db.firstRecord;
      m_db.topKey = current ? m_db.currentKey : m_db.firstKey;
    }
    return removed;
  }
  // The rewrite compares the keys of the record as stored with those of the new values.
  if (!loadRecord(m_db, old)) {
    reportWriteFailure();
    return false;
  }
  int32_t record = old;
  const WriteResult result = writeRecord(m_db, record, false);
  if (result.orderChanged) m_orderChanged = true;
  if (!result.written) reportWriteFailure();
  return result.written;
}

bool RecordEditor::changeRecord() {
  if (!m_active || (m_db.currentRecord != 0 && m_db.currentRecord == m_edited)) return true;
  // Settling has to come first because it writes what is in editValues, which takeCurrent
  // replaces. The new record is taken up even when the old one could not be written; the result
  // speaks of the old one.
  const bool settled = settleEdited();
  takeCurrent();
  return settled;
}

bool RecordEditor::leave() {
  if (!m_active) return true;
  bool ok = true;
  // The blank test comes before the abandoned flag, so a record inserted by enter into an empty
  // Database is also deleted when the user aborts without having stored anything in it.
  if (m_edited != 0 && blank()) {
    m_orderChanged = true;
    ok = deleteRecordAndMove(m_db, m_edited);
    if (!ok) reportWriteFailure();
  } else if (m_edited != 0 && m_dirty && !m_abandoned) {
    ok = settleEdited();
  }
  // Syncing is skipped after a failure, so one problem is not reported twice. The editor becomes
  // inactive in either case.
  if (ok && !syncDatabase(m_db)) {
    reportWriteFailure();
    ok = false;
  }
  m_active = m_dirty = m_abandoned = false;
  m_edited = m_previous = 0;
  m_extendedText.clear();
  return ok;
}

bool RecordEditor::abort() {
  if (!m_active) return true;
  // leave tests editValues for blank, so the stored values must be back in place first; otherwise
  // the typed ones would decide whether the record is deleted.
  if (m_edited != 0 && loadRecord(m_db, m_edited)) m_db.editValues = m_db.currentValues;
  m_abandoned = true;
  return leave();
}

bool RecordEditor::insert() {
  if (!m_active) return false;
  // A blank record already serves as the new one, so repeated inserts do not pile up empty
  // records.
  if (m_edited != 0 && blank()) return false;
  const int32_t oldRecord = m_db.currentRecord;
  const std::string oldKey = m_db.currentKey;
  m_db.currentRecord = 0;
  // This must run before editValues is emptied below, or the old record would be written back
  // without its changes.
  settleEdited();
  ValueArray empty;
  for (const FieldDef& field : m_db.fields) empty.push_back(emptyValue(field));
  m_db.editValues = empty;
  // Goes in as 0 and comes back from writeRecord as the number of the added record.
  int32_t record = 0;
  const WriteResult result = writeRecord(m_db, record, true);
  if (!result.written) {
    reportWriteFailure();
    // Nothing was added: editing goes on where it was.
    if (oldRecord != 0 && isLiveRecord(m_db, oldRecord)) {
      m_db.currentRecord = oldRecord;
      m_db.currentKey = oldKey;
    }
    takeCurrent();
    return false;
  }
  m_orderChanged = true;
  m_db.currentValues = empty;
  m_edited = record;
  m_dirty = true;
  m_abandoned = false;
  m_extendedText.clear();
  const int n = m_db.currentIndex;
  // The key stays empty when currentIndex names no index, that is, when it lies outside 1 to
  // indexCount.
  const std::string key = n >= 1 && n <= m_db.indexCount() ? buildKey(m_db, empty, record, n) : std::string();
  m_db.currentRecord = m_db.topRecord = record;
  m_db.currentKey = m_db.topKey = key;
  m_db.currentRow = 1;
  return true;
}

bool RecordEditor::removeEdited() {
  if (!m_active || m_edited == 0) return false;
  const int32_t old = m_edited;
  // The typed values go with the record, so nothing may write them back later.
  m_dirty = false;
  m_orderChanged = true;
  m_db.currentRecord = old;
  // A failed deletion has two outcomes: a record that is still live stays in editing, while one
  // that is no longer live is treated below as deleted.
  if (!deleteRecordAndMove(m_db, old)) {
    reportWriteFailure();
    // A record the data file still holds stays the record being edited.
    if (isLiveRecord(m_db, old)) {
      m_db.currentRecord = old;
      loadRecord(m_db, old);
      return true;
    }
  }
  // Copy Record and Copy Field have no source until another record has been settled.
  m_previous = 0;
  m_edited = 0;
  if (m_db.currentRecord == 0) {
    if (!m_db.editValues.empty()) m_db.editValues[0] = emptyValue(m_db.fields.front());
    return false;
  }
  takeCurrent();
  return true;
}

std::string RecordEditor::copyRecord(int field) {
  if (!m_active || m_edited == 0 || m_previous == 0 || !loadRecord(m_db, m_previous))
    return editorText(field);
  // Copied by value, because writeExtendedText loads the edited record over currentValues when a
  // store fails.
  const ValueArray previous = m_db.currentValues;
  for (int f = 1; f <= m_db.fieldCount(); ++f) {
    if (m_db.field(f).type != FieldType::Extended) {
      m_db.editValues[static_cast<size_t>(f - 1)] = previous[static_cast<size_t>(f - 1)];
      continue;
    }
    // The copy is a text of its own: the two records never share a block.
    const int32_t block = extendedBlockOf(previous[static_cast<size_t>(f - 1)]);
    writeExtendedText(f, block == 0 ? std::string() : readExtendedText(m_db, block));
  }
  // currentValues held the previous record until now; this brings it back in line with the record
  // being edited.
  loadRecord(m_db, m_edited);
  m_dirty = true;
  return editorText(field);
}

std::string RecordEditor::copyField(int field) {
  if (!m_active || m_edited == 0 || m_previous == 0 || field < 1 || field > m_db.fieldCount() ||
      !loadRecord(m_db, m_previous))
    return editorText(field);
  // Taken by value before the next load replaces currentValues.
  const FieldValue value = m_db.currentValues[static_cast<size_t>(field - 1)];
  loadRecord(m_db, m_edited);
  if (m_db.field(field).type == FieldType::Extended) {
    // The field keeps its own block; the text goes into it when the editor is committed.
    const int32_t block = extendedBlockOf(value);
    m_extendedText = block == 0 ? std::string() : readExtendedText(m_db, block);
    return m_extendedText;
  }
  m_db.editValues[static_cast<size_t>(field - 1)] = value;
  m_dirty = true;
  return editingText(field, value);
}

std::string RecordEditor::dateText(int field) const {
  if (field < 1 || field > m_db.fieldCount()) return {};
  const FieldDef& def = m_db.field(field);
  const std::string today = todayText(*m_clock);
  if (def.type == FieldType::Date) return editingText(field, today);
  const std::string text = m_db.dateFormatFlag == 0 ? dayFirst(today) : today;
  if (def.type == FieldType::Extended) return text;
  // A field narrower than the date keeps only its start: mm-dd-yyyy in width 5 gives mm-dd.
  return withoutTrailingBlanks(text.substr(0, def.width));
}

std::string RecordEditor::timeText(int field) const {
  if (field < 1 || field > m_db.fieldCount()) return {};
  const FieldDef& def = m_db.field(field);
  const LocalDateTime now = m_clock->now();
  const std::string text = nowText(*m_clock);
  if (def.type == FieldType::Extended) return text;
  if (def.type == FieldType::Time) {
    // The time of day as a duration in the field's own units: hours and minutes for a field
    // counted in hours, minutes and seconds for one counted in minutes, day 0 for one in days.
    const long double seconds = now.hour * 3600.0L + now.minute * 60.0L + now.second;
    const std::string& picture = m_db.pictures[static_cast<size_t>(field - 1)];
    // formatDuration is given a fraction of a day: 18:00:00 is 64800 seconds, and 64800 / 86400 =
    // 0.75.
    return withoutTrailingBlanks(fitted(formatDuration(seconds / 86400.0L, picture), def.width));
  }
  // Outside Time and Extended fields a leading zero is dropped before the cut to width, so a text
  // beginning with 09 begins with 9 and gains one character of room.
  const std::string shown = text.front() == '0' ? text.substr(1) : text;
  return withoutTrailingBlanks(shown.substr(0, def.width));
}

// An Extended field is read again from the block its entry names. Any other field is reloaded from
// the record, and if that load fails its present value is returned unchanged.
std::string RecordEditor::restore(int field) {
  if (field < 1 || field > m_db.fieldCount()) return {};
  FieldValue& edit = m_db.editValues[static_cast<size_t>(field - 1)];
  if (m_db.field(field).type == FieldType::Extended) {
    const int32_t block = extendedBlockOf(edit);
    m_extendedText = block == 0 ? std::string() : readExtendedText(m_db, block);
    return m_extendedText;
  }
  if (m_edited != 0 && loadRecord(m_db, m_edited)) edit = m_db.currentValues[static_cast<size_t>(field - 1)];
  return editingText(field, edit);
}

std::string RecordEditor::takeLookup(Database& slave, int32_t record, int slaveField, int masterField) {
  if (masterField < 1 || masterField > m_db.fieldCount()) return {};
  // A lookup without a usable record or field changes nothing and does not mark the record dirty;
  // the editor gets its present text back.
  if (record == 0 || slaveField < 1 || slaveField > slave.fieldCount() || !loadRecord(slave, record))
    return editorText(masterField);
  // The two fields may differ in width: a value of 20 characters is cut to the first 10 for a
  // master field of width 10, and a shorter one is padded with blanks.
  const FieldValue value = slave.currentValues[static_cast<size_t>(slaveField - 1)];
  // The slave's load went through the shared record buffer; the master's values are untouched.
  m_db.editValues[static_cast<size_t>(masterField - 1)] = fitted(value, m_db.field(masterField).width);
  m_dirty = true;
  return editorText(masterField);
}

}  // namespace qb
