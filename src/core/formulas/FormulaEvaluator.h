#pragma once

// Evaluating formulas in stored form (Formula.h). The evaluator rewrites the formula text: it
// replaces function calls, then parenthesised groups, then the two sides of one operator, then
// field references by the texts of their values, calling itself for every part, until a literal
// is left that parseValue reads. Precedence and associativity follow from that order:
// 2+3*4 is 14, 10-4+3 is 9, 8/2*2 is 8, 2^3^2 is 64, and in a Date formula a plain number is a
// date text (so {Due}+30 adds nothing; Adddays does).

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "core/platform/Clock.h"
#include "core/values/FieldType.h"

namespace qb {

struct Database;
struct FormFormula;

// Where Now, Today and Rand get the time and their random numbers. The default reads the
// system clock and a generator seeded from it; tests pin both.
struct FormulaEnvironment {
  const Clock* clock = nullptr;       // null: the system clock
  std::mt19937_64* random = nullptr;  // null: a generator of the process seeded from the clock
};

// Evaluates `formula` (stored form) of Database `db` for a result of `type` (C, N, D, T or E)
// shaped by `picture` and `width`. Returns the result text and puts the value in `value`:
//   C, E  the text padded with blanks (or cut) to `width`;
//   N     the number laid into `picture` (overflow asterisks when it does not fit);
//   D, T  the text right-aligned in `width` (cut to its last `width` characters).
// With `useEdit`, fields of the active Database are read from its editValues, all others from
// currentValues. A structural failure (no parentheses after a function, unbalanced parentheses
// or references, a Database that is not open, a field number out of range) and an empty formula
// give `width` blanks and 0; so does a rewriting that runs away (nesting or growth far beyond
// what a 255-character formula can hold).
std::string evaluateFormula(std::string_view formula, FieldType type, std::string_view picture, int width,
                            long double& value, bool useEdit, Database& db,
                            const FormulaEnvironment& environment = {});

// The value of a calculated form item as the form shows and prints it: its formula evaluated with
// the item's result type and width over editValues (`useEdit`) or currentValues, a Character
// result of format Capitalized in capitals, a Date in the item's date format, then padded (text)
// or right-aligned (Numeric, Date, Time) to the item's width.
std::string calculatedItemText(const FormFormula& item, bool useEdit, Database& db);

// Applies function `n` (1..41, FunctionTable.h) to argument texts (at most 76 characters) and
// values for a result of `type`, `picture` and `width`. A function that yields text gives, for
// D, N and T, the rendering of 0; one that yields a number gives, for C and E, the empty text.
// At most 76 characters.
std::string applyFunction(int n, FieldType type, std::string_view picture, int width,
                          const std::array<std::string, 3>& texts, const std::array<long double, 3>& values,
                          long double& value, Database& db, const FormulaEnvironment& environment = {});

}  // namespace qb
