/*
 * Shared ground of the commands: it reads arguments, converts text between the terminal and code
 * page 437, answers the core's questions without a keyboard, and holds the Workspace of one
 * command in a Session. A command normally parses its arguments, splits the Database path, calls
 * open, does its work and ends with finish, which writes, closes and turns a failure into an exit
 * code. Messages go to the error stream, leaving standard output to results. The last functions
 * translate format codes and describe faults in a data file.
 */
#include "cli/CliSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/TerminalJobHost.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/platform/Cp437.h"
#include "core/platform/FileNames.h"
#include "core/storage/FileLayoutCheck.h"
#include "core/values/FieldFormats.h"

namespace qb::cli {

// Gives an empty list for an option that was not given, so a caller must check for that before
// taking back().
std::vector<std::string> Args::values(const std::string& name) const {
  auto it = options.find(name);
  return it == options.end() ? std::vector<std::string>() : it->second;
}

std::vector<OptionSpec> commonOptions() {
  return {{"help", false}, {"raw", false}, {"yes", false}, {"international", false}};
}

namespace {

// Lets negative numbers such as "-5" and "-.5" through as values instead of refusing them as
// unknown options.
bool isValueArgument(const std::string& a) {
  return a.size() >= 2 && a[0] == '-' && ((a[1] >= '0' && a[1] <= '9') || a[1] == '.');
}

}  // namespace

// Adds to out as it goes, so after a false return out may hold the arguments read before the
// fault.
bool parseArgs(const std::vector<std::string>& arguments, const std::vector<OptionSpec>& givenTexts,
               Args& out, std::string& error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-' || isValueArgument(a)) {
      out.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      // Everything after "--" is positional, which allows values that begin with a dash, such as
      // "-abc".
      optionsEnded = true;
      continue;
    }
    if (a[1] != '-') {
      error = "unknown option " + a;
      return false;
    }
    std::string name = a.substr(2);
    std::optional<std::string> value;
    // Only the first "=" splits: "--a=b=c" gives the name "a" and the value "b=c". "--a=" counts
    // as having a value, an empty one.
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
      // The next argument is taken whatever it looks like, even with leading dashes, and the
      // increment keeps the loop from reading it again.
      value = arguments[++i];
    } else if (!given->takesValue && value) {
      error = "option --" + name + " takes no value";
      return false;
    }
    // Repeated options collect their values in the order given; a flag adds an empty string, so
    // that its name is still recorded.
    out.options[name].push_back(value.value_or(""));
  }
  return true;
}

// "data/STOCK.DSN" gives the directory "data/" and the name "STOCK"; "STOCK" alone gives "./". The
// directory keeps its final slash. A name of just ".dsn" is not shortened, and "data/" is refused
// because no name is left.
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

// Empty only when a character has no code page 437 byte; raw text passes through unchanged and
// cannot fail here.
std::optional<std::string> toStored(const std::string& text, bool raw) {
  if (raw) return text;
  return utf8ToCp437(text);
}

std::string toTerminal(const std::string& stored, bool raw) { return raw ? stored : cp437ToUtf8(stored); }

// Hands the code back so that a caller can report and return in one statement.
int report(int code, const std::string& message) {
  std::cerr << "qbsutil: " << message << '\n';
  return code;
}

void TerminalPrompter::message(const std::string& text, const std::string& caption, PromptIcon) {
  std::cerr << "qbsutil: " << (caption.empty() || caption == kErrorCaption ? "" : caption + ": ")
            << toTerminal(text, m_raw) << '\n';
}

// Ctrl-C comes first, then an answer prepared for exactly this question text, then --yes; without
// any of these the answer is No. The question and its answer are printed, so the output shows what
// was decided.
bool TerminalPrompter::ask(const std::string& text, const std::string& caption, PromptIcon, bool) {
  const auto decided = m_answers.find(text);
  // Ctrl-C asked for the job to stop: its question is answered Yes without asking.
  const bool interrupted = interruptRequested();
  const bool yes = interrupted || (decided != m_answers.end() ? decided->second : m_yes);
  const char* why = interrupted                  ? " Yes (Ctrl-C)"
                    : decided != m_answers.end() ? (yes ? " Yes" : " No")
                                                 : (m_yes ? " Yes (--yes)" : " No");
  std::cerr << "qbsutil: " << toTerminal(caption, m_raw) << ": " << toTerminal(text, m_raw) << why << '\n';
  return yes;
}

std::optional<std::string> TerminalPrompter::input(const std::string& caption, const std::string& prompt,
                                                   const std::string&, int, bool) {
  if (m_input) {
    std::optional<std::string> given = std::move(m_input);
    // A moved-from optional still counts as filled, so without the reset a second question would
    // be given a leftover string instead of being cancelled.
    m_input.reset();
    return given;
  }
  std::cerr << "qbsutil: " << toTerminal(caption, m_raw) << ": " << toTerminal(prompt, m_raw)
            << " cancelled\n";
  return std::nullopt;
}

