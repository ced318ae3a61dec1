#include "core/values/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/values/ValueText.h"

namespace qb {
namespace {

constexpr int kLongestText = 255;

// `x` with exactly `decimals` decimals, no padding. Locale-independent on purpose: the
// stored texts always use "." whatever the desktop's language is.
std::string fixedText(long double x, int decimals) {
  // The largest long double has 4933 integer digits.
  std::string buffer(4933 + 2 + static_cast<std::size_t>(decimals) + 8, '\0');
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return {};
  buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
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
