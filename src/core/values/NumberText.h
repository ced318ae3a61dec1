#pragma once

// Numbers as text: the fixed-notation writer every numeric display is built on, the lenient
// reader that turns any typed or stored text into a number, and the small integer writers.

#include <string>
#include <string_view>

namespace qb {

// `x` in fixed notation with `decimals` decimals, right-aligned in `width` characters; "-" before
// a negative number (not before one that shows as zero), no point when `decimals` is 0. A
// negative `decimals` means as many as needed: up to 11, without trailing zeros. When the text
// does not fit, or `x` is not a finite number, the result is `width` "*" characters. Halves
// of the last decimal round to even; digits beyond the 18 significant ones a long double holds
// are written as zeros (1234.57 with 18 decimals is 1234.570000000000000000).
// Width and decimals beyond 255 (the longest text of the system) are taken as 255; a
// negative width as 0.
std::string formatNumber(long double x, int width, int decimals);

// The number a text reads as: only "-", "." and the digits of `text` are kept (at most 32 of
// them) and read as a decimal number; anything that is then not a number (empty, two points, a
// "-" that is not in front) reads as 0. Thousands separators and currency signs thus vanish,
// and "1e5" reads as 15.
long double textToNumber(std::string_view text);

// True when `text` is written as a number, as a strict reader (qbsutil add) takes it: blanks
// around it, then at most one currency sign ("$" or the pound sign) and one "+" or "-" in either
// order, then digits with "," thousands separators before at most one ".", and at least one digit.
// "$1,234.50", "-12", "+.5" and "\x9c-3" are numbers; "abc", "1e5", "1.2.3", "12-" and "" are not.
bool isNumberText(std::string_view text);

// `n` right-aligned in `width` characters; `width` "*" characters when it does not fit.
std::string formatInteger(long long n, int width);

// `n` written with at least two characters: a leading "0" for 0..9.
std::string twoDigits(long long n);

}  // namespace qb
