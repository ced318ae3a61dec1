#pragma once

// Small text helpers of the formula language. Positions count from 1; 0 means "not found".

#include <cstddef>
#include <string>
#include <string_view>

#include "core/values/ValueText.h"

namespace qb::formulatext {

// The marks of the stored form.
inline constexpr char kFunctionMark = '\x7f';    // byte 127: a function number follows
inline constexpr char kReferenceOpen = '\xae';   // byte 174: a field reference begins
inline constexpr char kReferenceClose = '\xaf';  // byte 175: a field reference ends

inline char upperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperChar(c);
  return out;
}

inline std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerChar(c);
  return out;
}

// Trimmed (blanks, tabs, line ends and zero bytes at both ends) and upper-cased (a-z only).
inline std::string upperTrimmed(std::string_view s) { return upper(valuetext::trimmed(s)); }

// The first position of `c` at or after `from`, 0 when none.
inline std::size_t find(std::string_view s, char c, std::size_t from = 1) {
  if (from < 1) from = 1;
  if (from > s.size()) return 0;
  const auto p = s.find(c, from - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

// The last position of `c`, 0 when none.
inline std::size_t findLast(std::string_view s, char c) {
  const auto p = s.rfind(c);
  return p == std::string_view::npos ? 0 : p + 1;
}

// Characters `from` .. `to` (inclusive); empty when the range is empty or outside the text.
inline std::string_view range(std::string_view s, std::size_t from, std::size_t to) {
  if (from < 1) from = 1;
  if (to > s.size()) to = s.size();
  if (from > to) return {};
  return s.substr(from - 1, to - from + 1);
}

// The text after position `p`.
inline std::string_view after(std::string_view s, std::size_t p) {
  return p >= s.size() ? std::string_view{} : s.substr(p);
}

// The text before position `p`.
inline std::string_view before(std::string_view s, std::size_t p) {
  return p <= 1 ? std::string_view{} : s.substr(0, std::min(p - 1, s.size()));
}

// A non-empty run of decimal digits read as a number no larger than `limit`; -1 otherwise.
inline int smallNumber(std::string_view s, int limit) {
  if (s.empty() || s.size() > 6) return -1;
  int n = 0;
  for (char c : s) {
    if (!valuetext::isDigit(c)) return -1;
    n = n * 10 + (c - '0');
  }
  return n <= limit ? n : -1;
}

}  // namespace qb::formulatext
