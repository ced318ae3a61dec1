#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/config/AccessLevel.h"
#include "core/config/CodeKeySource.h"
#include "core/config/ProgramMode.h"
#include "core/config/ProgramSettings.h"
#include "core/platform/FileSystem.h"

namespace qb {

// qbs.cfg, the configuration file in the start directory: the settings (ProgramConfig), and,
// when the file status was saved at exit, the main window (FrameState) and one WindowState per
// open Database window. Byte layout: ConfigLayout.h.
//
// How the program uses it:
//   start   ConfigFile::load() -> settings, and the frame (place the main window from it when
//           hasPosition(), else full screen; maximize when asked; change to its current
//           directory when it has one); runSecurityPrompt() (SecurityCodes.h) before the main
//           window is shown -- nothing means Cancel: end without saving; on the first paint
//           reopen windowsToRestore(config, level) in order, the last one is the active one.
//   SETUP   ConfigFile::loadForSetupDialog() for the working copy, saveSettings() on OK, then
//           load() again for the program's settings.
//   exit    saveAtProgramEnd() with the main window's last normal rectangle, the current
//           directory and every Database window's state.

// The main window at exit.
struct FrameState {
  int16_t left = 0;  // the last normal (neither minimized nor maximized) rectangle
  int16_t top = 0;
  int16_t width = 0;
  int16_t height = 0;  // 0: no position saved
  // The current directory, absolute and ending in "/" once read; empty when none was saved or
  // the folder no longer exists.
  std::string currentDirectory;
  bool maximized = false;

  bool hasPosition() const { return height != 0; }
  bool operator==(const FrameState&) const = default;
};

// How a Database window was shown, as stored in its WindowState.
enum class WindowShow : uint8_t { Minimized = 0, Normal = 1, Maximized = 2 };

// One Database window at exit; all zero for a Database opened by command. Values other than
// the directory and name are given back as stored: the window checks them against its
// Database before using them (showState and view may hold any byte a damaged file has).
struct WindowState {
  std::string directory;  // the Database's folder, absolute and ending in "/" once read
  std::string name;       // the Database's name, up to 8 characters
  int16_t left = 0;       // the last normal rectangle within the frame's client area
  int16_t top = 0;
  int16_t width = 0;
  int16_t height = 0;  // 0: none saved
  WindowShow showState = WindowShow::Minimized;
  ViewKind view = ViewKind::None;  // Table or Form once saved
  uint8_t currentColumn = 0;       // table column or form field, 1-based
  uint8_t currentIndex = 0;
  std::array<int32_t, 4> scroll{};  // table horizontal, table vertical, form h, form v
  int32_t topRecord = 0;
  int32_t currentRecord = 0;
  std::array<int32_t, 10> markers{};  // marker 0 first; 0 = not set
  int32_t foundRecord = 0;
  std::array<uint8_t, 2448> conditions{};  // the Database's ConditionSet, 16 rows as stored
  bool filterActive = false;

  bool operator==(const WindowState&) const = default;
};

// What start-up takes from qbs.cfg.
struct LoadedConfig {
  ProgramSettings settings;   // the defaults when the file has no complete settings block
  bool settingsRead = false;  // the file had the 508 bytes of the settings
  // Present when the settings keep the file status and the file holds a FrameState.
  std::optional<FrameState> frame;
  // The saved windows in file order (the active Database's last); only with a FrameState.
  // Windows whose folder no longer exists are left out.
  std::vector<WindowState> windows;
};

// At most this many windows are read back: no more Databases can be open at once.
inline constexpr int kMaxSavedWindows = 20;

// Scrambles plain lists into their stored form with one key per list, or stored lists back to
// plain: the transformation is its own inverse.
void scrambleCodeLists(std::array<CodeListBytes, kCodeListCount>& lists,
                       const std::array<uint8_t, kCodeListCount>& keys);

// Draws a fresh key for every list into `settings`.
void drawFreshKeys(ProgramSettings& settings, CodeKeySource& keys);

// The form a folder takes in a fixed field of `capacity` bytes: the folder itself (ending in
// "/") when it fits, otherwise its path relative to the start directory when that fits,
// otherwise nothing (the entry is not saved).
std::optional<std::string> storedDirectory(const std::string& directory, const std::string& startDirectory,
                                           size_t capacity);
// A stored folder as a usable one: a relative folder is taken from the start directory.
// Empty stays empty.
std::string resolvedDirectory(const std::string& stored, const std::string& startDirectory);

// The whole file image: the settings scrambled with their current keys, then, when `frame` is
// given, the FrameState and the windows in the order given. A window (or the frame's current
// directory) whose folder cannot be stored is left out.
std::vector<unsigned char> encodeConfigFile(const ProgramSettings& settings, const FrameState* frame,
                                            const std::vector<WindowState>& windows,
                                            const std::string& startDirectory);

// Reads a file image of any length and content: too short a file gives the defaults, a
// trailing partial record is ignored, nothing in it can make reading fail.
LoadedConfig decodeConfigFile(std::span<const unsigned char> bytes, const std::string& startDirectory);

// The windows start-up reopens: none at access level 0.
std::vector<WindowState> windowsToRestore(const LoadedConfig& config, AccessLevel level);

// How a write of qbs.cfg went; the program names the file and the reason when it failed.
struct ConfigWriteStatus {
  bool written = false;
  int osError = 0;  // errno of the failure, 0 when nothing failed
};

// qbs.cfg of one start directory, read and written whole. A rewrite goes to a new file with an
// unpredictable name beside it that replaces the old one only when complete and on the disk, so
// a failed write leaves the previous file intact. A qbs.cfg that is not a regular file (or a
// link to one) is neither read nor written.
class ConfigFile {
 public:
  // `startDirectory` is the folder the program was started in; `keys` and `fileSystem` must
  // outlive this.
  ConfigFile(std::string startDirectory, CodeKeySource& keys, FileSystem& fileSystem = realFileSystem());

  const std::string& startDirectory() const { return m_startDirectory; }
  // "qbs.cfg" in the start directory; an existing file is found ignoring letter case.
  std::string path() const;

  // Start-up: the settings, and the saved file status when there is one.
  LoadedConfig load() const;
  // The SETUP dialog's working copy: the file's settings, or setupDialogDefaults() when the
  // file cannot be read.
  ProgramSettings loadForSetupDialog() const;

  // SETUP's OK: fresh keys are drawn into `settings` and the file is rewritten with the
  // settings alone; a saved file status in it is dropped.
  ConfigWriteStatus saveSettings(ProgramSettings& settings);

  // Program end. Only when the settings keep the file status: fresh keys are drawn and the
  // file is rewritten with the settings, the frame and the windows, the window at
  // `activeWindow` (an index into `windows`, or -1 for none) last. Otherwise nothing is
  // written (written false, osError 0).
  ConfigWriteStatus saveAtProgramEnd(ProgramSettings& settings, const FrameState& frame,
                                     const std::vector<WindowState>& windows, int activeWindow);

 private:
  ConfigWriteStatus writeImage(const std::vector<unsigned char>& image) const;

  std::string m_startDirectory;
  CodeKeySource& m_keys;
  FileSystem& m_fileSystem;
};

}  // namespace qb
