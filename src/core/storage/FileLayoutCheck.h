#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// What the size of a file of fixed-size units (records, pages or blocks) shows, found without
// reading the file through, so it is known in bounded time whatever the length.
struct FileSizeReport {
  std::vector<std::string> problems;
  int64_t length = 0;
  int64_t units = 0;     // whole units in the file
  bool walkable = true;  // reading it unit by unit takes time in proportion to what it holds
};

// Never-written stretches this long or longer make a file unwalkable: reading through them
// would take time out of all proportion to what the file holds.
inline constexpr int64_t kUnwalkableHoleBytes = int64_t{1} << 20;

// Checks the size of the file at `path`, made of `unitSize`-byte units called `unitName`
// ("record", "page", "block"): a partial unit at the end (when `wholeUnits`), more units than
// 32-bit unit numbers can name, and stretches that were never written (a sparse file: they
// read as zeros but no operation of the engine leaves them). Each fault is one problem line.
FileSizeReport checkFileSize(const std::string& path, int unitSize, const std::string& unitName,
                             bool wholeUnits = true);

// The header record of a fixed-record file (data or index file) keeps bytes 14 to recordSize-1
// zero, and a data file keeps its root page 0. Each field that is not is a problem line.
void checkRecordFileHeader(const std::string& path, int recordSize, bool dataFile,
                           std::vector<std::string>& problems);

}  // namespace qb
