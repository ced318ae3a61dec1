#pragma once

#include <filesystem>
#include <string>

#include "setup/ProgramGroup.h"

namespace qb::setup {

// The program group the freedesktop way, everything under the user's own folders:
// - "[CreateGroup(NAME)]" writes DATA/desktop-directories/NAME.directory (the folder's name and
//   icon), the icon into DATA/icons/hicolor/64x64/apps, and CONFIG/menus/applications-merged/
//   <name>.menu, which puts the group's entries in a folder of the applications menu;
// - "[ShowGroup(NAME,N)]" has nothing to do: the menu shows the folder by itself;
// - "[AddItem(PATH,TITLE)]" writes DATA/applications/<group>-<program>.desktop starting PATH in
//   its own folder (where the program keeps its settings) and adds it to the group's .menu.
// DATA is $XDG_DATA_HOME (default ~/.local/share), CONFIG $XDG_CONFIG_HOME (default ~/.config).
class DesktopMenu : public ProgramGroupService {
 public:
  struct Folders {
    std::filesystem::path dataHome;
    std::filesystem::path configHome;
  };
  // The folders from the environment, or their defaults under `home`.
  static Folders userFolders(const std::filesystem::path& home);

  // `iconPng` is the 64×64 icon written for the group and its items (nothing when empty).
  DesktopMenu(Folders folders, std::string iconPng);

  bool execute(const std::string& command) override;

  // Where the files go, for the group named `group`.
  std::filesystem::path directoryFile(const std::string& group) const;
  std::filesystem::path menuFile(const std::string& group) const;
  std::filesystem::path entryFile(const std::string& group, const std::string& program) const;

  static constexpr const char* kIconName = "quillbase";

 private:
  bool createGroup(const std::string& group);
  bool addItem(const std::string& path, const std::string& title);
  bool writeMenu(const std::string& group) const;

  Folders m_folders;
  std::string m_iconPng;
  std::string m_group;  // the group the items go into: the last one created
};

// The Exec= value that starts `program` (quoted and escaped as desktop entries need).
std::string desktopExecValue(const std::string& program);

}  // namespace qb::setup
