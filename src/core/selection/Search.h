#pragma once

// Finding records of a Database: the condition search, which steps through an index testing
// each record against the condition set; the filter, which is that search applied to every move
// through the records; and Quick Search, a key lookup from values typed for the index's key
// fields.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qb {

class Workspace;
struct Database;

inline constexpr const char* kNoRecordFound = "No Record found.";
inline constexpr const char* kSearchInterrupted = "Search interrupted.";
inline constexpr const char* kLocateCaption = "Locate";
inline constexpr const char* kQuickSearchCaption = "Quick Search";

// Asked between records: true when the person wants the search to stop (Esc, closing the
// program). An empty function never interrupts.
using SearchInterrupt = std::function<bool()>;

enum class SearchDirection {
  Forward = 0,           // testing the start record itself first
  Next = 1,              // from the record after the start
  Previous = 2,          // from the record before the start
  BackwardFromStart = 3  // backward, testing the start record itself first
};

enum class SearchOutcome { Found, EndReached, Interrupted, NoFurther };

// From the record with key `key` in index `index` (the cursor is placed exactly on it), finds the
// first record in `direction` that passes the condition set (across links). `record` and `key`
// receive what was found, or record 0. At the end of the order "No Record found." is shown, on an
// interruption "Search interrupted." (both under `caption`), and an active filter is switched off
// then and the order found again without it. Without conditions the cursor only takes one step
// (Next forward, Previous backward; the other directions do nothing).
SearchOutcome conditionSearch(Database& db, int index, int32_t& record, std::string& key,
                              SearchDirection direction, bool withConditions,
                              const SearchInterrupt& interrupted = {}, const char* caption = kLocateCaption);

// The Conditional Search command: Forward from the first record, Next and Previous from the
// current one, BackwardFromStart from the last record, in the current index. The result (or 0)
// becomes foundRecord.
int32_t locateRecord(Database& db, SearchDirection direction, const SearchInterrupt& interrupted = {});

// Quick Search on the current index with one typed text per key field (fewer texts leave the
// later key fields empty): each is brought into stored form (a refused date or time is asked
// again; Cancel abandons the search and gives 0) and laid over the field's fill (blanks, or byte
// 233 for a descending key field; "?" in a date becomes "0"), and the first key not below the
// resulting key is found. With an active filter a record that fails it leads on to the next one
// that passes. The record found (or 0, with "No Record found.") becomes foundRecord.
int32_t quickSearch(Database& db, const std::vector<std::string>& texts,
                    const SearchInterrupt& interrupted = {});

// Makes the Workspace's filter (setIndex and every step under filterActive) use the condition
// search, polling `interrupted` between records.
void installSelection(Workspace& ws, SearchInterrupt interrupted = {});

// Turns the filter on when the set has at least one condition (and finds the order again under
// it); false when it stays off. unsetFilter turns it off.
bool setFilter(Database& db);
void unsetFilter(Database& db);

}  // namespace qb
