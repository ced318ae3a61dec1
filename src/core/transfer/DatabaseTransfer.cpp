/*
 * Carries records between two Databases, matching fields by position and converting each value to
 * the target field's type and width. transferDatabases decides which side is source and which is
 * target, opens the other Database if needed, and hands both to a Walk, which steps through the
 * source and passes chosen records to addRecord. addRecord turns the source's currentValues into
 * the target's editValues, so the record must be loaded first. After the walk the job syncs and
 * gathers the write problem before it closes what it opened. createTargetDatabase is a separate
 * step for a transfer into a new Database.
 */
#include "core/transfer/DatabaseTransfer.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/LongText.h"
#include "core/database/Workspace.h"
#include "core/host/Prompter.h"
#include "core/platform/FileNames.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/GlobalUpdate.h"
#include "core/values/ValueFormat.h"
#include "core/values/ValueText.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

struct DatabaseFile {
  std::string folder;  // ends in "/"
  std::string name;    // the stem
};

// "dir/archive.dsn" gives the folder "dir/" and the name "archive"; a bare "archive.dsn" gives
// "./", so a file name can be appended to the folder directly.
DatabaseFile databaseFileOf(const std::string& path) {
  const fs::path chosen(path);
  DatabaseFile file;
  file.folder = chosen.has_parent_path() ? chosen.parent_path().string() + "/" : "./";
  file.name = chosen.stem().string();
  return file;
}

// The slot (1..20) holding the Database `file`, or 0.
int openSlotOf(Workspace& ws, const DatabaseFile& file) {
  // Slot 0 is not searched: it is the scratch slot, which leaves 0 free to mean "not open".
  for (int s = 1; s <= Workspace::kMaxOpen; ++s)
    if (const Database* db = ws.database(s);
        db && equalsIgnoringCase(db->name, file.name) && sameFolder(db->directory, file.folder))
      return s;
  return 0;
}

// The long text of `value` (a block of `from`) copied into a new block of `to`; empty when there
// is none or it cannot be copied.
FieldValue copyLongText(Database& from, Database& to, const FieldValue& value, const FieldDef& target) {
  const int32_t block = extendedBlockOf(value);
  // The block is read straight into the target file's own buffer. The allocation below is handed
  // no text, so the buffer must be filled first and left alone until then.
  if (block == 0 || !to.extendedFile.isOpen() || !from.extendedFile.isOpen() ||
      !from.extendedFile.readBlock(block, to.extendedFile.buffer()))
    return emptyValue(target);
  const int32_t copy = allocateExtendedBlock(to);
  return copy == 0 ? emptyValue(target) : extendedValueOf(copy);
}

