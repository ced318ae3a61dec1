#pragma once

// The two directions between a field's value (a number) and its stored text. Numeric values are
// laid into the field's picture (or, in the General format, shown with as many decimals as fit),
// dates are stored as "mm-dd-yyyy" and read as day numbers, durations follow the Time picture.

#include <string>
#include <string_view>

#include "core/values/FieldType.h"

namespace qb {

// The stored text of value `x` for a field of `type` with `picture` and `width`: empty for
// Character and Extended; for Numeric General (empty picture) the number with up to 11 decimals,
// right-aligned in `width`, decimals cut from the right when too long and `width` "*" when the
// whole part does not fit; for other Numeric pictures the number laid into the picture; for
// Date the "mm-dd-yyyy" of day number `x` (blanks for 0); for Time the duration in the picture.
std::string formatValue(long double x, FieldType type, std::string_view picture, int width);

// The value of a stored or typed text: the number it reads as for Character, Extended and
// Numeric (see textToNumber), the day number for Date, the duration in days for Time.
long double parseValue(std::string_view text, FieldType type, std::string_view picture);

}  // namespace qb
