/*
 * Copies an open Database's files into an undo folder and later puts them back over the originals.
 * Taking a copy runs from makeSafetyCopy through copyReason, which syncs the Database, has
 * buildCopy fill a ".new" folder and has installCopy rename that folder into place. These helpers
 * hand back a reason as text, where an empty string means success. Restoring reads the manifest,
 * checks the sizes, stages temporaries beside the originals, closes the Database, renames and
 * reopens. Both directions finish the slow copying before the first rename, so a failure up to
 * then leaves the existing files in use.
 */
#include "core/database/SafetyCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Workspace.h"
#include "core/platform/File.h"
#include "core/platform/FileCopy.h"
#include "core/platform/FileNames.h"

namespace qb {

namespace {

// Compared as a whole line when a manifest is read, so changing this text makes copies already on
// disk unreadable.
constexpr const char* kManifestHeading = "quillbase safety copy 1";
// Must be the last line; a manifest cut off after a complete file line is recognised by its
// absence.
constexpr const char* kManifestEnd = "end";

struct CopiedFile {
  std::string name;  // as it is named beside the Database
  // In bytes; a restore refuses the copy when the file's length differs.
  int64_t size = 0;
};

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the files of `folder` and the folder itself (or a file that stands in its place: the
// names inside the copies' folder are this program's own); nothing there is no fault.
void removeFolder(FileSystem& fs, const std::string& folder) {
  const PathKind kind = fs.kind(folder);
  if (kind == PathKind::Regular) fs.remove(folder);
  if (kind != PathKind::Directory) return;
  for (const std::string& name : fs.list(folder)) fs.remove(joinPath(folder, name));
  fs.removeDirectory(folder);
}

// The files of the copy as its manifest lists them; false when the manifest is missing or
// incomplete.
bool readManifest(FileSystem& fs, const std::string& folder, std::vector<CopiedFile>& files) {
  File manifest(fs);
  if (!manifest.open(joinPath(folder, kSafetyCopyManifest), true)) return false;
  const int64_t length = manifest.length();
  // Bounds the allocation below: a manifest over 1 << 20 (1,048,576) bytes is rejected unread.
  if (length <= 0 || length > 1 << 20) return false;
  std::string text(static_cast<size_t>(length), '\0');
  if (!manifest.readAt(0, text.data(), text.size())) return false;
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;  // every line, the last one too, ends with a line end
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() < 2 || lines.front() != kManifestHeading || lines.back() != kManifestEnd) return false;
  files.clear();
  // Starts after the heading and stops before the end line, so four lines give two files.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const size_t tab = lines[i].find('\t');
    // Both parts must be present: a tab at position 0 means no size, and a tab at the end means no
    // name.
    if (tab == std::string::npos || tab == 0 || tab + 1 >= lines[i].size()) return false;
    CopiedFile file;
    for (size_t c = 0; c < tab; ++c) {
      // Checked before the multiplication: with the size at most (INT64_MAX - 9) / 10, adding even
      // the digit 9 cannot overflow.
      if (lines[i][c] < '0' || lines[i][c] > '9' || file.size > (INT64_MAX - 9) / 10) return false;
      file.size = file.size * 10 + (lines[i][c] - '0');
    }
    file.name = lines[i].substr(tab + 1);
    // The name is joined to both the copy's folder and the Database's directory, so it must not
    // lead out of either.
    if (file.name.find('/') != std::string::npos || file.name == "." || file.name == "..") return false;
    files.push_back(file);
  }
  // An empty list counts as unreadable; a restore from it would replace nothing, yet treat the
  // present index and long-text files as left over.
  return !files.empty();
}

// The size comes first, so the first tab ends it whatever the name holds: a Stock.dsn of 120 bytes
// gives "120", a tab and "Stock.dsn".
std::string manifestText(const std::vector<CopiedFile>& files) {
  std::string text = std::string(kManifestHeading) + "\n";
  for (const CopiedFile& file : files) text += std::to_string(file.size) + "\t" + file.name + "\n";
  return text + kManifestEnd + "\n";
}

// The files of an open Database that make it up: design, data, long texts when present, and
// every index file; each path once.
std::vector<std::string> databaseFiles(Database& db) {
  FileSystem& fs = db.workspace->fileSystem();
  // The design and data files are listed without a look at the disk, while the long-text and index
  // files are listed only when they exist.
  std::vector<std::string> paths = {db.filePath(db.name, ".dsn"), db.filePath(db.name, ".dta")};
  const std::string extended = db.filePath(db.name, ".ext");
  if (fs.kind(extended) == PathKind::Regular) paths.push_back(extended);
  for (const IndexDef& index : db.indexes) {
    const std::string path = db.filePath(index.name, ".ndx");
    if (fs.kind(path) == PathKind::Regular && std::find(paths.begin(), paths.end(), path) == paths.end())
      paths.push_back(path);
  }
  return paths;
}

// Builds the copy in `staging` (a folder that does not exist yet); the reason of a failure, or
// empty.
std::string buildCopy(Database& db, const std::string& staging) {
  FileSystem& fs = db.workspace->fileSystem();
  if (const int error = fs.makeDirectory(staging); error != 0) return fileErrorText(error);
  std::vector<CopiedFile> copied;
  for (const std::string& path : databaseFiles(db)) {
    File target(fs);
    const std::string name = baseName(path);
    if (!target.createNew(joinPath(staging, name))) return fileErrorText(target.lastStatus());
    if (std::string problem = copyFileInto(fs, path, target); !problem.empty()) return problem;
    // The length is taken from the written copy, not from the source, because a restore compares
    // it with that copy.
    copied.push_back({name, target.length()});
  }
  File manifest(fs);
  const std::string text = manifestText(copied);
  // Written after the files it lists, since its presence is what marks a copy as finished.
  if (!manifest.createNew(joinPath(staging, kSafetyCopyManifest)) ||
      !manifest.writeAt(0, text.data(), text.size()) || !manifest.sync())
    return fileErrorText(manifest.lastStatus());
  if (const int error = fs.syncDirectory(staging); error != 0) return fileErrorText(error);
  return {};
}

// Puts the finished copy `staging` in the place of `folder`, whose previous copy (if any) goes
// only once the new one stands in its place.
std::string installCopy(FileSystem& fs, const std::string& root, const std::string& staging,
                        const std::string& folder) {
  const std::string previous = folder + ".old";
  // An ".old" folder left by an interrupted run would stand in the way of the rename below.
  removeFolder(fs, previous);
  const bool hadCopy = fs.kind(folder) == PathKind::Directory;
  if (hadCopy) {
    if (const int error = fs.rename(folder, previous); error != 0) return fileErrorText(error);
  }
  if (const int error = fs.rename(staging, folder); error != 0) {
    // The earlier copy gets its name back, so a failed exchange still leaves one to restore from.
    if (hadCopy) fs.rename(previous, folder);
    return fileErrorText(error);
  }
  if (const int error = fs.syncDirectory(root); error != 0) return fileErrorText(error);
  removeFolder(fs, previous);
  return {};
}

// Gives the reason the copy failed, or an empty string. A failed sync without a write problem is
// reported as an index that needs rebuilding.
std::string copyReason(Database& db) {
  if (!syncDatabase(db)) {
    const std::string problem = writeProblem(db);
    return problem.empty() ? std::string("an index needs rebuilding; reindex the Database first") : problem;
  }
  FileSystem& fs = db.workspace->fileSystem();
  const std::string root = joinPath(db.directory, kSafetyCopyFolder);
  if (const PathKind kind = fs.kind(root); kind == PathKind::Missing) {
    if (const int error = fs.makeDirectory(root); error != 0) return fileErrorText(error);
  } else if (kind != PathKind::Directory) {
    return std::string(kSafetyCopyFolder) + " is not a folder";
  }
  const std::string folder = safetyCopyFolder(db.directory, db.name);
  const std::string staging = folder + ".new";
  // buildCopy needs to create this folder itself, so remains of an unfinished attempt go first.
  removeFolder(fs, staging);
  std::string problem = buildCopy(db, staging);
  if (problem.empty()) problem = installCopy(fs, root, staging, folder);
  if (!problem.empty()) removeFolder(fs, staging);
  return problem;
}

}  // namespace

