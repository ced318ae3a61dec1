#pragma once

#include <filesystem>
#include <string>

namespace qb::setup {

// The text the directory dialog offers first: the folder "quillcor" in the home folder.
std::string defaultTargetText(const std::filesystem::path& home);

// Where the installer copies to, decided from the text the user gave.
struct TargetFolder {
  std::filesystem::path folder;  // absolute, ending in "/"
  bool isSource = false;         // the source folder itself: nothing is copied
  bool exists = false;           // false when a missing folder could not be made
};

// An empty text means the source folder. Otherwise "~" or "~/..." starts at the home folder, a
// relative text is taken inside the home folder (the user's own part of the disk), and a
// missing folder is made with its parents. A folder is the source when it is the same folder on
// the disk (a link to it or the same path in other words), whatever its spelling.
TargetFolder chooseTarget(const std::string& text, const std::filesystem::path& source,
                          const std::filesystem::path& home);

// The file in `folder` named `name`, ignoring letter case (the exact spelling is preferred);
// empty when there is none.
std::filesystem::path findFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace qb::setup
