/*
 * Converts between stored date text and astronomical day numbers, and names months and weekdays.
 * The two conversions share the classic formulas built on a year that starts in March. That puts
 * the leap day at the end of the counted year, so month lengths follow one rule. The functions
 * keep no state and can be called in any order.
 */
#include "core/values/DayNumber.h"

#include <array>
#include <cmath>

#include "core/values/ValueText.h"

namespace qb {
namespace {

// Entry 0 is the unknown month, so a month number indexes the table without an offset.
constexpr std::array<std::string_view, 13> kMonthNames = {
    "???",  "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

constexpr std::array<std::string_view, 7> kDayNames = {"Tuesday",  "Wednesday", "Thursday", "Friday",
                                                       "Saturday", "Sunday",    "Monday"};

// The first day number of the Gregorian calendar (15 October 1582 at noon).
constexpr long long kGregorianStart = 2299161;

}  // namespace

long double dateToDayNumber(std::string_view storedDate) {
  using valuetext::fieldNumber;
  using valuetext::slice;
  const auto s = valuetext::trimmed(storedDate);
  if (s.size() <= 7 || s.size() == 9) return 0;
  // The formula would give 1721117.5 here, the same number as 1 March of year 0, so this day is
  // answered separately.
  if (s == "02-29-0000") return 1721116.5L;
  long long month = fieldNumber(slice(s, 1, 2));
  const long long day = fieldNumber(slice(s, 4, 2));
  long long year = s.size() <= 8 ? fieldNumber(slice(s, 7, 2)) + 1900 : fieldNumber(slice(s, 7, 4));
  // January and February count as months 13 and 14 of the year before. 01-01-2000 becomes month 13
  // of 1999: 730134 + 428 + 1 - 13 + 1720994.5 = 2451544.5.
  if (month < 3) {
    year -= 1;
    month += 12;
  }
  // This tests the shifted year and month: January 1583 is month 13 of 1582 by now and still
  // passes through month > 10.
  const bool gregorian = year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day > 15)));
  long double b = 0;
  if (gregorian) {
    const long long a = year / 100;
    b = static_cast<long double>(2 - a + a / 4);
  }
  long double value = std::trunc(365.25L * static_cast<long double>(year)) +
                      std::trunc(30.6001L * static_cast<long double>(month + 1)) +
                      static_cast<long double>(day) + b + 1720994.5L;
  // The truncation above rounds the wrong way for January and February of year 0.
  if (value < 1721117) value -= 1;
  return value;
}

std::optional<CalendarDate> dayNumberToDate(long double dayNumber) {
  // The bound keeps the cast and the later products, such as 20 * b, within long long.
  if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > 1e15L) return std::nullopt;
  // Day numbers end in .5 at midnight, so adding half a day makes the whole part name the calendar
  // day.
  const long double shifted = dayNumber + 0.5L;
  long long z = static_cast<long long>(std::trunc(shifted));
  if (shifted - static_cast<long double>(z) >= 0.9998L) z += 1;
  // The classic conversion with its decimal constants written as exact fractions
  // (36524.25 = 146097/4, 365.25 = 1461/4, 30.6001 = 306001/10000); integer division truncates
  // toward zero like the real-number formula, without its rounding on the way.
  long long a = z;
  if (z >= kGregorianStart) {
    const long long alpha = (4 * z - 7468865) / 146097;  // trunc((z - 1867216.25) / 36524.25)
    a = z + 1 + alpha - alpha / 4;
  }
  const long long b = a + 1524;
  const long long c = (20 * b - 2442) / 7305;  // trunc((b - 122.1) / 365.25)
  const long long d = (1461 * c) / 4;          // trunc(365.25 * c)
  // For 2451544.5, z is 2451545, b 2453082, c 6715 and d 2452653; e is then 14, which yields day
  // 1, month 1, year 2000.
  const long long e = ((b - d) * 10000) / 306001;
  CalendarDate date;
  date.day = static_cast<int>(b - d - (306001 * e) / 10000);
  // Here e runs from 4 for March to 15 for February, so 14 and 15 wrap to January and February,
  // which belong to the following calendar year.
  date.month = static_cast<int>(e < 14 ? e - 1 : e - 13);
  date.year = date.month > 2 ? c - 4716 : c - 4715;
  return date;
}

std::string_view monthName(long long month) {
  if (month < 0 || month > 12) return {};
  return kMonthNames[static_cast<std::size_t>(month)];
}

std::string_view dayName(long long n) {
  // The second modulo brings negative remainders into 0..6, so -1 gives 6, "Monday", instead of an
  // index before the table.
  const long long remainder = ((n % 7) + 7) % 7;
  return kDayNames[static_cast<std::size_t>(remainder)];
}

}  // namespace qb
