#pragma once

#include "core/host/JobHost.h"

namespace qb {

struct Database;

inline constexpr const char* kReindexUnsuccessful = "Reindexing unsuccessful.  Indexes will not be accurate.";
inline constexpr const char* kReindexCancelQuestion =
    "If processing is cancelled, Indexes will not be accurate. Cancel anyway?";

// Rebuilds indexes first..last of the Database: each index file is erased, created anew with
// the index's key length and given the key of every record in use. One progress step per record
// per index; when the host reports a cancel request the job asks (Warning!) whether to stop.
// Completed, or Cancelled when stopped or an index file could not be created (the message
// "Reindexing unsuccessful.  Indexes will not be accurate." is shown then).
JobResult reindex(Database& db, int first, int last, JobHost& host);

}  // namespace qb
