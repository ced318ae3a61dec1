/*
 * Creates, renames, deletes and re-keys the indexes of an open Database, keeping the design
 * records in db.indexes, the design file, the index files and the per-slot arrays db.keyLengths
 * and db.indexFiles in step. A change to db.indexes is made in memory first and then written with
 * writeDesign; when that fails, the old records are put back. IndexDesignModel edits its own key
 * rows, and nothing reaches the Database until applyIndexDesign takes the result of keyFields.
 * Index numbers count from 1 and array slots from 0, hence the n - 1.
 */
#include "core/database/IndexDesign.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/database/Database.h"
#include "core/database/DesignFile.h"
#include "core/database/IndexKey.h"
#include "core/database/Restructure.h"
#include "core/database/RowList.h"
#include "core/database/Workspace.h"
#include "core/platform/FileNames.h"

namespace qb {

namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Text of blanks only has no character to start from; past this test the search for the last one
  // must succeed.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool fileExists(const Database& db, const std::string& stem, const std::string& extension) {
  return !findExistingFile(db.directory, stem + extension, db.workspace->fileSystem()).empty();
}

// A name an index (and its file) may take: a lower-cased file stem that is the Database's own
// name or names no other Database of the folder, and no index file there yet.
bool acceptableIndexName(const Database& db, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return false;
  if (!equalsIgnoringCase(name, db.name) && fileExists(db, name, ".dsn")) return false;
  // The list is searched as well as the folder, so a name stays taken even when its index file is
  // missing. An index being renamed is in the list too, so its own current name is refused.
  for (const IndexDef& index : db.indexes)
    if (equalsIgnoringCase(index.name, name)) return false;
  return !fileExists(db, name, ".ndx");
}

std::unique_ptr<IndexFile> makeIndexFile(Database& db) {
  return std::make_unique<IndexFile>(db.workspace->pageCache(), db.workspace->fileSystem());
}

}  // namespace

bool hasLinkInUse(const Database& db) {
  return std::any_of(db.links.begin(), db.links.end(), [](const LinkDef& l) { return l.masterField != 0; });
}

IndexSelectionButtons indexSelectionButtons(const Database& db, bool designMode, bool manageIndexes) {
  IndexSelectionButtons buttons;
  buttons.newShown = designMode && manageIndexes && db.indexCount() < kMaxIndexes;
  // Neither renameIndex nor deleteIndex looks at the links itself, so a caller relies on this flag
  // to keep a linked index number valid.
  buttons.renameDeleteShown = manageIndexes && !hasLinkInUse(db);
  buttons.deleteEnabled = buttons.renameDeleteShown && db.indexCount() > 1;
  return buttons;
}

int createIndex(Database& db, const std::string& typed) {
  // Trimming comes before the cut so that leading blanks do not use up the name's capacity.
  const std::string name = asciiLower(trimmed(typed)).substr(0, IndexDef::kNameCapacity);
  if (name.empty()) return 0;
  Prompter& prompter = db.workspace->prompter();
  if (db.indexCount() >= kMaxIndexes || db.fieldCount() == 0 || !acceptableIndexName(db, name)) {
    prompter.message(kUnableToCreateIndex, kErrorCaption, PromptIcon::Information);
    return 0;
  }
  IndexDef index;
  index.name = standardCase(name);
  // An Extended field cannot be a key. The count then stays 0 and keyLength gives 4, the record
  // number alone.
  if (db.field(1).type != FieldType::Extended) {
    index.keyFieldCount = 1;
    index.keyFields[0] = 1;
    index.keyOrders[0] = 'A';
  }
  const int n = db.indexCount() + 1;
  const int length = keyLength(db.fields, index);
  auto file = makeIndexFile(db);
  const std::string path = joinPath(db.directory, name + ".ndx");
  // The record must be in the list before writeDesign, which is handed only the Database. The file
  // is created ahead of the design, so a written design does not name a file that could not be
  // made.
  db.indexes.push_back(index);
  if (!file->createIndexFile(path, length)) {
    db.indexes.pop_back();
    prompter.message(kUnableToCreateIndex, kErrorCaption, PromptIcon::Information);
    return 0;
  }
  if (!writeDesign(db)) {
    // The design on disk still lacks the index; so must the folder and the memory.
    db.indexes.pop_back();
    file->eraseIndexFile();
    prompter.message(kUnableToCreateIndex, kErrorCaption, PromptIcon::Information);
    return 0;
  }
  // The slots are filled only once file and design both exist, so the failure paths above have
  // just the list entry and the file to undo.
  db.keyLengths[static_cast<size_t>(n - 1)] = length;
  db.indexFiles[static_cast<size_t>(n - 1)] = std::move(file);
  return n;
}

