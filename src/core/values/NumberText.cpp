#include "core/values/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/values/ValueText.h"

namespace qb {
namespace {

constexpr int kLongestText = 255;

// The decimal digits a long double holds: any decimal of this many significant digits reads
// into it and writes back unchanged. Digits written beyond them are binary noise (1234.57 would
// show as 1234.569999999999999951), so they are written as zeros.
constexpr int kSignificantDigits = std::numeric_limits<long double>::digits10;

// `x` with exactly `decimals` decimals, no padding, at most kSignificantDigits of them
// significant. Locale-independent on purpose: the stored texts always use "." whatever the
// desktop's language is.
std::string fixedText(long double x, int decimals) {
  // The largest long double has 4933 integer digits.
  std::string buffer(4933 + 2 + static_cast<std::size_t>(decimals) + 8, '\0');
  char* const first = buffer.data();
  char* const last = first + buffer.size();
  // The number rounded (halves to even) to the significant digits: sign, digit, point, digits,
  // "e", exponent.
  const auto scientific =
      std::to_chars(first, last, x, std::chars_format::scientific, kSignificantDigits - 1);
  if (scientific.ec != std::errc()) return {};
  const std::string_view sci(first, static_cast<std::size_t>(scientific.ptr - first));
  const auto e = sci.find('e');
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  if (exponent + 1 + decimals > kSignificantDigits) {
    // More digits asked for than the number holds: the significant ones, then zeros.
    const bool negative = sci.front() == '-';
    std::string digits;
    for (char c : sci.substr(0, e))
      if (valuetext::isDigit(c)) digits.push_back(c);
    const int integerDigits = exponent + 1;  // may be 0 or negative for numbers below 1
    std::string text = negative ? "-" : "";
    if (integerDigits <= 0) {
      text += "0.";
      text.append(static_cast<std::size_t>(-integerDigits), '0');
      text += digits;
    } else {
      digits.resize(std::max(digits.size(), static_cast<std::size_t>(integerDigits)), '0');
      text.append(digits, 0, static_cast<std::size_t>(integerDigits));
      if (decimals > 0) text += "." + digits.substr(static_cast<std::size_t>(integerDigits));
    }
    if (decimals > 0) {
      const auto point = text.find('.');
      text.resize(point + 1 + static_cast<std::size_t>(decimals), '0');
    }
    buffer = text;
  } else {
    const auto result = std::to_chars(first, last, x, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return {};
    buffer.resize(static_cast<std::size_t>(result.ptr - first));
  }
  // A negative number that rounds to zero shows without its sign.
  if (!buffer.empty() && buffer.front() == '-' && buffer.find_first_of("123456789") == std::string::npos)
    buffer.erase(0, 1);
  return buffer;
}

}  // namespace

std::string formatNumber(long double x, int width, int decimals) {
  width = std::clamp(width, 0, kLongestText);
  decimals = std::min(decimals, kLongestText);
  const auto stars = std::string(static_cast<std::size_t>(width), '*');
  if (!std::isfinite(x)) return stars;
  if (x == 0) x = 0;  // no "-0"
  if (decimals < 0) {
    const std::string text = fixedText(x, 11);
    const auto point = text.find('.');
    if (point == std::string::npos) return stars;
    const auto lastKept = text.find_last_not_of('0');
    decimals = lastKept == point ? 0 : static_cast<int>(lastKept - point);
  }
  const std::string text = fixedText(x, decimals);
  if (text.empty() || text.size() > static_cast<std::size_t>(width)) return stars;
  return valuetext::padLeft(text, static_cast<std::size_t>(width));
}

long double textToNumber(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c == '-' || c == '.' || valuetext::isDigit(c)) {
      kept.push_back(c);
      if (kept.size() == 32) break;
    }
  }
  long double value = 0;
  const char* end = kept.data() + kept.size();
  const auto result = std::from_chars(kept.data(), end, value, std::chars_format::fixed);
  if (result.ec != std::errc() || result.ptr != end) return 0;
  return value;
}

bool isNumberText(std::string_view text) {
  std::string_view rest = valuetext::trimmed(text);
  bool currency = false, sign = false;
  while (!rest.empty()) {
    const char c = rest.front();
    if ((c == '$' || c == '\x9c') && !currency)
      currency = true;
    else if ((c == '-' || c == '+') && !sign)
      sign = true;
    else
      break;
    rest.remove_prefix(1);
  }
  bool digits = false, point = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (valuetext::isDigit(c))
      digits = true;
    else if (c == '.' && !point)
      point = true;
    else if (c != ',' || point || !digits)  // separators stand between digits of the whole part
      return false;
  }
  return digits;
}

std::string formatInteger(long long n, int width) {
  width = std::clamp(width, 0, kLongestText);
  const std::string digits = std::to_string(n);
  if (digits.size() > static_cast<std::size_t>(width))
    return std::string(static_cast<std::size_t>(width), '*');
  return valuetext::padLeft(digits, static_cast<std::size_t>(width));
}

std::string twoDigits(long long n) {
  if (n >= 0 && n < 10) return "0" + std::to_string(n);
  return std::to_string(n);
}

}  // namespace qb
