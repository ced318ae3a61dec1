#pragma once

// Durations as text. A Time value is a duration in days; its text follows the field's picture:
// the leading unit (hours, minutes or days) right-aligned in the "#" part before the first ":",
// then two digits per unit after each ":" (":hh", ":mm", ":ss"). A negative duration carries a
// "-" before its leading unit and counts negative as a whole.

#include <string>
#include <string_view>

#include "core/platform/Clock.h"

namespace qb {

// The picture used where a Time value has none: "#####:hh:mm:ss".
inline constexpr std::string_view kDefaultTimePicture = "#####:hh:mm:ss";

// The text of duration `days` for a Time picture (empty: the default picture); seconds are
// rounded to the nearest, halves to even. A leading unit that does not fit shows as "*".
std::string formatDuration(long double days, std::string_view picture);

// The duration a text stands for under a Time picture (empty: the default picture): the leading
// number in days, hours or minutes, plus the two-digit units where the picture has "h", "m", "s".
long double parseDuration(std::string_view text, std::string_view picture);

// Whether a normalised duration text fits its picture: the leading unit is blanks, an optional
// "-" and digits; at each "h", "m", "s" of the picture stand two digits, hours at most 23 and
// minutes and seconds at most 59. The leading unit is not limited.
bool isValidTime(std::string_view text, std::string_view picture);

// The time of day as "hh:mm:ss".
std::string nowText(const Clock& clock = systemClock());

}  // namespace qb
