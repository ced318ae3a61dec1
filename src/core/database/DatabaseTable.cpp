#include "core/database/DatabaseTable.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include "core/database/DesignFile.h"
#include "core/database/IndexKey.h"
#include "core/database/LongText.h"
#include "core/database/OpenSlot.h"
#include "core/database/Repair.h"
#include "core/database/Workspace.h"
#include "core/platform/Bytes.h"
#include "core/platform/File.h"
#include "core/platform/FileNames.h"
#include "core/values/DateText.h"
#include "core/values/Picture.h"

namespace qb {

namespace {

// The files an open created, removed again when the open fails.
struct CreatedFiles {
  std::vector<std::string> paths;
  void removeAll(FileSystem& fileSystem) {
    for (const auto& path : paths) fileSystem.remove(path);
  }
};

bool exists(const Database& db, const std::string& stem, const std::string& extension) {
  return !findExistingFile(db.directory, stem + extension, db.workspace->fileSystem()).empty();
}

// The header record of an existing fixed-record file, read without opening it for writing, so
// that a file found damaged is left exactly as it was (closing a DataFile writes its header).
struct FileHeader {
  int64_t length = 0;
  int32_t freeCount = 0;
  int32_t rootPage = 0;
  uint16_t recordSize = 0;
};

bool peekHeader(FileSystem& fileSystem, const std::string& path, FileHeader& header) {
  File file(fileSystem);
  unsigned char bytes[DataFile::kHeaderBytes];
  if (!file.open(path, true)) return false;
  header.length = file.length();
  if (header.length < DataFile::kHeaderBytes || !file.readAt(0, bytes, sizeof bytes)) return false;
  header.freeCount = getI32LE(bytes + DataFile::kFreeCountOffset);
  header.rootPage = getI32LE(bytes + DataFile::kRootPageOffset);
  header.recordSize = getU16LE(bytes + DataFile::kRecordSizeOffset);
  return true;
}

// A header whole within the file, whose counts the file can hold.
bool soundHeader(const FileHeader& header, int recordSize) {
  if (header.length < recordSize) return false;
  const int64_t records = header.length / recordSize;
  return header.freeCount >= 0 && header.freeCount < records && header.rootPage >= 0 &&
         header.rootPage < records;
}

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool readOnly(const Database& db) { return db.access == Access::Read; }

std::string notFound(const std::string& what, const std::string& path) {
  return what + " " + fileName(path) + ": not found";
}

// The data file carries the Database's lock: taken before its header is read, held until it is
// closed, and dropped by the system when the process ends.
Status openDataFile(Database& db, CreatedFiles& created) {
  const std::string path = db.filePath(db.name, ".dta");
  const FileLock lock = readOnly(db) ? FileLock::Shared : FileLock::Exclusive;
  if (exists(db, db.name, ".dta")) {
    if (!db.dataFile.openFile(path, db.recordSize, readOnly(db), lock))
      return Status::failure(db.dataFile.lastStatus() == EWOULDBLOCK
                                 ? std::string(kInUseByAnotherProgram)
                                 : "data file " + fileName(path) + ": cannot be opened (" +
                                       fileErrorText(db.dataFile.lastStatus()) + ")");
    FileHeader header;
    if (!peekHeader(db.workspace->fileSystem(), path, header) || !soundHeader(header, db.recordSize)) {
      db.dataFile.abandonFile();  // a damaged file is left exactly as it was
      return Status::failure("data file " + fileName(path) + ": damaged header or shorter than its header");
    }
    return Status::success();
  }
  // Something that is not a regular file (a FIFO, a device, a folder) is neither missing nor
  // made anew.
  if (db.workspace->fileSystem().kind(path) != PathKind::Missing)
    return Status::failure("data file " + fileName(path) + ": " + fileErrorText(kNotRegularFile));
  if (readOnly(db)) return Status::failure(notFound("data file", path));
  if (!db.dataFile.createFile(path, db.recordSize, lock))
    return Status::failure(db.dataFile.lastStatus() == EWOULDBLOCK
                               ? std::string(kInUseByAnotherProgram)
                               : "data file " + fileName(path) + ": cannot be created (" +
                                     fileErrorText(db.dataFile.lastStatus()) + ")");
  created.paths.push_back(path);
  return Status::success();
}

Status openIndexFiles(Database& db, CreatedFiles& created) {
  computeKeyLengths(db);
  for (int i = 1; i <= db.indexCount(); ++i) {
    const int keyLength = db.keyLengths[static_cast<size_t>(i - 1)];
    auto file = std::make_unique<IndexFile>(db.workspace->pageCache(), db.workspace->fileSystem());
    const std::string& stem = db.index(i).name;
    const std::string path = db.filePath(stem, ".ndx");
    if (exists(db, stem, ".ndx")) {
      // An index file made for another key length cannot serve this index.
      FileHeader header;
      const int pageSize = pageRecordSize(keyLength);
      if (!peekHeader(db.workspace->fileSystem(), path, header) || header.recordSize != pageSize ||
          !soundHeader(header, pageSize))
        return Status::failure("index file " + fileName(path) +
                               ": damaged header or made for another key length");
      if (!file->openIndexFile(path, keyLength, readOnly(db)))
        return Status::failure("index file " + fileName(path) + ": cannot be opened");
    } else {
      if (readOnly(db)) return Status::failure(notFound("index file", path));
      if (!file->createIndexFile(path, keyLength))
        return Status::failure("index file " + fileName(path) + ": cannot be created (" +
                               fileErrorText(file->dataFile().lastStatus()) + ")");
      created.paths.push_back(path);
    }
    db.indexFiles[static_cast<size_t>(i - 1)] = std::move(file);
  }
  return Status::success();
}

Status openExtended(Database& db, CreatedFiles& created) {
  if (!db.hasExtendedField()) return Status::success();
  const bool existed = exists(db, db.name, ".ext");
  if (!existed && readOnly(db))
    return Status::failure(notFound("extended file", db.filePath(db.name, ".ext")));
  const bool ok = openExtendedFile(db);
  if (!existed && db.extendedFile.isOpen()) created.paths.push_back(db.filePath(db.name, ".ext"));
  if (ok) return Status::success();
  return Status::failure("extended file " + db.name + ".ext: cannot be opened, created or read");
}

// What an open does about a Database left inconsistent.
struct RepairStep {
  bool forced = false;  // repair whatever the files look like (qbsutil repair)
  bool never = false;   // neither marker nor repair
  bool markerFound = false;
  bool markerWritten = false;
  bool ran = false;
  std::vector<int> rebuild;
  RepairReport report;
};

// The Database is marked open for writing before anything is written. A marker left by a
// writer that died, or files found inconsistent, start the repair before the files are used.
Status repairBeforeUse(Database& db, RepairStep& step) {
  if (step.never) return Status::success();
  // Nothing is judged or repaired while another program may be writing: the data file's lock is
  // held through the repair. It is let go just before the data file is opened for use, which
  // takes it again; a writer that slips in between finds the marker and repairs in its turn.
  std::unique_ptr<FileHandle> guard;
  if (const std::string path = db.filePath(db.name, ".dta"); exists(db, db.name, ".dta")) {
    int error = 0;
    guard = db.workspace->fileSystem().open(path, OpenMode::Read, error);
    if (guard && guard->lock(FileLock::Exclusive) == EWOULDBLOCK)
      return Status::failure(kInUseByAnotherProgram);
  }
  // The marker of the same files opened in this Workspace already is no sign of a crash.
  if (!step.forced && openElsewhere(db)) return Status::success();
  step.markerFound = hasOpenMarker(db);
  if (!step.markerFound) {
    if (const int error = writeOpenMarker(db); error != 0)
      return Status::failure("marker file " + fileName(openMarkerPath(db)) + ": cannot be created (" +
                             fileErrorText(error) + ")");
    step.markerWritten = true;
  }
  if (!step.forced && !step.markerFound && !filesNeedRepair(db)) return Status::success();
  step.ran = true;
  step.report = repairClosedFiles(db, step.markerFound || !step.forced, step.rebuild);
  if (!step.report.ok()) return Status::failure("repair: " + step.report.failures.front());
  return Status::success();
}

// Once the files are open: the indexes the repair removed are filled from the data.
Status rebuildAfterRepair(Database& db, RepairStep& step) {
  if (!step.ran) return Status::success();
  if (step.forced) findStaleIndexes(db, step.rebuild, step.report);
  rebuildIndexes(db, step.rebuild, step.report);
  if (!step.report.ok()) return Status::failure("repair: " + step.report.failures.front());
  return Status::success();
}

Status openFiles(Database& db, CreatedFiles& created, RepairStep& repair) {
  if (!readDesign(db)) {
    const bool missing = !exists(db, db.name, ".dsn");
    return Status::failure("design file " + db.name +
                           ".dsn: " + (missing ? "not found" : "damaged or unreadable"));
  }
  db.recordSize = 4;
  for (const FieldDef& field : db.fields) db.recordSize += field.width;
  buildDisplayTables(db);
  if (Status status = repairBeforeUse(db, repair); !status.ok()) return status;
  for (auto step : {openDataFile, openIndexFiles, openExtended}) {
    if (Status status = step(db, created); !status.ok()) return status;
    // A reader holds the data file's lock now, so a marker left there is a writer that died: the
    // files may disagree, and a reader changes nothing, so it does not read on.
    if (step == openDataFile && readOnly(db) && hasOpenMarker(db))
      return Status::failure("not closed properly; opening it for writing (qbsutil repair) repairs it");
  }
  if (Status status = rebuildAfterRepair(db, repair); !status.ok()) return status;
  db.markedOpen = !repair.never;
  setIndex(db, 1);
  db.topRecord = db.currentRecord = db.firstRecord;
  db.topKey = db.currentKey = db.firstKey;
  db.currentRow = 1;
  return Status::success();
}

// Whether `next` lies beyond `key` (cut to the index's key length) in the stepping direction.
// Keys of a sound index are unique and rise strictly, so a neighbour that does not is a sign of
// a damaged index; following it could go back and forth for ever, so the index is marked
// damaged and the walk ends. Each step then passes a key of the file at most once.
bool beyond(IndexFile& file, const std::string& key, const std::string& next, bool forward) {
  const std::string_view from = std::string_view(key).substr(0, static_cast<size_t>(file.keyLength()));
  const int c = compareKeys(next, from);
  if (forward ? c > 0 : c < 0) return true;
  file.markDamaged();
  return false;
}

// The record after (forward) or before the one with `key` in index n; 0 when there is none or
// the index is found damaged on the way. When `known` the key is one the index gave for the
// current record, so an index that cannot find it again is damaged (a key out of order
// misleads the search) and the walk ends rather than skip records silently.
int32_t neighbour(Database& db, int n, const std::string& key, bool forward, std::string& found,
                  bool known = false) {
  if (n < 1 || n > db.indexCount()) return 0;
  IndexFile& file = db.indexFile(n);
  std::string probe = key;
  int32_t record = 0;
  if (file.locateExact(key, record)) {
    // the cursor is on the key itself
  } else if (known) {
    file.markDamaged();
    return 0;
  } else if (file.locateAtLeast(probe, record)) {
    // the cursor is on the first key above it, which is the next one
    if (forward) {
      if (!beyond(file, key, probe, true)) return 0;
      found = probe;
      return record;
    }
  } else {
    file.resetCursor();
    if (forward || file.damaged()) return 0;
  }
  std::string next;
  const bool moved = forward ? file.stepForward(record, next) : file.stepBackward(record, next);
  if (!moved || !beyond(file, key, next, forward)) return 0;
  found = next;
  return record;
}

void findEnds(Database& db) {
  db.firstRecord = db.lastRecord = 0;
  db.firstKey.clear();
  db.lastKey.clear();
  const int n = db.currentIndex;
  if (n < 1 || n > db.indexCount() || db.dataFile.liveRecordCount() <= 0) {
    db.topRecord = 0;
    return;
  }
  IndexFile& file = db.indexFile(n);
  file.resetCursor();
  if (!file.stepForward(db.firstRecord, db.firstKey)) db.firstRecord = 0;
  file.resetCursor();
  if (!file.stepBackward(db.lastRecord, db.lastKey)) db.lastRecord = 0;
  file.resetCursor();
  if (db.firstRecord == 0 || db.lastRecord == 0) {
    db.firstRecord = db.lastRecord = db.topRecord = 0;
    db.firstKey.clear();
    db.lastKey.clear();
  }
}

bool isOpenInWorkspace(Workspace& ws, const std::string& directory, const std::string& name) {
  return openSlotOf(ws, directory, name) != 0;
}

}  // namespace

namespace {

Status openInSlot(Workspace& ws, const std::string& directory, const std::string& name, int dateStyle,
                  OpenFailure onFailure, Access access, RepairStep& repair) {
  Status status = Status::failure("20 Databases are open already");
  int slot = 0;
  for (int s = 1; s <= Workspace::kMaxOpen && slot == 0; ++s)
    if (!ws.database(s)) slot = s;
  if (isOpenInWorkspace(ws, directory, name)) {
    slot = 0;
    status = Status::failure(kAlreadyOpen);
  }
  if (slot != 0) {
    ws.slot(slot) = constructDatabase(ws, directory, name, slot, dateStyle);
    ws.slot(slot)->access = access;
    repair.never = repair.never || access == Access::Read;
    CreatedFiles created;
    status = openFiles(*ws.slot(slot), created, repair);
    if (status.ok()) {
      ws.activeDatabase = slot;
      return status;
    }
    // A marker this open made goes again; one found stays, so the repair is tried next time.
    if (repair.markerWritten) removeOpenMarker(*ws.slot(slot));
    destroyDatabase(ws.slot(slot));
    created.removeAll(ws.fileSystem());
  }
  if (onFailure == OpenFailure::Tell)
    ws.prompter().message(kUnableToOpenDatabase, kErrorCaption, PromptIcon::Information);
  return status;
}

}  // namespace

int openSlotOf(Workspace& ws, const std::string& directory, const std::string& name) {
  const auto folder = [](const std::string& d) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(d.empty() ? "." : d, error);
    return error ? std::filesystem::path(d).lexically_normal() : resolved;
  };
  const std::filesystem::path wanted = folder(directory);
  for (int s = 1; s <= Workspace::kMaxOpen; ++s)
    if (const Database* db = ws.database(s);
        db && equalsIgnoringCase(db->name, name) && folder(db->directory) == wanted)
      return s;
  return 0;
}

