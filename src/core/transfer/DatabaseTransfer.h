#pragma once

// Records from one Database to another: Add in (from another Database into the active one),
// Copy out (from the active one to another) and Move (Copy out, then each record removed from
// the active one), and the making of a new Database to copy or move into.

#include <string>

#include "core/host/JobHost.h"
#include "core/transfer/FileTransfer.h"
#include "core/transfer/TransferDialogModel.h"

namespace qb {

class Prompter;
class Workspace;
struct Database;

// Makes the Database whose design file is `path` ("dir/archive.dsn") for a Copy out or Move from
// `source`: refused when a data, index or extended file of that name exists (or the design
// itself); otherwise the source's design is written under the new name with index 1 keeping
// its key fields but named after the new Database, indexes 2..10 dropped and every link
// cleared. The data, index and long-text files are made when the transfer opens it. False when
// it could not be made (nothing is left behind); the caller shows "Unable to create this File.".
bool createTargetDatabase(Workspace& ws, const Database& source, const std::string& path);

struct DatabaseTransferOutcome {
  JobResult result = JobResult::Completed;
  long count = 0;         // records added to the target
  int otherDatabase = 0;  // the other Database's slot when it is open in a window of its own
};

// The transfer job of `type` (AddIn, CopyOut, Move) between Database `database` (a Workspace
// slot, the active one) and the Database of the design file `path`, which must exist.
//
// The other Database is used where it is open, or opened for the job and closed after it. Add
// in walks the other one's records in file order; Copy out and Move walk the active one in its
// current index order, passing over records that fail its conditions when `useConditions` is
// set. Fields are matched by number: Numeric and Time values go through their number into the
// target's picture (into a Character field their text goes as it stands, left-aligned), other
// values are cut or padded to the target's width, long texts are copied into the target's
// long-text file, a field Extended on one side only stays empty, and a Capitalized target
// field is upper-cased. Move removes each record after it was added (keys, long texts and
// markers with it) and switches the active Database's filter off at the end.
//
// A cancel request asks "Cancel processing?"; Yes ends the job Cancelled and what was
// transferred stays. A record that cannot be written ends it Failed, saying so with the count
// (stop icon); every record counted is whole in the target (and, for Move, gone from the source). At the end
// of a completed job "N Records transferred." is shown through `prompter` under "Transferring Data". Refusals
// ("Unable to copy to the same File.", "Unable to open this File.") end it Cancelled.
DatabaseTransferOutcome transferDatabases(Workspace& ws, int database, TransferType type,
                                          const std::string& path, bool useConditions, JobHost& host,
                                          Prompter& prompter);

}  // namespace qb
