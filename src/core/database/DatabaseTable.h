#pragma once

#include <cstdint>
#include <string>

#include "core/database/Database.h"

namespace qb {

class Workspace;

// Opening and closing Databases in the Workspace's table, their browsing order, and the record
// upkeep that keeps every index in step with the data file.

inline constexpr const char* kUnableToOpenDatabase = "Unable to open this Database.";

// Opens the Database `name` in `directory` in the lowest free slot 1..20 with the date style
// (1 US, 0 International): reads the design, then opens the data file, every index file and,
// when the design has an Extended field, the extended file, creating each one that is missing.
// On success the Database is browsing index 1 at its first record and is the active one. On
// failure (no free slot, no readable design, a file that exists but cannot be opened or is
// damaged, or one that cannot be created) the files this open created are removed, the slot
// stays empty, "Unable to open this Database." is shown and the result is false.
bool openDatabase(Workspace& ws, const std::string& directory, const std::string& name, int dateStyle);
// Closes the Database in `slot` (headers and index pages written) and empties the slot; the
// highest occupied slot, or 0, becomes the active one.
void closeDatabase(Workspace& ws, int slot);

// Makes index n the browsing order and finds its first and last record (passing the filter
// when one is active; a filter that no record passes is switched off).
void setIndex(Database& db, int n);

struct WriteResult {
  std::string newKey;         // the new key in the last index processed
  bool orderChanged = false;  // the record's place in the current order may have changed
};
// Writes editValues as a record. Adding (add = true) takes a free record number first, puts it
// in `record` and files the record in every index. Rewriting record `record` requires
// currentValues to hold the record as it is on disk: each index whose key changed has the old
// key removed and the new one inserted. The first and last record are found again when the
// current index changed.
WriteResult writeRecord(Database& db, int32_t& record, bool add);

// The deletion steps common to every caller: the record is loaded, its key removed from every
// index, the blocks of its Extended fields freed, the record released and the markers (and the
// found record) that name it cleared. False (nothing
// changed) when `record` is not a record in use.
bool deleteRecord(Database& db, int32_t record);
// deleteRecord, then the current record moves to its neighbour in the current order (the
// previous when it was the last, else the next; 0 when none is left), the top record with it
// when it was the top one, and the order is found again.
bool deleteRecordAndMove(Database& db, int32_t record);

// True when `record` is a record of the data file that is in use.
bool isLiveRecord(Database& db, int32_t record);

// Moving the current record through the order of the current index. Next does nothing at the
// last record, previous nothing at the first; each returns whether the current record moved.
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
