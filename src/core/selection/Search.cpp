/*
 * Searches walk one index: the cursor is placed on a known key, then moved entry by entry until a
 * record passes the conditions. conditionSearch does the walking, while locateRecord, quickSearch
 * and the hook set by installSelection choose where it starts and which way it goes. Record 0
 * stands for "nothing found" throughout, and the two commands leave their result in foundRecord.
 * setFilter and unsetFilter change filterActive first and then call setIndex, which works through
 * the hook while the filter is on.
 */
#include "core/selection/Search.h"

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/IndexKey.h"
#include "core/database/Workspace.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/values/ReentryPrompt.h"

namespace qb {

namespace {

constexpr char kDescendingFill = static_cast<char>(233);

// Index numbers count from 1, so 0 is refused, as is an index whose file entry is null.
bool validIndex(const Database& db, int index) {
  return index >= 1 && index <= db.indexCount() && db.indexFiles[static_cast<size_t>(index - 1)];
}

}  // namespace

SearchOutcome conditionSearch(Database& db, int index, int32_t& record, std::string& key,
                              SearchDirection direction, bool withConditions,
                              const SearchInterrupt& interrupted, const char* caption) {
  const int d = static_cast<int>(direction);
  const bool forward = d <= 1;
  int32_t r = 0;
  // The start is found from `key` alone; the value `record` has on entry is not read. A key
  // missing from the index ends the search without a message.
  if (!validIndex(db, index) || !db.indexFile(index).locateExact(key, r)) {
    record = 0;
    return SearchOutcome::NoFurther;
  }
  IndexFile& file = db.indexFile(index);
  Workspace& ws = *db.workspace;
  // Moves the cursor and `r` together; `key` changes only when the move succeeded, so it keeps
  // naming the last entry reached.
  const auto step = [&] {
    std::string next;
    const bool moved = forward ? file.stepForward(r, next) : file.stepBackward(r, next);
    if (moved) key = next;
    return moved;
  };
  if (!withConditions) {
    if (d == 1 || d == 2) {
      if (step()) {
        record = r;
        return SearchOutcome::Found;
      }
    }
    record = d == 0 || d == 3 ? r : 0;
    return d == 0 || d == 3 ? SearchOutcome::Found : SearchOutcome::NoFurther;
  }

  SearchOutcome outcome = SearchOutcome::Found;
  // Next and Previous skip this test, so the current record is not found again; the other two
  // directions may stop on the start record without a step.
  if (!((d == 0 || d == 3) && recordPasses(ws, db.databaseNumber, r))) {
    while (true) {
      // The end is tested before stepping, so the last record has already been examined when the
      // search gives up. NoFurther is left for a step that fails before that record is reached,
      // and it shows no message here.
      if ((forward && r == db.lastRecord) || (!forward && r == db.firstRecord)) {
        outcome = SearchOutcome::EndReached;
        break;
      }
      if (interrupted && interrupted()) {
        outcome = SearchOutcome::Interrupted;
        break;
      }
      if (!step()) {
        outcome = SearchOutcome::NoFurther;
        break;
      }
      if (recordPasses(ws, db.databaseNumber, r)) break;
    }
  }
  record = outcome == SearchOutcome::Found ? r : 0;
  if (outcome == SearchOutcome::EndReached)
    ws.prompter().message(kNoRecordFound, caption, PromptIcon::Information);
  if (outcome == SearchOutcome::Interrupted) {
    ws.prompter().message(kSearchInterrupted, caption, PromptIcon::Information);
    if (db.filterActive) {
      // Cleared before setIndex, which would otherwise start another filtered search right after
      // the interruption.
      db.filterActive = false;
      setIndex(db, db.currentIndex);
    }
  }
  return outcome;
}

int32_t locateRecord(Database& db, SearchDirection direction, const SearchInterrupt& interrupted) {
  int32_t record = 0;
  std::string key;
  switch (direction) {
    case SearchDirection::Forward:
      record = db.firstRecord, key = db.firstKey;
      break;
    case SearchDirection::BackwardFromStart:
      record = db.lastRecord, key = db.lastKey;
      break;
    default:
      record = db.currentRecord, key = db.currentKey;
      break;
  }
  if (record == 0) {
    db.workspace->prompter().message(kNoRecordFound, kLocateCaption, PromptIcon::Information);
    db.foundRecord = 0;
    return 0;
  }
  // The outcome can be ignored because `record` is 0 for every outcome but Found.
  conditionSearch(db, db.currentIndex, record, key, direction, true, interrupted);
  db.foundRecord = record;
  return record;
}

int32_t quickSearch(Database& db, const std::vector<std::string>& texts, const SearchInterrupt& interrupted) {
  Prompter& prompter = db.workspace->prompter();
  const int n = db.currentIndex;
  if (!validIndex(db, n)) return 0;
  const IndexDef& index = db.index(n);
  const bool usDates = db.dateFormatFlag != 0;
  for (int k = 1; k <= index.keyFieldCount; ++k) {
    const int f = index.keyFields[static_cast<size_t>(k - 1)];
    if (f < 1 || f > db.fieldCount()) continue;
    const FieldDef& field = db.field(f);
    FieldValue& value = db.currentValues[static_cast<size_t>(f - 1)];
    // The whole field is filled first, so whatever the typed text leaves open takes part in the
    // key as fill.
    value.assign(field.width, index.ascending(k) ? ' ' : kDescendingFill);
    std::string text =
        static_cast<size_t>(k) <= texts.size() ? texts[static_cast<size_t>(k - 1)] : std::string();
    if (text.size() > 25) text.resize(25);
    const std::string& picture = db.pictures[static_cast<size_t>(f - 1)];
    // A cancelled entry returns before foundRecord is touched, so the earlier result stays.
    if (!normaliseWithReentry(prompter, text, field.type, field.format, picture, field.width, usDates,
                              usDates))
      return 0;
    // Done after normalising, on the stored form. In ASCII "?" sorts above the digits and "0" is
    // the lowest of them, so an unknown part compares as its smallest value.
    if (field.type == FieldType::Date)
      for (char& c : text)
        if (c == '?') c = '0';
    // Overwrites the front of the fill and keeps the width: "AB" in an ascending field of width 5
    // becomes "AB" and three blanks. Text longer than the field is cut.
    value.replace(0, std::min(text.size(), value.size()), text.substr(0, value.size()));
  }
  std::string key = buildKey(db, db.currentValues, 0, n);
  int32_t record = 0;
  if (!db.indexFile(n).locateAtLeast(key, record)) record = 0;
  // The record found has just failed the conditions, so the search goes on with Next instead of
  // testing it twice.
  if (record != 0 && db.filterActive && !recordPasses(*db.workspace, db.databaseNumber, record)) {
    // The message, when nothing passes, is Quick Search's own.
    const SearchOutcome outcome =
        conditionSearch(db, n, record, key, SearchDirection::Next, true, interrupted, kQuickSearchCaption);
    // conditionSearch has shown its own message for EndReached and Interrupted; the early return
    // below keeps a second one from following.
    if (outcome == SearchOutcome::NoFurther)
      prompter.message(kNoRecordFound, kQuickSearchCaption, PromptIcon::Information);
    if (record == 0) {
      db.foundRecord = 0;
      return 0;
    }
  }
  if (record == 0) prompter.message(kNoRecordFound, kQuickSearchCaption, PromptIcon::Information);
  db.foundRecord = record;
  return record;
}

void installSelection(Workspace& ws, SearchInterrupt interrupted) {
  // The hook owns its copy of `interrupted` and reads currentIndex at each call, so it follows a
  // change of index. The start record itself is accepted when it passes.
  ws.filterSearch = [interrupted = std::move(interrupted)](Database& db, int32_t start, bool forward,
                                                           std::string& key) {
    int32_t record = start;
    conditionSearch(db, db.currentIndex, record, key,
                    forward ? SearchDirection::Forward : SearchDirection::BackwardFromStart, true,
                    interrupted);
    return record;
  };
}

bool setFilter(Database& db) {
  // Without conditions the filter is off and setIndex is not called.
  db.filterActive = hasConditions(db.conditions);
  if (db.filterActive) setIndex(db, db.currentIndex);
  return db.filterActive;
}

void unsetFilter(Database& db) {
  db.filterActive = false;
  setIndex(db, db.currentIndex);
}

}  // namespace qb
