/*
 * Carries out program group commands by writing freedesktop menu files under the user's data and
 * configuration folders. execute picks the command apart and passes it to createGroup or addItem,
 * which write their own file and then rebuild the group's menu file through writeMenu. CreateGroup
 * has to come first, because the group it stores in m_group is the one later commands work on. Any
 * failed write makes the command return false.
 */
#include "setup/DesktopMenu.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace qb::setup {
namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 names stay intact.
// entryFile and writeMenu both depend on it for matching file names.
std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The argument inside "NAME(...)]" of a command, or nothing when the command is not `name`.
bool commandArgument(const std::string& command, const std::string& name, std::string& argument) {
  std::string head = "[" + name + "(";
  // The head ends in "(" and the tail is ")]", so the two cannot overlap and the length below
  // cannot go under zero. "[CreateGroup(Office)]" yields "Office".
  if (!command.starts_with(head) || !command.ends_with(")]")) return false;
  argument = command.substr(head.size(), command.size() - head.size() - 2);
  return true;
}

// A desktop entry's string value: backslash and control characters escaped.
std::string escapeValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Covers element content only; quotes are left alone, so the result does not suit an attribute
// value.
std::string escapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Writes beside the final name and renames over it, so a reader never sees half a file.
bool writeFile(const fs::path& path, const std::string& content) {
  std::error_code error;
  // A failure here is not tested, because opening the temporary file then fails and reports it.
  fs::create_directories(path.parent_path(), error);
  fs::path temporary = path;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    // Closed before the test because buffered data may only reach the disk now, and a full disk
    // would otherwise go unnoticed.
    out.close();
    if (!out) {
      fs::remove(temporary, error);
      return false;
    }
  }
  fs::rename(temporary, path, error);
  return !error;
}

fs::path environmentFolder(const char* variable, const fs::path& fallback) {
  // An empty value also falls back, since its first character is the terminator.
  const char* value = std::getenv(variable);
  // XDG folders must be absolute paths; a relative value counts as unset.
  if (value != nullptr && value[0] == '/') return value;
  return fallback;
}

}  // namespace

// Applies three layers in a fixed order: quoting for the command line, doubling of "%" (which
// starts a field code in Exec), then string escaping. The path /opt/my $app/50% becomes "/opt/my
// \$app/50%" in quotes, then ends in 50%%, and finally its \$ turns into \\$.
std::string desktopExecValue(const std::string& program) {
  bool plain = std::all_of(program.begin(), program.end(), [](char c) {
    return std::string_view(" \t\n\"'\\><~|&;$*?#()`=%").find(c) == std::string_view::npos;
  });
  std::string exec;
  if (plain) {
    exec = program;
  } else {
    exec = "\"";
    for (char c : program) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') exec += '\\';
      exec += c;
    }
    exec += "\"";
  }
  std::string doubledPercent;
  for (char c : exec) doubledPercent += c == '%' ? std::string("%%") : std::string(1, c);
  // The value is then a string like any other, whose backslashes are escaped once more.
  return escapeValue(doubledPercent);
}

DesktopMenu::Folders DesktopMenu::userFolders(const fs::path& home) {
  return {environmentFolder("XDG_DATA_HOME", home / ".local/share"),
          environmentFolder("XDG_CONFIG_HOME", home / ".config")};
}

DesktopMenu::DesktopMenu(Folders folders, std::string iconPng)
    : m_folders(std::move(folders)), m_iconPng(std::move(iconPng)) {}

// Keeps the group's case, unlike the other two names; writeMenu refers to this file by the same
// spelling.
fs::path DesktopMenu::directoryFile(const std::string& group) const {
  return m_folders.dataHome / "desktop-directories" / (group + ".directory");
}

fs::path DesktopMenu::menuFile(const std::string& group) const {
  return m_folders.configHome / "menus/applications-merged" / (lower(group) + ".menu");
}

// The lower-cased group and "-" form the prefix by which writeMenu finds the entries again, so
// both must change together.
fs::path DesktopMenu::entryFile(const std::string& group, const std::string& program) const {
  return m_folders.dataHome / "applications" / (lower(group) + "-" + lower(program) + ".desktop");
}

bool DesktopMenu::execute(const std::string& command) {
  std::string argument;
  if (commandArgument(command, "CreateGroup", argument)) return createGroup(argument);
  // Succeeds once a group has been chosen by CreateGroup; the name given here is not compared with
  // it.
  if (commandArgument(command, "ShowGroup", argument)) return !m_group.empty();
  if (commandArgument(command, "AddItem", argument)) {
    // The title follows the last comma: a path may hold commas, the titles hold none.
    std::size_t comma = argument.rfind(',');
    if (comma == std::string::npos) return false;
    return addItem(argument.substr(0, comma), argument.substr(comma + 1));
  }
  return false;
}

bool DesktopMenu::createGroup(const std::string& group) {
  // The name becomes part of file names, so a separator would lead into another folder.
  if (group.empty() || group.find_first_of("/\\") != std::string::npos) return false;
  m_group = group;
  if (!m_iconPng.empty() &&
      !writeFile(m_folders.dataHome / "icons/hicolor/64x64/apps" / (std::string(kIconName) + ".png"),
                 m_iconPng))
    return false;
  std::string directory =
      "[Desktop Entry]\nType=Directory\nName=" + escapeValue(group) + "\nIcon=" + kIconName + "\n";
  return writeFile(directoryFile(group), directory) && writeMenu(group);
}

bool DesktopMenu::addItem(const std::string& path, const std::string& title) {
  if (m_group.empty()) return false;
  fs::path program(path);
  // TryExec takes the bare path with string escaping only, as it names a file and is not a command
  // line like Exec.
  std::string entry = "[Desktop Entry]\nType=Application\nName=" + escapeValue(title) +
                      "\nExec=" + desktopExecValue(path) + "\nTryExec=" + escapeValue(path) +
                      "\nPath=" + escapeValue(program.parent_path().string()) + "\nIcon=" + kIconName +
                      "\nTerminal=false\nCategories=Office;Database;\n";
  // The entry must be on disk before writeMenu runs, because the menu is built from a scan of the
  // folder.
  return writeFile(entryFile(m_group, program.filename().string()), entry) && writeMenu(m_group);
}

// The merge file lists the group's entries by name, so it is written again whenever one is added.
bool DesktopMenu::writeMenu(const std::string& group) const {
  // A sorted set keeps the menu file's content independent of the order in which the folder is
  // read.
  std::set<std::string> entries;
  std::string prefix = lower(group) + "-";
  std::error_code error;
  // If the applications folder cannot be read, the loop ends at once and a menu without entries is
  // written.
  for (fs::directory_iterator it(m_folders.dataHome / "applications", error), end; !error && it != end;
       it.increment(error)) {
    std::string name = it->path().filename().string();
    // The suffix test also passes over temporaries of writeFile, which end in ".desktop.new".
    if (name.starts_with(prefix) && name.ends_with(".desktop")) entries.insert(name);
  }
  std::string menu =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
      "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
      escapeXml(group) + "</Name>\n    <Directory>" + escapeXml(group) +
      ".directory</Directory>\n    <Include>\n";
  for (const std::string& entry : entries) menu += "      <Filename>" + escapeXml(entry) + "</Filename>\n";
  menu += "    </Include>\n  </Menu>\n</Menu>\n";
  return writeFile(menuFile(group), menu);
}

}  // namespace qb::setup
