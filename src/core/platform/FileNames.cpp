/*
 * Matches file names against a folder's entries while ignoring the case of A-Z. resolveFileName
 * builds on findExistingFile, which tries the exact spelling first and scans the folder only when
 * that fails.
 */
#include "core/platform/FileNames.h"

#include <algorithm>

namespace qb {

std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string asciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  // Lower-casing never changes the length, so unequal sizes settle the answer without making
  // copies.
  return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

std::string joinPath(const std::string& directory, const std::string& name) {
  // An empty directory gives the bare name, which the system takes relative to the current folder.
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string findExistingFile(const std::string& directory, const std::string& name, FileSystem& fileSystem) {
  const std::string exact = joinPath(directory, name);
  if (fileSystem.kind(exact) == PathKind::Regular) return exact;
  const std::string wanted = asciiLower(name);
  std::string best;
  for (const std::string& candidate : fileSystem.list(directory)) {
    // The cheap name test comes first, so only matching entries cost a kind() call.
    if (asciiLower(candidate) != wanted ||
        fileSystem.kind(joinPath(directory, candidate)) != PathKind::Regular)
      continue;
    // Several spellings of one name: take the smallest, so the choice does not depend on the
    // order the folder lists them in.
    if (best.empty() || candidate < best) best = candidate;
  }
  return best.empty() ? std::string() : joinPath(directory, best);
}

std::string resolveFileName(const std::string& directory, const std::string& name, FileSystem& fileSystem) {
  std::string existing = findExistingFile(directory, name, fileSystem);
  // With no match, "CARDS.DTA" in "data" gives "data/cards.dta".
  return existing.empty() ? joinPath(directory, asciiLower(name)) : existing;
}

}  // namespace qb