Status openDatabase(Workspace& ws, const std::string& directory, const std::string& name, int dateStyle,
                    OpenFailure onFailure, Access access) {
  RepairStep repair;
  Status status = openInSlot(ws, directory, name, dateStyle, onFailure, access, repair);
  if (status.ok() && repair.ran)
    ws.prompter().message(kRepairedMessage, kErrorCaption, PromptIcon::Information);
  return status;
}

Status openDatabaseRepairing(Workspace& ws, const std::string& directory, const std::string& name,
                             int dateStyle, RepairReport& report) {
  RepairStep repair;
  repair.forced = true;
  Status status = openInSlot(ws, directory, name, dateStyle, OpenFailure::Quiet, Access::Write, repair);
  report = repair.report;
  if (repair.markerFound) report.fixes.insert(report.fixes.begin(), "the Database was not closed properly");
  return status;
}

bool closeDatabase(Workspace& ws, int slot) {
  if (!ws.database(slot)) return true;
  const bool written = destroyDatabase(ws.slot(slot));
  ws.activeDatabase = 0;
  for (int s = Workspace::kMaxOpen; s >= 1 && ws.activeDatabase == 0; --s)
    if (ws.database(s)) ws.activeDatabase = s;
  return written;
}

bool syncDatabase(Database& db) {
  bool written = db.dataFile.isOpen() && db.dataFile.flush();
  for (int i = 1; i <= db.indexCount(); ++i)
    if (db.indexFiles[static_cast<size_t>(i - 1)] && !db.indexFile(i).flush()) written = false;
  if (db.extendedFile.isOpen() && !db.extendedFile.flush()) written = false;
  noteIndexDamage(db);
  return written && !db.indexesNeedRebuild;
}

