/*
 * Turns the program's settings and, at exit, its window state into one byte image and back, and
 * replaces the file on disk with that image. Loading runs from path() through readFileStart() to
 * decodeConfigFile(), which checks the length before each block it decodes. Saving draws fresh
 * keys into the caller's settings, lets encodeConfigFile() build the image and hands it to
 * writeImage(). The encoders write into zero-filled memory and leave unused bytes alone, so the
 * image must be sized before they run. Code lists are plain in memory and scrambled just in the
 * image.
 */
#include "core/config/ConfigFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/config/ConfigLayout.h"
#include "core/platform/Bytes.h"
#include "core/platform/File.h"
#include "core/platform/FileNames.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
namespace L = configlayout;

// 597 + 2605 * 20 = 52697 bytes: the settings, the frame and as many window records as are read
// back.
constexpr size_t kMaxFileBytes =
    L::kWindowStatesOffset + static_cast<size_t>(L::kWindowStateSize) * kMaxSavedWindows;

std::string withTrailingSlash(std::string directory) {
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory;
}

// A path without its trailing "/" (the root stays "/"), so that lexical path operations see
// the last folder as a name.
fs::path folderPath(const std::string& directory) {
  std::string text = directory;
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(text).lexically_normal();
}

// Length byte + up to `capacity` bytes of text.
void putCounted(unsigned char* p, const std::string& text, size_t capacity) {
  // Longer text is cut, and the field takes capacity + 1 bytes. The capacity must stay below 256
  // for the length to fit its byte.
  const size_t length = std::min(text.size(), capacity);
  putU8(p, static_cast<uint8_t>(length));
  std::copy_n(text.begin(), length, p + 1);
}

std::string getCounted(const unsigned char* p, size_t capacity) {
  // A damaged length byte, say 200 in the 8-character name field, is held to the capacity so that
  // the read stays inside the field.
  const size_t length = std::min<size_t>(getU8(p), capacity);
  return std::string(p + 1, p + 1 + length);
}

void encodeProgramConfig(const ProgramSettings& s, unsigned char* p) {
  putU8(p + L::kUsDates, s.usDates ? 1 : 0);
  putU8(p + L::kKeepFileStatus, s.keepFileStatus ? 1 : 0);
  putU8(p + L::kFollowLinks, s.followLinksOption ? 1 : 0);
  const auto label = encodeLabelOptions(s.labelDefaults);
  std::copy(label.begin(), label.end(), p + L::kLabelDefaults);
  const auto report = encodeReportOptions(s.reportDefaults);
  std::copy(report.begin(), report.end(), p + L::kReportDefaults);
  // Scrambling works in place, so it runs on a copy and the caller's lists stay plain.
  auto lists = s.codeLists;
  scrambleCodeLists(lists, s.codeKeys);
  for (int i = 0; i < kCodeListCount; ++i) {
    // The key is stored along with its list, since decoding needs the same one. List 3 starts at
    // 24 + 121 * 3 = 387 and ends where the 508-byte block does.
    putU8(p + L::kCodeKeys + i, s.codeKeys[i]);
    std::copy(lists[i].begin(), lists[i].end(), p + L::kCodeLists + L::kCodeListStride * i);
  }
}

ProgramSettings decodeProgramConfig(const unsigned char* p) {
  ProgramSettings s;
  s.usDates = getU8(p + L::kUsDates) != 0;
  s.keepFileStatus = getU8(p + L::kKeepFileStatus) != 0;
  s.followLinksOption = getU8(p + L::kFollowLinks) != 0;
  // Options out of their ranges could only come from a damaged file; every new design would
  // inherit them, so they are corrected as the options dialogs would.
  s.labelDefaults = corrected(decodeLabelOptions(p + L::kLabelDefaults));
  s.reportDefaults = corrected(decodeReportOptions(p + L::kReportDefaults));
  for (int i = 0; i < kCodeListCount; ++i) {
    s.codeKeys[i] = getU8(p + L::kCodeKeys + i);
    const unsigned char* list = p + L::kCodeLists + L::kCodeListStride * i;
    std::copy(list, list + kCodeListBytes, s.codeLists[i].begin());
  }
  scrambleCodeLists(s.codeLists, s.codeKeys);
  return s;
}

void encodeFrameState(const FrameState& f, const std::string& storedDirectory, unsigned char* p) {
  putI16LE(p + L::kFrameLeft, f.left);
  putI16LE(p + L::kFrameTop, f.top);
  putI16LE(p + L::kFrameWidth, f.width);
  putI16LE(p + L::kFrameHeight, f.height);
  // Copied without a terminator or length check: the caller passes at most 79 bytes, and the zero
  // after them comes from the zero-filled image.
  std::copy(storedDirectory.begin(), storedDirectory.end(), p + L::kFrameDirectory);
  putU8(p + L::kFrameMaximized, f.maximized ? 1 : 0);
}

