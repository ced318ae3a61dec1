/*
 * Converts durations in days to text under a Time picture and back, and checks such texts. Each of
 * these first reduces the picture to a TimeLayout, whose first colon and following unit letter
 * decide whether days, hours or minutes lead. Formatting splits the value into whole days and
 * rounded seconds, then folds larger units into the leading one; parsing reads the same columns
 * and sums fractions of a day.
 */
#include "core/values/TimeText.h"

#include <cmath>

#include "core/values/NumberText.h"
#include "core/values/ValueText.h"

namespace qb {
namespace {

// A Time picture and the facts the formats read from it.
struct TimeLayout {
  // Views the caller's text or the default constant, so a layout must not outlive the call that
  // makes it.
  std::string_view picture;
  std::size_t colon = 0;  // 1-based position of the first ":"
  char next = 'h';        // the unit after the first ":"
  char last = 's';
};

TimeLayout layoutOf(std::string_view picture) {
  const auto usable = [](std::string_view p) {
    const auto colon = p.find(':');
    return colon != std::string_view::npos && colon + 1 < p.size() &&
           (p[colon + 1] == 'h' || p[colon + 1] == 'm' || p[colon + 1] == 's');
  };
  // A picture without a readable unit behaves like the default one.
  if (!usable(picture)) picture = kDefaultTimePicture;
  TimeLayout layout;
  layout.picture = picture;
  layout.colon = picture.find(':') + 1;
  // The 1-based colon position is also the 0-based index of the character after it: in
  // "#####:hh:mm:ss" colon is 6 and picture[6] is 'h'.
  layout.next = picture[layout.colon];
  layout.last = picture.back();
  return layout;
}

// The leading unit right-aligned in `width`, "*" when it does not fit.
std::string leadingText(bool negative, long long value, std::size_t width) {
  const std::string text = (negative ? "-" : "") + std::to_string(value);
  if (text.size() > width) return std::string(width, '*');
  return valuetext::padLeft(text, width);
}

constexpr long double kLargestDuration = 1e15L;  // days; beyond it the leading unit overflows

}  // namespace

std::string formatDuration(long double days, std::string_view picture) {
  const TimeLayout layout = layoutOf(picture);
  const std::size_t leadWidth = layout.colon - 1;
  const long double magnitude = std::fabs(days);
  // This must come before the casts below, as converting NaN or infinity to an integer is
  // undefined. Under the limit the largest product is 1e15 * 1440 = 1.44e18 minutes, which fits a
  // 64-bit long long.
  if (!std::isfinite(magnitude) || magnitude >= kLargestDuration) {
    std::string stars(layout.picture);
    for (char& c : stars)
      if (c != ':') c = '*';
    return stars;
  }
  long long wholeDays = static_cast<long long>(std::trunc(magnitude));
  long long secs = static_cast<long long>(std::nearbyint((magnitude - std::trunc(magnitude)) * 86400));
  if (secs >= 86400) {  // 23:59:59.6 rounds up into the next day
    ++wholeDays;
    secs -= 86400;
  }
  // Decided after rounding, so -0.000001 days (about -0.09 seconds) becomes a plain zero without a
  // minus.
  const bool negative = days < 0 && (wholeDays > 0 || secs > 0);
  // With minutes leading, hours stay 0 so that all seconds of the day flow into minutes: half a
  // day under "###:ss" is 43200 seconds, shown as "720:00".
  long long hours = layout.next == 's' ? 0 : secs / 3600;
  secs -= hours * 3600;
  long long minutes = secs / 60;
  const long long seconds = secs - minutes * 60;
  if (layout.next == 'm') hours += wholeDays * 24;
  if (layout.next == 's') minutes += wholeDays * 1440;

  std::string text;
  if (layout.next == 's') {
    text = leadingText(negative, minutes, leadWidth);
  } else if (layout.next == 'm') {
    text = leadingText(negative, hours, leadWidth) + ":" + twoDigits(minutes);
  } else {
    text = leadingText(negative, wholeDays, leadWidth) + ":" + twoDigits(hours);
    if (layout.last != 'h') text += ":" + twoDigits(minutes);
  }
  if (layout.last == 's') text += ":" + twoDigits(seconds);
  return text;
}

long double parseDuration(std::string_view text, std::string_view picture) {
  const TimeLayout layout = layoutOf(picture);
  // Padding to the picture's length lines the columns up: "1:12:00:00" gains four blanks, the lead
  // is then "    1" and the hours "12", giving 1 + 12/24 = 1.5 days.
  const std::string padded = valuetext::padLeft(text, layout.picture.size());
  const long double divisor = layout.next == 'h' ? 1 : layout.next == 'm' ? 24 : 1440;
  const long double lead = textToNumber(valuetext::slice(padded, 1, layout.colon - 1));
  long double value = std::fabs(lead) / divisor;
  constexpr struct {
    char letter;
    long double perDay;
  } kUnits[] = {{'h', 24}, {'m', 1440}, {'s', 86400}};
  for (const auto& unit : kUnits) {
    const auto at = layout.picture.find(unit.letter);
    if (at != std::string_view::npos)
      value += textToNumber(valuetext::slice(padded, at + 1, 2)) / unit.perDay;
  }
  // The sign goes on the finished sum, so "-1:12:00:00" is -1.5 and not -0.5. signbit also sees a
  // negative zero, which a comparison with 0 would miss.
  return std::signbit(lead) ? -value : value;
}

bool isValidTime(std::string_view text, std::string_view picture) {
  const TimeLayout layout = layoutOf(picture);
  std::string_view lead = text.substr(0, std::min(text.size(), layout.colon - 1));
  while (!lead.empty() && lead.front() == ' ') lead.remove_prefix(1);
  if (!lead.empty() && lead.front() == '-') lead.remove_prefix(1);
  // allDigits refuses an empty text, so a blank lead or a lone "-" fails wherever the picture has
  // a leading part.
  if (layout.colon > 1 && !valuetext::allDigits(lead)) return false;
  constexpr struct {
    char letter;
    long long highest;
  } kUnits[] = {{'h', 23}, {'m', 59}, {'s', 59}};
  for (const auto& unit : kUnits) {
    const auto at = layout.picture.find(unit.letter);
    if (at == std::string_view::npos) continue;
    // The text is not padded here, so it must already stand in the picture's columns; a slice cut
    // short by the end of the text fails the size test.
    const auto digits = valuetext::slice(text, at + 1, 2);
    if (digits.size() != 2 || !valuetext::allDigits(digits)) return false;
    if (valuetext::fieldNumber(digits) > unit.highest) return false;
  }
  return true;
}

std::string nowText(const Clock& clock) {
  const LocalDateTime now = clock.now();
  return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

}  // namespace qb
