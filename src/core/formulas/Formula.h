#pragma once

// The formula language: what a user may write, the two forms a formula is held in, the
// conversion between them and the syntax check. Evaluation is in FormulaEvaluator.h.
//
// Typed form (what the user writes and the design and layout files keep):
//   "@" name "(" arguments ")"   a function call, name one of FunctionTable.h in any case;
//   "{" field "}"                a field of the formula's own Database;
//   "{" database "~" field "}"   a field of a Database reachable through links;
//   "(" ... ")", the operators - + % / * ^, and literal text.
// Stored form (what open Databases, printing and global update hold): byte 127 and the function
// number in decimal instead of "@" name; byte 174, [database number "~"] field number, byte 175
// instead of the braces.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/DesignRecords.h"
#include "core/host/Prompter.h"

namespace qb {

struct Database;

inline constexpr int kMaxFormulaLength = 255;

// Syntax check results.
enum FormulaError {
  kFormulaOk = 0,
  kNoParentheses = 1,
  kUnbalancedParentheses = 2,
  kInvalidFunctionName = 3,
  kWrongParameterCount = 4,
  kUnbalancedBraces = 5,
  kInvalidFieldName = 6,
  kInvalidConstant = 7,
};

// The message of a check result: "Formula Error: ..." for 1..6; for 7 "Invalid Date Entry" when
// `type` is D, else "Invalid Time Entry". Empty for 0.
std::string formulaErrorMessage(int code, FieldType type);

// (o, c): the position of the first "(" of `s` and of the ")" that closes it (0 when the text
// ends first); when there is no "(", (0, position of the first ")").
std::pair<std::size_t, std::size_t> matchingParenthesis(std::string_view s);

// The position of the first "," outside parentheses, 0 if none.
std::size_t topLevelComma(std::string_view s);

// Checks a formula in typed form for a result of `type` (C, N, D, T, E) with format text
// `format`, `picture` and `width`, in the Database `db` (whose fields it may name, and the
// fields of any open Database named before "~"). Returns a FormulaError code; the first problem
// found wins. A constant Date or Time formula (no "@", "{" or "(") is brought into stored form
// (7/4/90 becomes 07-04-1990) when accepted.
int checkFormula(std::string& formula, FieldType type, std::string_view format, std::string_view picture,
                 int width, Database& db);

// The prompt of the box that asks for a corrected formula.
inline constexpr std::string_view kNewFormulaPrompt = "New Formula:";

// Checks `formula` as checkFormula does and, while it is refused, asks for a corrected one
// through `prompter`: the error message as caption, the prompt "New Formula:" (for a refused
// Date or Time constant the date or time re-entry prompt, whose date form follows
// `settingsUsDates`), the formula as text, at most 255 characters. Cancel empties the formula,
// which then counts as accepted; the result is false then, true when a formula was accepted.
bool checkFormulaWithReentry(Prompter& prompter, std::string& formula, FieldType type,
                             std::string_view format, std::string_view picture, int width, Database& db,
                             bool settingsUsDates);

// The stored form of a typed formula of `db`, or the empty text when a function, Database or
// field name cannot be resolved (a Database must be open and reachable from `db` by links).
std::string encodeFormula(std::string_view formula, Database& db);

// The typed form of a stored formula of `db`, or the empty text when a number cannot be
// resolved (function outside 1..41, Database not open or not reachable, field beyond the
// field count).
std::string decodeFormula(std::string_view formula, Database& db);

// The design file keeps calculated items in typed form, an open Database in stored form.
// encodeFormulas converts every calculated item of `db` in place (after a design is read);
// typedFormulas returns a copy of the items in typed form (for writing a design).
void encodeFormulas(Database& db);
std::vector<FormFormula> typedFormulas(Database& db);

}  // namespace qb
