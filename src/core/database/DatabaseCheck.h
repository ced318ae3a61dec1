#pragma once

// The check of a whole Database: its data file, its long texts and every index against the
// records in use. Problems are named in stored text (code page 437), one fault each.

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

class Workspace;
struct Database;

// The files of a Database that are missing, judged from its design alone (`design` is read, not
// opened). Each is a problem (opening for writing would make it anew, empty, losing every record
// or text it held): "data file: cards.dta is missing", "index NAME: name.ndx is missing",
// "long-text file: cards.ext is missing".
std::vector<std::string> missingFileProblems(const Database& design);

struct DatabaseCheckReport {
  struct IndexSummary {
    std::string name;
    int64_t keys = 0;
    int32_t pages = 0;
    int height = 0;
  };
  std::vector<IndexSummary> indexes;  // in index order
  int32_t recordsInUse = 0;
  int32_t freeRecords = 0;
  bool dataFileWalked = true;  // false: far longer than was ever written, not read through
  int64_t dataFileLength = 0;
  std::vector<std::string> problems;  // data file, long texts, then each index in order
};

// Checks the open Database in `slot` and closes it: the data file's size and header
// (checkFileSize, checkRecordFileHeader) and, unless it is far too long to read through, its
// records and free chain (checkDataFile); the long-text file's structure (checkExtendedFile); every long text
// a record in use names is a block of the long-text file, named by no other record and not on its
// free chain; every index file is sound (checkIndexFile, on the files as they stand before closing) and
// holds exactly one key per record in use, the key the record's values give, and no other key.
DatabaseCheckReport checkDatabase(Workspace& ws, int slot);

}  // namespace qb
