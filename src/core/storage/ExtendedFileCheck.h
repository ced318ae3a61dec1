#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// What a structural check of a long-text file found.
struct ExtendedCheckReport {
  std::vector<std::string> problems;
  int64_t blocks = 0;      // whole blocks in the file, header included
  int32_t freeBlocks = 0;  // blocks on the free chain

  bool sound() const { return problems.empty(); }
};

// Checks the long-text file at `path` without changing it. `usedBlocks` are the blocks that
// records in use name (numbers outside the file are left to the caller, who knows the records);
// when it is null they are not known, and neither used blocks nor blocks astray are checked.
// Checked: the file's size (whole blocks, nothing left unwritten), the header's bytes 4-1267
// being zero, the free chain (every link inside the file, no block twice, ending just past the
// last block, free blocks zero past their link), every used block (bytes 0-3 zero, the length
// mark 1264, a text length of at most 1259 followed by a zero byte), and blocks that are neither
// used nor free. Reads only the header, the chain and the used blocks, so it ends in bounded
// time on a file of any length.
ExtendedCheckReport checkExtendedFile(const std::string& path, const std::vector<int32_t>* usedBlocks);

}  // namespace qb