FrameState decodeFrameState(const unsigned char* p, const std::string& startDirectory) {
  FrameState f;
  f.left = getI16LE(p + L::kFrameLeft);
  f.top = getI16LE(p + L::kFrameTop);
  f.width = getI16LE(p + L::kFrameWidth);
  f.height = getI16LE(p + L::kFrameHeight);
  const unsigned char* dir = p + L::kFrameDirectory;
  // The search ends after 79 of the 80 bytes, so a field without a zero still gives a bounded
  // string.
  const std::string stored(dir, std::find(dir, dir + L::kFrameDirectoryBytes - 1, 0));
  std::string directory = resolvedDirectory(stored, startDirectory);
  std::error_code ec;
  // The error_code overload returns false instead of throwing, so a folder that is gone or cannot
  // be examined leaves currentDirectory empty.
  if (!directory.empty() && fs::is_directory(directory, ec)) f.currentDirectory = directory;
  f.maximized = getU8(p + L::kFrameMaximized) != 0;
  return f;
}

// Needs kWindowStateSize zeroed bytes at p. Text that does not fit would be cut here, so
// encodeConfigFile() filters out such windows first.
void encodeWindowState(const WindowState& w, const std::string& storedDirectory, unsigned char* p) {
  putCounted(p + L::kWindowDirectory, storedDirectory, L::kWindowDirectoryCapacity);
  putCounted(p + L::kWindowName, w.name, L::kWindowNameCapacity);
  putI16LE(p + L::kWindowLeft, w.left);
  putI16LE(p + L::kWindowTop, w.top);
  putI16LE(p + L::kWindowWidth, w.width);
  putI16LE(p + L::kWindowHeight, w.height);
  putU8(p + L::kWindowShowState, static_cast<uint8_t>(w.showState));
  putU8(p + L::kWindowView, static_cast<uint8_t>(w.view));
  putU8(p + L::kWindowColumn, w.currentColumn);
  putU8(p + L::kWindowIndex, w.currentIndex);
  for (int i = 0; i < 4; ++i) putI32LE(p + L::kWindowScroll + 4 * i, w.scroll[i]);
  putI32LE(p + L::kWindowTopRecord, w.topRecord);
  putI32LE(p + L::kWindowCurrentRecord, w.currentRecord);
  for (int i = 0; i < 10; ++i) putI32LE(p + L::kWindowMarkers + 4 * i, w.markers[i]);
  putI32LE(p + L::kWindowFoundRecord, w.foundRecord);
  std::copy(w.conditions.begin(), w.conditions.end(), p + L::kWindowConditions);
  putU8(p + L::kWindowFilterActive, w.filterActive ? 1 : 0);
}

WindowState decodeWindowState(const unsigned char* p, const std::string& startDirectory) {
  WindowState w;
  w.directory =
      resolvedDirectory(getCounted(p + L::kWindowDirectory, L::kWindowDirectoryCapacity), startDirectory);
  w.name = getCounted(p + L::kWindowName, L::kWindowNameCapacity);
  w.left = getI16LE(p + L::kWindowLeft);
  w.top = getI16LE(p + L::kWindowTop);
  w.width = getI16LE(p + L::kWindowWidth);
  w.height = getI16LE(p + L::kWindowHeight);
  w.showState = static_cast<WindowShow>(getU8(p + L::kWindowShowState));
  w.view = static_cast<ViewKind>(getU8(p + L::kWindowView));
  w.currentColumn = getU8(p + L::kWindowColumn);
  w.currentIndex = getU8(p + L::kWindowIndex);
  for (int i = 0; i < 4; ++i) w.scroll[i] = getI32LE(p + L::kWindowScroll + 4 * i);
  w.topRecord = getI32LE(p + L::kWindowTopRecord);
  w.currentRecord = getI32LE(p + L::kWindowCurrentRecord);
  for (int i = 0; i < 10; ++i) w.markers[i] = getI32LE(p + L::kWindowMarkers + 4 * i);
  w.foundRecord = getI32LE(p + L::kWindowFoundRecord);
  std::copy_n(p + L::kWindowConditions, L::kWindowConditionsSize, w.conditions.begin());
  w.filterActive = getU8(p + L::kWindowFilterActive) != 0;
  return w;
}

