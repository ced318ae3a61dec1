#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qb {

class DataFile;

// What a check of one data file found.
struct DataFileCheckReport {
  std::vector<std::string> problems;  // each fault, named ("data file: ...")
  std::set<int32_t> live;             // the records in use
};

// Checks the open data file `data`, whose file is at `path`, without changing it: the length a
// whole number of records, the record size in the header, every record either in use (first four
// bytes zero) or on the free chain, the chain inside the file, free of circles and of records in
// use, and the header's free count equal to the chain's length.
DataFileCheckReport checkDataFile(DataFile& data, const std::string& path);

}  // namespace qb
