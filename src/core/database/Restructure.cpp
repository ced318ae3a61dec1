/*
 * Saves an edited design and, where its layout differs, converts the records to it; it also
 * empties a Database and holds the name for a copy dialog. saveDesign chooses between a new
 * design, one that needs no conversion and a changed one. For a changed design a temporary
 * Database is built in slot 0, redesignRecords fills it from the old one, both are closed, the new
 * files are renamed over the old, and the Database is reopened in its slot and reindexed. Until
 * the renaming, a failure or cancel discards the temporary files and leaves the old ones in place.
 */
#include "core/database/Restructure.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/IndexKey.h"
#include "core/database/LongText.h"
#include "core/database/Reindex.h"
#include "core/database/SafetyCopy.h"
#include "core/database/Workspace.h"
#include "core/formulas/Formula.h"
#include "core/platform/FileNames.h"
#include "core/storage/ExtendedFile.h"
#include "core/values/ValueFormat.h"
#include "core/values/ValueText.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

// The result points into `rows`, which must outlive it. Its order gives the new field numbers:
// element 0 becomes field 1.
std::vector<const DesignRow*> rowsInUse(const std::vector<DesignRow>& rows) {
  std::vector<const DesignRow*> used;
  for (const DesignRow& row : rows)
    if (row.inUse()) used.push_back(&row);
  return used;
}

FieldDef fieldOf(const DesignRow& row) {
  FieldDef field;
  // Names have a fixed length: longer ones are cut and shorter ones filled with spaces, so names
  // from the grid and from the design compare alike. A row without a type becomes a Character
  // field.
  field.name = row.name.substr(0, FieldDef::kNameCapacity);
  field.name.resize(FieldDef::kNameCapacity, ' ');
  field.type = row.type.value_or(FieldType::Character);
  field.format = row.format;
  field.width = static_cast<uint8_t>(row.width);
  return field;
}

void removeFile(const std::string& path) {
  // With an error code nothing is thrown, and a file that is missing or cannot be removed is
  // passed over in silence.
  std::error_code ec;
  fs::remove(path, ec);
}

// Puts `from` in the place of `to`; a rename that fails leaves `from` where it is.
void replaceFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
}

// Gives both value arrays one entry per field, as code that indexes them by field number expects.
void clearValues(Database& db) {
  db.currentValues.clear();
  db.editValues.clear();
  for (const FieldDef& field : db.fields) {
    db.currentValues.push_back(emptyValue(field));
    db.editValues.push_back(emptyValue(field));
  }
}

// Creates the data file, the index files (with `withIndexes`) and, when the design needs one,
// the long-text file of a Database whose design is in memory, all empty.
bool createFiles(Database& db, bool withIndexes) {
  // A record starts with four status bytes, followed by the fields. Widths of 10, 8 and 4 give a
  // record size of 26.
  db.recordSize = 4;
  for (const FieldDef& field : db.fields) db.recordSize += field.width;
  buildDisplayTables(db);
  // The key lengths must be known before the index files are created with them below.
  computeKeyLengths(db);
  if (db.currentValues.size() != db.fields.size()) clearValues(db);
  if (!db.dataFile.createFile(db.filePath(db.name, ".dta"), db.recordSize)) return false;
  if (withIndexes) {
    for (int i = 1; i <= db.indexCount(); ++i) {
      auto file = std::make_unique<IndexFile>(db.workspace->pageCache());
      if (!file->createIndexFile(db.filePath(db.index(i).name, ".ndx"),
                                 db.keyLengths[static_cast<size_t>(i - 1)]))
        return false;
      // Stored by position, so db.indexFiles must already have a place for each index. An index
      // file enters the list only after it was created successfully.
      db.indexFiles[static_cast<size_t>(i - 1)] = std::move(file);
    }
  }
  return !db.hasExtendedField() || openExtendedFile(db);
}

void removeTemporaryFiles(const std::string& directory) {
  for (const char* extension : {".dsn", ".dta", ".ext", ".ndx"}) {
    // The search is repeated because more than one existing file may answer to the same name. A
    // failed removal ends the loop, which would otherwise find the same file forever.
    for (;;) {
      const std::string found = findExistingFile(directory, std::string(kTemporaryDatabaseName) + extension);
      if (found.empty()) break;
      std::error_code ec;
      if (!fs::remove(found, ec)) break;
    }
  }
}