// Converts one value for field number `f`, which is the same number on both sides. Long texts are
// settled first because their value is a block reference, not text that could be cut or padded.
FieldValue transferValue(Database& from, Database& to, int f, const FieldValue& value) {
  const FieldDef& source = from.field(f);
  const FieldDef& target = to.field(f);
  const bool sourceLong = source.type == FieldType::Extended, targetLong = target.type == FieldType::Extended;
  if (sourceLong && targetLong) return copyLongText(from, to, value, target);
  if (sourceLong || targetLong) return emptyValue(target);
  std::string text = value;
  const bool numeric = source.type == FieldType::Numeric || source.type == FieldType::Time;
  // A blank number skips the conversion and ends up as blanks of the target's width, so an empty
  // value is not turned into a figure.
  if (numeric && !valuetext::trimmed(value).empty()) {
    if (target.type == FieldType::Character) {
      // A number has no form of its own in a Character field: its text goes as it stands.
      text.erase(0, text.find_first_not_of(' '));
    } else {
      // The text is read by the source's picture and written by the target's, so the two may
      // differ in decimals or layout. Pictures are stored from 0 while fields count from 1, hence
      // f - 1.
      const long double number = parseValue(value, source.type, from.pictures[static_cast<size_t>(f - 1)]);
      text = formatValue(number, target.type, to.pictures[static_cast<size_t>(f - 1)], target.width);
    }
  }
  // Brings the text to the exact width of the target: a longer one loses its right end, a shorter
  // one gets blanks. "ABCDE" becomes "ABC" at width 3 and "ABCDE  " at width 7.
  text.resize(target.width, ' ');
  if (target.type == FieldType::Character && target.formatLetter() == 'C')
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Frees the long texts a record that could not be written had been given.
void releaseLongTexts(Database& to) {
  // Works from editValues, where addRecord has just put the new block references. It belongs after
  // a failed write only, since a written record goes on using its blocks.
  for (int f = 1; f <= to.fieldCount(); ++f)
    if (to.field(f).type == FieldType::Extended)
      if (const int32_t block = extendedBlockOf(to.editValues[static_cast<size_t>(f - 1)]); block != 0)
        freeExtendedBlock(to, block);
}

// Adds the loaded record of `from` (its currentValues) to `to`; false when it was not written.
bool addRecord(Database& from, Database& to) {
  const ValueArray values = from.currentValues;
  to.editValues.resize(to.fields.size());
  // The target's field count rules the loop. With 5 source fields and 7 target fields, 6 and 7
  // become empty; with 7 and 5, the source's 6 and 7 are left out.
  for (int f = 1; f <= to.fieldCount(); ++f)
    to.editValues[static_cast<size_t>(f - 1)] =
        f <= from.fieldCount() ? transferValue(from, to, f, values[static_cast<size_t>(f - 1)])
                               : emptyValue(to.field(f));
  int32_t record = 0;
  // Converting the values may already have allocated long-text blocks in the target, so a failed
  // write has to give them back or no record would refer to them.
  if (writeRecord(to, record, true).written) return true;
  releaseLongTexts(to);
  return false;
}

// Where the active Database stood before the walk, to stand there again after it.
struct Position {
  int32_t current = 0, top = 0;
  std::string currentKey, topKey;
};

// One pass over the source for one job. It holds references only, so both Databases must stay
// open, and in place, until run returns.
class Walk {
 public:
  Walk(Workspace& ws, Database& source, Database& target, TransferType type, bool useConditions,
       JobHost& host, Prompter& prompter)
      : m_ws(ws),
        m_source(source),
        m_target(target),
        m_type(type),
        m_useConditions(useConditions),
        m_host(host),
        m_prompter(prompter) {}

  JobResult run(long& count) {
    // Record numbers start at 1, so recordCount() is one more than the highest number: a count of
    // 11 means 10 steps. The lower bound of 0 covers a file without records.
    m_host.setTotalSteps(std::max<int32_t>(m_source.dataFile.recordCount() - 1, 0));
    const JobResult result = m_type == TransferType::AddIn ? inFileOrder(count) : inIndexOrder(count);
    m_host.stepProgress(std::max<int32_t>(m_source.dataFile.recordCount() - 1, 0));
    return result;
  }

 private:
  // Reports progress first, then asks only if a cancel was requested. Answering No lets the walk
  // go on with the record it was about to handle.
  bool cancelled(long done) {
    m_host.stepProgress(done);
    return m_host.cancelRequested() &&
           m_prompter.ask(kCancelProcessing, kTransferCaption, PromptIcon::Question, false);
  }

  // Add in takes this path. It goes by record number and does not look at the conditions or at the
  // source's index; records that are not live are passed over without being counted.
  JobResult inFileOrder(long& count) {
    const int32_t records = m_source.dataFile.recordCount();
    for (int32_t r = 1; r < records; ++r) {
      if (cancelled(r - 1)) return JobResult::Cancelled;
      if (!isLiveRecord(m_source, r)) continue;
      if (!addRecord(m_source, m_target)) return JobResult::Failed;
      ++count;
    }
    return JobResult::Completed;
  }

  JobResult inIndexOrder(long& count) {
    Database& db = m_source;
    const Position before{db.currentRecord, db.topRecord, db.currentKey, db.topKey};
    // The walk goes through every record in the order; the conditions (a filter's too) decide
    // which ones leave.
    const bool filter = db.filterActive;
    db.filterActive = false;
    // The index is set again after the filter is switched off, and lastRecord and the first record
    // are read after that, so that both belong to the unfiltered order.
    setIndex(db, db.currentIndex);
    const int32_t last = db.lastRecord;
    stepFirst(db);
    JobResult result = JobResult::Completed;
    long done = 0;
    while (db.currentRecord != 0) {
      const int32_t r = db.currentRecord;
      if (cancelled(done++)) {
        result = JobResult::Cancelled;
        break;
      }
      // With conditions the test goes through the Workspace by databaseNumber, so that number must
      // match the slot the Database is in.
      const bool passes = m_useConditions ? recordPasses(m_ws, db.databaseNumber, r) : isLiveRecord(db, r);
      if (passes) {
        if (!addRecord(db, m_target)) {
          result = JobResult::Failed;
          break;
        }
        ++count;
      }
      // The next record is found before this one may go, so the walk goes on from it.
      const bool more = r != last && stepNext(db);
      if (passes && m_type == TransferType::Move && !deleteRecord(db, r)) {
        result = JobResult::Failed;
        break;
      }
      if (!more) break;
    }
    // A filter that was on comes back after a Copy out but stays off after a Move. The index is
    // set again afterwards so that it follows the final filter state, and the old position is
    // restored last.
    db.filterActive = filter && m_type != TransferType::Move;
    setIndex(db, db.currentIndex);
    standAgain(before);
    return result;
  }

  // Returns to the saved record and key if that record is still live, which a Move may have
  // changed. The current record is settled before the top one, because the top falls back to it.
  void standAgain(const Position& before) {
    Database& db = m_source;
    if (before.current != 0 && isLiveRecord(db, before.current)) {
      db.currentRecord = before.current;
      db.currentKey = before.currentKey;
    } else {
      stepFirst(db);
    }
    if (before.top != 0 && isLiveRecord(db, before.top)) {
      db.topRecord = before.top;
      db.topKey = before.topKey;
    } else {
      db.topRecord = db.currentRecord;
      db.topKey = db.currentKey;
    }
  }

  Workspace& m_ws;
  Database& m_source;
  Database& m_target;
  TransferType m_type;
  bool m_useConditions;
  JobHost& m_host;
  Prompter& m_prompter;
};

}  // namespace

