/*
 * Builds the menu commands as texts from the program files found in the target, and sends them to
 * a service one by one, counting refusals.
 */
#include "setup/ProgramGroup.h"

#include <system_error>

#include "setup/FileList.h"

namespace qb::setup {

std::vector<std::string> groupCommands(const std::filesystem::path& target) {
  std::string group(kGroupName);
  std::vector<std::string> commands{"[CreateGroup(" + group + ")]", "[ShowGroup(" + group + ",1)]"};
  for (const ProgramItem& item : kProgramItems) {
    std::error_code error;
    std::filesystem::path file = target / item.file;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    // The name follows the folder's text directly, so `target` must end in "/": "/home/a/quillcor"
    // would give "/home/a/quillcorqbs".
    commands.push_back("[AddItem(" + target.string() + std::string(item.file) + "," +
                       std::string(item.title) + ")]");
  }
  return commands;
}

int sendGroupCommands(ProgramGroupService& service, const std::vector<std::string>& commands) {
  int refused = 0;
  for (const std::string& command : commands) {
    if (!service.execute(command)) ++refused;
  }
  return refused;
}

}  // namespace qb::setup