std::string writeProblem(Database& db) {
  if (const int error = db.dataFile.lastStatus(); error != 0)
    return "data file " + asciiLower(db.name) + ".dta: " + fileErrorText(error);
  for (int i = 1; i <= db.indexCount(); ++i)
    if (const auto& file = db.indexFiles[static_cast<size_t>(i - 1)];
        file && file->dataFile().lastStatus() != 0)
      return "index file " + fileName(file->path()) + ": " + fileErrorText(file->dataFile().lastStatus());
  if (const int error = db.extendedFile.lastStatus(); error != 0)
    return "long-text file " + asciiLower(db.name) + ".ext: " + fileErrorText(error);
  return {};
}

void noteIndexDamage(Database& db) {
  for (int i = 1; i <= db.indexCount(); ++i) {
    const auto& file = db.indexFiles[static_cast<size_t>(i - 1)];
    if (file && file->damaged()) db.indexesNeedRebuild = true;
  }
}

void setIndex(Database& db, int n) {
  db.currentIndex = n;
  findEnds(db);
  if (!db.filterActive || db.firstRecord == 0) return;
  auto& search = db.workspace->filterSearch;
  std::string firstKey = db.firstKey, lastKey = db.lastKey;
  const int32_t first = search ? search(db, db.firstRecord, true, firstKey) : 0;
  const int32_t last = first != 0 ? search(db, db.lastRecord, false, lastKey) : 0;
  if (first == 0 || last == 0) {
    db.filterActive = false;
    findEnds(db);
    return;
  }
  db.firstRecord = first;
  db.firstKey = firstKey;
  db.lastRecord = last;
  db.lastKey = lastKey;
}