bool createTargetDatabase(Workspace& ws, const Database& source, const std::string& path) {
  const DatabaseFile file = databaseFileOf(path);
  if (file.name.empty()) return false;
  FileSystem& files = ws.fileSystem();
  // One existing file of the four is enough to refuse, so a leftover data or index file is not
  // taken over by the new design.
  for (const char* extension : {".dsn", ".dta", ".ndx", ".ext"})
    if (!findExistingFile(file.folder, file.name + extension, files).empty()) return false;
  // The copy is built under the source's folder and name because readDesign has to find the
  // source's design. Only after reading is it given the new folder and name, which writeDesign
  // then uses.
  std::unique_ptr<Database> copy =
      constructDatabase(ws, source.directory, source.name, 0, source.dateFormatFlag);
  if (!readDesign(*copy)) return false;
  copy->directory = file.folder;
  copy->name = file.name;
  if (copy->indexes.size() > 1) copy->indexes.resize(1);
  if (!copy->indexes.empty())
    copy->index(1).name = standardCase(file.name.substr(0, IndexDef::kNameCapacity));
  copy->links.clear();
  if (writeDesign(*copy)) return true;
  // A failed write may have left part of a design file. Removing it cannot hit an older file,
  // since the check above found none of that name.
  const std::string written = findExistingFile(file.folder, file.name + ".dsn", files);
  if (!written.empty()) files.remove(written);
  return false;
}