// The new number of every old field (0: removed), element o - 1 for old field o.
std::vector<int> newNumbers(int oldCount, const std::vector<int>& oldFields) {
  // With 4 old fields and oldFields of 3, 0, 1 the result is 3, 0, 1, 0: old field 1 becomes field
  // 3, old field 3 becomes field 1, and old fields 2 and 4 are removed. The 0 in oldFields marks a
  // field that is new.
  std::vector<int> numbers(static_cast<size_t>(oldCount), 0);
  for (size_t i = 0; i < oldFields.size(); ++i)
    if (oldFields[i] >= 1 && oldFields[i] <= oldCount)
      numbers[static_cast<size_t>(oldFields[i] - 1)] = static_cast<int>(i) + 1;
  return numbers;
}

// A number outside the old design gives 0, the same answer as for a removed field, so callers need
// one test.
int renumber(const std::vector<int>& numbers, int old) {
  return old >= 1 && static_cast<size_t>(old) <= numbers.size() ? numbers[static_cast<size_t>(old - 1)] : 0;
}

// Table columns, form labels, form fields and calculated items of `from` for the new design of
// `to`: fields by their new numbers (items of removed fields dropped), columns no wider than the
// field's new display width, calculated items by the names of their fields.
void copyLayout(Database& from, Database& to, const std::vector<int>& numbers) {
  for (const TableColumn& column : from.columns) {
    const int n = renumber(numbers, column.field);
    if (n == 0) continue;
    // Read from the new Database's display widths, so buildDisplayTables must have run on it
    // before.
    const int shown = to.displayWidths[static_cast<size_t>(n - 1)];
    to.columns.push_back({static_cast<uint8_t>(n), static_cast<uint8_t>(std::min<int>(column.width, shown))});
  }
  to.formLabels = from.formLabels;
  for (const FormField& item : from.formFields) {
    const int n = renumber(numbers, item.field);
    if (n != 0) to.formFields.push_back({item.column, item.row, static_cast<uint8_t>(n)});
  }
  // The loop works on a copy, so the old Database keeps its formula if the conversion is
  // abandoned. The formula is decoded against the old design and encoded against the new one,
  // since the field numbers may differ.
  for (FormFormula item : from.formulas) {
    item.formula = encodeFormula(decodeFormula(item.formula, from), to);
    to.formulas.push_back(item);
  }
}

// The indexes with their key fields renumbered; key fields of removed fields are dropped, and
// an index left with none stays, without a key field.
void copyIndexes(const Database& from, Database& to, const std::vector<int>& numbers) {
  for (const IndexDef& old : from.indexes) {
    // Copying the old definition first keeps the index's name and other settings; just the key
    // fields are emptied and filled again.
    IndexDef index = old;
    index.keyFieldCount = 0;
    index.keyFields.fill(0);
    index.keyOrders.fill(0);
    for (int k = 1; k <= old.keyFieldCount; ++k) {
      const int n = renumber(numbers, old.keyFields[static_cast<size_t>(k - 1)]);
      if (n == 0) continue;
      // Remaining key fields close up. With keys 5, 2 and 7 and field 2 removed, the new numbers
      // of 5 and 7 take the first two places, each with its own sort order.
      index.keyFields[index.keyFieldCount] = static_cast<uint8_t>(n);
      index.keyOrders[index.keyFieldCount] = old.keyOrders[static_cast<size_t>(k - 1)];
      ++index.keyFieldCount;
    }
    to.indexes.push_back(index);
  }
}

// Links keep their own field (the master field of a link to a slave, the slave field of a link
// to a master) under its new number; a link whose own field was removed is dropped.
void copyLinks(const Database& from, Database& to, const std::vector<int>& numbers) {
  for (LinkDef link : from.links) {
    // A reference into the copied link, so the assignment below changes the right one of its two
    // fields. The field on the other side belongs to the linked Database and keeps its number.
    uint8_t& own = link.kind == LinkDef::kLinkedIsMaster ? link.slaveField : link.masterField;
    const int n = renumber(numbers, own);
    if (n == 0) continue;
    own = static_cast<uint8_t>(n);
    to.links.push_back(link);
  }
}

