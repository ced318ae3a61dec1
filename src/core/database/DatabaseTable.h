#pragma once

#include <cstdint>
#include <string>

#include "core/database/Database.h"
#include "core/database/Repair.h"
#include "core/host/Status.h"

namespace qb {

class Workspace;

// Opening and closing Databases in the Workspace's table, their browsing order, and the record
// upkeep that keeps every index in step with the data file.

inline constexpr const char* kUnableToOpenDatabase = "Unable to open this Database.";
// The reason of a failed open when another program holds the Database's lock.
inline constexpr const char* kInUseByAnotherProgram = "in use by another program";
// The reason of a failed open when the Workspace has the Database open in a slot already.
inline constexpr const char* kAlreadyOpen = "already open";

// Whether a failed openDatabase shows "Unable to open this Database." through the Prompter (the
// program) or leaves the reason to its caller alone (qbsutil prints it on one line).
enum class OpenFailure { Tell, Quiet };

// Opens the Database `name` in `directory` in the lowest free slot 1..20 with the date style
// (1 US, 0 International): reads the design, then opens the data file, every index file and,
// when the design has an Extended field, the extended file.
//
// `access` Write (the program's way) takes an exclusive lock on the data file and creates each
// file that is missing; Read takes a shared lock, opens every file read-only and creates,
// writes or truncates nothing, now or at close, so a missing file fails the open. The lock is
// held until the Database is closed and dropped by the system if the process ends first; a lock
// that another open of the data file holds (another program, or another Workspace) fails the
// open with the reason kInUseByAnotherProgram: one writer, or any number of readers. A Database
// that this Workspace has open already is refused with the reason kAlreadyOpen (the caller uses
// the slot it has), so a Workspace never waits on or shares its own lock.
//
// On success the Database is browsing index 1 at its first record and is the active one. On
// failure (no free slot, no readable design, a file that exists but cannot be opened or is
// damaged, or one that cannot be created) the files this open created are removed, the slot
// stays empty, "Unable to open this Database." is shown unless `onFailure` is Quiet, and the
// result names what failed (for example "index file bycity.ndx: damaged header or made for
// another key length").
//
// While it is open the Database is marked open for writing (openMarkerPath); a clean close
// removes the marker. A marker found at the open (its writer died) or files found inconsistent
// (filesNeedRepair) are repaired before use, and kRepairedMessage is shown once through the
// Prompter.
// An open for reading (Access::Read) makes neither marker nor repair: inconsistent files fail it,
// and so does a marker a writer that died left behind.
Status openDatabase(Workspace& ws, const std::string& directory, const std::string& name, int dateStyle,
                    OpenFailure onFailure = OpenFailure::Tell, Access access = Access::Write);
// openDatabase for writing, repairing whatever the files look like and checking every index
// against the records; what was fixed goes to `report` (nothing is shown).
Status openDatabaseRepairing(Workspace& ws, const std::string& directory, const std::string& name,
                             int dateStyle, RepairReport& report);
// Closes the Database in `slot` (headers and index pages written) and empties the slot; the
// highest occupied slot, or 0, becomes the active one. False when something could not be
// written back (the slot is emptied all the same).
bool closeDatabase(Workspace& ws, int slot);

// Makes every change so far durable: index pages and every file header written, then each file
// put on the disk (fdatasync). Call it before reporting a change as done. False when a write or
// sync failed or an index needs rebuilding.
bool syncDatabase(Database& db);
// What the operating system said about the last failed transfer of one of the Database's files
// ("data file cards.dta: No space left on device"), for telling why a write failed; empty when
// the last transfer of every file succeeded.
std::string writeProblem(Database& db);
// Sets db.indexesNeedRebuild when a page of an index file could not be read or written (a page
// written back late, when its slot was reused, is noticed here).
void noteIndexDamage(Database& db);

// Makes index n the browsing order and finds its first and last record (passing the filter
// when one is active; a filter that no record passes is switched off).
void setIndex(Database& db, int n);

struct WriteResult {
  // The record reached the data file and every index took its key. When false: an add left
  // nothing behind (the record was not written, or was released again); a rewrite may have
  // left the record written with an index short, which then needs rebuilding
  // (db.indexesNeedRebuild).
  bool written = false;
  std::string newKey;         // the new key in the last index processed
  bool orderChanged = false;  // the record's place in the current order may have changed
};
// Writes editValues as a record. Adding (add = true) takes a free record number first, puts it
// in `record` and files the record in every index. Rewriting record `record` requires
// currentValues to hold the record as it is on disk: each index whose key changed has the old
// key removed and the new one inserted. The first and last record are found again when the
// current index changed.
WriteResult writeRecord(Database& db, int32_t& record, bool add);

// The deletion steps common to every caller: the record is loaded and released, its key removed
// from every index, the blocks of its Extended fields freed, and the markers (and the found
// record) that name it cleared. False when `record` is not a record in use or cannot be released
// (nothing changed then), and also when an index or a block could not be updated after the
// record was released (a short index is marked for rebuilding, a block not freed is only lost
// space).
bool deleteRecord(Database& db, int32_t record);
// deleteRecord, then the current record moves to its neighbour in the current order (the
// previous when it was the last, else the next; 0 when none is left), the top record with it
// when it was the top one, and the order is found again. Once the record is released it moves
// on even when a later step failed; the result is deleteRecord's.
bool deleteRecordAndMove(Database& db, int32_t record);

// True when `record` is a record of the data file that is in use.
bool isLiveRecord(Database& db, int32_t record);

// Moving the current record through the order of the current index. Next does nothing at the
// last record, previous nothing at the first; each returns whether the current record moved.
// currentKey must be the current record's key in that index (as stepping, setIndex's ends and
// writeRecord's newKey give it): when the index cannot find it again, or a neighbour's key does
// not lie beyond it, or no neighbour is found short of the end, the index is damaged. The step
// then does not move and the index file's damaged() tells why, so a walk by steps ends after at
// most as many steps as the index holds keys.
bool stepFirst(Database& db);
bool stepLast(Database& db);
bool stepNext(Database& db);
bool stepPrevious(Database& db);

// The text the views and printing show for field f of `values` (at most 76 characters).
std::string displayValue(Database& db, const ValueArray& values, int f);
// Display width of a field: Extended 20, Date by format letter (A 10, B 7, C 11, D 8, E 18,
// F 15), otherwise its width.
int displayWidthOf(const FieldDef& field);
// Fills db.displayWidths and db.pictures from the design.
void buildDisplayTables(Database& db);

}  // namespace qb
