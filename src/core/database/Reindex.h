#pragma once

#include "core/host/JobHost.h"

namespace qb {

struct Database;

inline constexpr const char* kReindexUnsuccessful = "Reindexing unsuccessful.  Indexes will not be accurate.";
inline constexpr const char* kReindexCancelQuestion =
    "If processing is cancelled, Indexes will not be accurate. Cancel anyway?";

// Rebuilds indexes first..last of the Database: each index file is erased, created anew with
// the index's key length and given the key of every record in use. The keys are gathered in one
// read through the data file (more when they would not fit in a fixed memory budget together),
// sorted, and each tree is built bottom-up (IndexFile::buildFromSorted). One progress step per
// record per index; when the host reports a cancel request the job asks (Warning!) whether to
// stop. Each rebuilt index is written and put on the disk before the next pass begins. Completed, or
// Cancelled when stopped or when an index file could not be created, a record read or a page
// written (the message "Reindexing unsuccessful.  Indexes will not be accurate." is shown then,
// and db.indexesNeedRebuild stays set). A completed rebuild of every index clears it.
JobResult reindex(Database& db, int first, int last, JobHost& host);

}  // namespace qb
