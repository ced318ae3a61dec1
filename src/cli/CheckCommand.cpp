#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"
#include "core/platform/Bytes.h"
#include "core/platform/FileNames.h"
#include "core/storage/ExtendedFile.h"
#include "core/storage/ExtendedFileCheck.h"
#include "core/storage/FileLayoutCheck.h"
#include "core/storage/IndexCheck.h"
#include "core/database/IndexKey.h"

namespace qb::cli {
namespace {

struct IndexExpectation {
  std::string name;
  std::string path;
  int keyLength = 0;
  std::map<std::string, int32_t> keys;  // the key each record in use must have
};

// Walks the data file: records in use, the free chain and the header counts.
void checkDataFile(Database& db, const std::string& path, std::vector<std::string>& problems,
                   std::set<int32_t>& live) {
  DataFile& data = db.dataFile;
  const int32_t count = data.recordCount();
  std::error_code ec;
  const auto length = std::filesystem::file_size(path, ec);
  if (!ec && length % static_cast<uintmax_t>(data.recordSize()) != 0)
    problems.push_back("data file: its length is not a whole number of " + std::to_string(data.recordSize()) +
                       "-byte records");
  if (data.storedRecordSize() != data.recordSize())
    problems.push_back("data file: the header gives record size " + std::to_string(data.storedRecordSize()) +
                       ", the design " + std::to_string(data.recordSize()));
  std::vector<unsigned char> record(static_cast<size_t>(data.recordSize()));
  std::set<int32_t> used;
  for (int32_t r = 1; r < count; ++r) {
    std::fill(record.begin(), record.end(), 0xFF);
    data.readRecordAt(r, record.data());
    if (getI32LE(record.data()) == 0) live.insert(r);
  }
  std::set<int32_t> chain;
  int32_t link = data.firstFree();
  while (link != -1) {
    if (link < 1 || link >= count) {
      problems.push_back("data file: the free chain leads to " + std::to_string(link) + ", outside the file");
      break;
    }
    if (!chain.insert(link).second) {
      problems.push_back("data file: the free chain runs in a circle at record " + std::to_string(link));
      break;
    }
    if (live.count(link)) {
      problems.push_back("data file: record " + std::to_string(link) + " is in use and on the free chain");
      break;
    }
    std::fill(record.begin(), record.end(), 0);
    data.readRecordAt(link, record.data());
    link = getI32LE(record.data());
  }
  if (static_cast<int32_t>(chain.size()) != data.freeCount())
    problems.push_back("data file: the header counts " + std::to_string(data.freeCount()) +
                       " free records, the chain holds " + std::to_string(chain.size()));
  for (int32_t r = 1; r < count; ++r)
    if (!live.count(r) && !chain.count(r))
      problems.push_back("data file: record " + std::to_string(r) + " is neither in use nor on the free chain");
}

// Every long text a record in use names must be a block of the long-text file, named by no
// other record and not on the free chain.
void checkExtendedBlocks(Database& db, const std::set<int32_t>& live, std::vector<std::string>& problems) {
  if (!db.hasExtendedField()) return;
  const int32_t blocks = db.extendedFile.blockCount();
  std::set<int32_t> free;
  std::vector<unsigned char> block(ExtendedFile::kBlockSize);
  for (int32_t b = db.extendedHead; b >= 1 && b < blocks && free.insert(b).second;) {
    if (!db.extendedFile.readBlock(b, block.data())) break;
    b = getI32LE(block.data());
  }
  std::map<int32_t, int32_t> owner;
  for (int32_t r : live) {
    loadRecord(db, r);
    for (int f = 1; f <= db.fieldCount(); ++f) {
      if (db.field(f).type != 'E') continue;
      const int32_t b = extendedBlockOf(db.currentValues[static_cast<size_t>(f - 1)]);
      if (b == 0) continue;
      const std::string where = "long-text file: record " + std::to_string(r) + " names block " + std::to_string(b);
      if (b < 1 || b >= blocks)
        problems.push_back(where + ", outside the file (" + std::to_string(blocks) + " blocks)");
      else if (free.count(b))
        problems.push_back(where + ", which is on the free chain");
      else if (const auto [it, fresh] = owner.emplace(b, r); !fresh)
        problems.push_back(where + ", which record " + std::to_string(it->second) + " names too");
    }
  }
}

}  // namespace

int runCheck(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "check: give one Database");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "check: " + error);
  Session session(args);
  // Opening makes a missing data, index or long-text file anew, empty; that it was missing is a
  // fault in its own right (a missing data or long-text file loses every record or text).
  std::vector<std::string> problems;
  Database* design = nullptr;
  if (const int code = session.readDesignOnly(path, design); code != kSuccess) return code;
  auto missing = [&](const std::string& what, const std::string& stem, const std::string& extension) {
    if (findExistingFile(design->directory, stem + extension).empty())
      problems.push_back(what + asciiLower(stem + extension) + " was missing and was made anew, empty");
  };
  missing("data file: ", design->name, ".dta");
  for (const IndexDef& index : design->indexes) missing("index " + toTerminal(index.name, session.raw) + ": ", index.name, ".ndx");
  if (design->hasExtendedField()) missing("long-text file: ", design->name, ".ext");
  destroyDatabase(session.ws.slot(0));

  if (const int code = session.open(path); code != kSuccess) return code;
  Database& db = *session.db;

  // A data file holding far more than was ever written is not read through (that could take
  // hours); what depends on its records is left unchecked.
  const std::string dataPath = db.filePath(db.name, ".dta");
  const FileSizeReport dataSize = checkFileSize(dataPath, db.recordSize, "record", false);
  std::vector<std::string> dataLayout = dataSize.problems;
  checkRecordFileHeader(dataPath, db.recordSize, true, dataLayout);
  for (const std::string& p : dataLayout) problems.push_back("data file: " + p);
  std::set<int32_t> live;
  if (dataSize.walkable) {
    checkDataFile(db, dataPath, problems, live);
    checkExtendedBlocks(db, live, problems);
  }
  if (db.hasExtendedField() && db.extendedFile.isOpen()) {
    std::vector<int32_t> named;
    for (int32_t r : live) {
      loadRecord(db, r);
      for (int f = 1; f <= db.fieldCount(); ++f)
        if (db.field(f).type == 'E')
          named.push_back(extendedBlockOf(db.currentValues[static_cast<size_t>(f - 1)]));
    }
    const ExtendedCheckReport ext =
        checkExtendedFile(db.filePath(db.name, ".ext"), dataSize.walkable ? &named : nullptr);
    for (const std::string& p : ext.problems) problems.push_back("long-text file: " + p);
  }

  std::vector<IndexExpectation> indexes;
  for (int i = 1; i <= db.indexCount(); ++i) {
    IndexExpectation x{db.index(i).name, db.indexFile(i).path(), db.keyLengths[static_cast<size_t>(i - 1)], {}};
    for (int32_t r : live) {
      loadRecord(db, r);
      x.keys[buildKey(db, db.currentValues, r, i).substr(0, static_cast<size_t>(x.keyLength))] = r;
    }
    indexes.push_back(std::move(x));
  }
  const int32_t liveCount = static_cast<int32_t>(live.size());
  const int32_t freeCount = db.dataFile.freeCount();

  for (const IndexExpectation& x : indexes) {
    const std::string where = "index " + toTerminal(x.name, session.raw) + ": ";
    std::set<std::string> seen;
    const IndexCheckReport result = checkIndexFile(x.path, x.keyLength, [&](int32_t r, std::string_view k) {
      if (!dataSize.walkable) return;
      const std::string key(k);
      seen.insert(key);
      const auto it = x.keys.find(key);
      if (it == x.keys.end())
        problems.push_back(where + "holds a key for record " + std::to_string(r) +
                           (live.count(r) ? " that its values do not give" : ", which is not in use"));
      else if (it->second != r)
        problems.push_back(where + "a key of record " + std::to_string(it->second) + " names record " + std::to_string(r));
    });
    for (const std::string& p : result.problems) problems.push_back(where + p);
    for (const auto& [key, r] : x.keys)
      if (dataSize.walkable && !seen.count(key))
        problems.push_back(where + "has no key for record " + std::to_string(r));
    std::cout << where << result.keys << " keys, " << result.pages << " pages, height " << result.height << '\n';
  }
  // Closed only now: closing writes the index headers afresh, hiding faults in them. Reading
  // changed no page, so the files checked are the files as they were.
  session.close();
  if (dataSize.walkable)
    std::cout << "data file: " << liveCount << " records in use, " << freeCount << " free\n";
  else
    std::cout << "data file: not read through, " << dataSize.length << " bytes\n";
  for (const std::string& p : problems) std::cout << "problem: " << p << '\n';
  if (!problems.empty())
    return report(kDamaged, "check: " + path.shown + ": " + std::to_string(problems.size()) +
                                (problems.size() == 1 ? " problem" : " problems") + " found");
  std::cout << "OK\n";
  return kSuccess;
}

}  // namespace qb::cli
