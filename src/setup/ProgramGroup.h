#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qb::setup {

// Receives the program-group commands, one text each ("[CreateGroup(Quillcor)]",
// "[ShowGroup(Quillcor,1)]", "[AddItem(PATH,TITLE)]"), and carries them out the desktop's way.
class ProgramGroupService {
 public:
  virtual ~ProgramGroupService() = default;
  // False when the command was refused or could not be carried out.
  virtual bool execute(const std::string& command) = 0;
};

// The commands that make the group for an installation in `target` (ending in "/"): create and
// show the group, then one item for each program whose file is in the target folder.
std::vector<std::string> groupCommands(const std::filesystem::path& target);

// Sends every command in order; a refused command does not stop the rest. Returns how many were
// refused.
int sendGroupCommands(ProgramGroupService& service, const std::vector<std::string>& commands);

}  // namespace qb::setup
