#pragma once

#include <functional>
#include <string>

namespace qb {

class Workspace;
class CopyDialogModel;

// Deleting, renaming and copying files chosen in the Open File dialog, and whole Databases when
// the file is a design file (".dsn"): design, data, long texts and index files together. Every
// message and question goes through the Workspace's Prompter; every file through
// its FileSystem. A path is taken as the dialog's edit holds it: relative to the current folder
// or absolute.

inline constexpr const char* kUnableToDeleteFile = "Unable to delete this File.";
inline constexpr const char* kUnableToDeleteOpen = "Unable to delete this open Database.";
inline constexpr const char* kUnableToDeleteLinked = "Unable to delete this linked Database.";
inline constexpr const char* kUnableToRenameFile = "Unable to rename this File.";
inline constexpr const char* kUnableToRenameOpen = "Unable to rename this open Database.";
inline constexpr const char* kUnableToRenameLinked = "Unable to rename this linked Database.";
inline constexpr const char* kUnableToCopyFile = "Unable to copy this File.";
inline constexpr const char* kDeleteFileCaption = "Delete File?";
inline constexpr const char* kNewDatabaseNamePrompt = "New Database name:";
inline constexpr const char* kNewFileNamePrompt = "New File name:";

// What a file is, by its extension (letter case ignored).
enum class FileKind {
  Database,  // "dsn"
  Design,    // "lbl", "rpt", "cnd": label and report designs, condition files
  Part,      // "dta", "ext", "ndx": parts of a Database, never handled alone
  Other,
};
FileKind fileKindOf(const std::string& path);

// "If NAME is deleted, all data in this Database will be destroyed.  Delete anyway?"
std::string deleteDatabaseQuestion(const std::string& name);

// Delete: asks first (a Database under "Warning!", any other file under "Delete File?", No
// preselected). A Database open in this Workspace, held by another program or with links is
// refused and nothing is deleted; otherwise its data file goes first and only when that succeeded
// the design, long-text, index files (and a stale open marker). True when deleted.
bool deleteFile(Workspace& ws, const std::string& path);

// Rename: asks for the new name (the Database or file name without folder; the four kinds
// Database, label, report and condition file offer the stem, at most 8 characters, and keep
// their extension), then renameFileTo. True when renamed.
bool renameFile(Workspace& ws, const std::string& path);
// Renames to `typed` in the same folder (a name holding "/" is refused). A Database's files
// follow its design file; an index named like the Database takes the new name, file and
// definition, and the design is saved. A step that fails undoes the steps before it, so the
// Database keeps every file under one name. True when renamed.
bool renameFileTo(Workspace& ws, const std::string& path, const std::string& typed);

// Copy: for a Database runs `copyDialog` on the COPYDSN model (false: cancelled), for any
// other file asks for the new name, then copyFileTo. True when copied.
bool copyFile(Workspace& ws, const std::string& path,
              const std::function<bool(CopyDialogModel&)>& copyDialog);
// Copies to `destination` (relative to the current folder or absolute; ending in "/" or naming
// a folder: the source's file name there). The four kinds keep the source's extension, other
// files get it when `destination` has none. Nothing is copied over an existing file. A Database
// copy gets the design, with `allData` the data and long texts, and its index files, and its
// design is adjusted: indexes whose files another Database of the destination folder owns are
// dropped (when none is left the first index takes the copy's name), links are removed. A copy
// that fails removes every file it made. True when copied.
bool copyFileTo(Workspace& ws, const std::string& path, const std::string& destination, bool allData);

}  // namespace qb
