/*
 * Brings the files of a Database back into agreement with its record marks, in two stages around
 * the open. While the files are closed, filesNeedRepair judges them mainly by their headers, and
 * repairClosedFiles walks the data file, then the long-text file, then the indexes. The first walk
 * collects the long-text blocks that records in use name; the second needs that list to tell used
 * blocks from free ones. Unsound index files are deleted and their numbers collected in a list,
 * which findStaleIndexes can extend and rebuildIndexes works through once the files are open. One
 * RepairReport gathers the results.
 */
#include "core/database/Repair.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "core/database/Database.h"
#include "core/database/IndexKey.h"
#include "core/database/Reindex.h"
#include "core/database/Workspace.h"
#include "core/platform/Bytes.h"
#include "core/platform/File.h"
#include "core/platform/FileNames.h"
#include "core/storage/DataFile.h"
#include "core/storage/ExtendedFile.h"
#include "core/storage/FileLayoutCheck.h"
#include "core/storage/IndexCheck.h"
#include "core/storage/IndexPage.h"

namespace qb {

namespace {

FileSystem& fileSystemOf(const Database& db) { return db.workspace->fileSystem(); }

// Empty when no such file is found; callers use that as their test for a missing file.
std::string existingPath(const Database& db, const std::string& stem, const std::string& extension) {
  return findExistingFile(db.directory, stem + extension, fileSystemOf(db));
}

// The header fields that the soundness checks need. The length is the real length of the file, so
// that the stored counts can be held against it.
struct Header {
  int64_t length = -1;
  int32_t firstFree = 0, freeCount = 0, rootPage = 0;
  uint16_t recordSize = 0;
};

// The header of a fixed-record file, read without opening it for writing.
bool peek(const Database& db, const std::string& path, Header& header) {
  // Read-only, so looking at a file leaves it unchanged. False means it could not be opened, is
  // shorter than a header or could not be read; the caller then must not use the counts.
  File file(fileSystemOf(db));
  unsigned char bytes[DataFile::kHeaderBytes];
  if (!file.open(path, true)) return false;
  header.length = file.length();
  if (header.length < DataFile::kHeaderBytes || !file.readAt(0, bytes, sizeof bytes)) return false;
  header.firstFree = getI32LE(bytes + DataFile::kFirstFreeOffset);
  header.freeCount = getI32LE(bytes + DataFile::kFreeCountOffset);
  header.rootPage = getI32LE(bytes + DataFile::kRootPageOffset);
  header.recordSize = getU16LE(bytes + DataFile::kRecordSizeOffset);
  return true;
}

// A header whose counts a file of its length, in whole records, can hold.
bool soundHeader(const Header& header, int recordSize) {
  // Record 0 is the header itself and counts as a record here. With 50-byte records a file of 500
  // bytes has 10, so at most 9 can be free and a chain head must lie in 1..9.
  if (header.length < recordSize || header.length % recordSize != 0) return false;
  const int64_t records = header.length / recordSize;
  const bool chainEmpty = header.firstFree == -1;
  // The chain head and the free count must tell the same story: -1 goes with a count of 0, and a
  // real head with a count above 0.
  return header.freeCount >= 0 && header.freeCount < records && chainEmpty == (header.freeCount == 0) &&
         (chainEmpty || (header.firstFree >= 1 && header.firstFree < records)) && header.rootPage >= 0 &&
         header.rootPage < records;
}

// An index page's size follows from the key length, so a file made for another key length usually
// shows a different stored record size and is turned down here without reading its pages.
bool indexHeaderSound(const Database& db, const std::string& path, int keyLength) {
  Header header;
  const int pageSize = pageRecordSize(keyLength);
  return peek(db, path, header) && header.recordSize == pageSize && soundHeader(header, pageSize);
}

// An Extended field's block named by a record in use.
struct NamedBlock {
  int32_t record;
  int field;
  int32_t block;
};

// The four bytes have two roles: all zero means in use, while a free record keeps its link to the
// next free one there. The last link is -1 and the others are record numbers from 1 up, so a free
// record never looks like one in use.
bool isFreeMark(const unsigned char* status) {
  return status[0] != 0 || status[1] != 0 || status[2] != 0 || status[3] != 0;
}

// Rebuilds the header and free chain of the data file from the record marks, and lists the
// blocks the records in use name.
bool repairDataFile(Database& db, RepairReport& report, std::vector<NamedBlock>& named) {
  const std::string path = existingPath(db, db.name, ".dta");
  if (path.empty()) return true;  // the open makes it
  File file(fileSystemOf(db));
  const std::string name = "data file " + asciiLower(db.name) + ".dta";
  if (!file.open(path)) {
    report.failures.push_back(name + ": cannot be opened for repair (" + fileErrorText(file.lastStatus()) +
                              ")");
    return false;
  }
  const int unit = db.recordSize;
  const int64_t length = file.length();
  // At least 1, because record 0 is the header even when the file is empty or shorter than one
  // record. The walk below then finds nothing and a new header is written.
  int64_t records = std::max<int64_t>(length / unit, 1);
  std::vector<unsigned char> header(static_cast<size_t>(unit), 0), buffer(static_cast<size_t>(unit), 0);
  const bool headerWhole = length >= unit && file.readAt(0, header.data(), header.size());
  // A header that is missing or unreadable is treated as all zeros, which cannot equal the new one
  // because an empty chain is stored as -1. It is therefore rewritten.
  if (!headerWhole) std::fill(header.begin(), header.end(), 0);
  std::vector<int32_t> freeRecords;
  std::vector<int32_t> links;  // the link each free record holds now
  for (int32_t r = 1; r < records; ++r) {
    // The walk itself writes nothing, so an unreadable record stops the repair with the data file
    // still as it was found.
    if (!file.readAt(static_cast<int64_t>(r) * unit, buffer.data(), buffer.size())) {
      report.failures.push_back(name + ": record " + std::to_string(r) + " cannot be read");
      return false;
    }
    if (isFreeMark(buffer.data())) {
      freeRecords.push_back(r);
      links.push_back(getI32LE(buffer.data()));
      continue;
    }
    // Block 0 stands for an empty long text and names nothing. Records are walked in ascending
    // order, so when two name the same block, the lower-numbered one comes first in the list and
    // keeps it.
    for (int f = 1; f <= db.fieldCount(); ++f)
      if (db.field(f).type == FieldType::Extended)
        if (const int32_t block = getI32LE(buffer.data() + db.fieldOffset(f)); block != 0)
          named.push_back({r, f, block});
  }
  bool chainChanged = false;
  if (length > unit && length % unit != 0) {
    // A record cut short by the crash was never reported written: it becomes a free record
    // whole, so the file is again a whole number of records.
    freeRecords.push_back(static_cast<int32_t>(records));
    // The 0 is a filler that keeps both lists the same length; no valid link is 0, so this record
    // is always written below. With 50-byte records and a length of 1020, records 0..19 are whole,
    // the remaining 20 bytes become free record 20, and the count rises to 21.
    links.push_back(0);
    ++records;
    report.fixes.push_back(name + ": an incomplete last record was made free");
  }
  // Links the free records in ascending order. If 3, 7 and 9 are free, 3 points to 7, 7 to 9 and 9
  // to -1. A link that already holds the right value is not written again, so an intact chain
  // costs no writes.
  for (size_t i = 0; i < freeRecords.size(); ++i) {
    const int32_t next = i + 1 < freeRecords.size() ? freeRecords[i + 1] : -1;
    const int64_t at = static_cast<int64_t>(freeRecords[i]) * unit;
    const bool beyond = at + unit > length;
    if (links[i] == next && !beyond) continue;
    chainChanged = true;
    std::fill(buffer.begin(), buffer.end(), 0);
    putI32LE(buffer.data(), next);
    // A record reaching past the end is written in full, which brings the file to a whole number
    // of records. For the others just the four link bytes change and the rest of the old contents
    // stays.
    const bool written =
        beyond ? file.writeAt(at, buffer.data(), buffer.size()) : file.writeAt(at, buffer.data(), 4);
    if (!written) {
      report.failures.push_back(name + ": record " + std::to_string(freeRecords[i]) + " cannot be written");
      return false;
    }
  }
  // Built from zeros and compared with the old header as a whole, so a difference in any byte, not
  // just in the counts, causes a rewrite. It is written after the chain it points to.
  std::vector<unsigned char> fresh(static_cast<size_t>(unit), 0);
  putI32LE(fresh.data() + DataFile::kFirstFreeOffset, freeRecords.empty() ? -1 : freeRecords.front());
  putI32LE(fresh.data() + DataFile::kFreeCountOffset, static_cast<int32_t>(freeRecords.size()));
  // A foreign record size in the header is kept, as closing the file keeps it.
  const uint16_t stored = headerWhole ? getU16LE(header.data() + DataFile::kRecordSizeOffset) : 0;
  putU16LE(fresh.data() + DataFile::kRecordSizeOffset, stored != 0 ? stored : static_cast<uint16_t>(unit));
  if (fresh != header) {
    if (!file.writeAt(0, fresh.data(), fresh.size())) {
      report.failures.push_back(name + ": its header cannot be written");
      return false;
    }
    report.fixes.push_back(name + ": header counts rebuilt (" +
                           std::to_string(records - 1 - static_cast<int64_t>(freeRecords.size())) +
                           " records in use, " + std::to_string(freeRecords.size()) + " free)");
  }
  if (chainChanged)
    report.fixes.push_back(name + ": free chain rebuilt from the record marks (" +
                           std::to_string(freeRecords.size()) + " free records)");
  // A failed sync counts as a failure too: the return value turns false and the caller goes no
  // further.
  if (!file.sync()) report.failures.push_back(name + ": cannot be put on the disk");
  return report.ok();
}

// Sets the block number of field `field` of data record `record` to 0 (an empty long text).
bool emptyLongText(Database& db, File& data, const NamedBlock& n) {
  // Just the four bytes of the block number are overwritten, so the record's status bytes and its
  // other fields stay as they are.
  const unsigned char zero[4] = {};
  return data.writeAt(static_cast<int64_t>(n.record) * db.recordSize + db.fieldOffset(n.field), zero, 4);
}

// Rebuilds the long-text file's free chain from the blocks the records in use name: a block no
// record names is free. A record naming a block outside the file, an unreadable block or a block
// another record names already gets an empty long text.
bool repairLongTexts(Database& db, RepairReport& report, const std::vector<NamedBlock>& named) {
  if (!db.hasExtendedField()) return true;
  const std::string name = "long-text file " + asciiLower(db.name) + ".ext";
  std::string path = existingPath(db, db.name, ".ext");
  File file(fileSystemOf(db));
  // A missing long-text file is created empty. Blocks that records still name then lie outside it,
  // and those records get an empty long text below.
  const bool opened = path.empty() ? file.create(path = db.filePath(db.name, ".ext")) : file.open(path);
  if (!opened) {
    report.failures.push_back(name + ": cannot be opened for repair (" + fileErrorText(file.lastStatus()) +
                              ")");
    return false;
  }
  constexpr int kBlock = ExtendedFile::kBlockSize;
  const int64_t length = file.length();
  // The cap leaves room for adding one more block below without overflowing the 32-bit count.
  int32_t blocks = static_cast<int32_t>(std::min<int64_t>(length / kBlock, INT32_MAX - 1));
  // Kept apart from blocks, which may also count a block cut short. Records may name blocks below
  // this bound only, so an incomplete block can never be claimed by a record and ends up in the
  // free chain.
  const int32_t wholeBlocks = blocks;
  if (blocks == 0) {
    blocks = 1;
    if (length > 0) report.fixes.push_back(name + ": shorter than its header; header rewritten");
  } else if (length % kBlock != 0) {
    ++blocks;  // the block cut short becomes a free block
    report.fixes.push_back(name + ": an incomplete last block was made free");
  }
  File data(fileSystemOf(db));
  const std::string dataPath = existingPath(db, db.name, ".dta");
  // The data file is needed just for clearing block numbers, so it is left closed when no record
  // names a block.
  if (!named.empty() && !data.open(dataPath)) {
    report.failures.push_back("data file " + asciiLower(db.name) + ".dta: cannot be opened for repair");
    return false;
  }
  std::vector<unsigned char> block(kBlock), want(kBlock);
  // Maps a block to the record that holds it. It settles duplicates in the loop below, and
  // afterwards a block missing from it is free.
  std::map<int32_t, int32_t> owner;
  for (const NamedBlock& n : named) {
    std::string fault;
    // The order of these tests matters: the range is checked before the block is read, and reading
    // comes last, so that a NamedBlock without a fault leaves its block's bytes in the buffer for
    // the free-mark test further down.
    if (n.block < 1 || n.block >= wholeBlocks)
      fault = "lies outside the file";
    else if (const auto it = owner.find(n.block); it != owner.end())
      fault = "is named by record " + std::to_string(it->second) + " too";
    else if (!file.readAt(static_cast<int64_t>(n.block) * kBlock, block.data(), kBlock) ||
             getU16LE(block.data() + ExtendedFile::kLengthMarkOffset) != ExtendedFile::kLengthMark)
      fault = "cannot be read";
    std::string field = db.field(n.field).name;
    field.erase(field.find_last_not_of(' ') + 1);
    const std::string where = "record " + std::to_string(n.record) + ", field " + field +
                              ": long-text block " + std::to_string(n.block) + " ";
    if (!fault.empty()) {
      if (!emptyLongText(db, data, n)) {
        report.failures.push_back("data file: record " + std::to_string(n.record) + " cannot be written");
        return false;
      }
      // The block is not entered in the owner map for this record. If no other record holds it and
      // it lies inside the file, it joins the free chain.
      report.fixes.push_back(where + fault + "; the record keeps its other fields and an empty long text");
      continue;
    }
    owner[n.block] = n.record;
    if (isFreeMark(block.data())) {
      // The text is whole; only the mark of a block in use was lost.
      const unsigned char zero[4] = {};
      if (!file.writeAt(static_cast<int64_t>(n.block) * kBlock, zero, 4)) {
        report.failures.push_back(name + ": block " + std::to_string(n.block) + " cannot be written");
        return false;
      }
      report.fixes.push_back(where + "was marked free; marked in use again");
    }
  }
  // The cleared block numbers are put on the disk before those blocks are linked into the free
  // chain, so that a record does not go on naming a block that is already free.
  if (data.isOpen() && !data.sync()) report.failures.push_back("data file: cannot be put on the disk");
  std::vector<int32_t> freeBlocks;
  // Block 0 is the header. Going up in order makes the chain ascending, as in the data file.
  for (int32_t b = 1; b < blocks; ++b)
    if (!owner.count(b)) freeBlocks.push_back(b);
  bool changed = false;
  // Block 0 names the head; each free block the next one, the last the block past the end.
  for (size_t i = 0; i <= freeBlocks.size(); ++i) {
    const int32_t at = i == 0 ? 0 : freeBlocks[i - 1];
    const int32_t link = i < freeBlocks.size() ? freeBlocks[i] : blocks;
    std::fill(want.begin(), want.end(), 0);
    putI32LE(want.data(), link);
    // A block cut short is not compared but written in full, which completes the file. The
    // comparison covers the whole block, so a free block that still holds old text is cleared to
    // zeros apart from its link.
    if (at < wholeBlocks && file.readAt(static_cast<int64_t>(at) * kBlock, block.data(), kBlock) &&
        block == want)
      continue;
    if (!file.writeAt(static_cast<int64_t>(at) * kBlock, want.data(), kBlock)) {
      report.failures.push_back(name + ": block " + std::to_string(at) + " cannot be written");
      return false;
    }
    changed = true;
  }
  if (changed)
    report.fixes.push_back(name + ": free chain rebuilt from the blocks the records name (" +
                           std::to_string(freeBlocks.size()) + " free blocks)");
  if (!file.sync()) report.failures.push_back(name + ": cannot be put on the disk");
  return report.ok();
}

// Lets reindex run without a progress display. Since it never reports a cancel request, reindex
// has no occasion to ask the user whether to stop.
struct QuietHost : JobHost {
  void setTotalSteps(long) override {}
  void stepProgress(long) override {}
  void setDetail(const std::string&) override {}
  bool cancelRequested() override { return false; }
};

// Keeps the list free of duplicates, so that an index the caller already put there is not rebuilt
// twice.
void addOnce(std::vector<int>& list, int n) {
  if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
}

}  // namespace

std::string openMarkerPath(const Database& db) {
  return resolveFileName(db.directory, "." + asciiLower(db.name) + ".open", fileSystemOf(db));
}

bool hasOpenMarker(const Database& db) {
  // Anything at that path counts as a marker, whatever kind of entry it is.
  return fileSystemOf(db).kind(openMarkerPath(db)) != PathKind::Missing;
}

int writeOpenMarker(const Database& db) {
  File file(fileSystemOf(db));
  if (file.create(openMarkerPath(db)) && file.sync()) return 0;
  // A failure that left no status becomes EIO, because 0 would tell the caller that the marker was
  // written.
  return file.lastStatus() != 0 ? file.lastStatus() : EIO;
}

void removeOpenMarker(const Database& db) { fileSystemOf(db).remove(openMarkerPath(db)); }

// Two Databases share files when their marker paths are equal. The search starts at slot 1, so a
// Database in slot 0 is not considered, and one that has not set its own marker does not count.
bool openElsewhere(const Database& db) {
  const std::string marker = openMarkerPath(db);
  for (int s = 1; s <= Workspace::kMaxOpen; ++s) {
    const Database* other = db.workspace->database(s);
    if (other && other != &db && other->markedOpen && openMarkerPath(*other) == marker) return true;
  }
  return false;
}

bool filesNeedRepair(const Database& db) {
  const std::string dataPath = existingPath(db, db.name, ".dta");
  Header data;
  // A missing data file is no reason for a repair by itself. The header must pass this test before
  // the next line uses its counts.
  if (!dataPath.empty() && (!peek(db, dataPath, data) || !soundHeader(data, db.recordSize))) return true;
  // The header record and the free records are subtracted: 10 records with 4 free leave 5 in use.
  // Without records in use, a missing index or long-text file has lost nothing.
  const bool holdsRecords = !dataPath.empty() && data.length / db.recordSize - 1 - data.freeCount > 0;
  // computeKeyLengths fills db.keyLengths, which the index checks below read. This is the one
  // thing changed in a Database that is otherwise only looked at.
  Database& writable = const_cast<Database&>(db);
  computeKeyLengths(writable);
  for (int i = 1; i <= db.indexCount(); ++i) {
    const std::string path = existingPath(db, db.index(i).name, ".ndx");
    if (path.empty() ? holdsRecords : !indexHeaderSound(db, path, db.keyLengths[static_cast<size_t>(i - 1)]))
      return true;
  }
  if (!db.hasExtendedField()) return false;
  const std::string extPath = existingPath(db, db.name, ".ext");
  if (extPath.empty()) return holdsRecords;
  File file(fileSystemOf(db));
  unsigned char head[4];
  if (!file.open(extPath, true)) return false;  // the open reports it
  const int64_t length = file.length();
  if (length < ExtendedFile::kBlockSize || length % ExtendedFile::kBlockSize != 0 || !file.readAt(0, head, 4))
    return true;
  const int32_t first = getI32LE(head);
  // A head equal to the block count is valid, as it stands for an empty chain. In a file of 6
  // blocks the values 1 to 6 pass.
  return first < 1 || first > length / ExtendedFile::kBlockSize;
}

RepairReport repairClosedFiles(Database& db, bool allIndexes, std::vector<int>& rebuild) {
  RepairReport report;
  // A file far longer than what was ever written into it (a sparse file grown by damage) would
  // take hours to walk and would turn its unwritten stretch into records or blocks: it is left
  // for the person to look at.
  const struct {
    std::string extension;
    int unit;
    const char* unitName;
    const char* what;
  } walked[] = {{".dta", db.recordSize, "record", "data file "},
                {".ext", ExtendedFile::kBlockSize, "block", "long-text file "}};
  for (const auto& file : walked) {
    const std::string path = existingPath(db, db.name, file.extension);
    // A missing file passes, since the steps below can do without it. Both sizes are checked
    // before anything is written, so a refusal leaves both files unchanged.
    if (path.empty() || checkFileSize(path, file.unit, file.unitName, false).walkable) continue;
    report.failures.push_back(file.what + asciiLower(db.name + file.extension) +
                              ": far longer than what was ever written into it; not repaired");
    return report;
  }
  std::vector<NamedBlock> named;
  // The data file goes first because it supplies the list of named blocks. On failure `rebuild`
  // stays as the caller passed it and no index file is removed.
  if (!repairDataFile(db, report, named) || !repairLongTexts(db, report, named)) return report;
  // Record numbers the indexes hold may now name freed records: every index is rebuilt then.
  const bool all = allIndexes || !report.fixes.empty();
  computeKeyLengths(db);
  for (int i = 1; i <= db.indexCount(); ++i) {
    const std::string path = existingPath(db, db.index(i).name, ".ndx");
    const int keyLength = db.keyLengths[static_cast<size_t>(i - 1)];
    const std::string name = "index " + db.index(i).name;
    std::string fault;
    // Cheapest test first: the pages are walked only once the header has passed.
    if (path.empty())
      fault = "was missing";
    else if (!indexHeaderSound(db, path, keyLength))
      fault = "was damaged, cut short or made for another key length";
    else if (const IndexCheckReport check = checkIndexFile(path, keyLength); !check.sound())
      fault = "was damaged (" + check.problems.front() + ")";
    if (fault.empty() && !all) continue;
    if (!fault.empty()) report.fixes.push_back(name + ": " + fault + "; rebuilt from the data");
    // A file that cannot be trusted is made anew by the open, then filled from the data.
    if (!path.empty() && fileSystemOf(db).remove(path) != 0) {
      report.failures.push_back(name + ": its file cannot be removed to be made anew");
      continue;
    }
    addOnce(rebuild, i);
  }
  return report;
}

// Compares contents rather than structure: an index can be well formed and still lack keys or hold
// outdated ones. Indexes already listed are passed over, as they are rebuilt anyway.
void findStaleIndexes(Database& db, std::vector<int>& rebuild, RepairReport& report) {
  for (int i = 1; i <= db.indexCount(); ++i) {
    if (std::find(rebuild.begin(), rebuild.end(), i) != rebuild.end()) continue;
    const size_t keyLength = static_cast<size_t>(db.keyLengths[static_cast<size_t>(i - 1)]);
    // Pairs of key and record number, so equal keys in different records stay apart, and an entry
    // stored twice in the index shows up as a difference.
    std::multiset<std::pair<std::string, int32_t>> expected, found;
    for (int32_t r = 1; r < db.dataFile.recordCount(); ++r) {
      if (!loadRecord(db, r)) break;
      // Free records give no key. The key is cut to the index's key length, the length at which
      // the index file is checked.
      if (!isFreeMark(db.workspace->recordBuffer()))
        expected.emplace(buildKey(db, db.currentValues, r, i).substr(0, keyLength), r);
    }
    // The check reads the file by its path, so pages changed in memory must be written out first
    // or they would be missed.
    db.indexFile(i).flush();
    const IndexCheckReport check =
        checkIndexFile(db.indexFile(i).path(), static_cast<int>(keyLength),
                       [&](int32_t r, std::string_view key) { found.emplace(std::string(key), r); });
    if (check.sound() && found == expected) continue;
    report.fixes.push_back("index " + db.index(i).name + ": its keys did not match the records; rebuilt");
    rebuild.push_back(i);
  }
}

void rebuildIndexes(Database& db, const std::vector<int>& rebuild, RepairReport& report) {
  QuietHost host;
  for (int i : rebuild) {
    // The numbers come from the caller, so those outside the design are ignored.
    if (i < 1 || i > db.indexCount()) continue;
    // One index at a time, so a failure is reported under its own name and the remaining indexes
    // are still rebuilt.
    if (reindex(db, i, i, host) != JobResult::Completed || !db.indexFile(i).flush())
      report.failures.push_back("index " + db.index(i).name + ": cannot be rebuilt");
    else if (std::none_of(report.fixes.begin(), report.fixes.end(), [&](const std::string& fix) {
               return fix.rfind("index " + db.index(i).name + ":", 0) == 0;
             }))
      report.fixes.push_back("index " + db.index(i).name + ": rebuilt from the data");
  }
  // The report also carries failures from earlier steps, and any of them leaves the flag as it
  // was. So does an empty list.
  if (!rebuild.empty() && report.ok()) db.indexesNeedRebuild = false;
}

}  // namespace qb
