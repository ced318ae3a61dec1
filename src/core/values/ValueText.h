#pragma once

// Small text helpers shared by the value formats. Positions count from 1, as everywhere in the
// value rules; a range that runs past the end of a text is cut short, never an error.

#include <cstddef>
#include <string>
#include <string_view>

namespace qb::valuetext {

// The characters that trimming removes at both ends of a text.
inline bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; }

inline std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

// Characters `position` .. `position` + `count` - 1 of `s`.
inline std::string_view slice(std::string_view s, std::size_t position, std::size_t count) {
  if (position < 1 || position > s.size()) return {};
  return s.substr(position - 1, count);
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True for a non-empty text of the digits 0-9 only.
inline bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// The number an unsigned field of a date reads as: its digits after any leading blanks, or 0
// when it is not such a number ("??" reads as 0).
inline long long fieldNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (!allDigits(s) || s.size() > 18) return 0;
  long long n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

inline std::string padLeft(std::string_view s, std::size_t width, char fill = ' ') {
  std::string out;
  if (s.size() < width) out.assign(width - s.size(), fill);
  out.append(s);
  return out;
}

}  // namespace qb::valuetext