// Copies the index's definition and unpacks its keys into rows, leaving the remaining rows empty.
// The Database is held by reference and must outlive the model. An order other than 'D' counts as
// ascending.
IndexDesignModel::IndexDesignModel(const Database& db, int index) : m_db(db), m_index(db.index(index)) {
  for (int k = 1; k <= m_index.keyFieldCount && k <= kRows; ++k) {
    KeyRow& row = m_rows[static_cast<size_t>(k - 1)];
    row.field = m_index.keyFields[static_cast<size_t>(k - 1)];
    row.order =
        m_index.keyOrders[static_cast<size_t>(k - 1)] == 'D' ? KeyRow::kDescending : KeyRow::kAscending;
  }
}

// With fields 1 to 3, row 1 on field 1 and row 2 on field 2, row 2 may take 2 or 3: its own field
// is not counted as used.
std::vector<int> IndexDesignModel::fieldChoices(int r) const {
  std::vector<int> choices;
  for (int f = 1; f <= m_db.fieldCount(); ++f) {
    if (m_db.field(f).type == FieldType::Extended) continue;
    bool usedElsewhere = false;
    for (int other = 1; other <= kRows; ++other)
      if (other != r && row(other).field == f) usedElsewhere = true;
    if (!usedElsewhere) choices.push_back(f);
  }
  return choices;
}

void IndexDesignModel::chooseField(int r, int field) {
  const std::vector<int> choices = fieldChoices(r);
  if (std::find(choices.begin(), choices.end(), field) == choices.end()) return;
  KeyRow& row = m_rows[static_cast<size_t>(r - 1)];
  row.field = field;
  // An order chosen earlier survives a change of field.
  if (row.order == KeyRow::kUnset) row.order = KeyRow::kAscending;
}

void IndexDesignModel::chooseOrder(int r, int order) {
  KeyRow& row = m_rows[static_cast<size_t>(r - 1)];
  if (row.field != 0 && (order == KeyRow::kAscending || order == KeyRow::kDescending)) row.order = order;
}

void IndexDesignModel::insertRow(int r) { insertEmptyRow(m_rows, r); }

void IndexDesignModel::deleteRow(int r) { removeRow(m_rows, r); }

void IndexDesignModel::clear() { m_rows.fill(KeyRow{}); }

std::string IndexDesignModel::fieldText(int r) const {
  const int f = row(r).field;
  return f >= 1 && f <= m_db.fieldCount() ? m_db.field(f).trimmedName() : std::string();
}

std::string IndexDesignModel::orderText(int order) {
  if (order == KeyRow::kAscending) return "Ascending";
  if (order == KeyRow::kDescending) return "Descending";
  return {};
}

// Starts from the copied definition, so whatever is not a key field is kept, and closes the gaps
// between rows: field 5 in row 1 and field 2 in row 3 give a count of 2 with keys 5, 2.
IndexDef IndexDesignModel::keyFields() const {
  IndexDef index = m_index;
  index.keyFieldCount = 0;
  index.keyFields.fill(0);
  index.keyOrders.fill(0);
  for (const KeyRow& row : m_rows) {
    if (row.field == 0) continue;
    const auto k = static_cast<size_t>(index.keyFieldCount++);
    index.keyFields[k] = static_cast<uint8_t>(row.field);
    index.keyOrders[k] = row.order == KeyRow::kDescending ? 'D' : 'A';
  }
  return index;
}

bool applyIndexDesign(Database& db, int index, const IndexDesignModel& model) {
  const IndexDef before = db.index(index);
  db.index(index) = model.keyFields();
  // The model's copy of the name dates from its construction; the name now in the Database wins.
  db.index(index).name = before.name;
  if (!writeDesign(db)) {
    db.index(index) = before;
    return false;
  }
  db.keyLengths[static_cast<size_t>(index - 1)] = keyLength(db.fields, db.index(index));
  return true;
}