namespace {

// Files `key` for `record` in index n; a key that cannot be filed leaves the index short.
bool fileKey(Database& db, int n, int32_t record, const std::string& key) {
  const bool inserted = db.indexFile(n).insertEntry(record, key);
  if (!inserted || db.indexFile(n).damaged()) db.indexesNeedRebuild = true;
  return inserted && !db.indexFile(n).damaged();
}

bool unfileKey(Database& db, int n, int32_t record, const std::string& key) {
  const bool removed = db.indexFile(n).removeEntry(record, key);
  if (!removed || db.indexFile(n).damaged()) db.indexesNeedRebuild = true;
  return removed && !db.indexFile(n).damaged();
}

// Without a filter the ends of the order are the first and last keys of the index, so an added
// key can only become one of them: comparing it with both gives what setIndex would find again
// by walking down the tree twice.
// An order without ends (an empty one) is found again in full.
void takeAddedKey(Database& db, int32_t record, const std::string& key) {
  if (db.firstRecord == 0 || db.lastRecord == 0) {
    setIndex(db, db.currentIndex);
    return;
  }
  const std::string stored = key.substr(0, static_cast<size_t>(db.indexFile(db.currentIndex).keyLength()));
  if (compareKeys(stored, db.firstKey) < 0) {
    db.firstRecord = record;
    db.firstKey = stored;
  }
  if (compareKeys(stored, db.lastKey) > 0) {
    db.lastRecord = record;
    db.lastKey = stored;
  }
}

}  // namespace

