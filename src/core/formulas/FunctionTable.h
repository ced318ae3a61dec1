#pragma once

#include <array>
#include <string_view>

namespace qb {

// The functions a formula may call: written "@" name "(" arguments ")" in the typed form and
// byte 127, the function number and "(" arguments ")" in the stored form. Function number n is
// element n - 1. The design dialogs list the names in this order.
struct FunctionDef {
  std::string_view name;  // as listed; compared ignoring letter case
  int parameterCount;     // 0..3
  // The type each argument is evaluated in: "N" number, "D" date, "C" text; blank beyond
  // parameterCount.
  std::string_view parameters;
};

inline constexpr int kFunctionCount = 41;

// Function numbers that the evaluator treats specially.
enum FunctionNumber {
  kFnAbs = 1,
  kFnAdd,
  kFnAdddays,
  kFnAddmonths,
  kFnAddyears,
  kFnAscii,
  kFnAtan,
  kFnChain,
  kFnChar,
  kFnCos,
  kFnDay,
  kFnDayname,
  kFnDiv,
  kFnFrac,
  kFnHours,
  kFnInt,
  kFnJoin,
  kFnLcase,
  kFnLength,
  kFnMinutes,
  kFnMonth,
  kFnMonthname,
  kFnMult,
  kFnNow,
  kFnPi,
  kFnPowered,
  kFnProper,
  kFnRand,
  kFnRound,
  kFnSeconds,
  kFnSin,
  kFnSqr,
  kFnSqrt,
  kFnString,
  kFnSubstr,
  kFnSubt,
  kFnToday,
  kFnUcase,
  kFnValue,
  kFnWhere,
  kFnYear
};

inline constexpr std::array<FunctionDef, kFunctionCount> kFunctions{{
    {"Abs", 1, "N  "},      {"Add", 2, "NN "},       {"Adddays", 2, "DN "}, {"Addmonths", 2, "DN "},
    {"Addyears", 2, "DN "}, {"Ascii", 1, "C  "},     {"Atan", 1, "N  "},    {"Chain", 2, "NC "},
    {"Char", 1, "N  "},     {"Cos", 1, "N  "},       {"Day", 1, "D  "},     {"Dayname", 1, "D  "},
    {"Div", 2, "NN "},      {"Frac", 1, "N  "},      {"Hours", 1, "N  "},   {"Int", 1, "N  "},
    {"Join", 2, "CC "},     {"Lcase", 1, "C  "},     {"Length", 1, "C  "},  {"Minutes", 1, "N  "},
    {"Month", 1, "D  "},    {"Monthname", 1, "D  "}, {"Mult", 2, "NN "},    {"Now", 0, "   "},
    {"Pi", 0, "   "},       {"Powered", 2, "NN "},   {"Proper", 1, "C  "},  {"Rand", 2, "NN "},
    {"Round", 2, "NN "},    {"Seconds", 1, "N  "},   {"Sin", 1, "N  "},     {"Sqr", 1, "N  "},
    {"Sqrt", 1, "N  "},     {"String", 3, "NNN"},    {"Substr", 3, "CNN"},  {"Subt", 2, "NN "},
    {"Today", 0, "   "},    {"Ucase", 1, "C  "},     {"Value", 1, "C  "},   {"Where", 2, "CC "},
    {"Year", 1, "D  "},
}};

// The function numbered n (1..41); n must be in range.
inline const FunctionDef& functionDef(int n) { return kFunctions[static_cast<std::size_t>(n - 1)]; }

// The number of the function called `name` (blanks around it and letter case ignored), or 0.
int findFunction(std::string_view name);

}  // namespace qb
