#include "cli/CliSupport.h"

#include <cstdio>
#include <iostream>

#include "cli/ProgressHost.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/platform/Cp437.h"
#include "core/platform/FileNames.h"

namespace qb::cli {

std::vector<std::string> Args::values(const std::string& name) const {
  auto it = options.find(name);
  return it == options.end() ? std::vector<std::string>() : it->second;
}

std::vector<OptionSpec> commonOptions() {
  return {{"help", false}, {"raw", false}, {"yes", false}, {"international", false}};
}

namespace {

bool isValueArgument(const std::string& a) {
  return a.size() >= 2 && a[0] == '-' && ((a[1] >= '0' && a[1] <= '9') || a[1] == '.');
}

}  // namespace

bool parseArgs(const std::vector<std::string>& arguments, const std::vector<OptionSpec>& givenTexts, Args& out,
               std::string& error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-' || isValueArgument(a)) {
      out.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a[1] != '-') {
      error = "unknown option " + a;
      return false;
    }
    std::string name = a.substr(2);
    std::optional<std::string> value;
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const OptionSpec* given = nullptr;
    for (const OptionSpec& s : givenTexts)
      if (s.name == name) given = &s;
    if (!given) {
      error = "unknown option --" + name;
      return false;
    }
    if (given->takesValue && !value) {
      if (i + 1 >= arguments.size()) {
        error = "option --" + name + " needs a value";
        return false;
      }
      value = arguments[++i];
    } else if (!given->takesValue && value) {
      error = "option --" + name + " takes no value";
      return false;
    }
    out.options[name].push_back(value.value_or(""));
  }
  return true;
}

bool splitDatabasePath(const std::string& argument, DatabasePath& path, std::string& error) {
  path.shown = argument;
  const size_t slash = argument.find_last_of('/');
  path.directory = slash == std::string::npos ? std::string("./") : argument.substr(0, slash + 1);
  path.name = slash == std::string::npos ? argument : argument.substr(slash + 1);
  if (path.name.size() > 4 && equalsIgnoringCase(path.name.substr(path.name.size() - 4), ".dsn"))
    path.name.resize(path.name.size() - 4);
  if (path.name.empty() || path.name == "." || path.name == "..") {
    error = "no Database name in " + argument;
    return false;
  }
  return true;
}

std::optional<std::string> toStored(const std::string& text, bool raw) {
  if (raw) return text;
  return utf8ToCp437(text);
}

std::string toTerminal(const std::string& stored, bool raw) { return raw ? stored : cp437ToUtf8(stored); }

int report(int code, const std::string& message) {
  std::cerr << "qbsutil: " << message << '\n';
  return code;
}

void TerminalPrompter::message(const std::string& text, const std::string& caption, PromptIcon) {
  const std::string line = (caption.empty() || caption == kErrorCaption ? "" : caption + ": ") + toTerminal(text, m_raw);
  if (m_held)
    m_messages.push_back(line);
  else
    std::cerr << "qbsutil: " << line << '\n';
}

bool TerminalPrompter::ask(const std::string& text, const std::string& caption, PromptIcon, bool) {
  // Ctrl-C asked for the job to stop: its question is answered without asking.
  if (interruptRequested()) return true;
  std::cerr << "qbsutil: " << toTerminal(caption, m_raw) << ": " << toTerminal(text, m_raw)
            << (m_yes ? " Yes (--yes)" : " No") << '\n';
  return m_yes;
}

std::optional<std::string> TerminalPrompter::input(const std::string& caption, const std::string& prompt,
                                                   const std::string&, int, bool) {
  std::cerr << "qbsutil: " << toTerminal(caption, m_raw) << ": " << toTerminal(prompt, m_raw) << " cancelled\n";
  return std::nullopt;
}

Session::Session(const Args& args)
    : raw(args.has("raw")), dateStyle(args.has("international") ? 0 : 1),
      prompter(args.has("yes"), args.has("raw")), ws(prompter) {}

int Session::open(const DatabasePath& path) {
  prompter.hold(true);
  const bool opened = openDatabase(ws, path.directory, path.name, dateStyle);
  prompter.hold(false);
  if (!opened) {
    std::string line = path.shown + ": " + kUnableToOpenDatabase;
    if (!ws.openProblem.empty()) line += " (" + ws.openProblem + ")";
    return report(kDamaged, line);
  }
  db = ws.database(ws.activeDatabase);
  return kSuccess;
}

int Session::readDesignOnly(const DatabasePath& path, Database*& design) {
  ws.slot(0) = constructDatabase(ws, path.directory, path.name, 0, dateStyle);
  design = ws.slot(0).get();
  if (readDesign(*design)) return kSuccess;
  const bool missing = findExistingFile(path.directory, path.name + ".dsn").empty();
  return report(kDamaged, path.shown + ": " + kUnableToOpenDatabase + " (design file " +
                              (missing ? "not found)" : "damaged or unreadable)"));
}

void Session::close() {
  if (db) closeDatabase(ws, db->databaseNumber);
  db = nullptr;
}

std::string typeName(char type) {
  switch (type) {
    case 'C': return "Character";
    case 'N': return "Numeric";
    case 'D': return "Date";
    case 'T': return "Time";
    case 'E': return "Extended";
    default: return std::string("?") + type;
  }
}

std::string formatName(const FieldDef& field) {
  static const char* kDate[] = {"A - Mo-Da-Year", "B - Mo-Year", "C - Da Mon Year", "D - Mon Year",
                                "E - Month Da, Year", "F - Month, Year"};
  static const char* kTime[] = {"A - Hr:Mn:Sc", "B - Hr:Mn", "C - Mn:Sc", "D - Da:Hr", "E - Da:Hr:Mn",
                                "F - Da:Hr:Mn:Sc"};
  const char letter = field.formatLetter();
  switch (field.type) {
    case 'C': return letter == 'C' ? "Capitalized" : "General";
    case 'N':
      switch (letter) {
        case 'F': return "Fixed";
        case 'C': return "Commas";
        case '$': return "$ Monetary";
        case '\x9c': return "\x9c Monetary";
        default: return "General";
      }
    case 'D': return letter >= 'A' && letter <= 'F' ? kDate[letter - 'A'] : field.format;
    case 'T': return letter >= 'A' && letter <= 'F' ? kTime[letter - 'A'] : field.format;
    case 'E': return "Extended";
    default: return field.format;
  }
}

std::string trimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace qb::cli
