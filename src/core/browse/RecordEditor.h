#pragma once

#include <cstdint>
#include <string>

#include "core/host/Prompter.h"
#include "core/platform/Clock.h"

namespace qb {

struct Database;
class Workspace;

// The record life cycle of Edit mode, without any window: which record is being edited, its
// values in db.editValues, whether they changed, the record edited before it (Copy Record and
// Copy Field read it), and the long text of the current Extended field (db's extended buffer).
// The window decides where the field editor is and passes the typed text here.
//
// Every write goes through writeRecord/deleteRecord; a write that fails is reported through the
// Prompter with the file and the system's reason, and the record on disk stays as it was.
class RecordEditor {
 public:
  // `settingsUsDates`: the program's date setting (the form the re-entry prompts name).
  RecordEditor(Workspace& ws, Database& db, bool settingsUsDates);

  // Where today and now come from (Insert Date, Insert Time); the system clock unless set.
  void setClock(const Clock& clock) { m_clock = &clock; }
  // The long text of the Extended field last shown, copied or restored (the extended buffer).
  const std::string& extendedText() const { return m_extendedText; }

  int32_t editedRecord() const { return m_edited; }
  int32_t previousRecord() const { return m_previous; }
  bool dirty() const { return m_dirty; }
  bool orderChanged() const { return m_orderChanged; }
  bool active() const { return m_active; }

  // Enter Edit: the current record becomes the record being edited (its values copied into
  // editValues); on an empty Database a new empty record is inserted at once.
  void enter();
  // The text field `field` shows in the editor: an Extended field's long text (read into the
  // buffer), any other field's editValues entry formatted for editing, trailing blanks removed.
  std::string editorText(int field);
  // Commits a changed editor text for `field`. Other than Extended: tested and normalised by the
  // value rules; a refused Date or Time entry is asked for again through the Prompter ("Invalid
  // Date Entry" …) until accepted, Cancel empties it. The accepted text (blank-padded) becomes the
  // editValues entry and the record is dirty. Extended: the text is written as the field's long
  // text (below). False only when an Extended write failed (the field keeps its old value).
  bool commit(int field, const std::string& text);
  // Writes `text` as the long text of Extended field `field`: trailing 0, tab, LF, CR and blanks
  // removed; a non-empty text over the field's block (or a new one), an empty one frees the
  // block; the record image is written back at once so the data file always names the block.
  bool writeExtendedText(int field, const std::string& text);

  // The current record moved away from the record being edited (db.currentRecord is the new
  // one, 0 for the top record): a dirty record is written back, a blank one deleted; the new
  // current record becomes the record being edited and the old one the previous record.
  // False when a write or deletion failed (it was reported).
  bool changeRecord();
  // Leaving Edit (View, Save): a blank record is deleted (the current record moves to its
  // neighbour), a dirty one that was not abandoned is written back. Then nothing is edited.
  // False when a write or deletion failed (it was reported).
  bool leave();
  // Abort: the stored record is loaded again over editValues and marked abandoned; then leave().
  bool abort();
  // Insert Record: unless the record being edited is blank already, it is left as by
  // changeRecord, and an empty record is added at once and becomes current and top record (row 1).
  // False when nothing was inserted (the blank record stays, or the add failed and was reported).
  bool insert();
  // Delete Record after the user said Yes: the record is deleted, its neighbour (the previous
  // record when it was the last, else the next) becomes current and the record being edited;
  // false when none is left (the window then goes to View).
  bool removeEdited();

  // The record being edited is blank: every field empty after removing trailing blanks, an
  // Extended field four zero bytes.
  bool blank() const;

  // Fill Field. Copy Record: every field takes the previous record's value (an Extended field a
  // copy of its text in a block of its own). Copy Field: the current field does. Each returns the
  // editor text for `field` and leaves the editor marked as changed.
  std::string copyRecord(int field);
  std::string copyField(int field);
  // Insert Date / Insert Time into field `field`: the text the editor shows afterwards. For an
  // Extended field the text to insert at the caret.
  std::string dateText(int field) const;
  std::string timeText(int field) const;
  // Restore: the field's stored value (Extended: its stored text) as the editor text.
  std::string restore(int field);
  // The lookup result: field `masterField` takes `slaveField` of `record` of the slave Database
  // (its value, trailing blanks removed, is returned for the editor).
  std::string takeLookup(Database& slave, int32_t record, int slaveField, int masterField);

 private:
  // Writes back (dirty) or deletes (blank) the record being edited before another one is taken
  // up; it becomes the previous record unless it was deleted.
  bool settleEdited();
  // The current record (the top record when none) becomes the record being edited.
  void takeCurrent();
  // Reports a failed write with the file and the system's reason.
  void reportWriteFailure();
  // The editor text of a non-Extended value: its editing form, trailing blanks removed.
  std::string editingText(int field, const std::string& value) const;

  Workspace& m_ws;
  Database& m_db;
  bool m_settingsUsDates;
  bool m_active = false;
  bool m_dirty = false;
  bool m_abandoned = false;
  bool m_orderChanged = false;
  int32_t m_edited = 0;
  int32_t m_previous = 0;
  const Clock* m_clock = &systemClock();
  std::string m_extendedText;
};

}  // namespace qb