// Gives the value for field f of the new design from old field o. Between two Extended fields the
// text moves to a new block; between an Extended and another type nothing is carried over; the
// rest is converted as text or number.
std::string valueFor(Database& from, Database& to, int f, int o, const FieldValue& old) {
  const FieldDef& target = to.field(f);
  const FieldDef& source = from.field(o);
  const bool targetLong = target.type == FieldType::Extended, sourceLong = source.type == FieldType::Extended;
  if (targetLong && sourceLong) {
    const int32_t block = extendedBlockOf(old);
    // The old text is read straight into the new file's buffer before a block is allocated there.
    // The result holds the new block number, as the old one has no meaning in the other file.
    // Block 0 or a failed read gives an empty long text.
    if (block == 0 || !to.extendedFile.isOpen() ||
        !from.extendedFile.readBlock(block, to.extendedFile.buffer()))
      return emptyValue(target);
    return extendedValueOf(allocateExtendedBlock(to));
  }
  if (targetLong || sourceLong) return emptyValue(target);
  std::string value;
  // Numbers are read with the old field's picture and written with the new one's, so a change of
  // decimals or type takes effect. A blank value skips this and stays blank instead of being
  // parsed as a number.
  if ((target.type == FieldType::Numeric || target.type == FieldType::Time) &&
      !valuetext::trimmed(old).empty()) {
    const long double number = parseValue(old, source.type, from.pictures[static_cast<size_t>(o - 1)]);
    value = formatValue(number, target.type, to.pictures[static_cast<size_t>(f - 1)], target.width);
  } else {
    value = old;
  }
  // Brings the value to exactly the field's width: "Jones" becomes "Jon" in a width of 3 and gains
  // three spaces in a width of 8.
  value.resize(target.width, ' ');
  // Only the letters a to z are changed; other characters stay as they are.
  if (target.type == FieldType::Character && target.formatLetter() == 'C')
    for (char& c : value)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return value;
}

SaveResult saveNew(Database& db, const std::vector<const DesignRow*>& used) {
  for (const DesignRow* row : used) db.fields.push_back(fieldOf(*row));
  if (writeDesign(db)) return SaveResult::Ok;
  db.workspace->prompter().message(kUnableToSaveDesign, kErrorCaption, PromptIcon::Information);
  // Emptying the fields again keeps the Database recognisable as new, so the next saveDesign on
  // slot 0 comes back here.
  db.fields.clear();
  return SaveResult::Cancel;
}

bool keepLayout(Prompter& prompter) {
  return prompter.ask(kKeepLayoutQuestion, kDesignCaption, PromptIcon::Question, false);
}

// Removes what depends on the table and form layout. Indexes and links are not part of it and
// remain.
void dropLayout(Database& db) {
  db.columns.clear();
  db.formLabels.clear();
  db.formFields.clear();
  db.formulas.clear();
}

SaveResult saveUnchanged(Database& db, const std::vector<const DesignRow*>& used) {
  if (!keepLayout(db.workspace->prompter())) dropLayout(db);
  for (size_t i = 0; i < used.size(); ++i) {
    // Positions can be paired directly because designChanged has confirmed the same number of
    // fields in the same order.
    FieldDef& field = db.fields[i];
    field.name = fieldOf(*used[i]).name;
    // A Date field's format can differ without counting as a changed design, so it must be taken
    // over here. No record needs converting for it.
    if (field.type == FieldType::Date) field.format = used[i]->format;
  }
  const bool written = writeDesign(db);
  // Needed even when the write failed, because the fields in memory have already changed.
  buildDisplayTables(db);
  if (!written) db.workspace->prompter().message(kUnableToSaveDesign, kErrorCaption, PromptIcon::Information);
  return SaveResult::Ok;
}

// Opens the Database `name` again after its files were replaced and puts it back in `slot`.
bool reopen(Workspace& ws, int slot, const std::string& directory, const std::string& name, int dateStyle) {
  if (!openDatabase(ws, directory, name, dateStyle)) return false;
  // openDatabase may have used another slot. The Database is then moved and its number corrected,
  // so that the number and the slot agree.
  const int opened = ws.activeDatabase;
  if (opened != slot) {
    ws.slot(slot) = std::move(ws.slot(opened));
    ws.slot(slot)->databaseNumber = slot;
  }
  ws.activeDatabase = slot;
  return true;
}