// At most kMaxFileBytes of the file; empty when it cannot be read.
std::vector<unsigned char> readFileStart(FileSystem& fileSystem, const std::string& path) {
  File file(fileSystem);
  if (!file.open(path, true)) return {};
  const int64_t length = file.length();
  if (length <= 0) return {};
  std::vector<unsigned char> bytes(static_cast<size_t>(std::min<int64_t>(length, kMaxFileBytes)));
  if (!file.readAt(0, bytes.data(), bytes.size())) return {};
  return bytes;
}

}  // namespace

// For a byte, 255 - x equals x ^ 0xFF, so each step is an XOR with a fixed mask and a second run
// with the same key undoes it. Example with list 1, key 5, position 2 and byte 65: 255 - 65 = 190
// and 190 ^ 8 = 182; the second run gives 255 - 182 = 73 and 73 ^ 8 = 65.
void scrambleCodeLists(std::array<CodeListBytes, kCodeListCount>& lists,
                       const std::array<uint8_t, kCodeListCount>& keys) {
  for (int i = 0; i < kCodeListCount; ++i)
    for (int j = 0; j < kCodeListBytes; ++j)
      lists[i][j] = static_cast<uint8_t>((255 - lists[i][j]) ^ ((i + keys[i] + j) & 0xFF));
}

void drawFreshKeys(ProgramSettings& settings, CodeKeySource& keys) {
  for (uint8_t& key : settings.codeKeys) key = keys.nextKey();
}

std::optional<std::string> storedDirectory(const std::string& directory, const std::string& startDirectory,
                                           size_t capacity) {
  // An empty folder is stored as empty text, which differs from nullopt: the caller does not skip
  // it.
  if (directory.empty()) return std::string();
  const std::string absolute = withTrailingSlash(directory);
  if (absolute.size() <= capacity) return absolute;
  // Works on the text alone, without consulting the disk: with start folder /a/b, /a/c/d becomes
  // ../c/d/. The result is empty when no relative path can be formed, such as between an absolute
  // and a relative folder.
  const fs::path relative = folderPath(directory).lexically_relative(folderPath(startDirectory));
  if (relative.empty()) return std::nullopt;
  const std::string text = withTrailingSlash(relative.generic_string());
  if (text.size() <= capacity) return text;
  return std::nullopt;
}

std::string resolvedDirectory(const std::string& stored, const std::string& startDirectory) {
  if (stored.empty()) return stored;
  if (stored.front() == '/') return withTrailingSlash(stored);
  // Undoes the relative form: /a/b joined with ../c/d/ normalizes to /a/c/d/.
  const fs::path joined = (folderPath(startDirectory) / stored).lexically_normal();
  return withTrailingSlash(joined.generic_string());
}

std::vector<unsigned char> encodeConfigFile(const ProgramSettings& settings, const FrameState* frame,
                                            const std::vector<WindowState>& windows,
                                            const std::string& startDirectory) {
  std::vector<unsigned char> image(L::kProgramConfigSize, 0);
  encodeProgramConfig(settings, image.data());
  if (frame == nullptr) return image;

  // A frame folder that does not fit becomes empty text, so the rectangle is still saved.
  const std::string frameDirectory =
      storedDirectory(frame->currentDirectory, startDirectory, L::kFrameDirectoryBytes - 1)
          .value_or(std::string());
  image.resize(L::kWindowStatesOffset, 0);
  encodeFrameState(*frame, frameDirectory, image.data() + L::kFrameStateOffset);

  for (const WindowState& window : windows) {
    const auto directory = storedDirectory(window.directory, startDirectory, L::kWindowDirectoryCapacity);
    // The window is skipped whole, because a cut name would no longer identify its Database at the
    // next start.
    if (!directory || window.name.size() > L::kWindowNameCapacity) continue;
    const size_t at = image.size();
    image.resize(at + L::kWindowStateSize, 0);
    // data() is taken after the resize, which may have moved the buffer.
    encodeWindowState(window, *directory, image.data() + at);
  }
  return image;
}

LoadedConfig decodeConfigFile(std::span<const unsigned char> bytes, const std::string& startDirectory) {
  LoadedConfig config;
  if (bytes.size() < static_cast<size_t>(L::kProgramConfigSize)) return config;
  config.settings = decodeProgramConfig(bytes.data());
  config.settingsRead = true;
  // The window state is ignored when the settings just decoded say not to keep it, even if its
  // bytes are present.
  if (!config.settings.keepFileStatus || bytes.size() < static_cast<size_t>(L::kWindowStatesOffset))
    return config;
  config.frame = decodeFrameState(bytes.data() + L::kFrameStateOffset, startDirectory);

  // Reads whole records only: 3202 bytes hold one, 3201 none. Records that are skipped do not
  // count toward the limit.
  for (size_t at = L::kWindowStatesOffset; at + L::kWindowStateSize <= bytes.size() &&
                                           config.windows.size() < static_cast<size_t>(kMaxSavedWindows);
       at += L::kWindowStateSize) {
    WindowState window = decodeWindowState(bytes.data() + at, startDirectory);
    std::error_code ec;
    if (window.directory.empty() || !fs::is_directory(window.directory, ec)) continue;
    config.windows.push_back(std::move(window));
  }
  return config;
}

