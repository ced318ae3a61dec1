#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/TempDir.h"

// The engine is built in layers: a folder below src/core may include its own headers and those
// of the folders in its row, never one above it, and the engine never sees the front ends or Qt.
// A new folder needs a row here before it can hold code.

namespace qb {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>>& layerTable() {
  static const std::map<std::string, std::set<std::string>> table = {
      {"platform", {}},
      {"host", {}},
      {"storage", {"platform"}},
      {"values", {"platform", "host"}},
      {"database", {"platform", "host", "storage", "values", "formulas"}},
      {"formulas", {"platform", "host", "storage", "values", "database"}},
      {"selection", {"platform", "host", "storage", "values", "database", "formulas"}},
      {"browse", {"platform", "host", "storage", "values", "database", "formulas", "selection"}},
      {"layout", {"platform", "host", "storage", "values", "database", "formulas", "selection"}},
      {"transfer", {"platform", "host", "storage", "values", "database", "formulas", "selection"}},
      {"shell", {"platform", "host", "storage", "values", "database", "formulas", "selection"}},
      {"config", {"platform", "host", "layout"}},
      {"menus", {"platform", "host", "config", "layout"}},
  };
  return table;
}

// What a line includes: '"' or '<' and the name between the delimiters; nothing when the line
// is no include directive. (Plain text scanning: std::regex trips a false warning of GCC 12 in
// sanitizer builds.)
std::pair<char, std::string> includedBy(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return {};
  const char open = line[at];
  const size_t end = line.find(open == '"' ? '"' : '>', at + 1);
  if (end == std::string::npos) return {};
  return {open, line.substr(at + 1, end - at - 1)};
}

// Every broken rule under `root` (a copy of src/core), one line each.
std::vector<std::string> layerViolations(const fs::path& root) {
  std::vector<std::string> faults;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string file = fs::relative(entry.path(), root).generic_string();
    const std::string folder = file.substr(0, file.find('/'));
    const auto row = layerTable().find(folder);
    if (row == layerTable().end() || folder == file) {
      faults.push_back(file + ": folder without a row in the layer table");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string where = file + ":" + std::to_string(number) + ": ";
      const auto [delimiter, target] = includedBy(line);
      if (delimiter == '<' && !target.empty() && target[0] == 'Q') {
        faults.push_back(where + "Qt header <" + target + ">");
      } else if (delimiter == '"') {
        if (target.rfind("core/", 0) != 0) {
          faults.push_back(where + "includes \"" + target + "\" from outside the engine");
          continue;
        }
        const std::string rest = target.substr(5);
        const std::string used = rest.substr(0, rest.find('/'));
        if (used == folder || row->second.count(used) != 0) continue;
        faults.push_back(where + folder + "/ includes the layer above it, " + used + "/");
      }
    }
  }
  return faults;
}

TEST(LayerRuleTest, NoEngineFileIncludesALayerAboveItsOwn) {
  const std::vector<std::string> faults = layerViolations(QB_CORE_SOURCE_DIR);
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  EXPECT_TRUE(faults.empty()) << text;
}

// The rule itself, on a small tree: each file breaks the rule in one way, except the last ones.
TEST(LayerRuleTest, EachKindOfBreachIsFound) {
  test::TempDir dir;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"storage/Up.cpp", "#include \"core/values/Picture.h\"\n"},
      {"platform/Up.h", "#pragma once\n  #  include \"core/host/Prompter.h\"\n"},
      {"values/Qt.cpp", "#include <QString>\n"},
      {"menus/Ui.cpp", "#include \"ui/shell/AppFrame.h\"\n"},
      {"config/Cli.cpp", "#include \"cli/CliSupport.h\"\n"},
      {"newlayer/New.cpp", "#include \"core/platform/File.h\"\n"},
      {"Loose.cpp", "\n"},
      // Sound: the own folder, a folder in the row, a library header, a commented-out include.
      {"database/Fine.cpp",
       "#include \"core/database/Database.h\"\n#include \"core/formulas/Formula.h\"\n"
       "#include <string>\n// #include \"core/menus/Hints.h\"\n"},
  };
  for (const auto& [name, text] : files) {
    fs::create_directories((dir.path() / name).parent_path());
    std::ofstream(dir.path() / name) << text;
  }
  std::vector<std::string> faults = layerViolations(dir.path());
  std::sort(faults.begin(), faults.end());
  const std::vector<std::string> expected = {
      "Loose.cpp: folder without a row in the layer table",
      "config/Cli.cpp:1: includes \"cli/CliSupport.h\" from outside the engine",
      "menus/Ui.cpp:1: includes \"ui/shell/AppFrame.h\" from outside the engine",
      "newlayer/New.cpp: folder without a row in the layer table",
      "platform/Up.h:2: platform/ includes the layer above it, host/",
      "storage/Up.cpp:1: storage/ includes the layer above it, values/",
      "values/Qt.cpp:1: Qt header <QString>",
  };
  EXPECT_EQ(faults, expected);
}

}  // namespace
}  // namespace qb
