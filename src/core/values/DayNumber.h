#pragma once

// Day numbers: a date's value is its astronomical (Julian) day number at midnight, a number
// ending in .5 (1 January 2000 is 2451544.5); 0 stands for the empty date. Stored dates up to
// 15 October 1582 inclusive count in the Julian calendar, later ones in the Gregorian.

#include <optional>
#include <string_view>

namespace qb {

struct CalendarDate {
  long long year = 0;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// The day number of a stored date "mm-dd-yyyy" (surrounding blanks ignored), or of the short form
// "mm-dd-yy" read as 19yy. Texts of any other length than 8 or 10 and more, and in particular the
// blank date, give 0. Month and day are not checked; "02-29-0000" has its own number 1721116.5.
long double dateToDayNumber(std::string_view storedDate);

// The calendar date of a day number (Julian calendar before day 2299161, Gregorian from it); a
// fraction of 0.9998 of a day or more past midnight counts as the next day. Nothing for a value
// that is not finite or lies beyond 10^15 days.
std::optional<CalendarDate> dayNumberToDate(long double dayNumber);

// "January" .. "December" for 1..12, "???" for 0, empty otherwise.
std::string_view monthName(long long month);

// The name of weekday `n` modulo 7, counting from "Tuesday" at 0; the weekday of day number x
// is dayName(trunc(x - 0.5)).
std::string_view dayName(long long n);

}  // namespace qb