WriteResult writeRecord(Database& db, int32_t& record, bool add) {
  WriteResult result;
  buildRecordImage(db, db.editValues);
  const unsigned char* image = db.workspace->recordBuffer();
  bool ok = true;
  std::string currentKey;  // an added record's key in the current index
  if (add) {
    record = db.dataFile.insertRecord(image);
    if (record == 0) return result;  // nothing was written, nothing changed
    for (int i = 1; i <= db.indexCount(); ++i) {
      result.newKey = buildKey(db, db.editValues, record, i);
      if (!fileKey(db, i, record, result.newKey)) ok = false;
      if (i == db.currentIndex) currentKey = result.newKey;
    }
    if (!ok) {
      // The record stays out of the file rather than half filed; the indexes are rebuilt later.
      for (int i = 1; i <= db.indexCount(); ++i)
        db.indexFile(i).removeEntry(record, buildKey(db, db.editValues, record, i));
      db.dataFile.releaseRecord(record);
    }
    result.orderChanged = true;
  } else {
    if (!db.dataFile.writeRecordAt(record, image)) return result;
    for (int i = 1; i <= db.indexCount(); ++i) {
      const std::string oldKey = buildKey(db, db.currentValues, record, i);
      result.newKey = buildKey(db, db.editValues, record, i);
      if (oldKey == result.newKey) continue;
      if (!unfileKey(db, i, record, oldKey) || !fileKey(db, i, record, result.newKey)) ok = false;
      if (i == db.currentIndex) result.orderChanged = true;
    }
  }
  if (add && ok && !currentKey.empty() && !db.filterActive && !db.indexFile(db.currentIndex).damaged())
    takeAddedKey(db, record, currentKey);
  else if (result.orderChanged)
    setIndex(db, db.currentIndex);
  result.written = ok;
  return result;
}

