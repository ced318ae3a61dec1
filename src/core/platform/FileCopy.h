#pragma once

#include <cstdint>
#include <string>

#include "core/platform/File.h"
#include "core/platform/FileSystem.h"

namespace qb {

// Copies the file `from` into the open, empty file `to` and puts it on the disk. Empty on
// success, else the reason ("cards.dta: Input/output error" for the source, the bare reason for
// the target).
std::string copyFileInto(FileSystem& fileSystem, const std::string& from, File& to);

// What a copy keeps of its source besides the bytes, asked of the operating system itself (as
// FileExtent measures files): the bytes free for an ordinary user on the file system holding
// the folder `path` (-1 when it cannot be had), and the permission bits and modification time
// given from `from` to `to` (0 or errno).
int64_t availableSpace(const std::string& path);
int copyFileAttributes(const std::string& from, const std::string& to);

}  // namespace qb
