#include "core/formulas/FormulaEvaluator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "core/database/Database.h"
#include "core/database/LongText.h"
#include "core/database/Workspace.h"
#include "core/formulas/Formula.h"
#include "core/formulas/FormulaText.h"
#include "core/formulas/FunctionTable.h"
#include "core/platform/FileNames.h"
#include "core/values/DateText.h"
#include "core/values/DayNumber.h"
#include "core/values/FieldFormats.h"
#include "core/values/NumberText.h"
#include "core/values/Picture.h"
#include "core/values/TimeText.h"
#include "core/values/ValueFormat.h"

namespace qb {

namespace ft = formulatext;

namespace {

constexpr std::size_t kMaxArgumentText = 76;
constexpr std::size_t kMaxResultText = 76;
constexpr std::size_t kMaxExtendedText = 255;
// Limits that only a runaway rewriting reaches (a field value that holds a formula calling
// itself, or texts that grow with every step): a 255-character formula nests at most 255 deep
// and needs a few thousand steps.
constexpr int kMaxDepth = 300;
constexpr long kStepBudget = 50000;
constexpr std::size_t kMaxWorkText = 4096;

constexpr std::string_view kOperators = "-+%/*^";

bool isContextText(FieldType type) { return type == FieldType::Character || type == FieldType::Extended; }

// Rounds to the nearest integer, halves to even.
long double roundEven(long double x) { return std::nearbyintl(x); }

// A rounded number clamped into the range of int (for counts, widths and positions).
int roundedInt(long double x, int low, int high) {
  const long double r = roundEven(x);
  if (std::isnan(r)) return 0;
  return static_cast<int>(std::clamp(r, static_cast<long double>(low), static_cast<long double>(high)));
}

// The rounded value taken as an 8-bit unsigned number (0..255), as Powered and "^" use it.
int asByte(long double x) {
  const long double r = roundEven(x);
  if (!std::isfinite(r)) return 0;
  long double m = std::fmod(r, 256.0L);
  if (m < 0) m += 256;
  return static_cast<int>(m);
}

// Base raised to the exponent by repeated multiplication (both 8-bit values).
long double powered(long double base, long double exponent) {
  const long double b = asByte(base);
  const int e = asByte(exponent);
  long double result = 1;
  for (int i = 0; i < e; ++i) result *= b;
  return result;
}

std::string rightTrimmedBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string padRight(std::string s, int width) {
  s.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return s;
}

std::string padLeftOrCut(const std::string& s, int width) {
  const auto w = static_cast<std::size_t>(std::max(width, 0));
  if (s.size() >= w) return s.substr(s.size() - w);
  return std::string(w - s.size(), ' ') + s;
}

const Clock& clockOf(const FormulaEnvironment& env) { return env.clock ? *env.clock : systemClock(); }

std::mt19937_64& randomOf(const FormulaEnvironment& env) {
  if (env.random) return *env.random;
  static std::mt19937_64 generator(
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return generator;
}

// ---- dates as "mm-dd-yyyy" texts ---------------------------------------------------------

bool isBlank(std::string_view s) { return valuetext::trimmed(s).empty(); }

// The date `text` with its year and month replaced, moved to the first of the next month when
// the day does not exist; 0 for a year beyond four digits.
long double dateWith(std::string text, long double year, long double month) {
  // Months beyond December or before January carry into the year.
  const long double carried = std::floor((month - 1) / 12);
  month -= carried * 12;
  year += carried;
  if (!(year >= 0 && year <= 9999)) return 0;
  text.resize(10, ' ');
  const std::string m = twoDigits(static_cast<long long>(month));
  const std::string y = std::string(4 - std::to_string(static_cast<long long>(year)).size(), '0') +
                        std::to_string(static_cast<long long>(year));
  text.replace(0, 2, m);
  text.replace(6, 4, y);
  return parseValue(moveToMonthStart(text), FieldType::Date, "mm-dd-yyyy");
}

long double addMonths(const std::string& date, long double months) {
  if (isBlank(date)) return 0;
  const long double year = textToNumber(valuetext::slice(date, 7, 4));
  const long double month = textToNumber(valuetext::slice(date, 1, 2)) + roundEven(months);
  if (!std::isfinite(month)) return 0;
  return dateWith(date, year, month);
}

long double addYears(const std::string& date, long double years) {
  if (isBlank(date)) return 0;
  const long double year = textToNumber(valuetext::slice(date, 7, 4)) + roundEven(years);
  return dateWith(date, year, textToNumber(valuetext::slice(date, 1, 2)));
}

// ---- text functions ------------------------------------------------------------------------

bool isProperSeparator(unsigned char c) {
  static constexpr std::string_view kMarks = "`!\"#$%&()*+,-./:;<=>?@[\\]^_{|}~";
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0 || c == 127 || c == 255 ||
         kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string proper(std::string_view text) {
  std::string out = ft::lower(text);
  for (std::size_t i = 0; i < out.size(); ++i)
    if (i == 0 || isProperSeparator(static_cast<unsigned char>(out[i - 1]))) out[i] = ft::upperChar(out[i]);
  return out;
}

std::string dayNameOf(long double dayNumber) {
  const long double d = std::trunc(dayNumber - 0.5L);
  if (!(d >= 1)) return {};
  const long double weekday = std::isfinite(d) ? std::fmod(d, 7.0L) : 0;
  return std::string(dayName(static_cast<long long>(weekday)));
}

long double randomBetween(long double low, long double high, const FormulaEnvironment& env) {
  const long double from = roundEven(low);
  const long double span = roundEven(high) - from;
  if (!(span > 0) || !std::isfinite(span)) return from;
  auto& generator = randomOf(env);
  if (span < 9.0e15L) {
    std::uniform_int_distribution<long long> pick(0, static_cast<long long>(span));
    return from + static_cast<long double>(pick(generator));
  }
  std::uniform_real_distribution<long double> pick(0, 1);
  return from + std::floor(pick(generator) * (span + 1));
}

// ---- the rewriting -------------------------------------------------------------------------

struct Evaluation {
  Database& db;
  Workspace& ws;
  bool useEdit;
  const FormulaEnvironment& env;
  int depth = 0;
  long steps = 0;
  bool runaway = false;

  // Counts one step; false (and the evaluation marked as run away) beyond the budget.
  bool step() {
    if (++steps > kStepBudget) runaway = true;
    return !runaway;
  }
};

struct Depth {
  explicit Depth(Evaluation& evaluation) : e(evaluation) {
    if (++e.depth > kMaxDepth) e.runaway = true;
  }
  ~Depth() { --e.depth; }
  Evaluation& e;
};

std::string evaluate(Evaluation& e, std::string_view formula, FieldType t, std::string_view picture,
                     int width, long double& value);

std::string evaluateDefault(Evaluation& e, std::string_view formula, FieldType t, long double& value) {
  return evaluate(e, formula, t, defaultPicture(t), defaultWidth(t), value);
}

// The value of the formula text when the text is wholly one result the evaluator rendered (a
// function call or a group that was all of the formula). Such a text is in the default picture
// of its type; read back under another Time picture it would mean something else, and a
// Numeric one too wide for the default picture would read back as 0.
using WholeValue = std::optional<long double>;

// Step 1: the leftmost function call is replaced by its result until none is left.
bool replaceFunctionCalls(Evaluation& e, std::string& f, FieldType t, long double& value, WholeValue& whole) {
  while (const std::size_t k = ft::find(f, ft::kFunctionMark)) {
    if (!e.step()) return false;
    const std::string_view r = std::string_view(f).substr(k - 1);
    const auto [o, c] = matchingParenthesis(r);
    if (o == 0 || c == 0) return false;
    const int n = ft::smallNumber(ft::range(r, 2, o - 1), kFunctionCount);
    if (n < 1) return false;
    std::array<std::string_view, 3> arguments{};
    const std::string_view all = ft::range(r, o + 1, c - 1);
    if (const std::size_t first = topLevelComma(all)) {
      arguments[0] = ft::before(all, first);
      const std::string_view rest = ft::after(all, first);
      if (const std::size_t second = topLevelComma(rest)) {
        arguments[1] = ft::before(rest, second);
        arguments[2] = ft::after(rest, second);
      } else {
        arguments[1] = rest;
      }
    } else {
      arguments[0] = all;
    }
    const FunctionDef& def = functionDef(n);
    std::array<std::string, 3> texts;
    std::array<long double, 3> values{};
    for (int i = 0; i < def.parameterCount; ++i) {
      const auto a = static_cast<std::size_t>(i);
      const FieldType letter = fieldTypeOf(def.parameters[a]).value_or(FieldType::Character);
      texts[a] = evaluateDefault(e, arguments[a], letter, values[a]).substr(0, kMaxArgumentText);
      if (letter == FieldType::Character) texts[a] = rightTrimmedBlanks(texts[a]);
    }
    const std::string result =
        applyFunction(n, t, defaultPicture(t), defaultWidth(t), texts, values, value, e.db, e.env);
    const std::string tail(ft::after(r, c));
    whole = k == 1 && tail.empty() ? WholeValue(value) : std::nullopt;
    f = f.substr(0, k - 1) + std::string(valuetext::trimmed(result)) + tail;
    if (f.size() > kMaxWorkText) return false;
  }
  return true;
}

// Step 2: each parenthesised group, leftmost first, is replaced by its value's text.
bool replaceGroups(Evaluation& e, std::string& f, FieldType t, WholeValue& whole) {
  while (true) {
    if (!e.step()) return false;
    const auto [o, c] = matchingParenthesis(f);
    if (o == 0 && c == 0) return true;
    if (o == 0 || c == 0) return false;
    long double inner = 0;
    const std::string text = evaluateDefault(e, ft::range(f, o + 1, c - 1), t, inner);
    whole = o == 1 && c == f.size() ? WholeValue(inner) : std::nullopt;
    f = f.substr(0, o - 1) + std::string(valuetext::trimmed(text)) + std::string(ft::after(f, c));
    if (f.size() > kMaxWorkText) return false;
  }
}

long double operate(char op, long double r1, long double r2) {
  switch (op) {
    case '-':
      return r1 - r2;
    case '+':
      return r1 + r2;
    case '%': {
      const long double divisor = roundEven(r2);
      if (r2 == 0 || divisor == 0) return 0;
      return std::fmod(roundEven(r1), divisor);
    }
    case '/':
      return r2 == 0 ? 0 : r1 / r2;
    case '*':
      return r1 * r2;
    default:
      return powered(r1, r2);
  }
}

// Step 3: for each operator in turn, the text is split once at its rightmost occurrence ("-"
// and "+" share a level, as do "/" and "*") and replaced by the result. Returns true when the
// result is final: a Numeric result too wide for the picture keeps its overflow asterisks
// (read back as text they would turn into 0, or be split at their "*").
bool applyOperators(Evaluation& e, std::string& f, FieldType t, std::string_view picture, int width,
                    long double& value) {
  for (char op : kOperators) {
    if (t == FieldType::Character && op != '+') continue;
    std::size_t k = ft::findLast(f, op);
    if (t == FieldType::Date && (op == '-' || op == '/') && k > 0 && k < 7) k = ft::find(f, op, 7);
    if (k > 0 && (op == '-' || op == '/')) {
      const char partner = op == '-' ? '+' : '*';
      if (const std::size_t k2 = ft::findLast(f, partner); k2 > k) {
        k = k2;
        op = partner;
      }
    }
    if (k == 0) continue;
    long double r1 = 0, r2 = 0;
    const std::string left(valuetext::trimmed(evaluateDefault(e, ft::before(f, k), t, r1)));
    const std::string right(valuetext::trimmed(evaluateDefault(e, ft::after(f, k), t, r2)));
    if (op == '+' && t == FieldType::Character) {
      f = left + right;
      continue;
    }
    const long double result = operate(op, r1, r2);
    f = formatValue(result, t, picture, width);
    if (t == FieldType::Numeric && f.find('*') != std::string::npos) {
      value = result;
      return true;
    }
  }
  return false;
}

// Step 4: field references are replaced by the fields' values, converted to the type being
// computed. A value is not searched again for references: field texts may hold the bytes 174
// and 175 (the guillemets), and a value naming its own field would never end. A value too wide
// for a Numeric picture becomes its overflow asterisks; `overflow` then keeps the text and the
// number, since the asterisks read back would be 0.
struct Overflow {
  std::string text;
  long double value = 0;
};
bool replaceReferences(Evaluation& e, std::string& f, FieldType t, std::string_view picture, int width,
                       std::optional<Overflow>& overflow) {
  std::size_t from = 1;
  while (true) {
    if (!e.step()) return false;
    const std::size_t p = ft::find(f, ft::kReferenceOpen, from);
    const std::size_t q = ft::find(f, ft::kReferenceClose, from);
    if (p == 0 && q == 0) return true;
    if (p == 0 || q == 0 || q < p) return false;
    const std::string_view reference = ft::range(f, p + 1, q - 1);
    Database* source = &e.db;
    std::string_view fieldText = reference;
    if (const std::size_t tilde = ft::find(reference, '~')) {
      const int n = ft::smallNumber(ft::before(reference, tilde), Workspace::kMaxOpen);
      if (n < 1 || !e.ws.database(n)) return false;
      source = e.ws.database(n);
      fieldText = ft::after(reference, tilde);
    }
    const int field = ft::smallNumber(fieldText, source->fieldCount());
    if (field < 1) return false;
    const auto index = static_cast<std::size_t>(field - 1);
    const bool editing = e.useEdit && source->databaseNumber == e.ws.activeDatabase;
    const ValueArray& values = editing ? source->editValues : source->currentValues;
    std::string v = index < values.size() ? values[index] : std::string();
    const FieldDef& def = source->field(field);
    if (def.type == FieldType::Extended) {
      const int32_t block = v.size() >= 4 ? extendedBlockOf(v) : 0;
      if (block == 0) {
        v = std::string(static_cast<std::size_t>(std::max(width, 0)), ' ');
      } else {
        const std::string text = readExtendedText(*source, block);
        v = std::string(valuetext::trimmed(std::string_view(text).substr(0, kMaxExtendedText)));
      }
    } else {
      const std::string fieldPicture =
          index < source->pictures.size() ? source->pictures[index] : std::string();
      // A Time field is read in its own picture: another Time picture puts the units elsewhere.
      const bool otherTimePicture =
          t == FieldType::Time && def.type == FieldType::Time && fieldPicture != picture;
      if ((t != FieldType::Character && t != def.type) || otherTimePicture) {
        const long double number = parseValue(v, def.type, fieldPicture);
        v = formatValue(number, t, picture, width);
        if (t == FieldType::Numeric && v.find('*') != std::string::npos) overflow = Overflow{v, number};
      }
    }
    f = f.substr(0, p - 1) + v + std::string(ft::after(f, q));
    if (f.size() > kMaxWorkText) return false;
    from = p + v.size();
  }
}

std::string evaluate(Evaluation& e, std::string_view formula, FieldType t, std::string_view picture,
                     int width, long double& value) {
  const Depth depth(e);
  const auto failure = [&] {
    value = 0;
    return std::string(static_cast<std::size_t>(std::max(width, 0)), ' ');
  };
  std::string f(valuetext::trimmed(formula));
  if (f.empty() || !e.step()) return failure();
  WholeValue whole;
  if (!replaceFunctionCalls(e, f, t, value, whole) || !replaceGroups(e, f, t, whole)) return failure();
  if (whole && (t == FieldType::Numeric || t == FieldType::Time)) {
    // Nothing is left to split or replace: the text is one rendered number or duration (whose
    // overflow asterisks must not be taken for operators).
    if (e.runaway) return failure();
    value = *whole;
    const std::string text = formatValue(value, t, picture, width);
    return t == FieldType::Numeric ? text : padLeftOrCut(text, width);
  }
  if (applyOperators(e, f, t, picture, width, value)) return e.runaway ? failure() : f;
  std::optional<Overflow> overflow;
  if (!replaceReferences(e, f, t, picture, width, overflow)) return failure();
  if (e.runaway) return failure();
  if (overflow && valuetext::trimmed(f) == valuetext::trimmed(overflow->text)) {
    value = overflow->value;
    return overflow->text;
  }
  value = parseValue(f, t, picture);
  switch (t) {
    case FieldType::Numeric:
      return formatValue(value, t, picture, width);
    case FieldType::Date:
    case FieldType::Time:
      return padLeftOrCut(f, width);
    default:
      return padRight(f, width);
  }
}

}  // namespace

std::string evaluateFormula(std::string_view formula, FieldType type, std::string_view picture, int width,
                            long double& value, bool useEdit, Database& db,
                            const FormulaEnvironment& environment) {
  width = std::clamp(width, 0, kMaxFormulaLength);
  Evaluation e{db, *db.workspace, useEdit, environment};
  if (formula.size() > static_cast<std::size_t>(kMaxFormulaLength)) {
    value = 0;
    return std::string(static_cast<std::size_t>(width), ' ');
  }
  std::string text = evaluate(e, formula, type, picture, width, value);
  if (e.runaway) {
    value = 0;
    return std::string(static_cast<std::size_t>(width), ' ');
  }
  return text;
}

std::string applyFunction(int n, FieldType type, std::string_view picture, int width,
                          const std::array<std::string, 3>& texts, const std::array<long double, 3>& values,
                          long double& value, Database&, const FormulaEnvironment& environment) {
  const std::string& t1 = texts[0];
  const std::string& t2 = texts[1];
  const long double v1 = values[0], v2 = values[1], v3 = values[2];
  long double v = 0;
  std::string text;
  switch (n) {
    case kFnAbs:
      v = std::fabs(v1);
      break;
    case kFnAdd:
      v = v1 + v2;
      break;
    case kFnAdddays:
      v = v1 + v2;
      break;
    case kFnAddmonths:
      v = addMonths(t1, v2);
      break;
    case kFnAddyears:
      v = addYears(t1, v2);
      break;
    case kFnAscii:
      v = t1.empty() ? 0 : static_cast<unsigned char>(t1[0]);
      break;
    case kFnAtan:
      v = std::atan(v1);
      break;
    case kFnChain:
      if (!t2.empty()) text.assign(static_cast<std::size_t>(roundedInt(v1, 0, kMaxResultText)), t2[0]);
      break;
    case kFnChar:
      text.assign(1, ft::upperChar(static_cast<char>(asByte(v1))));
      break;
    case kFnCos:
      v = std::cos(v1);
      break;
    case kFnDay:
      text = valuetext::slice(t1, 4, 2);
      break;
    case kFnDayname:
      text = dayNameOf(v1);
      break;
    case kFnDiv:
      v = v2 == 0 ? 0 : v1 / v2;
      break;
    case kFnFrac:
      v = v1 - std::trunc(v1);
      break;
    case kFnHours:
      v = v1 / 24;
      break;
    case kFnInt:
      v = std::trunc(v1);
      break;
    case kFnJoin:
      text = std::string(valuetext::trimmed(t1)) + std::string(valuetext::trimmed(t2));
      break;
    case kFnLcase:
      text = ft::lower(t1);
      break;
    case kFnLength:
      v = static_cast<long double>(t1.size());
      break;
    case kFnMinutes:
      v = v1 / 1440;
      break;
    case kFnMonth:
      text = valuetext::slice(t1, 1, 2);
      break;
    case kFnMonthname: {
      const long double m = roundEven(textToNumber(valuetext::slice(t1, 1, 2)));
      if (m >= 0 && m <= 12) text = monthName(static_cast<long long>(m));
      break;
    }
    case kFnMult:
      v = v1 * v2;
      break;
    case kFnNow:
      if (isContextText(type))
        text = nowText(clockOf(environment));
      else
        v = parseValue(nowText(clockOf(environment)), FieldType::Time, "##:mm:ss");
      break;
    case kFnPi:
      v = 3.1415926536L;
      break;
    case kFnPowered:
      v = powered(v1, v2);
      break;
    case kFnProper:
      text = proper(t1);
      break;
    case kFnRand:
      v = randomBetween(v1, v2, environment);
      break;
    case kFnRound: {
      const long double e = std::clamp(roundEven(v2), -6000.0L, 6000.0L);
      const long double f = e >= 0 ? std::pow(10.0L, e) : 1 / std::pow(10.0L, -e);
      v = roundEven(v1 / f) * f;
      break;
    }
    case kFnSeconds:
      v = v1 / 86400;
      break;
    case kFnSin:
      v = std::sin(v1);
      break;
    case kFnSqr:
      v = v1 * v1;
      break;
    case kFnSqrt:
      v = std::sqrt(v1);
      break;
    case kFnString:
      text = formatNumber(v1, roundedInt(v2, -1, 255), roundedInt(v3, -1, 255));
      break;
    case kFnSubstr: {
      const int start = std::max(roundedInt(v2, -1, 1 << 20), 1);
      const int count = roundedInt(v3, 0, 1 << 20);
      text = valuetext::slice(t1, static_cast<std::size_t>(start), static_cast<std::size_t>(count));
      break;
    }
    case kFnSubt:
      v = v1 - v2;
      break;
    case kFnToday:
      if (isContextText(type))
        text = todayText(clockOf(environment));
      else
        v = parseValue(todayText(clockOf(environment)), FieldType::Date, "mm-dd-yyyy");
      break;
    case kFnUcase:
      text = ft::upper(t1);
      break;
    case kFnValue:
      v = v1;
      break;
    case kFnWhere: {
      const auto p = t1.empty() ? std::string::npos : t2.find(t1);
      v = p == std::string::npos ? 0 : static_cast<long double>(p + 1);
      break;
    }
    case kFnYear:
      text = valuetext::slice(t1, 7, 4);
      break;
    default:
      break;
  }
  value = v;
  if (type == FieldType::Date || type == FieldType::Numeric || type == FieldType::Time)
    text = formatValue(v, type, picture, width);
  if (text.size() > kMaxResultText) text.resize(kMaxResultText);
  return text;
}

std::string calculatedItemText(const FormFormula& item, bool useEdit, Database& db) {
  const int width = item.width;
  const std::string picture = buildPicture(item.format, item.type, width);
  long double value = 0;
  std::string text = evaluateFormula(item.formula, item.type, picture, width, value, useEdit, db);
  const char letter = item.format.empty() ? ' ' : item.format[0];
  if (item.type == FieldType::Character && letter == 'C') text = asciiUpper(std::move(text));
  if (item.type == FieldType::Date) {
    // The evaluator gives the stored form of a date; the form shows it in the item's date format.
    const size_t begin = text.find_first_not_of(' ');
    const std::string stored = begin == std::string::npos
                                   ? std::string()
                                   : text.substr(begin, text.find_last_not_of(' ') - begin + 1);
    if (stored.size() == 10) text = displayDate(stored, letter, db.dateFormatFlag != 0);
  }
  const size_t w = static_cast<size_t>(std::max(width, 0));
  const bool rightAligned =
      item.type == FieldType::Numeric || item.type == FieldType::Date || item.type == FieldType::Time;
  if (text.size() > w) return rightAligned ? text.substr(text.size() - w) : text.substr(0, w);
  if (rightAligned) return std::string(w - text.size(), ' ') + text;
  return text + std::string(w - text.size(), ' ');
}

}  // namespace qb