bool isLiveRecord(Database& db, int32_t record) {
  if (record < 1 || record >= db.dataFile.recordCount()) return false;
  if (!loadRecord(db, record)) return false;
  const unsigned char* image = db.workspace->recordBuffer();
  return image[0] == 0 && image[1] == 0 && image[2] == 0 && image[3] == 0;
}

namespace {

enum class Removal { NotRemoved, RemovedWithFailures, Removed };

Removal removeRecord(Database& db, int32_t record) {
  if (!isLiveRecord(db, record)) return Removal::NotRemoved;
  const ValueArray values = db.currentValues;
  // The record leaves the data file first: a failure there changes nothing. Its blocks are freed
  // only once no record names them; an index left holding its key is marked for rebuilding.
  if (!db.dataFile.releaseRecord(record)) return Removal::NotRemoved;
  bool ok = true;
  for (int i = 1; i <= db.indexCount(); ++i)
    if (!unfileKey(db, i, record, buildKey(db, values, record, i))) ok = false;
  for (int f = 1; f <= db.fieldCount(); ++f)
    if (db.field(f).type == FieldType::Extended) {
      const int32_t block = extendedBlockOf(values[static_cast<size_t>(f - 1)]);
      if (block != 0 && !freeExtendedBlock(db, block)) ok = false;
    }
  // A record that is gone is no longer marked, nor the target of going to the found record.
  for (int32_t& marker : db.markers)
    if (marker == record) marker = 0;
  if (db.foundRecord == record) db.foundRecord = 0;
  return ok ? Removal::Removed : Removal::RemovedWithFailures;
}

}  // namespace

bool deleteRecord(Database& db, int32_t record) { return removeRecord(db, record) == Removal::Removed; }