Session::Session(const Args& args)
    : raw(args.has("raw")),
      dateStyle(args.has("international") ? 0 : 1),
      prompter(args.has("yes"), args.has("raw")),
      ws(prompter, Workspace::pageSlotsFor(Workspace::pageCacheMiB())) {}

// A Database in use by another program is a refusal; any other failure counts as damage. The db
// member is set only on success.
int Session::open(const DatabasePath& path, Access access) {
  const Status status = openDatabase(ws, path.directory, path.name, dateStyle, OpenFailure::Quiet, access);
  if (!status.ok())
    return report(status.reason() == kInUseByAnotherProgram ? kRefused : kDamaged,
                  path.shown + ": " + kUnableToOpenDatabase + " (" + status.reason() + ")");
  db = ws.database(ws.activeDatabase);
  return kSuccess;
}

// Loads the design into slot 0 without setting db, so close and finish do not touch it; the caller
// must destroy the slot before going on to open. On failure design is still set, but its contents
// must not be relied on.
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

// Passing changed as false still syncs and closes, but the result is then a failure whatever the
// disk does.
int Session::finish(const std::string& command, const DatabasePath& path, bool changed) {
  bool written = changed;
  std::string cause;
  if (db) {
    // The cause of a failed write is read before later transfers can overwrite it.
    cause = writeProblem(*db);
    // The call stands left of && so that it runs even when written is already false; the same
    // holds for the close below. Swapped round, an earlier failure would leave the Database open.
    written = syncDatabase(*db) && written;
    if (cause.empty()) cause = writeProblem(*db);
    written = closeDatabase(ws, db->databaseNumber) && written;
  }
  db = nullptr;
  if (written) return kSuccess;
  return report(kDamaged, command + ": " + path.shown + ": the change could not be written to the disk" +
                              (cause.empty() ? std::string() : " (" + toTerminal(cause, raw) + ")"));
}

std::string typeName(FieldType type) { return qb::typeName(type); }

// A format outside the known list falls back to a general name for its type, or to the stored code
// itself for the remaining types.
std::string formatName(const FieldDef& field) {
  const int index = formatIndex(field.type, field.format);
  if (index >= 0) return formatNames(field.type, true)[static_cast<size_t>(index)];
  switch (field.type) {
    case FieldType::Character:
    case FieldType::Numeric:
      return "General";
    case FieldType::Extended:
      return "Extended";
    default:
      return field.format;
  }
}

// The position of the letter in the list is also the format number passed to formatText, so the
// order of the letters matters. An empty format chooses the first one. On failure the result is
// empty and error is set.
std::string formatTextOfCode(FieldType type, const std::string& format, std::string& error) {
  const std::string f = asciiUpper(format);
  const std::string letters = type == FieldType::Character                         ? "GC"
                              : type == FieldType::Numeric                         ? "GFC$P"
                              : type == FieldType::Date || type == FieldType::Time ? "ABCDEF"
                                                                                   : "E";
  const size_t index = f.empty() ? 0 : letters.find(f[0]);
  const std::string digits = f.empty() ? std::string() : f.substr(1);
  // Position 0, General, takes no decimals, so "G2" falls through to the error at the end.
  if (index != std::string::npos && type == FieldType::Numeric && index > 0 &&
      digits.find_first_not_of("0123456789") == std::string::npos) {
    // Leading zeros carry no value ("F02" is 2 decimals); more than two digits beyond them is
    // beyond any count of decimals.
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const std::string significant = digits.substr(first);
    // "F02" leaves "2" and gives 2; "F00" and "F" leave nothing and give 0. "F100" leaves three
    // digits and becomes 99, which the next test refuses, so stoi never sees a number too long for
    // it.
    const int d = significant.empty() ? 0 : significant.size() > 2 ? 99 : std::stoi(significant);
    if (d > 18) {
      error = "decimals " + digits + " outside 0-18";
      return {};
    }
    return formatText(type, static_cast<int>(index), d);
  }
  if (index != std::string::npos && digits.empty()) return formatText(type, static_cast<int>(index), 0);
  error = "format " + format + " is not a format of type " + std::string(1, typeLetter(type));
  return {};
}

// An empty result means that the records can be walked; otherwise the problems are joined with ";
// " after the file's name.
std::string unwalkableDataFile(Database& db) {
  const std::string path = db.filePath(db.name, ".dta");
  const FileSizeReport size = checkFileSize(path, db.recordSize, "record", false);
  if (size.walkable) return {};
  std::string why = "data file " + std::filesystem::path(path).filename().string() + ": ";
  for (size_t i = 0; i < size.problems.size(); ++i) why += (i ? "; " : "") + size.problems[i];
  return why;
}

std::string trimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace qb::cli