DatabaseTransferOutcome transferDatabases(Workspace& ws, int database, TransferType type,
                                          const std::string& path, bool useConditions, JobHost& host,
                                          Prompter& prompter) {
  DatabaseTransferOutcome outcome;
  Database* active = ws.database(database);
  if (!active) {
    outcome.result = JobResult::Cancelled;
    return outcome;
  }
  const DatabaseFile file = databaseFileOf(path);
  int slot = openSlotOf(ws, file);
  // Source and target must differ, or the walk would read from the Database it is adding to.
  if (slot == database) {
    prompter.message(kSameFileMessage, "", PromptIcon::Information);
    outcome.result = JobResult::Cancelled;
    return outcome;
  }
  const bool scratch = slot == 0;
  const int activeBefore = ws.activeDatabase;
  if (scratch) {
    // Add in only reads the other Database; Copy out and Move add records to it and need write
    // access.
    const Access access = type == TransferType::AddIn ? Access::Read : Access::Write;
    const bool opened =
        openDatabase(ws, file.folder, file.name, active->dateFormatFlag, OpenFailure::Quiet, access).ok();
    // Opening makes the new Database the active one, which is how its slot is learned. The former
    // active slot is put back at once, whether or not the opening worked.
    if (opened) slot = ws.activeDatabase;
    ws.activeDatabase = activeBefore;
    if (!opened) {
      prompter.message(kUnableToOpenFile, "", PromptIcon::Information);
      outcome.result = JobResult::Cancelled;
      return outcome;
    }
    // The other Database is no open Database of the program: it waits in the scratch slot, when
    // no design holds that, until the job is over.
    if (!ws.database(0)) {
      // Moving the Database empties its ordinary slot. Its number and `slot` must change with it,
      // because conditions and the closing below find it by them. If slot 0 is taken, it stays
      // where it was opened.
      ws.slot(0) = std::move(ws.slot(slot));
      ws.slot(0)->databaseNumber = 0;
      slot = 0;
    }
  } else {
    outcome.otherDatabase = slot;
  }
  Database& other = *ws.database(slot);
  Database& source = type == TransferType::AddIn ? other : *active;
  Database& target = type == TransferType::AddIn ? *active : other;

  outcome.result = Walk(ws, source, target, type, useConditions, host, prompter).run(outcome.count);
  // A cancelled or failed walk is synced too, since records added before the stop remain. The
  // source needs it only for Move, which deletes from it. A failed sync turns even a completed job
  // into Failed.
  if (!syncDatabase(target) || (type == TransferType::Move && !syncDatabase(source)))
    outcome.result = JobResult::Failed;
  std::string problem;
  if (outcome.result == JobResult::Failed) {
    // The problem text is fetched while both Databases are still open, the target's first and the
    // source's if the target reports none.
    problem = writeProblem(target);
    if (problem.empty()) problem = writeProblem(source);
  }
  if (type == TransferType::AddIn) setIndex(target, target.currentIndex);
  if (scratch) {
    // This ends the life of `other`, and with it of `source` or `target`, whichever refers to it;
    // nothing after this line may use them.
    closeDatabase(ws, slot);
    ws.activeDatabase = activeBefore;
  } else {
    setIndex(other, other.currentIndex);
  }
  if (outcome.result == JobResult::Completed)
    prompter.message(countMessage(outcome.count, kRecordsTransferredMessage), kTransferCaption,
                     PromptIcon::Information);
  if (outcome.result == JobResult::Failed)
    prompter.message("A Record could not be written" + (problem.empty() ? "" : ": " + problem) + ". " +
                         countMessage(outcome.count, kRecordsTransferredMessage),
                     kTransferCaption, PromptIcon::Stop);
  return outcome;
}

}  // namespace qb
