#pragma once

#include <array>
#include <string_view>

namespace qb::setup {

// The product's files in the order they are copied: the main program and its help book, the
// sample Databases with their condition, label and report files, then the second program, the
// read-me, the batch file, the installer itself and the word-processor document. The installer
// copies whichever of them the source folder holds; a name that is absent is simply skipped.
inline constexpr int kFileCount = 55;
extern const std::array<std::string_view, kFileCount> kFileList;

// A program of the product that gets a menu entry when its file is in the target folder.
struct ProgramItem {
  std::string_view file;
  std::string_view title;
};
inline constexpr std::array<ProgramItem, 2> kProgramItems{{{"qbs", "Quillbase"}, {"skyglss", "Skyglass"}}};

// The menu folder the program items go into.
inline constexpr std::string_view kGroupName = "Quillcor";

// True for the files whose copy makes the installer create the menu entries.
bool isProgramFile(std::string_view name);

}  // namespace qb::setup