SaveResult saveChanged(Workspace& ws, int slot, const std::vector<const DesignRow*>& used,
                       const JobRunner& runJob) {
  Database& old = *ws.database(slot);
  Prompter& prompter = ws.prompter();
  if (!prompter.ask(kDesignChangedQuestion, kWarningCaption, PromptIcon::Warning, false))
    return SaveResult::Cancel;
  // The copy is made before any file is touched, and without it the design is not changed.
  if (!makeSafetyCopy(old)) return SaveResult::Cancel;
  const bool keep = keepLayout(prompter);
  // Slot 0 is needed for the temporary Database, so the save stops when it is occupied.
  if (ws.database(0)) return SaveResult::Cancel;

  // Clears away any files already under the temporary name, so the conversion starts from new
  // ones.
  removeTemporaryFiles(old.directory);
  auto& temporarySlot = ws.slot(0);
  temporarySlot = constructDatabase(ws, old.directory, kTemporaryDatabaseName, 0, old.dateFormatFlag);
  Database& temp = *temporarySlot;
  std::vector<int> oldFields;
  for (const DesignRow* row : used) {
    temp.fields.push_back(fieldOf(*row));
    // Runs parallel to temp.fields: element f - 1 is the old number of new field f, or 0 for an
    // added one. redesignRecords relies on this order.
    oldFields.push_back(row->oldField);
  }
  const std::vector<int> numbers = newNumbers(old.fieldCount(), oldFields);
  // copyLayout reads the display widths set here.
  buildDisplayTables(temp);
  if (keep) copyLayout(old, temp, numbers);
  copyIndexes(old, temp, numbers);
  copyLinks(old, temp, numbers);

  // The temporary Database has no index files: its indexes are built after the swap, and its
  // index names are the old Database's, whose files stay untouched until the conversion is done.
  const auto discard = [&] {
    // `temp` refers to the Database that the next line destroys, so its directory is copied out
    // first.
    const std::string directory = temp.directory;
    destroyDatabase(temporarySlot);
    removeTemporaryFiles(directory);
  };
  if (!writeDesign(temp) || !createFiles(temp, false)) {
    prompter.message(kUnableToSaveDesign, kErrorCaption, PromptIcon::Information);
    discard();
    return SaveResult::Cancel;
  }
  const JobResult converted = runJob("Redesigning Database:  " + old.name, [&](JobHost& host) {
    return redesignRecords(old, temp, oldFields, host);
  });
  if (converted != JobResult::Completed) {
    discard();
    return SaveResult::Cancel;
  }

  // Everything needed later is copied now, because `old` and `temp` both end with the
  // destroyDatabase calls below.
  const std::string directory = old.directory, name = old.name;
  const int dateStyle = old.dateFormatFlag;
  const std::string designPath = old.filePath(name, ".dsn"), dataPath = old.filePath(name, ".dta");
  const std::string extendedPath = old.filePath(name, ".ext");
  const std::string tempDesign = temp.filePath(temp.name, ".dsn"),
                    tempData = temp.filePath(temp.name, ".dta");
  const bool tempExtended = temp.hasExtendedField();
  const std::string tempExtendedPath = temp.filePath(temp.name, ".ext");
  std::vector<std::pair<std::string, int>> indexFiles;  // path and new key length
  for (int i = 1; i <= temp.indexCount(); ++i)
    indexFiles.emplace_back(temp.filePath(temp.index(i).name, ".ndx"),
                            temp.keyLengths[static_cast<size_t>(i - 1)]);

  // Both Databases are closed before the renames, so that neither still has the files open while
  // they are being replaced.
  destroyDatabase(temporarySlot);
  destroyDatabase(ws.slot(slot));
  replaceFile(tempDesign, designPath);
  replaceFile(tempData, dataPath);
  if (tempExtended)
    replaceFile(tempExtendedPath, extendedPath);
  else
    removeFile(extendedPath);
  // Made anew, empty, for the new key lengths, so that the open finds sound files (a missing one
  // beside records would be taken for a crash and repaired); the reindex then fills them.
  for (const auto& [path, keyLength] : indexFiles) {
    removeFile(path);
    IndexFile file(ws.pageCache(), ws.fileSystem());
    if (file.createIndexFile(path, keyLength)) file.closeIndexFile();
  }

  // By now the new files have taken the place of the old, so a failed open cannot undo the save.
  if (!reopen(ws, slot, directory, name, dateStyle)) return SaveResult::Ok;
  Database& db = *ws.database(slot);
  runJob("Reindexing Database:  " + name,
         [&](JobHost& host) { return reindex(db, 1, db.indexCount(), host); });
  return SaveResult::Ok;
}

}  // namespace

// True when the stored records no longer fit the design: fields added, removed or moved, or
// another type, width, format letter or number of decimals. New names and Date formats do not
// count.
bool designChanged(const Database& db, const std::vector<DesignRow>& rows) {
  const std::vector<const DesignRow*> used = rowsInUse(rows);
  if (static_cast<int>(used.size()) != db.fieldCount()) return true;
  for (size_t i = 0; i < used.size(); ++i) {
    const DesignRow& row = *used[i];
    // Unmoved fields have old numbers 1, 2, 3 in order. If the first two are swapped, the first
    // row has old number 2 where 1 is expected.
    if (row.oldField != static_cast<int>(i) + 1) return true;
    const FieldDef& field = db.field(row.oldField);
    const FieldDef now = fieldOf(row);
    if (now.type != field.type || now.width != field.width) return true;
    if (field.type != FieldType::Date && now.formatLetter() != field.formatLetter()) return true;
    if (field.type == FieldType::Numeric && now.decimals() != field.decimals()) return true;
  }
  return false;
}

