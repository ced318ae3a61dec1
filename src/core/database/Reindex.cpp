#include "core/database/Reindex.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/database/Database.h"
#include "core/database/IndexKey.h"
#include "core/database/Workspace.h"
#include "core/storage/FileLayoutCheck.h"

namespace qb {

namespace {

// The keys gathered for one pass over the data file are held within this many bytes; indexes
// whose keys do not fit together are gathered in passes of their own, so a rebuild of any size
// stays within a fixed amount of memory.
constexpr size_t kKeyMemoryBudget = size_t{48} << 20;
// Records read from the data file per transfer.
constexpr int32_t kRecordsPerRead = 256;

JobResult unsuccessful(Prompter& prompter) {
  prompter.message(kReindexUnsuccessful, kErrorCaption, PromptIcon::Information);
  return JobResult::Cancelled;
}

// The keys of one index in a flat table: per entry the key's length, its record number and the
// key bytes at a fixed stride, sorted through a table of entry numbers.
class KeyTable {
 public:
  explicit KeyTable(int keyLength) : m_keyLength(keyLength), m_stride(5 + static_cast<size_t>(keyLength)) {}

  static size_t bytesPerKey(int keyLength) { return 5 + static_cast<size_t>(keyLength) + sizeof(uint32_t); }
  void reserve(size_t count) {
    m_bytes.reserve(count * m_stride);
    m_order.reserve(count);
  }
  void add(std::string_view key, int32_t record) {
    key = key.substr(0, static_cast<size_t>(m_keyLength));
    const size_t at = m_bytes.size();
    m_bytes.resize(at + m_stride, 0);
    unsigned char* entry = m_bytes.data() + at;
    entry[0] = static_cast<unsigned char>(key.size());
    std::memcpy(entry + 1, &record, 4);
    std::memcpy(entry + 5, key.data(), key.size());
    m_order.push_back(static_cast<uint32_t>(m_order.size()));
  }
  // Sorts by key; of keys that are equal (only when a key was cut short) the first added stays,
  // as inserting them one by one in record order would keep it.
  void sortUnique() {
    std::sort(m_order.begin(), m_order.end(), [this](uint32_t a, uint32_t b) {
      const int c = compareKeys(key(a), key(b));
      return c != 0 ? c < 0 : a < b;
    });
    const auto last = std::unique(m_order.begin(), m_order.end(), [this](uint32_t a, uint32_t b) {
      return compareKeys(key(a), key(b)) == 0;
    });
    m_order.erase(last, m_order.end());
  }
  int64_t count() const { return static_cast<int64_t>(m_order.size()); }
  void item(int64_t n, IndexItem& out) const {
    const uint32_t e = m_order[static_cast<size_t>(n)];
    const unsigned char* entry = m_bytes.data() + e * m_stride;
    std::memcpy(&out.recordRef, entry + 1, 4);
    out.rightPage = 0;
    out.keyLength = entry[0];
    std::memcpy(out.key.data(), entry + 5, entry[0]);
  }

 private:
  std::string_view key(uint32_t e) const {
    const unsigned char* entry = m_bytes.data() + e * m_stride;
    return {reinterpret_cast<const char*>(entry + 5), entry[0]};
  }

  int m_keyLength;
  size_t m_stride;
  std::vector<unsigned char> m_bytes;
  std::vector<uint32_t> m_order;
};

}  // namespace

JobResult reindex(Database& db, int first, int last, JobHost& host) {
  Prompter& prompter = db.workspace->prompter();
  // A data file far longer than what was ever written into it would take hours to read through
  // and fill the indexes with empty records; the indexes are left as they are.
  if (!checkFileSize(db.filePath(db.name, ".dta"), db.recordSize, "record", false).walkable) {
    prompter.message(kReindexUnsuccessful, kErrorCaption, PromptIcon::Information);
    return JobResult::Cancelled;
  }
  last = std::min(last, db.indexCount());
  const int32_t records = db.dataFile.recordCount();
  const size_t liveRecords = static_cast<size_t>(std::max<int32_t>(db.dataFile.liveRecordCount(), 0));
  host.setTotalSteps(static_cast<long>(std::max(last - first + 1, 0)) * std::max<int32_t>(records - 1, 0));
  long done = 0;
  const bool neededBefore = db.indexesNeedRebuild;
  const size_t unit = static_cast<size_t>(db.dataFile.recordSize());
  std::vector<unsigned char> block(unit * kRecordsPerRead);
  ValueArray values;
  for (int groupFirst = first; groupFirst <= last;) {
    // The indexes of this pass: as many as the budget holds keys for, at least one.
    int groupLast = groupFirst;
    size_t bytes = KeyTable::bytesPerKey(db.keyLengths[static_cast<size_t>(groupFirst - 1)]) * liveRecords;
    while (groupLast < last) {
      const size_t more = KeyTable::bytesPerKey(db.keyLengths[static_cast<size_t>(groupLast)]) * liveRecords;
      if (bytes + more > kKeyMemoryBudget) break;
      bytes += more;
      ++groupLast;
    }
    if (last > first) host.setDetail("Index: " + db.index(groupFirst).name);
    std::vector<KeyTable> tables;
    for (int i = groupFirst; i <= groupLast; ++i) {
      IndexFile& file = db.indexFile(i);
      const std::string path = file.path();
      file.eraseIndexFile();
      db.indexesNeedRebuild = true;
      const int keyLength = db.keyLengths[static_cast<size_t>(i - 1)];
      if (!file.createIndexFile(path, keyLength)) return unsuccessful(prompter);
      tables.emplace_back(keyLength);
      tables.back().reserve(liveRecords);
    }
    // One read through the data file, a block of records per transfer.
    for (int32_t start = 1; start < records; start += kRecordsPerRead) {
      const int32_t count = std::min(kRecordsPerRead, records - start);
      if (!db.dataFile.readRecordsAt(start, count, block.data())) return unsuccessful(prompter);
      for (int32_t k = 0; k < count; ++k) {
        const int32_t r = start + k;
        const unsigned char* image = block.data() + static_cast<size_t>(k) * unit;
        const bool inUse = image[0] == 0 && image[1] == 0 && image[2] == 0 && image[3] == 0;
        if (inUse) recordValues(db, image, values);
        for (int i = groupFirst; i <= groupLast; ++i) {
          host.stepProgress(++done);
          if (host.cancelRequested() &&
              prompter.ask(kReindexCancelQuestion, "Warning!", PromptIcon::Warning, false))
            return JobResult::Cancelled;
          if (inUse) tables[static_cast<size_t>(i - groupFirst)].add(buildKey(db, values, r, i), r);
        }
      }
    }
    for (int i = groupFirst; i <= groupLast; ++i) {
      KeyTable& table = tables[static_cast<size_t>(i - groupFirst)];
      table.sortUnique();
      IndexFile& file = db.indexFile(i);
      const bool built =
          file.buildFromSorted(table.count(), [&table](int64_t n, IndexItem& item) { table.item(n, item); });
      table = KeyTable(0);  // its memory goes before the next index is written
      if (!built || !file.flush() || file.damaged()) return unsuccessful(prompter);
    }
    groupFirst = groupLast + 1;
  }
  // Every index of the Database is whole again only when all were rebuilt.
  db.indexesNeedRebuild = (first <= 1 && last >= db.indexCount()) ? false : neededBefore;
  return JobResult::Completed;
}

}  // namespace qb
