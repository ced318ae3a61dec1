#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/FileCopy.h"
#include "setup/ProgramGroup.h"

namespace qb::setup {

// What the installation shows and asks; the Qt window answers it, tests a recorder.
class InstallerView {
 public:
  virtual ~InstallerView() = default;
  // The directory dialog with `defaultText`; nothing on Cancel.
  virtual std::optional<std::string> askTarget(const std::string& defaultText) = 0;
  // The copying window appears, showing 0 %.
  virtual void showCopying() = 0;
  virtual void showFile(const std::string& name) = 0;
  virtual void showProgress(int percent) = 0;
  // The window goes and "Installation complete." is shown; `notCopied` names the files of the
  // source that could not be copied (no room, a read or write error), usually none.
  virtual void finish(const std::vector<std::string>& notCopied) = 0;
};

struct InstallSettings {
  std::filesystem::path source;  // the folder the installer was started from
  std::filesystem::path home;
  FreeSpaceQuery freeSpace;  // default: the disk's own
};

struct InstallResult {
  bool cancelled = false;
  std::filesystem::path target;
  std::vector<std::string> copied;     // listed names, in copy order
  std::vector<std::string> notCopied;  // present in the source but not copied
  std::vector<std::string> groupCommands;
};

// The whole installation: ask for the folder, copy the listed files found in the source with
// the progress shown, make the program group when a program was copied (or when the target is
// the source), and say it is complete.
InstallResult runInstallation(InstallerView& view, ProgramGroupService& group,
                              const InstallSettings& settings);

}  // namespace qb::setup
