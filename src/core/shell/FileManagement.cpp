#include "core/shell/FileManagement.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/OpenSlot.h"
#include "core/database/Repair.h"
#include "core/database/Restructure.h"
#include "core/database/SafetyCopy.h"
#include "core/database/Workspace.h"
#include "core/platform/File.h"
#include "core/platform/FileCopy.h"
#include "core/platform/FileNames.h"
#include "core/values/ValueText.h"

namespace qb {

namespace {

constexpr int kStemLimit = 8;          // a Database, label, report or condition file's stem
constexpr int kRenameOtherLimit = 12;  // a whole file name typed for Rename
constexpr int kCopyLimit = 67;         // a destination typed for Copy

// A path split into its folder (ending in "/", "./" for a bare name) and its file name.
struct SplitPath {
  std::string folder;
  std::string name;
};

SplitPath splitPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {"./", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string stemOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The extension without its dot; empty when there is none.
std::string extensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string absolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

bool isFourKind(FileKind kind) { return kind == FileKind::Database || kind == FileKind::Design; }

void tell(Workspace& ws, const char* text) {
  ws.prompter().message(text, kErrorCaption, PromptIcon::Information);
}

bool exists(Workspace& ws, const std::string& folder, const std::string& name) {
  return !findExistingFile(folder, name, ws.fileSystem()).empty();
}

// A Database's design read into a record of its own (never a slot of the table), as file
// management looks at a Database without opening it.
std::unique_ptr<Database> readScratch(Workspace& ws, const std::string& folder, const std::string& name) {
  auto db = constructDatabase(ws, folder, name, 0, 1);
  if (!readDesign(*db)) return nullptr;
  return db;
}

// The data file's lock, held while a Database's files are changed, so that no program opens
// the Database meanwhile. `refused`: another program has the Database open.
struct DataFileLock {
  std::unique_ptr<FileHandle> handle;
  bool refused = false;
};

DataFileLock lockDataFile(Workspace& ws, const std::string& dataPath, FileLock kind) {
  DataFileLock held;
  int error = 0;
  held.handle = ws.fileSystem().open(dataPath, OpenMode::Read, error);
  if (held.handle && held.handle->lock(kind) == EWOULDBLOCK) held.refused = true;
  return held;
}

// The index names of a Database; without a readable design the one named after it.
std::vector<std::string> indexNames(const Database* db, const std::string& stem) {
  if (!db) return {stem};
  std::vector<std::string> names;
  for (const IndexDef& index : db->indexes) names.push_back(index.name);
  return names;
}

// Renames done so far, undone in reverse order when a later step fails.
class RenameSteps {
 public:
  explicit RenameSteps(FileSystem& fs) : m_fs(fs) {}
  bool rename(const std::string& from, const std::string& to) {
    if (m_fs.rename(from, to) != 0) return false;
    m_done.emplace_back(from, to);
    return true;
  }
  void undo() {
    for (auto step = m_done.rbegin(); step != m_done.rend(); ++step) m_fs.rename(step->second, step->first);
    m_done.clear();
  }

 private:
  FileSystem& m_fs;
  std::vector<std::pair<std::string, std::string>> m_done;
};

// Files made by a copy so far, removed again when a later step fails.
class MadeFiles {
 public:
  explicit MadeFiles(FileSystem& fs) : m_fs(fs) {}
  ~MadeFiles() {
    if (!m_kept)
      for (const std::string& path : m_paths) m_fs.remove(path);
  }
  // Copies `from` to the new file `to` with its attributes; false when it could not be done
  // whole (what was made of it is removed with the rest).
  bool copy(const std::string& from, const std::string& to) {
    File target(m_fs);
    if (!target.createNew(to)) return false;
    m_paths.push_back(to);
    if (!copyFileInto(m_fs, from, target).empty()) return false;
    target.close();
    return copyFileAttributes(from, to) == 0;
  }
  void keep() { m_kept = true; }

 private:
  FileSystem& m_fs;
  std::vector<std::string> m_paths;
  bool m_kept = false;
};

int64_t sizeOf(FileSystem& fs, const std::string& path) {
  int error = 0;
  auto handle = fs.open(path, OpenMode::Read, error);
  return handle ? handle->size() : 0;
}

// The destination of a copy: the folder and file name the copy gets, or nothing when the typed
// text cannot name one.
std::optional<SplitPath> copyDestination(Workspace& ws, const SplitPath& source, FileKind kind,
                                         const std::string& typed) {
  std::string destination(valuetext::trimmed(typed));
  if (destination.empty()) return std::nullopt;
  destination = absolutePath(destination);
  if (destination.back() != '/' && ws.fileSystem().kind(destination) == PathKind::Directory)
    destination += '/';
  SplitPath to = splitPath(destination);
  if (to.name.empty()) to.name = source.name;
  const std::string extension = extensionOf(source.name);
  if (kind == FileKind::Database) {
    to.name = asciiLower(stemOf(to.name));
    if (to.name.empty() || to.name.size() > kStemLimit) return std::nullopt;
    to.name += ".dsn";
  } else if (kind == FileKind::Design) {
    to.name = stemOf(to.name) + "." + extension;
  } else if (to.name.find('.') == std::string::npos && !extension.empty()) {
    to.name += "." + extension;
  }
  return to;
}

bool copyDatabase(Workspace& ws, const SplitPath& from, const SplitPath& to, bool allData) {
  FileSystem& fs = ws.fileSystem();
  const std::string oldStem = stemOf(from.name);
  const std::string newStem = stemOf(to.name);
  const auto refuse = [&ws] {
    tell(ws, kUnableToCopyFile);
    return false;
  };
  for (const char* extension : {".dsn", ".dta", ".ndx", ".ext"})
    if (exists(ws, to.folder, newStem + extension)) return refuse();
  auto source = readScratch(ws, from.folder, oldStem);
  if (!source) return refuse();

  // An open Database's headers and pages are put on the disk first; one another program holds
  // for writing may be half way through a change and is not copied.
  DataFileLock lock;
  const std::string sourceData = source->filePath(oldStem, ".dta");
  if (const int slot = openSlotOf(ws, from.folder, oldStem); slot != 0) {
    if (allData && !syncDatabase(*ws.database(slot))) return refuse();
  } else {
    lock = lockDataFile(ws, sourceData, FileLock::Shared);
    if (lock.refused) return refuse();
  }

  struct Planned {
    std::string from, to;
  };
  std::vector<Planned> files = {{joinPath(from.folder, from.name), joinPath(to.folder, to.name)}};
  const auto plan = [&](const std::string& sourcePath, const std::string& targetName) {
    if (fs.kind(sourcePath) == PathKind::Regular)
      files.push_back({sourcePath, joinPath(to.folder, targetName)});
  };
  if (allData) {
    plan(sourceData, newStem + ".dta");
    plan(source->filePath(oldStem, ".ext"), newStem + ".ext");
  }
  // Index files go under their own names unless the destination folder has a file of that name
  // (another Database's index): such an index is dropped from the copy. The index files of a
  // copy without data are made empty by its first open, as keys of records it does not have
  // would make them lie.
  std::vector<bool> dropped(source->indexes.size(), false);
  bool anyKept = false;
  for (size_t i = 0; i < source->indexes.size(); ++i) {
    const std::string name = asciiLower(source->indexes[i].name) + ".ndx";
    if (exists(ws, to.folder, name)) {
      dropped[i] = true;
      continue;
    }
    anyKept = true;
    if (allData) plan(source->filePath(source->indexes[i].name, ".ndx"), name);
  }
  if (!anyKept && !source->indexes.empty()) {
    // Every index file name is taken there (a copy into its own folder): the first index takes
    // the copy's name.
    const std::string firstFile = source->filePath(source->indexes[0].name, ".ndx");
    dropped[0] = false;
    source->indexes[0].name = standardCase(newStem);
    if (allData) plan(firstFile, newStem + ".ndx");
  }

  int64_t needed = 0;
  for (const Planned& file : files) needed += sizeOf(fs, file.from);
  if (const int64_t room = availableSpace(to.folder); room >= 0 && room < needed) return refuse();

  MadeFiles made(fs);
  for (const Planned& file : files)
    if (!made.copy(file.from, file.to)) return refuse();

  auto copy = constructDatabase(ws, to.folder, newStem, 0, 1);
  if (!readDesign(*copy)) return refuse();
  copy->indexes.clear();
  for (size_t i = 0; i < source->indexes.size(); ++i)
    if (!dropped[i]) copy->indexes.push_back(source->indexes[i]);
  copy->links.clear();
  if (!writeDesign(*copy)) return refuse();
  made.keep();
  return true;
}

}  // namespace

FileKind fileKindOf(const std::string& path) {
  const std::string extension = asciiLower(extensionOf(splitPath(path).name));
  if (extension == "dsn") return FileKind::Database;
  if (extension == "lbl" || extension == "rpt" || extension == "cnd") return FileKind::Design;
  if (extension == "dta" || extension == "ext" || extension == "ndx") return FileKind::Part;
  return FileKind::Other;
}

std::string deleteDatabaseQuestion(const std::string& name) {
  return "If " + name + " is deleted, all data in this Database will be destroyed.  Delete anyway?";
}

bool deleteFile(Workspace& ws, const std::string& path) {
  const FileKind kind = fileKindOf(path);
  if (kind == FileKind::Part) {
    tell(ws, kUnableToDeleteFile);
    return false;
  }
  Prompter& prompter = ws.prompter();
  const bool yes =
      kind == FileKind::Database
          ? prompter.ask(deleteDatabaseQuestion(path), kWarningCaption, PromptIcon::Warning, false)
          : prompter.ask(path, kDeleteFileCaption, PromptIcon::Question, false);
  if (!yes) return false;
  FileSystem& fs = ws.fileSystem();
  if (kind != FileKind::Database) {
    if (fs.kind(path) != PathKind::Regular || fs.remove(path) != 0) {
      tell(ws, kUnableToDeleteFile);
      return false;
    }
    return true;
  }

  const SplitPath file = splitPath(path);
  const std::string stem = stemOf(file.name);
  if (openSlotOf(ws, file.folder, stem) != 0) {
    tell(ws, kUnableToDeleteOpen);
    return false;
  }
  // A design that cannot be read still names its Database: its files are found by its stem.
  auto db = readScratch(ws, file.folder, stem);
  auto scratch = db ? nullptr : constructDatabase(ws, file.folder, stem, 0, 1);
  const Database& named = db ? *db : *scratch;
  const std::string dataPath = named.filePath(stem, ".dta");
  const DataFileLock lock = lockDataFile(ws, dataPath, FileLock::Exclusive);
  if (lock.refused) {
    tell(ws, kUnableToDeleteOpen);
    return false;
  }
  if (db && !db->links.empty()) {
    tell(ws, kUnableToDeleteLinked);
    return false;
  }
  if (fs.kind(dataPath) != PathKind::Regular || fs.remove(dataPath) != 0) {
    tell(ws, kUnableToDeleteFile);
    return false;
  }
  // The rest follows the data file; a file that cannot be removed is no longer a Database.
  fs.remove(named.filePath(stem, ".dsn"));
  fs.remove(named.filePath(stem, ".ext"));
  for (const std::string& index : indexNames(db.get(), stem)) fs.remove(named.filePath(index, ".ndx"));
  if (db) fs.remove(openMarkerPath(*db));
  discardSafetyCopy(file.folder, stem, fs);
  return true;
}

bool renameFile(Workspace& ws, const std::string& path) {
  const FileKind kind = fileKindOf(path);
  if (kind == FileKind::Part) {
    tell(ws, kUnableToRenameFile);
    return false;
  }
  const std::string name = splitPath(path).name;
  const std::optional<std::string> typed = ws.prompter().input(
      absolutePath(path), kind == FileKind::Database ? kNewDatabaseNamePrompt : kNewFileNamePrompt,
      isFourKind(kind) ? stemOf(name).substr(0, kStemLimit) : name,
      isFourKind(kind) ? kStemLimit : kRenameOtherLimit, false);
  if (!typed) return false;
  return renameFileTo(ws, path, *typed);
}

bool renameFileTo(Workspace& ws, const std::string& path, const std::string& typed) {
  const FileKind kind = fileKindOf(path);
  const auto refuse = [&ws](const char* text) {
    tell(ws, text);
    return false;
  };
  if (kind == FileKind::Part) return refuse(kUnableToRenameFile);
  const SplitPath file = splitPath(path);
  std::string name(valuetext::trimmed(typed));
  if (isFourKind(kind)) name = stemOf(name);
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return refuse(kUnableToRenameFile);
  if (isFourKind(kind) && name.size() > static_cast<size_t>(kStemLimit)) return refuse(kUnableToRenameFile);
  FileSystem& fs = ws.fileSystem();
  if (kind != FileKind::Database) {
    if (isFourKind(kind)) name += "." + extensionOf(file.name);
    if (fs.kind(path) != PathKind::Regular || exists(ws, file.folder, name) ||
        fs.rename(path, joinPath(file.folder, name)) != 0)
      return refuse(kUnableToRenameFile);
    return true;
  }

  const std::string oldStem = stemOf(file.name);
  const std::string newStem = asciiLower(name);
  for (const char* extension : {".dsn", ".dta", ".ext"})
    if (exists(ws, file.folder, newStem + extension)) return refuse(kUnableToRenameFile);
  auto db = readScratch(ws, file.folder, oldStem);
  if (!db) return refuse(kUnableToRenameFile);
  if (openSlotOf(ws, file.folder, oldStem) != 0) return refuse(kUnableToRenameOpen);
  const DataFileLock lock = lockDataFile(ws, db->filePath(oldStem, ".dta"), FileLock::Exclusive);
  if (lock.refused) return refuse(kUnableToRenameOpen);
  if (!db->links.empty()) return refuse(kUnableToRenameLinked);

  bool ownIndexName = false;
  std::vector<int> following;  // the indexes named like the Database
  for (int n = 1; n <= db->indexCount(); ++n) {
    if (equalsIgnoringCase(db->index(n).name, newStem)) ownIndexName = true;
    if (equalsIgnoringCase(db->index(n).name, oldStem)) following.push_back(n);
  }
  // The index that follows the Database's name would take the file of another index.
  if (ownIndexName && !following.empty()) return refuse(kUnableToRenameFile);
  if (!ownIndexName && exists(ws, file.folder, newStem + ".ndx")) return refuse(kUnableToRenameFile);

  RenameSteps steps(fs);
  const auto fail = [&] {
    steps.undo();
    return refuse(kUnableToRenameFile);
  };
  if (!steps.rename(db->filePath(oldStem, ".dsn"), joinPath(file.folder, newStem + ".dsn"))) return fail();
  for (const char* extension : {".dta", ".ext"}) {
    const std::string from = db->filePath(oldStem, extension);
    if (fs.kind(from) == PathKind::Regular && !steps.rename(from, joinPath(file.folder, newStem + extension)))
      return fail();
  }
  for (const int n : following) {
    const std::string from = db->filePath(db->index(n).name, ".ndx");
    if (fs.kind(from) == PathKind::Regular && !steps.rename(from, joinPath(file.folder, newStem + ".ndx")))
      return fail();
  }
  const std::string oldMarker = openMarkerPath(*db);
  db->name = newStem;
  if (!following.empty()) {
    for (const int n : following) db->index(n).name = standardCase(newStem);
    if (!writeDesign(*db)) return fail();
  }
  // A marker left by a writer that died goes with the files, so the next open still repairs.
  if (fs.kind(oldMarker) == PathKind::Regular) fs.rename(oldMarker, openMarkerPath(*db));
  // The copy names the old files; a later Database of the old name must not restore from it.
  discardSafetyCopy(file.folder, oldStem, fs);
  return true;
}

bool copyFile(Workspace& ws, const std::string& path,
              const std::function<bool(CopyDialogModel&)>& copyDialog) {
  const FileKind kind = fileKindOf(path);
  if (kind == FileKind::Part) {
    tell(ws, kUnableToCopyFile);
    return false;
  }
  const std::string source = absolutePath(path);
  const std::string offered =
      isFourKind(kind) ? source.substr(0, source.size() - extensionOf(source).size() - 1) : source;
  if (kind == FileKind::Database) {
    CopyDialogModel model(source, offered, kCopyLimit + 1);
    if (!copyDialog || !copyDialog(model)) return false;
    return copyFileTo(ws, path, model.name(), model.allData());
  }
  const std::optional<std::string> typed =
      ws.prompter().input(source, kNewFileNamePrompt, offered.substr(0, kCopyLimit), kCopyLimit, false);
  if (!typed) return false;
  return copyFileTo(ws, path, *typed, false);
}

bool copyFileTo(Workspace& ws, const std::string& path, const std::string& destination, bool allData) {
  const FileKind kind = fileKindOf(path);
  if (kind == FileKind::Part) {
    tell(ws, kUnableToCopyFile);
    return false;
  }
  FileSystem& fs = ws.fileSystem();
  SplitPath from = splitPath(absolutePath(path));
  const std::string existing = findExistingFile(from.folder, from.name, fs);
  const std::optional<SplitPath> to = copyDestination(ws, from, kind, destination);
  if (existing.empty() || !to || fs.kind(to->folder) != PathKind::Directory) {
    tell(ws, kUnableToCopyFile);
    return false;
  }
  from = splitPath(existing);
  if (kind == FileKind::Database) return copyDatabase(ws, from, *to, allData);

  const std::string source = joinPath(from.folder, from.name);
  const std::string target = joinPath(to->folder, to->name);
  const int64_t room = availableSpace(to->folder);
  MadeFiles made(fs);
  if (exists(ws, to->folder, to->name) || (room >= 0 && room < sizeOf(fs, source)) ||
      !made.copy(source, target)) {
    tell(ws, kUnableToCopyFile);
    return false;
  }
  made.keep();
  return true;
}

}  // namespace qb