bool renameIndex(Database& db, int n) {
  Prompter& prompter = db.workspace->prompter();
  const std::string oldName = db.index(n).name;
  // "Rename Index: " takes 14 characters, which leaves 8 for the name.
  const std::string caption = ("Rename Index: " + oldName).substr(0, 22);
  const std::optional<std::string> typed =
      prompter.input(caption, kNewIndexPrompt, asciiLower(oldName), IndexDef::kNameCapacity, false);
  if (!typed) return false;
  const std::string name = asciiLower(trimmed(*typed)).substr(0, IndexDef::kNameCapacity);
  const auto refuse = [&prompter] {
    prompter.message(kUnableToRenameIndex, kErrorCaption, PromptIcon::Information);
    return false;
  };
  // An empty name is refused here with a message, whereas createIndex passes over it silently.
  if (!acceptableIndexName(db, name)) return refuse();

  FileSystem& fileSystem = db.workspace->fileSystem();
  IndexFile& file = db.indexFile(n);
  const std::string oldPath = file.path();
  const std::string newPath = joinPath(db.directory, name + ".ndx");
  const int length = db.keyLengths[static_cast<size_t>(n - 1)];
  // The file is closed before its name changes, so from here on every path must go through the
  // reopening below.
  file.closeIndexFile();
  bool renamed = fileSystem.rename(oldPath, newPath) == 0;
  if (renamed) {
    db.index(n).name = standardCase(name);
    if (!writeDesign(db)) {
      // The design still names the old file: put it back.
      db.index(n).name = oldName;
      renamed = false;
      fileSystem.rename(newPath, oldPath);
    }
  }
  // Runs whether or not the rename succeeded, since the old file object was closed. If the file
  // cannot be opened, the indexes are flagged for a rebuild and the rename itself still counts.
  auto reopened = makeIndexFile(db);
  if (!reopened->openIndexFile(renamed ? newPath : oldPath, length)) db.indexesNeedRebuild = true;
  // This destroys the object that `file` refers to, so the reference must not be used afterwards.
  db.indexFiles[static_cast<size_t>(n - 1)] = std::move(reopened);
  return renamed ? true : refuse();
}

bool deleteIndex(Database& db, int n) {
  if (n < 1 || n > db.indexCount() || db.indexCount() < 2) return false;
  Prompter& prompter = db.workspace->prompter();
  if (!prompter.ask(db.index(n).name, kDeleteIndexCaption, PromptIcon::Question, false)) return false;
  const auto at = static_cast<size_t>(n - 1);
  // Kept so that a failed write can put the record back at the same position, which leaves the
  // other index numbers unchanged.
  const IndexDef removed = db.index(n);
  db.indexes.erase(db.indexes.begin() + static_cast<std::ptrdiff_t>(at));
  if (!writeDesign(db)) {
    db.indexes.insert(db.indexes.begin() + static_cast<std::ptrdiff_t>(at), removed);
    prompter.message(kUnableToSaveDesign, kErrorCaption, PromptIcon::Information);
    return false;
  }
  // The path is copied because the file object is gone by the time the file is removed. Removal
  // waits until the design no longer names the index.
  const std::string path = db.indexFile(n).path();
  db.indexFiles[at]->closeIndexFile();
  db.indexFiles[at].reset();
  // The later indexes move up with their files and key lengths.
  std::move(db.indexFiles.begin() + n, db.indexFiles.end(), db.indexFiles.begin() + (n - 1));
  // Deleting index 2 of 4 moves slots 3 and 4 to 2 and 3, in both arrays alike.
  std::move(db.keyLengths.begin() + n, db.keyLengths.end(), db.keyLengths.begin() + (n - 1));
  db.keyLengths.back() = 0;
  db.workspace->fileSystem().remove(path);
  // Stored index numbers follow the shift: with index 2 deleted, a current index of 3 becomes 2,
  // and a current index of 2 falls back to 1.
  if (db.currentIndex == n)
    db.currentIndex = 1;
  else if (db.currentIndex > n)
    --db.currentIndex;
  // Unlike the current index, the design index may be 0, so it is cleared when its index goes.
  if (db.designIndex == n)
    db.designIndex = 0;
  else if (db.designIndex > n)
    --db.designIndex;
  return true;
}

}  // namespace qb