std::vector<WindowState> windowsToRestore(const LoadedConfig& config, AccessLevel level) {
  if (!isGranted(level, Privilege::RestoreFileStatus)) return {};
  return config.windows;
}

ConfigFile::ConfigFile(std::string startDirectory, CodeKeySource& keys, FileSystem& fileSystem)
    : m_startDirectory(withTrailingSlash(std::move(startDirectory))),
      m_keys(keys),
      m_fileSystem(fileSystem) {}

std::string ConfigFile::path() const { return resolveFileName(m_startDirectory, "qbs.cfg", m_fileSystem); }

LoadedConfig ConfigFile::load() const {
  return decodeConfigFile(readFileStart(m_fileSystem, path()), m_startDirectory);
}

ProgramSettings ConfigFile::loadForSetupDialog() const {
  LoadedConfig config = load();
  // settingsRead is tested because config.settings holds the ordinary defaults after a failed
  // read, and the dialog's differ from them.
  return config.settingsRead ? config.settings : setupDialogDefaults();
}

ConfigWriteStatus ConfigFile::saveSettings(ProgramSettings& settings) {
  // The caller's settings keep the new keys even when the write fails.
  drawFreshKeys(settings, m_keys);
  return writeImage(encodeConfigFile(settings, nullptr, {}, m_startDirectory));
}

ConfigWriteStatus ConfigFile::saveAtProgramEnd(ProgramSettings& settings, const FrameState& frame,
                                               const std::vector<WindowState>& windows, int activeWindow) {
  if (!settings.keepFileStatus) return {};
  std::vector<WindowState> ordered;
  ordered.reserve(windows.size());
  // Moves the active window to the end: windows A, B, C with activeWindow 1 are stored as A, C, B.
  // An index outside the list keeps the order.
  for (size_t i = 0; i < windows.size(); ++i)
    if (static_cast<int>(i) != activeWindow) ordered.push_back(windows[i]);
  if (activeWindow >= 0 && static_cast<size_t>(activeWindow) < windows.size())
    ordered.push_back(windows[activeWindow]);
  drawFreshKeys(settings, m_keys);
  return writeImage(encodeConfigFile(settings, &frame, ordered, m_startDirectory));
}

ConfigWriteStatus ConfigFile::writeImage(const std::vector<unsigned char>& image) const {
  std::error_code ec;
  std::string target = path();
  // A link is followed to its target first, since the rename below would otherwise replace the
  // link itself with a regular file.
  if (fs::is_symlink(target, ec)) {
    const fs::path real = fs::weakly_canonical(target, ec);
    if (!ec) target = real.string();
  }
  // A folder, FIFO or device in the file's place is left alone.
  const PathKind kind = m_fileSystem.kind(target);
  if (kind != PathKind::Missing && kind != PathKind::Regular) return {false, kNotRegularFile};

  File file(m_fileSystem);
  std::string temporary;
  if (!createTemporaryBeside(file, target, temporary)) {
    // A start directory we may not create files in: rewrite the file in place instead.
    if (!file.create(target)) return {false, file.lastStatus()};
    const bool ok = file.writeAt(0, image.data(), image.size()) && file.sync();
    return {ok, ok ? 0 : file.lastStatus()};
  }
  // The data must be on the disk before the rename, or a crash could leave the file's name on
  // incomplete contents.
  if (!file.writeAt(0, image.data(), image.size()) || !file.sync()) {
    // Taken before close() and remove(), so the reported error is that of the failed write or
    // sync.
    const int error = file.lastStatus();
    file.close();
    m_fileSystem.remove(temporary);
    return {false, error};
  }
  file.close();
  // The rename puts a new file in place, so the old one's permissions are copied over first.
  // Failure to read or set them is ignored and does not stop the save.
  const auto permissions = fs::status(target, ec).permissions();
  if (!ec) fs::permissions(temporary, permissions, ec);
  // The old file stays under its name until this succeeds; on failure just the temporary is
  // removed.
  if (const int error = m_fileSystem.rename(temporary, target); error != 0) {
    m_fileSystem.remove(temporary);
    return {false, error};
  }
  return {true, 0};
}

}  // namespace qb
