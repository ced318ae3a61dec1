/*
 * Turns a condition set given on the command line into the active Database's conditions and
 * prepares the engine that searches with it. openForSelection has to run first, since the other
 * steps work on session.db and look fields up among the Databases that are open. A --where
 * expression passes through tokenize and parseWhere into rows of plain text; applyConditionOptions
 * converts each text to code page 437 and hands it to a ConditionEditor, whose accept is the last
 * step. A condition file skips the parsing, as the editor loads it itself.
 */
#include "cli/ConditionOptions.h"

#include "cli/TerminalJobHost.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Links.h"
#include "core/platform/FileNames.h"
#include "core/selection/ConditionEditor.h"
#include "core/selection/Search.h"

namespace qb::cli {

namespace {

// The quoted flag keeps equal texts apart: a quoted "and" or ";" is a field name or value, the
// bare one a join. An operator counts only when it is bare.
struct Token {
  std::string text;
  bool quoted = false;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A quote opens a quoted token only as its first character; later in a bare token it is an
// ordinary character, so 5"x stays 5"x.
bool tokenize(const std::string& expression, std::vector<Token>& tokens, std::string& error) {
  size_t i = 0;
  while (i < expression.size()) {
    if (isBlank(expression[i])) {
      ++i;
      continue;
    }
    Token token;
    if (expression[i] == '"') {
      token.quoted = true;
      for (++i;; ++i) {
        if (i >= expression.size()) {
          error = "a quoted value has no closing quote";
          return false;
        }
        if (expression[i] == '"') {
          // Two quotes in a row stand for one, and a single quote closes: "Say ""hi""" gives Say
          // "hi", while "" alone gives an empty quoted token.
          if (i + 1 < expression.size() && expression[i + 1] == '"') {
            token.text += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        token.text += expression[i];
      }
      // Refused here, as "ab"cd would otherwise fall into the two tokens ab and cd.
      if (i < expression.size() && !isBlank(expression[i])) {
        error = "a blank must follow the closing quote of \"" + token.text + "\"";
        return false;
      }
    } else {
      while (i < expression.size() && !isBlank(expression[i])) token.text += expression[i++];
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

// The position gives the number handed to the editor, counted from 1: "=" is 1, "<>" is 4 and "!!"
// is 8. Reordering the table changes what an expression means.
constexpr const char* kOperators[] = {"=", "<", ">", "<>", "<=", ">=", "..", "!!"};

int operatorNumber(const std::string& text) {
  for (int n = 0; n < 8; ++n)
    if (text == kOperators[n]) return n + 1;
  return 0;
}

bool isJoin(const Token& t) {
  return !t.quoted &&
         (equalsIgnoringCase(t.text, "and") || equalsIgnoringCase(t.text, "or") || t.text == ";");
}

}  // namespace

// Each turn of the loop reads one row and the join after it. The join is stored in the row that
// follows, so in A = 1 or B = 2 the first row has no link and the second has "or". On an error
// rows may hold the rows read so far and must not be used.
bool parseWhere(const std::string& expression, std::vector<WhereRow>& rows, std::string& error) {
  std::vector<Token> tokens;
  if (!tokenize(expression, tokens, error)) return false;
  if (tokens.empty()) {
    error = "the expression is empty";
    return false;
  }
  rows.clear();
  WhereRow next;
  size_t i = 0;
  while (true) {
    if (i >= tokens.size() || isJoin(tokens[i])) {
      error = i >= tokens.size() ? "a condition is missing at the end"
                                 : "a condition is missing before " + tokens[i].text;
      return false;
    }
    next.field = tokens[i++].text;
    if (i >= tokens.size() || tokens[i].quoted || operatorNumber(tokens[i].text) == 0) {
      error = "an operator (= < > <> <= >= .. !!) must follow " + next.field;
      return false;
    }
    next.op = tokens[i++].text;
    // A join straight after the operator means the value was left out: A = and B = 2 gives A an
    // empty value. A value that is itself a join word has to be quoted.
    if (i < tokens.size() && !isJoin(tokens[i])) next.value = tokens[i++].text;
    rows.push_back(next);
    next = WhereRow{};
    if (i >= tokens.size()) return true;
    if (!isJoin(tokens[i])) {
      error = "\"and\", \"or\" or \";\" must come before " + tokens[i].text;
      return false;
    }
    const std::string join = asciiLower(tokens[i++].text);
    if (join == ";")
      next.groupStart = true;
    else
      next.link = join;
  }
}

int applyIndexOption(Session& session, const Args& args, const char* command, const DatabasePath& path) {
  Database& db = *session.db;
  int index = 1;
  if (args.has("index")) {
    const std::optional<std::string> wanted = toStored(args.values("index").back(), session.raw);
    index = 0;
    // A name that cannot be converted to stored text skips the loop, leaves 0 and is reported like
    // an unknown index.
    for (int i = 1; i <= db.indexCount() && wanted; ++i)
      if (equalsIgnoringCase(db.index(i).name, *wanted)) index = i;
    if (index == 0)
      return report(kRefused, std::string(command) + ": " + path.shown + " has no index " +
                                  args.values("index").back());
  }
  // Without --index a Database that has no indexes passes over this call and still succeeds.
  if (index <= db.indexCount()) setIndex(db, index);
  return kSuccess;
}

bool hasConditionOptions(const Args& args) { return args.has("conditions") || args.has("where"); }

int openForSelection(Session& session, const DatabasePath& path, Access access) {
  if (const int code = session.open(path, access); code != kSuccess) return code;
  // The number, not the pointer, is carried across the opening of linked Databases; session.db is
  // looked up from it afterwards.
  const int opened = session.db->databaseNumber;
  resolveLinks(session.ws, opened, [&](const std::string& directory, const std::string& name) {
    return openDatabase(session.ws, directory, name, session.dateStyle, OpenFailure::Quiet, access).ok();
  });
  session.db = session.ws.database(opened);
  session.ws.activeDatabase = opened;
  catchInterrupts();
  installSelection(session.ws, [] { return interruptRequested(); });
  return kSuccess;
}

int applyConditionOptions(Session& session, const Args& args, const char* command) {
  if (!hasConditionOptions(args)) return kSuccess;
  const std::string name = command;
  if (args.has("conditions") && args.has("where"))
    return report(kRefused, name + ": give --conditions or --where, not both");
  Database& db = *session.db;
  ConditionEditor editor(session.ws, db.databaseNumber);
  editor.clear();
  if (args.has("conditions")) {
    const std::string file = args.values("conditions").back();
    int dropped = 0;
    if (!editor.load(file, &dropped))
      return report(kRefused, name + ": " + file + " cannot be read or is not a condition file (2448 bytes)");
    // A partly loaded set is refused, because with rows missing it could select other records than
    // the file asks for.
    if (dropped > 0)
      return report(kRefused, name + ": " + file + " names Databases or fields that are not open here (" +
                                  std::to_string(dropped) + " condition rows would be lost)");
  } else {
    std::vector<WhereRow> rows;
    std::string error;
    if (!parseWhere(args.values("where").back(), rows, error))
      return report(kRefused, name + ": --where: " + error);
    int n = 1;
    const auto tooMany = [&] { return report(kRefused, name + ": --where: more than 16 condition rows"); };
    for (const WhereRow& row : rows) {
      // A separator takes a row of its own: A = 1 ; B = 2 fills rows 1, 2 and 3. Eight groups of
      // one condition need 15 rows and fit, nine need 17 and are refused, hence the limit is
      // tested before both uses of n.
      if (row.groupStart) {
        if (n > kConditionRows) return tooMany();
        editor.setLink(n++, ConditionRow::kAnd);  // a row with a link and no field separates groups
      }
      if (n > kConditionRows) return tooMany();
      editor.setLink(n, row.link == "and" ? ConditionRow::kAnd : row.link == "or" ? ConditionRow::kOr : 0);
      const std::optional<std::string> field = toStored(row.field, session.raw);
      const int entry = field ? findConditionField(editor.fieldEntries(), *field) : -1;
      if (entry < 0)
        return report(kRefused, name + ": --where: no field " + row.field + " in " + db.name +
                                    " or its linked Databases");
      editor.setField(n, entry);
      editor.setOperator(n, static_cast<uint8_t>(operatorNumber(row.op)));
      const std::optional<std::string> value = toStored(row.value, session.raw);
      if (!value)
        return report(kRefused, name + ": --where: " + row.value + " has characters outside code page 437");
      // The length is that of the stored text, where a character such as é counts once although it
      // takes two bytes in UTF-8.
      if (value->size() > static_cast<size_t>(ConditionRow::kValueCapacity))
        return report(kRefused, name + ": --where: the value " + row.value + " is longer than 50 characters");
      editor.setValue(n, *value);
      ++n;
    }
  }
  if (!editor.accept())
    return report(kRefused, name + ": a condition value was refused; nothing was changed");
  return kSuccess;
}

}  // namespace qb::cli
