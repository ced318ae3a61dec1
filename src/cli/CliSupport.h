#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Workspace.h"
#include "core/host/Prompter.h"

namespace qb::cli {

// Exit statuses of every command.
enum ExitCode { kSuccess = 0, kRefused = 1, kDamaged = 2 };

struct OptionSpec {
  std::string name;  // without the leading "--"
  bool takesValue = false;
};

// Options may stand anywhere among the arguments, as "--name value" or "--name=value". An
// argument that begins with "-" followed by a digit or "." is a value (a negative number), never
// an option; "--" ends the options.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::vector<std::string>> options;

  bool has(const std::string& name) const { return options.count(name) != 0; }
  std::vector<std::string> values(const std::string& name) const;
};

// The options every command takes.
std::vector<OptionSpec> commonOptions();
// Parses `arguments`; false with `error` set on an unknown option or a missing value.
bool parseArgs(const std::vector<std::string>& arguments, const std::vector<OptionSpec>& givenTexts,
               Args& out, std::string& error);

// A Database named by its path without extension ("dir/Cards") or its design file
// ("dir/cards.dsn").
struct DatabasePath {
  std::string directory;
  std::string name;
  std::string shown;  // as given, for messages
};
bool splitDatabasePath(const std::string& argument, DatabasePath& path, std::string& error);

// Text between the terminal (UTF-8) and stored text (code page 437); `raw` passes bytes as they
// are. Nothing when a character has no code page 437 byte.
std::optional<std::string> toStored(const std::string& text, bool raw);
std::string toTerminal(const std::string& stored, bool raw);

// Prints "qbsutil: " and the message on stderr and returns `code`.
int report(int code, const std::string& message);

// Answers the engine on the terminal: messages go to stderr, questions are answered No unless
// the command was given --yes, input prompts are cancelled.
class TerminalPrompter : public Prompter {
 public:
  TerminalPrompter(bool yes, bool raw) : m_yes(yes), m_raw(raw) {}
  void message(const std::string& text, const std::string& caption, PromptIcon icon) override;
  bool ask(const std::string& text, const std::string& caption, PromptIcon icon, bool defaultYes) override;
  std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                   const std::string& text, int limit, bool masked) override;
  // The question `text` is answered `yes` whatever --yes says: the command has decided it.
  void answer(const std::string& text, bool yes) { m_answers[text] = yes; }
  // The next input prompt is answered `text` (stored text), as the command line gave it.
  void answerInput(const std::string& text) { m_input = text; }

 private:
  bool m_yes;
  bool m_raw;
  std::map<std::string, bool> m_answers;
  std::optional<std::string> m_input;
};

// One command's engine: the prompter, the workspace and the Database it works on.
struct Session {
  Session(const Args& args);
  bool raw;
  int dateStyle;  // 1 US, 0 International (--international)
  TerminalPrompter prompter;
  Workspace ws;
  Database* db = nullptr;

  // Opens the Database for reading (shared lock, nothing created or written) or for writing
  // (the one writer; missing files created). On failure prints why and returns kRefused when
  // another program holds the Database, kDamaged otherwise.
  int open(const DatabasePath& path, Access access);
  // Reads only the design (no file is created or changed) into slot 0.
  int readDesignOnly(const DatabasePath& path, Database*& design);
  void close();
  // Ends a command that changed the Database: everything is put on the disk and the Database
  // closed. When `changed` is false or a write fails, says so on stderr and returns kDamaged;
  // otherwise kSuccess.
  int finish(const std::string& command, const DatabasePath& path, bool changed = true);
};

// The format text of a field of `type` for FORMAT written as create and eval take it: G General,
// C Capitalized, F<d> Fixed, C<d> Commas, $<d> $ Monetary, P<d> pound Monetary (d = decimals
// 0-18, leading zeros allowed), A-F, E Extended; empty FORMAT is the type's first format. Empty
// with `error` set when FORMAT is no format of the type.
std::string formatTextOfCode(FieldType type, const std::string& format, std::string& error);

// Why the Database's data file cannot be read through in reasonable time (far longer than was
// ever written into it), as one line naming the file; empty when it can.
std::string unwalkableDataFile(Database& db);

// The name a field's format is shown with ("General", "$ Monetary", "A - Mo-Da-Year", ...).
std::string formatName(const FieldDef& field);
std::string typeName(FieldType type);
// Removes trailing blanks.
std::string trimRight(std::string text);

}  // namespace qb::cli
