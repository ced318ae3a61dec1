/*
 * Carries one installation through in a fixed order: the view supplies the target text,
 * chooseTarget() turns it into a folder, presentFiles() finds and measures what there is to copy,
 * and each block written moves the percentage on. The total has to be known before the first copy,
 * since the percentage is a share of it. A refused or failed file does not stop the rest.
 */
#include "setup/Installer.h"

#include <system_error>

#include "setup/FileList.h"
#include "setup/TargetFolder.h"

namespace fs = std::filesystem;

namespace qb::setup {
namespace {

struct SourceFile {
  std::string name;  // as listed, the name it gets in the target
  fs::path path;     // as found in the source
};

// `total` counts just the files returned: one whose size cannot be read is left out of both.
std::vector<SourceFile> presentFiles(const fs::path& source, std::uintmax_t& total) {
  std::vector<SourceFile> files;
  total = 0;
  for (std::string_view name : kFileList) {
    fs::path path = findFile(source, std::string(name));
    if (path.empty()) continue;
    std::error_code error;
    std::uintmax_t size = fs::file_size(path, error);
    if (error) continue;
    total += size;
    files.push_back({std::string(name), path});
  }
  return files;
}

}  // namespace

InstallResult runInstallation(InstallerView& view, ProgramGroupService& group,
                              const InstallSettings& settings) {
  InstallResult result;
  std::optional<std::string> text = view.askTarget(defaultTargetText(settings.home));
  if (!text) {
    result.cancelled = true;
    return result;
  }
  TargetFolder target = chooseTarget(*text, settings.source, settings.home);
  result.target = target.folder;
  // Installing in place copies no program, so the menu entries are asked for here already.
  bool makeGroup = target.isSource;
  if (!target.isSource) {
    view.showCopying();
    std::uintmax_t total = 0;
    std::vector<SourceFile> files = presentFiles(settings.source, total);
    CopyProgress progress(total);
    view.showProgress(progress.percent());
    for (const SourceFile& file : files) {
      view.showFile(file.name);
      CopyOutcome outcome =
          copyFile(file.path, target.folder / file.name, settings.freeSpace, [&](std::uintmax_t n) {
            progress.add(n);
            view.showProgress(progress.percent());
          });
      if (outcome == CopyOutcome::kCopied) {
        result.copied.push_back(file.name);
        if (isProgramFile(file.name)) makeGroup = true;
      } else {
        result.notCopied.push_back(file.name);
      }
    }
    // Files not copied leave the sum short: with a refused file of 1000 bytes in a total of 4000
    // it ends at 3000.
    if (progress.copied() != progress.total()) {
      progress.complete();
      view.showProgress(progress.percent());
    }
  }
  if (makeGroup) {
    result.groupCommands = groupCommands(target.folder);
    sendGroupCommands(group, result.groupCommands);
  }
  view.finish(result.notCopied);
  return result;
}

}  // namespace qb::setup
