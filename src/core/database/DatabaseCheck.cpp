/*
 * Checks an open Database by working out from its records what the other files should hold, then
 * comparing. The data file comes first, because its set of records in use drives the long-text and
 * index checks. For each index the expected keys are built from the record values and later
 * matched in both directions against the keys in the file. When the data file is too long to read
 * through, that set stays empty and comparisons that rely on it are skipped. Faults are collected
 * as text in the report, and the Database is closed at the end.
 */
#include "core/database/DatabaseCheck.h"

#include <map>
#include <set>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/IndexKey.h"
#include "core/database/LongText.h"
#include "core/database/Workspace.h"
#include "core/platform/Bytes.h"
#include "core/platform/FileNames.h"
#include "core/storage/DataFileCheck.h"
#include "core/storage/ExtendedFile.h"
#include "core/storage/ExtendedFileCheck.h"
#include "core/storage/FileLayoutCheck.h"
#include "core/storage/IndexCheck.h"

namespace qb {
namespace {

struct IndexExpectation {
  std::string name;
  std::string path;
  int keyLength = 0;
  std::map<std::string, int32_t> keys;  // the key each record in use must have
};

// Collects the blocks on the free chain first, then goes through the long-text fields of the
// records in use and reports a block that is out of range, free or already named.
void checkExtendedBlocks(Database& db, const std::set<int32_t>& live, std::vector<std::string>& problems) {
  if (!db.hasExtendedField()) return;
  const int32_t blocks = db.extendedFile.blockCount();
  std::set<int32_t> free;
  std::vector<unsigned char> block(ExtendedFile::kBlockSize);
  // Each block on the chain begins with the number of the next. The insert fails on a block met
  // before, which ends a chain that loops: 5, 9, 5 stops with 5 and 9 collected.
  for (int32_t b = db.extendedFile.head(); b >= 1 && b < blocks && free.insert(b).second;) {
    if (!db.extendedFile.readBlock(b, block.data())) break;
    b = getI32LE(block.data());
  }
  std::map<int32_t, int32_t> owner;
  for (int32_t r : live) {
    loadRecord(db, r);
    for (int f = 1; f <= db.fieldCount(); ++f) {
      if (db.field(f).type != FieldType::Extended) continue;
      const int32_t b = extendedBlockOf(db.currentValues[static_cast<size_t>(f - 1)]);
      // Block 0 means that the field has no long text.
      if (b == 0) continue;
      const std::string where =
          "long-text file: record " + std::to_string(r) + " names block " + std::to_string(b);
      // At most one fault is reported per field. With 6 blocks, the numbers 1 to 5 are accepted.
      if (b < 1 || b >= blocks)
        problems.push_back(where + ", outside the file (" + std::to_string(blocks) + " blocks)");
      else if (free.count(b))
        problems.push_back(where + ", which is on the free chain");
      else if (const auto [it, fresh] = owner.emplace(b, r); !fresh)
        problems.push_back(where + ", which record " + std::to_string(it->second) + " names too");
    }
  }
}

// The long-text file's own structure, with the blocks the records in use name (when they could
// be read: a data file too long to read through gives none).
void checkExtendedLayout(Database& db, const std::set<int32_t>& live, bool walked,
                         std::vector<std::string>& problems) {
  if (!db.hasExtendedField() || !db.extendedFile.isOpen()) return;
  std::vector<int32_t> named;
  for (int32_t r : live) {
    loadRecord(db, r);
    for (int f = 1; f <= db.fieldCount(); ++f)
      if (db.field(f).type == FieldType::Extended)
        named.push_back(extendedBlockOf(db.currentValues[static_cast<size_t>(f - 1)]));
  }
  const ExtendedCheckReport ext = checkExtendedFile(db.filePath(db.name, ".ext"), walked ? &named : nullptr);
  for (const std::string& p : ext.problems) problems.push_back("long-text file: " + p);
}

void checkIndex(const IndexExpectation& x, const std::set<int32_t>& live, bool walked,
                DatabaseCheckReport& report) {
  const std::string where = "index " + x.name + ": ";
  std::set<std::string> seen;
  const IndexCheckReport result = checkIndexFile(x.path, x.keyLength, [&](int32_t r, std::string_view k) {
    // Without the records x.keys is empty, and every key in the file would look like a fault.
    if (!walked) return;
    const std::string key(k);
    // Noted before the record number is compared, so a key that names the wrong record is reported
    // once and not also as missing.
    seen.insert(key);
    const auto it = x.keys.find(key);
    if (it == x.keys.end())
      report.problems.push_back(where + "holds a key for record " + std::to_string(r) +
                                (live.count(r) ? " that its values do not give" : ", which is not in use"));
    else if (it->second != r)
      report.problems.push_back(where + "a key of record " + std::to_string(it->second) + " names record " +
                                std::to_string(r));
  });
  for (const std::string& p : result.problems) report.problems.push_back(where + p);
  // The other direction: expected keys that the file never gave.
  for (const auto& [key, r] : x.keys)
    if (walked && !seen.count(key))
      report.problems.push_back(where + "has no key for record " + std::to_string(r));
  report.indexes.push_back({x.name, result.keys, result.pages, result.height});
}

}  // namespace

std::vector<std::string> missingFileProblems(const Database& design) {
  std::vector<std::string> problems;
  auto missing = [&](const std::string& what, const std::string& stem, const std::string& extension) {
    // The lookup uses the name as the design has it; only the message puts it in lower case.
    if (findExistingFile(design.directory, stem + extension).empty())
      problems.push_back(what + asciiLower(stem + extension) + " is missing");
  };
  missing("data file: ", design.name, ".dta");
  for (const IndexDef& index : design.indexes) missing("index " + index.name + ": ", index.name, ".ndx");
  if (design.hasExtendedField()) missing("long-text file: ", design.name, ".ext");
  return problems;
}

DatabaseCheckReport checkDatabase(Workspace& ws, int slot) {
  DatabaseCheckReport report;
  // The slot must hold an open Database, as the pointer is used without a test.
  Database& db = *ws.database(slot);
  // A data file holding far more than was ever written into it is not read through (that could
  // take hours); what depends on its records is left unchecked and the report says so.
  const std::string dataPath = db.filePath(db.name, ".dta");
  const FileSizeReport dataSize = checkFileSize(dataPath, db.recordSize, "record", false);
  report.dataFileWalked = dataSize.walkable;
  report.dataFileLength = dataSize.length;
  std::vector<std::string> layout = dataSize.problems;
  checkRecordFileHeader(dataPath, db.recordSize, true, layout);
  for (const std::string& p : layout) report.problems.push_back("data file: " + p);
  // Stays empty when the file is not read through, so the loops over data.live do nothing and
  // recordsInUse is reported as 0.
  DataFileCheckReport data;
  if (dataSize.walkable) {
    data = checkDataFile(db.dataFile, dataPath);
    report.problems.insert(report.problems.end(), data.problems.begin(), data.problems.end());
    checkExtendedBlocks(db, data.live, report.problems);
  }
  checkExtendedLayout(db, data.live, dataSize.walkable, report.problems);

  std::vector<IndexExpectation> indexes;
  for (int i = 1; i <= db.indexCount(); ++i) {
    IndexExpectation x{
        db.index(i).name, db.indexFile(i).path(), db.keyLengths[static_cast<size_t>(i - 1)], {}};
    for (int32_t r : data.live) {
      loadRecord(db, r);
      // Cut to the key length because the index stores keys in that form: with a key length of 12,
      // only the first 12 bytes of a longer key are compared.
      x.keys[buildKey(db, db.currentValues, r, i).substr(0, static_cast<size_t>(x.keyLength))] = r;
    }
    indexes.push_back(std::move(x));
  }
  report.recordsInUse = static_cast<int32_t>(data.live.size());
  report.freeRecords = db.dataFile.freeCount();
  // The index files are checked as they stand on disk, before closing, which would write their
  // headers afresh and so hide faults in them; pages changed in this session are written first
  // (a Database opened for reading has none). Until then the Database stays open, and locked.
  for (int i = 1; i <= db.indexCount(); ++i) ws.pageCache().writePagesOf(db.indexFile(i));
  for (const IndexExpectation& x : indexes) checkIndex(x, data.live, dataSize.walkable, report);
  // This destroys the record db refers to, so everything the report needs from it has been taken
  // before.
  closeDatabase(ws, slot);
  return report;
}

}  // namespace qb
