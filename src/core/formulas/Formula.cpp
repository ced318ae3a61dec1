/*
 * Checks formulas as users write them and converts them between the typed form, with names, and
 * the stored form, with numbers. checkFormula works on a scratch copy, stripping matched pairs
 * until none is left or an error shows. encodeFormula turns names into numbers, and decodeFormula
 * reverses that against the Databases open at that moment. Both return empty text when something
 * cannot be resolved, so a failure looks the same as an empty formula. Positions count from 1,
 * with 0 for not found, except in decodeFormula, which uses ordinary indexes.
 */
#include "core/formulas/Formula.h"

#include "core/database/Database.h"
#include "core/database/Links.h"
#include "core/database/Workspace.h"
#include "core/formulas/FormulaText.h"
#include "core/formulas/FunctionTable.h"
#include "core/values/ReentryPrompt.h"
#include "core/values/ValueEntry.h"

namespace qb {

namespace ft = formulatext;

namespace {

// The highest-numbered open Database called `name` (trimmed, any case) among `allowed`; 0 if
// none.
int databaseNamed(Workspace& ws, std::string_view name, const DatabaseSet& allowed) {
  const std::string wanted = ft::upperTrimmed(name);
  for (int n = Workspace::kMaxOpen; n >= 1; --n) {
    Database* other = ws.database(n);
    if (other && allowed.test(static_cast<std::size_t>(n)) && ft::upperTrimmed(other->name) == wanted)
      return n;
  }
  return 0;
}

// The number of the field called `name` (trimmed, any case), or 0.
int fieldNamed(const Database& db, std::string_view name) {
  const std::string wanted = ft::upperTrimmed(name);
  for (int f = 1; f <= db.fieldCount(); ++f)
    if (ft::upperTrimmed(db.field(f).name) == wanted) return f;
  return 0;
}

// Looks at each "@" separately and goes on into the arguments of a call already checked, so nested
// calls are tested too. The first error ends the check.
int checkFunctionCalls(std::string_view s) {
  for (std::size_t i = 1; i <= s.size(); ++i) {
    if (s[i - 1] != '@') continue;
    const std::string_view r = s.substr(i - 1);
    const auto [o, c] = matchingParenthesis(r);
    if (o == 0) return kNoParentheses;
    if (c == 0) return kUnbalancedParentheses;
    const int n = findFunction(ft::range(r, 2, o - 1));
    if (n == 0) return kInvalidFunctionName;
    const std::string_view arguments = valuetext::trimmed(ft::range(r, o + 1, c - 1));
    const int expected = functionDef(n).parameterCount;
    // Counting starts at 1 even for empty arguments, so a function without parameters needs its
    // own test: it accepts "()" and refuses "(1)".
    if (expected == 0) {
      if (!arguments.empty()) return kWrongParameterCount;
      continue;
    }
    int count = 1;
    for (std::string_view rest = arguments; std::size_t comma = topLevelComma(rest);) {
      ++count;
      rest = ft::after(rest, comma);
    }
    if (count != expected) return kWrongParameterCount;
  }
  return kFormulaOk;
}

// Uses up w, so the caller must pass a copy: each pass resolves the first pair and erases only its
// two braces, which lets the next search find the next pair.
int checkBraces(std::string& w, Database& db) {
  DatabaseSet open;
  // Every bit is set, so any open Database may be named here, whereas encodeFormula insists on one
  // reachable by links.
  open.set();
  while (true) {
    const std::size_t p = ft::find(w, '{');
    const std::size_t q = ft::find(w, '}');
    if (p == 0 && q == 0) return kFormulaOk;
    if (p == 0 || q == 0) return kUnbalancedBraces;
    const std::string reference = ft::upperTrimmed(ft::range(w, p + 1, q - 1));
    Database* target = &db;
    std::string_view fieldName = reference;
    if (const std::size_t tilde = ft::find(reference, '~')) {
      if (const int n = databaseNamed(*db.workspace, ft::before(reference, tilde), open))
        target = db.workspace->database(n);
      fieldName = ft::after(reference, tilde);
    }
    if (fieldNamed(*target, fieldName) == 0) return kInvalidFieldName;
    // The closing brace goes first, since erasing the opening one would shift its position.
    w.erase(q - 1, 1);
    w.erase(p - 1, 1);
  }
}

// Removes matched pairs from w, leftmost first; a parenthesis without a partner leaves exactly one
// of the two positions at zero. For "(a)(b" the first pass leaves "a(b", and the second finds o =
// 2 and c = 0, which is an error.
int checkParentheses(std::string& w) {
  while (true) {
    const auto [o, c] = matchingParenthesis(w);
    if (o == 0 && c == 0) return kFormulaOk;
    if (o == 0 || c == 0) return kUnbalancedParentheses;
    w.erase(c - 1, 1);
    w.erase(o - 1, 1);
  }
}

// A number written as decimal digits, or -1.
int numberText(std::string_view s, int limit) { return ft::smallNumber(s, limit); }

}  // namespace

std::string formulaErrorMessage(int code, FieldType type) {
  switch (code) {
    case kNoParentheses:
      return "Formula Error: No Parentheses after Function";
    case kUnbalancedParentheses:
      return "Formula Error: Unbalanced Parentheses";
    case kInvalidFunctionName:
      return "Formula Error: Invalid Function Name";
    case kWrongParameterCount:
      return "Formula Error: Wrong Number of Parameters";
    case kUnbalancedBraces:
      return "Formula Error: Unbalanced Braces";
    case kInvalidFieldName:
      return "Formula Error: Invalid Field Name";
    case kInvalidConstant:
      return type == FieldType::Date ? "Invalid Date Entry" : "Invalid Time Entry";
    default:
      return {};
  }
}

std::pair<std::size_t, std::size_t> matchingParenthesis(std::string_view s) {
  const std::size_t o = ft::find(s, '(');
  if (o == 0) return {0, ft::find(s, ')')};
  int depth = 0;
  for (std::size_t i = o + 1; i <= s.size(); ++i) {
    if (s[i - 1] == '(') {
      ++depth;
    } else if (s[i - 1] == ')') {
      // At depth 0 the inner pairs are closed: in "a(b(c)d)e" the ")" at 6 ends the inner pair and
      // the one at 8 gives (2, 8).
      if (depth == 0) return {o, i};
      --depth;
    }
  }
  return {o, 0};
}

std::size_t topLevelComma(std::string_view s) {
  int depth = 0;
  for (std::size_t i = 1; i <= s.size(); ++i) {
    const char c = s[i - 1];
    if (c == '(')
      ++depth;
    else if (c == ')')
      --depth;
    else if (c == ',' && depth == 0)
      return i;
  }
  return 0;
}

int checkFormula(std::string& formula, FieldType type, std::string_view format, std::string_view picture,
                 int width, Database& db) {
  if (valuetext::trimmed(formula).empty()) return kFormulaOk;
  // Function calls are checked on the untouched text; braces and then parentheses are stripped
  // from the copy, so formula keeps its wording.
  if (const int code = checkFunctionCalls(formula)) return code;
  std::string w = formula;
  if (const int code = checkBraces(w, db)) return code;
  if (const int code = checkParentheses(w)) return code;
  if ((type == FieldType::Date || type == FieldType::Time) &&
      formula.find_first_of("@{(") == std::string::npos) {
    // This gets formula rather than w, because the rewritten constant must reach the caller.
    if (!normaliseEntry(formula, type, format, picture, width, db.dateFormatFlag != 0))
      return kInvalidConstant;
  }
  return kFormulaOk;
}

bool checkFormulaWithReentry(Prompter& prompter, std::string& formula, FieldType type,
                             std::string_view format, std::string_view picture, int width, Database& db,
                             bool settingsUsDates) {
  // The loop ends on kFormulaOk, which is 0. A refused answer becomes the next formula and is
  // offered again for editing, with no limit on attempts.
  while (const int code = checkFormula(formula, type, format, picture, width, db)) {
    std::string prompt(kNewFormulaPrompt);
    if (code == kInvalidConstant)
      prompt = type == FieldType::Date ? dateReentryPrompt(settingsUsDates)
                                       : timeReentryPrompt(format.empty() ? 'A' : format.front(), width);
    auto answer = prompter.input(formulaErrorMessage(code, type), prompt, formula, kMaxFormulaLength, false);
    if (!answer) {
      formula.clear();
      return false;
    }
    formula = std::move(*answer);
  }
  return true;
}

std::string encodeFormula(std::string_view formula, Database& db) {
  std::string s(formula);
  // Each pass turns one "@" into the function mark, so the search runs out. Only the part before
  // "(" is replaced: in "@abs(x)" k is 1 and open is 5, so four characters go and the arguments
  // stay for later passes.
  while (const std::size_t k = ft::find(s, '@')) {
    const std::size_t open = ft::find(s, '(', k + 1);
    if (open == 0) return {};
    const int n = findFunction(ft::range(s, k + 1, open - 1));
    if (n == 0) return {};
    s.replace(k - 1, open - k, ft::kFunctionMark + std::to_string(n));
  }
  const DatabaseSet reachable = reachableDatabases(*db.workspace, db.databaseNumber);
  while (true) {
    const std::size_t p = ft::find(s, '{');
    const std::size_t q = ft::find(s, '}');
    if (p == 0 && q == 0) return s;
    // A brace with no partner left is dropped rather than refused, and the search starts over.
    if (p == 0) {
      s.erase(q - 1, 1);
      continue;
    }
    if (q == 0) {
      s.erase(p - 1, 1);
      continue;
    }
    if (q < p) return {};
    const std::string reference(ft::range(s, p + 1, q - 1));
    Database* target = &db;
    std::string_view fieldName = reference;
    if (const std::size_t tilde = ft::find(reference, '~')) {
      const int n = databaseNamed(*db.workspace, ft::before(reference, tilde), reachable);
      if (n == 0) return {};
      target = db.workspace->database(n);
      fieldName = ft::after(reference, tilde);
    }
    const int field = fieldNamed(*target, fieldName);
    if (field == 0) return {};
    std::string stored(1, ft::kReferenceOpen);
    // The number is left out for the formula's own Database, even if the user named it. Field 5 of
    // Database 3 becomes "3~5" between the marks, field 5 of db just "5".
    if (target != &db) stored += std::to_string(target->databaseNumber) + "~";
    stored += std::to_string(field) + ft::kReferenceClose;
    s.replace(p - 1, q - p + 1, stored);
  }
}

std::string decodeFormula(std::string_view formula, Database& db) {
  const DatabaseSet reachable = reachableDatabases(*db.workspace, db.databaseNumber);
  std::string out;
  std::size_t i = 0;
  // One pass copies into out, so names inserted on the way are never read again as marks.
  while (i < formula.size()) {
    const char c = formula[i];
    if (c == ft::kFunctionMark) {
      const auto open = formula.find('(', i + 1);
      if (open == std::string_view::npos) return {};
      const int n = numberText(formula.substr(i + 1, open - i - 1), kFunctionCount);
      if (n < 1) return {};
      out += "@";
      out += functionDef(n).name;
      // Going on at "(" lets the same loop decode the arguments, with any calls and references in
      // them.
      i = open;
    } else if (c == ft::kReferenceClose) {
      ++i;  // a stray end of reference
    } else if (c == ft::kReferenceOpen) {
      const auto close = formula.find(ft::kReferenceClose, i + 1);
      if (close == std::string_view::npos) {
        ++i;  // a reference that never ends
        continue;
      }
      const std::string_view reference = formula.substr(i + 1, close - i - 1);
      Database* target = &db;
      std::string_view fieldText = reference;
      if (const auto tilde = reference.find('~'); tilde != std::string_view::npos) {
        const int n = numberText(reference.substr(0, tilde), Workspace::kMaxOpen);
        // Openness and links are tested anew, since either may have changed after the formula was
        // encoded.
        if (n < 1 || !db.workspace->database(n) || !reachable.test(static_cast<std::size_t>(n))) return {};
        target = db.workspace->database(n);
        fieldText = reference.substr(tilde + 1);
      }
      const int field = numberText(fieldText, target->fieldCount());
      if (field < 1) return {};
      out += "{";
      if (target != &db) out += std::string(valuetext::trimmed(target->name)) + "~";
      std::string name = target->field(field).name;
      while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
      out += name + "}";
      i = close + 1;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

void encodeFormulas(Database& db) {
  // An item that cannot be resolved loses its text here. One already in stored form passes through
  // unchanged, having no "@" or braces to convert.
  for (FormFormula& item : db.formulas) item.formula = encodeFormula(item.formula, db);
}

std::vector<FormFormula> typedFormulas(Database& db) {
  std::vector<FormFormula> typed = db.formulas;
  for (FormFormula& item : typed) item.formula = decodeFormula(item.formula, db);
  return typed;
}

}  // namespace qb
