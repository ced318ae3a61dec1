#pragma once

#include <string>
#include <vector>

namespace qb {

struct Database;

// Bringing a Database's files back to a consistent state after its writer died, or after the
// files were found inconsistent at open. Nothing a record holds is discarded: the data file's
// header and free chain are rebuilt from the record marks (a record whose four status bytes are
// zero is in use, every other one is free), the long-text free chain from the blocks the records
// in use name, and the indexes from the data.

inline constexpr const char* kRepairedMessage =
    "This Database was not closed properly and has been repaired.";

struct RepairReport {
  std::vector<std::string> fixes;     // each thing put right, one line each
  std::vector<std::string> failures;  // what could not be read or written; the repair is incomplete
  bool ok() const { return failures.empty(); }
};

// The marker that sits beside the data file while the Database is open for writing
// (".NAME.open", lower case). Found at an open for writing, it means the last writer died.
std::string openMarkerPath(const Database& db);
bool hasOpenMarker(const Database& db);
// Creates the marker and puts it on the disk; 0, or the error that stopped it.
int writeOpenMarker(const Database& db);
void removeOpenMarker(const Database& db);
// Whether another Database of the same Workspace holds the same files open (its marker is not
// a sign of a crash, and stays until the last of them closes).
bool openElsewhere(const Database& db);

// A quick look, from the design and the file headers alone, at whether the closed files of `db`
// need a repair before they can be used: a data header whose counts the file cannot hold or a
// file length that is not a whole number of records, an index file damaged in its header, cut
// short, made for another key length, or missing while the data file holds records, a long-text
// file shorter than its header or whose chain head lies outside it.
bool filesNeedRepair(const Database& db);

// Repairs the data and long-text files of `db` (design read, files closed) in place and removes
// the index files that must be rebuilt: every one when `allIndexes`, otherwise those whose
// structure is unsound (and every one when the data or long-text file needed a fix). The
// numbers of the indexes to rebuild once the files are open go to `rebuild`.
RepairReport repairClosedFiles(Database& db, bool allIndexes, std::vector<int>& rebuild);

// With the Database open: adds to `rebuild` every index (not in it yet) whose keys differ from
// those its records give.
void findStaleIndexes(Database& db, std::vector<int>& rebuild, RepairReport& report);

// With the Database open: rebuilds the indexes in `rebuild` from the data.
void rebuildIndexes(Database& db, const std::vector<int>& rebuild, RepairReport& report);

}  // namespace qb
