#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace qb::test {

// The bytes of every regular file directly in `folder` whose name does not start with "." (the
// open marker and the safety copy's folder stay out), by file name: two snapshots compare equal
// when the folder holds the same files with the same bytes.
inline std::map<std::string, std::vector<unsigned char>> folderSnapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<unsigned char>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !name.starts_with(".")) files[name] = readAllBytes(entry.path());
  }
  return files;
}

}  // namespace qb::test