SaveResult saveDesign(Workspace& ws, int slot, const std::vector<DesignRow>& rows, const JobRunner& runJob) {
  Database* db = ws.database(slot);
  if (!db) return SaveResult::Cancel;
  const std::vector<const DesignRow*> used = rowsInUse(rows);
  int total = 0;
  for (const DesignRow* row : used) total += row->width;
  // Tested before anything else about the design, so that the user can correct the widths with
  // nothing written.
  if (total < kMinimumTotalWidth) {
    ws.prompter().message(kFieldWidthsTooSmall, kErrorCaption, PromptIcon::Information);
    return SaveResult::Stay;
  }
  if (slot == 0 && db->fields.empty()) return saveNew(*db, used);
  if (!designChanged(*db, rows)) return saveUnchanged(*db, used);
  return saveChanged(ws, slot, used, runJob);
}

JobResult redesignRecords(Database& from, Database& to, const std::vector<int>& oldFields, JobHost& host) {
  Prompter& prompter = from.workspace->prompter();
  const int32_t records = from.dataFile.recordCount();
  // The record count includes the header record, so 10 records make 9 steps. The lower bound
  // covers a file without any.
  host.setTotalSteps(std::max<int32_t>(records - 1, 0));
  to.editValues.resize(to.fields.size());
  for (int32_t r = 1; r < records; ++r) {
    host.stepProgress(r);
    if (host.cancelRequested() &&
        prompter.ask(kRedesignCancelQuestion, kRedesignCaption, PromptIcon::Question, false))
      return JobResult::Cancelled;
    // Free records are left behind, so record numbers can change and the old indexes cannot serve
    // the new file.
    if (!isLiveRecord(from, r)) continue;
    const ValueArray values = from.currentValues;
    for (int f = 1; f <= to.fieldCount(); ++f) {
      const int o = static_cast<size_t>(f) <= oldFields.size() ? oldFields[static_cast<size_t>(f - 1)] : 0;
      // An added field, or a number outside the old design, has no source and starts out empty.
      to.editValues[static_cast<size_t>(f - 1)] =
          o >= 1 && o <= from.fieldCount() ? valueFor(from, to, f, o, values[static_cast<size_t>(o - 1)])
                                           : emptyValue(to.field(f));
    }
    // The image is handed over through the workspace's shared record buffer, so both Databases
    // must belong to the same Workspace and nothing may use the buffer between these two calls.
    buildRecordImage(to, to.editValues);
    to.dataFile.insertRecord(from.workspace->recordBuffer());
  }
  host.stepProgress(std::max<int32_t>(records - 1, 0));
  return JobResult::Completed;
}

bool voidDatabase(Workspace& ws, int slot) {
  Database* db = ws.database(slot);
  if (!db || !ws.prompter().ask(kVoidQuestion, kWarningCaption, PromptIcon::Warning, false)) return false;
  if (!makeSafetyCopy(*db)) return false;
  // Remembered because readDesign reads the Database's design anew. Reading it before the
  // deletions also means that an unreadable design costs no files.
  const int index = db->currentIndex;
  if (!readDesign(*db)) {
    ws.prompter().message(kUnableToOpenDatabase, kErrorCaption, PromptIcon::Information);
    return false;
  }
  for (const IndexDef& def : db->indexes) removeFile(db->filePath(def.name, ".ndx"));
  removeFile(db->filePath(db->name, ".dta"));
  removeFile(db->filePath(db->name, ".ext"));
  if (!createFiles(*db, true)) {
    ws.prompter().message(kUnableToOpenDatabase, kErrorCaption, PromptIcon::Information);
    return false;
  }
  // Keeps the former index where it still exists: number 5 of 3 indexes becomes 3, and without
  // indexes it becomes 1.
  setIndex(*db, std::clamp(index, 1, std::max(db->indexCount(), 1)));
  // The current and top positions pointed to records that are gone, so numbers and keys are reset
  // together.
  db->currentRecord = db->topRecord = 0;
  db->currentKey.clear();
  db->topKey.clear();
  return true;
}

CopyDialogModel::CopyDialogModel(std::string caption, const std::string& name, int length)
    : m_caption(std::move(caption)), m_maxLength(std::max(length - 1, 0)) {
  // The limit is set in the initialiser list before this call uses it. A length of 9 allows 8
  // characters, and 0 allows none.
  setName(name);
}

void CopyDialogModel::setName(const std::string& name) {
  m_name = name.substr(0, static_cast<size_t>(m_maxLength));
}

}  // namespace qb
