#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// What a structural check of one index file found.
struct IndexCheckReport {
  std::vector<std::string> problems;  // faults: the index cannot be trusted
  std::vector<std::string> notes;     // harmless findings, such as pages neither used nor free
  int32_t pages = 0;                  // pages reachable from the root
  int64_t keys = 0;
  int height = 0;

  bool sound() const { return problems.empty(); }
};

// Checks the index file at `path` (closed, or flushed by closing) with key length `keyLength`
// without changing it: the file's size (whole pages, nothing left unwritten, no pages beyond
// the last one the tree or the free chain holds), the header (its page size, its zero bytes),
// the free chain, every page number inside the file, every
// page but the root holding 11 to 22 items, keys strictly ascending over the whole tree, all
// leaves at one depth, and no page both in the tree and on the free chain. `visit`, when given,
// receives every item's record number and key in key order. Never crashes on a damaged file;
// each fault found is named in the report. Only the header, the chain and the pages reachable
// from the root are read, each once, so the check ends in bounded time on a file of any length.
IndexCheckReport checkIndexFile(const std::string& path, int keyLength,
                                const std::function<void(int32_t record, std::string_view key)>& visit = {});

}  // namespace qb
