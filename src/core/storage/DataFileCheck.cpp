/*
 * Sorts the records of an open data file into two sets, those in use and those on the free chain,
 * and reports where the sets or the header disagree. Counts and links come from the header held in
 * memory, the length from the disk. A fault ends at most the chain walk, so later checks still
 * run.
 */
#include "core/storage/DataFileCheck.h"

#include <algorithm>
#include <filesystem>

#include "core/platform/Bytes.h"
#include "core/storage/DataFile.h"

namespace qb {

DataFileCheckReport checkDataFile(DataFile& data, const std::string& path) {
  DataFileCheckReport report;
  std::vector<std::string>& problems = report.problems;
  std::set<int32_t>& live = report.live;
  const int32_t count = data.recordCount();
  std::error_code ec;
  const auto length = std::filesystem::file_size(path, ec);
  // When the size cannot be read, this check is skipped without a report.
  if (!ec && length % static_cast<uintmax_t>(data.recordSize()) != 0)
    problems.push_back("data file: its length is not a whole number of " + std::to_string(data.recordSize()) +
                       "-byte records");
  if (data.storedRecordSize() != data.recordSize())
    problems.push_back("data file: the header gives record size " + std::to_string(data.storedRecordSize()) +
                       ", the design " + std::to_string(data.recordSize()));
  std::vector<unsigned char> record(static_cast<size_t>(data.recordSize()));
  for (int32_t r = 1; r < count; ++r) {
    // A failed read leaves the buffer untouched, so this fill keeps an unreadable record out of
    // the live set.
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
    // Here a failed read yields link 0, which the range test above reports.
    std::fill(record.begin(), record.end(), 0);
    data.readRecordAt(link, record.data());
    link = getI32LE(record.data());
  }
  // After a broken walk only the links reached count: 5, 2, then 99 in a 10-record file gives 2.
  if (static_cast<int32_t>(chain.size()) != data.freeCount())
    problems.push_back("data file: the header counts " + std::to_string(data.freeCount()) +
                       " free records, the chain holds " + std::to_string(chain.size()));
  for (int32_t r = 1; r < count; ++r)
    if (!live.count(r) && !chain.count(r))
      problems.push_back("data file: record " + std::to_string(r) +
                         " is neither in use nor on the free chain");
  return report;
}

}  // namespace qb
