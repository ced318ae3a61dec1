#pragma once

#include <string>

#include "core/platform/FileSystem.h"

namespace qb {

// File names compare without regard to letter case, as the stored files of a Database were
// named on a system that ignored it; the program itself creates new files in lower case.

// Lower-cases the letters A-Z only.
std::string asciiLower(std::string text);
std::string asciiUpper(std::string text);
bool equalsIgnoringCase(const std::string& a, const std::string& b);

// The path of an existing file named `name` in `directory`: the exact name when it exists,
// otherwise the first entry whose name matches ignoring case. Empty when there is none.
std::string findExistingFile(const std::string& directory, const std::string& name,
                             FileSystem& fileSystem = realFileSystem());

// The path to use for `name` in `directory`: the existing file when there is one (found as
// above), otherwise the name in lower case.
std::string resolveFileName(const std::string& directory, const std::string& name,
                            FileSystem& fileSystem = realFileSystem());

// Joins a directory and a file name with exactly one "/" between them.
std::string joinPath(const std::string& directory, const std::string& name);

}  // namespace qb