std::string safetyCopyFolder(const std::string& directory, const std::string& name) {
  return joinPath(joinPath(directory, kSafetyCopyFolder), asciiLower(name));
}

void discardSafetyCopy(const std::string& directory, const std::string& name, FileSystem& fileSystem) {
  removeFolder(fileSystem, safetyCopyFolder(directory, name));
  fileSystem.removeDirectory(joinPath(directory, kSafetyCopyFolder));  // only when left empty
}

// Looks only for the manifest; its contents and the file sizes are checked when a restore starts.
bool hasSafetyCopy(const std::string& directory, const std::string& name, FileSystem& fileSystem) {
  return fileSystem.kind(joinPath(safetyCopyFolder(directory, name), kSafetyCopyManifest)) ==
         PathKind::Regular;
}

Status makeSafetyCopy(Database& db) {
  const std::string problem = copyReason(db);
  if (problem.empty()) return Status::success();
  db.workspace->prompter().message(
      "Unable to make the safety copy of " + db.name + ": " + problem + ". Nothing was changed.",
      kErrorCaption, PromptIcon::Stop);
  return Status::failure("safety copy: " + problem);
}

std::string restoreQuestion(const std::string& name) {
  return "Restore " + name + " as it was before the last bulk change?";
}

Status restoreSafetyCopy(Workspace& ws, int slot) {
  Database* db = ws.database(slot);
  if (!db) return Status::failure("no Database is open there");
  if (db->access != Access::Write) return Status::failure("the Database is open for reading only");
  FileSystem& fs = ws.fileSystem();
  const std::string folder = safetyCopyFolder(db->directory, db->name);
  std::vector<CopiedFile> files;
  if (!readManifest(fs, folder, files))
    return Status::failure("there is no whole safety copy of " + db->name);
  // All sizes are compared before the first temporary is written, so an incomplete copy is refused
  // early.
  for (const CopiedFile& file : files) {
    File copy(fs);
    if (!copy.open(joinPath(folder, file.name), true) || copy.length() != file.size)
      return Status::failure("the safety copy of " + db->name + " is incomplete: " + file.name);
  }

  // Each file of the copy is written beside the file it replaces; nothing of the Database is
  // touched until all of them are on the disk.
  struct Staged {
    std::string temporary, target;
  };
  std::vector<Staged> staged;
  const auto discard = [&] {
    for (const Staged& s : staged) fs.remove(s.temporary);
  };
  for (const CopiedFile& file : files) {
    const std::string target = resolveFileName(db->directory, file.name, fs);
    File temporary(fs);
    std::string path;
    if (!createTemporaryBeside(temporary, target, path)) {
      discard();
      return Status::failure(file.name + ": " + fileErrorText(temporary.lastStatus()));
    }
    // Recorded before the copying starts, so that discard also removes a temporary whose copying
    // fails halfway.
    staged.push_back({path, target});
    if (std::string problem = copyFileInto(fs, joinPath(folder, file.name), temporary); !problem.empty()) {
      discard();
      return Status::failure(file.name + ": " + problem);
    }
  }

  // What the current design has that the copy has not: index files and a long-text file.
  std::vector<std::string> leftOver;
  // Compares full target paths, so it is meaningful only after the loop above has staged every
  // file.
  const auto inCopy = [&](const std::string& path) {
    return std::any_of(staged.begin(), staged.end(), [&](const Staged& s) { return s.target == path; });
  };
  for (const IndexDef& index : db->indexes)
    if (const std::string path = db->filePath(index.name, ".ndx"); !inCopy(path)) leftOver.push_back(path);
  if (const std::string path = db->filePath(db->name, ".ext"); !inCopy(path)) leftOver.push_back(path);

  // Taken by value because closing the Database ends the record that db points to; db must not be
  // used after that.
  const std::string directory = db->directory, name = db->name;
  const int dateStyle = db->dateFormatFlag;
  const Access access = db->access;
  const int index = db->currentIndex;
  closeDatabase(ws, slot);

  std::string problem;
  // A failed rename does not stop the loop: the remaining files are still put in place, and the
  // first error is the one reported.
  for (const Staged& s : staged)
    if (const int error = fs.rename(s.temporary, s.target); error != 0 && problem.empty())
      problem = baseName(s.target) + ": " + fileErrorText(error);
  for (const std::string& path : leftOver)
    if (fs.kind(path) == PathKind::Regular) fs.remove(path);
  fs.syncDirectory(directory);
  if (!problem.empty()) {
    // Temporaries already renamed no longer exist under these names, so this clears away those
    // whose rename failed.
    discard();
    problem = "restored only in part (" + problem + ")";
  }

  const int before = ws.activeDatabase;
  if (!openDatabase(ws, directory, name, dateStyle, OpenFailure::Tell, access)) {
    // The slot that was active before the attempt becomes active again; the safety copy stays on
    // disk.
    ws.activeDatabase = before;
    return Status::failure(problem.empty() ? std::string(kUnableToOpenDatabase) : problem);
  }
  const int opened = ws.activeDatabase;
  // The Database may open in another slot than the caller's. If it opened in 1 and slot is 2, the
  // record moves to 2 and its databaseNumber must follow.
  if (opened != slot) {
    ws.slot(slot) = std::move(ws.slot(opened));
    ws.slot(slot)->databaseNumber = slot;
  }
  ws.activeDatabase = slot;
  Database& reopened = *ws.database(slot);
  // The restored design may have fewer indexes than the one just closed: if index 3 was current
  // and only 2 exist now, the index chosen by the open stays.
  if (index >= 1 && index <= reopened.indexCount() && index != reopened.currentIndex) {
    setIndex(reopened, index);
    // The position belongs to the index, so it restarts at the first record of the one just set; 0
    // means there is no record to load.
    reopened.currentRecord = reopened.firstRecord;
    reopened.currentKey = reopened.firstKey;
    if (reopened.currentRecord > 0) loadRecord(reopened, reopened.currentRecord);
  }
  // A partial restore reports failure although the Database is open again, and returns before the
  // copy is removed, so it can be tried once more.
  if (!problem.empty()) return Status::failure(problem);
  removeFolder(fs, folder);
  return Status::success();
}

}  // namespace qb
