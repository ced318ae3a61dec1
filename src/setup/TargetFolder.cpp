/*
 * Turns the typed text into the folder to install in and finds source files whatever the case of
 * their names. Folders leave here normalized and with a closing separator, which lets them be
 * compared as text and joined directly to a file name.
 */
#include "setup/TargetFolder.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace qb::setup {
namespace {

// "/a/b/../c" becomes "/a/c/"; a path that already ends in a separator has no file name and gets
// no second one.
fs::path withTrailingSlash(fs::path path) {
  path = path.lexically_normal();
  if (!path.has_filename()) return path;
  return path / "";
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // This sees through links but fails when a folder is missing; then the normalized texts decide.
  if (fs::equivalent(a, b, error)) return true;
  return withTrailingSlash(a) == withTrailingSlash(b);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

}  // namespace

std::string defaultTargetText(const fs::path& home) { return (home / "quillcor").string(); }

TargetFolder chooseTarget(const std::string& text, const fs::path& source, const fs::path& home) {
  TargetFolder target;
  if (text.empty()) {
    target.folder = withTrailingSlash(fs::absolute(source));
    target.isSource = true;
    target.exists = true;
    return target;
  }
  fs::path path;
  if (text == "~") {
    path = home;
  } else if (text.starts_with("~/")) {
    path = home / text.substr(2);
  } else {
    path = fs::path(text).is_absolute() ? fs::path(text) : home / text;
  }
  std::error_code error;
  fs::create_directories(path, error);
  target.folder = withTrailingSlash(path);
  // Decides by what is on the disk now, so a folder that was there before counts as well.
  target.exists = fs::is_directory(path, error);
  target.isSource = sameFolder(path, source);
  return target;
}

fs::path findFile(const fs::path& folder, const std::string& name) {
  std::error_code error;
  // Tried first, so that "cards.dta" wins over a "CARDS.DTA" beside it.
  if (fs::is_regular_file(folder / name, error)) return folder / name;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (equalIgnoringCase(it->path().filename().string(), name) && it->is_regular_file(error))
      return it->path();
  }
  return {};
}

}  // namespace qb::setup
