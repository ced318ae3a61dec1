#pragma once

// The copy of a Database's files taken before a bulk change (a global update, the removal of
// matching records, a void, a redesign) touches any record, so that the change can be undone.
// It lives in the folder ".quillbase-undo/<name>" beside the Database's files: the design, the
// data, the long texts when there are any and every index, under their own names, with a
// manifest written last. A new copy is built in a folder of its own and only then put in the
// place of the previous one, so a copy that could not be finished never passes for a whole one
// and never spoils the one before it.

#include <string>

#include "core/host/Status.h"
#include "core/platform/FileSystem.h"

namespace qb {

class Workspace;
struct Database;

inline constexpr const char* kSafetyCopyFolder = ".quillbase-undo";
inline constexpr const char* kSafetyCopyManifest = "MANIFEST";
inline constexpr const char* kUndoCaption = "Undo Last Bulk Change";

// The folder of the copy of Database `name` in `directory` (the name in lower case, as file
// names of a Database are matched without regard to case).
std::string safetyCopyFolder(const std::string& directory, const std::string& name);

// Whether a finished copy of Database `name` of `directory` exists (its manifest is there).
bool hasSafetyCopy(const std::string& directory, const std::string& name,
                   FileSystem& fileSystem = realFileSystem());

// Removes the copy of Database `name` in `directory`, if any: a Database that is deleted or
// renamed leaves no copy that a later Database of that name could be "restored" from.
void discardSafetyCopy(const std::string& directory, const std::string& name,
                       FileSystem& fileSystem = realFileSystem());

// Takes the copy of the open Database `db`, replacing the previous one: its changes are put on
// the disk first (syncDatabase), then every file is copied and synced. On failure nothing of
// the Database has changed, the previous copy is kept, "Unable to make the safety copy of NAME:
// REASON. Nothing was changed." is shown through the Prompter and the result names the reason;
// the bulk change must not start then.
Status makeSafetyCopy(Database& db);

// "Restore NAME as it was before the last bulk change?"
std::string restoreQuestion(const std::string& name);

// Puts the copy of the Database in `slot` back: each file of the copy is first written beside
// its original (synced) while the Database stays open, so a copy that cannot be read or a full
// disk leaves the Database as it was, open in its slot. Then the Database is closed, the files
// are renamed over the originals, index files the current design names and the copy has not are
// removed (and so is a long-text file the copy has not), and the Database is opened again in
// the same slot with the same access (the Database record is a new one: a window takes it
// anew). A restored copy is removed. The slot is empty when the Database could not be opened
// again (the open showed why).
Status restoreSafetyCopy(Workspace& ws, int slot);

}  // namespace qb