bool deleteRecordAndMove(Database& db, int32_t record) {
  if (!isLiveRecord(db, record)) return false;
  const int n = db.currentIndex;
  std::string neighbourKey;
  int32_t moveTo = 0;
  if (n >= 1 && n <= db.indexCount()) {
    const std::string key = buildKey(db, db.currentValues, record, n);
    const bool isLast = record == db.lastRecord;
    moveTo = neighbour(db, n, key, !isLast, neighbourKey);
    if (moveTo == 0 && !isLast) moveTo = neighbour(db, n, key, false, neighbourKey);
  }
  const Removal removal = removeRecord(db, record);
  if (removal == Removal::NotRemoved) return false;
  if (db.topRecord == record || db.topRecord == 0) {
    db.topRecord = moveTo;
    db.topKey = neighbourKey;
  }
  if (db.currentRecord == record || db.currentRecord == 0) {
    db.currentRecord = moveTo;
    db.currentKey = neighbourKey;
  }
  setIndex(db, db.currentIndex);
  if (db.firstRecord == 0) {
    db.currentRecord = db.topRecord = 0;
    db.currentKey.clear();
    db.topKey.clear();
  }
  return removal == Removal::Removed;
}

bool stepFirst(Database& db) {
  const bool moved = db.currentRecord != db.firstRecord;
  db.currentRecord = db.firstRecord;
  db.currentKey = db.firstKey;
  return moved;
}

bool stepLast(Database& db) {
  const bool moved = db.currentRecord != db.lastRecord;
  db.currentRecord = db.lastRecord;
  db.currentKey = db.lastKey;
  return moved;
}

namespace {

bool step(Database& db, bool forward) {
  const int32_t end = forward ? db.lastRecord : db.firstRecord;
  if (db.currentRecord == 0 || db.currentRecord == end) return false;
  std::string key;
  int32_t record = neighbour(db, db.currentIndex, db.currentKey, forward, key, true);
  if (record == 0) {
    // The current record is not the end of the order, so a sound index has a neighbour for it:
    // its keys are out of order (the key at hand cannot be found where it belongs).
    if (db.currentIndex >= 1 && db.currentIndex <= db.indexCount())
      db.indexFile(db.currentIndex).markDamaged();
    return false;
  }
  // With a filter, the search passes over the records that fail it; the first and last records
  // pass it, so it never runs past them.
  auto& search = db.workspace->filterSearch;
  if (record != 0 && db.filterActive && search) record = search(db, record, forward, key);
  if (record == 0) return false;
  db.currentRecord = record;
  db.currentKey = key;
  return true;
}

}  // namespace

bool stepNext(Database& db) { return step(db, true); }
bool stepPrevious(Database& db) { return step(db, false); }

int displayWidthOf(const FieldDef& field) {
  if (field.type == FieldType::Extended) return 20;
  if (field.type == FieldType::Date) return dateDisplayWidth(field.formatLetter());
  return field.width;
}

void buildDisplayTables(Database& db) {
  db.displayWidths.clear();
  db.pictures.clear();
  for (const FieldDef& field : db.fields) {
    db.displayWidths.push_back(displayWidthOf(field));
    db.pictures.push_back(buildPicture(field.format, field.type, field.width));
  }
}

std::string displayValue(Database& db, const ValueArray& values, int f) {
  if (f < 1 || f > db.fieldCount() || static_cast<size_t>(f) > values.size()) return {};
  const FieldDef& field = db.field(f);
  const FieldValue& value = values[static_cast<size_t>(f - 1)];
  if (field.type == FieldType::Extended) {
    const int32_t block = extendedBlockOf(value);
    if (block == 0) return std::string(20, ' ');
    std::string text = readExtendedText(db, block).substr(0, 76);
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    text = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
    if (text.size() <= 20) return text + std::string(20 - text.size(), ' ');
    return text.substr(0, 17) + "...";
  }
  if (field.type == FieldType::Date) return displayDate(value, field.formatLetter(), db.dateFormatFlag != 0);
  return value;
}

}  // namespace qb
