#pragma once

#include <cstdint>
#include <string>

namespace qb {

// How much of a file was ever written. A sparse file (one grown by truncating it longer, or
// written past its end) holds holes: stretches that were never written, read as zeros and take
// no room on the disk. A file system that cannot tell holes apart reports the whole length as
// written, so a caller never refuses a file because of it.
struct FileExtent {
  int64_t length = 0;   // bytes in the file
  int64_t written = 0;  // bytes outside holes
};

// Measures the file at `path` without reading its contents; the time taken grows with the
// number of holes, never with the length. False when the file cannot be opened.
bool measureFileExtent(const std::string& path, FileExtent& extent);

}  // namespace qb
