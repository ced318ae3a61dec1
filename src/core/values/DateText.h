#pragma once

// Dates as text. A stored date is "mm-dd-yyyy" (month first whatever the date setting), blanks
// when empty; month or day may be "??" when unknown.

#include <string>
#include <string_view>

#include "core/platform/Clock.h"

namespace qb {

// The stored text of a day number: ten blanks for 0, otherwise "mm-dd-yyyy", with "****" for a
// year outside 0..9999 and "**-**-****" for a value that is no date at all.
std::string dayNumberToText(long double dayNumber);

// The display text of a stored date in date format `formatLetter` (A-F): A "mm-dd-yyyy" (U.S.A.)
// or "dd.mm.yyyy"; B "mm-yyyy" or "mm.yyyy"; C "4 Jul 1990"; D "Jul 1990"; E "July 4, 1990";
// F "July, 1990". A blank stored date is returned unchanged; so is any date for another letter.
std::string displayDate(std::string_view storedDate, char formatLetter, bool usDates);

// The width of the longest display text of a date format (A-F: 10, 7, 11, 8, 18, 15); 10 for any
// other letter.
int dateDisplayWidth(char formatLetter);

// Whether "mm-dd-yyyy" is a date: blank, or month 1-12 and a day that month has (29 February only
// in a leap year of the Gregorian rule), where "??" may stand for an unknown month (any day up
// to 31 then) or day. Month and day must be two digits or "??", the year digits only.
bool isValidDate(std::string_view date);

// After month or year arithmetic: an invalid "mm-dd-yyyy" (31 April) becomes the first of the
// next month (01 May; December rolls into January of the next year). Valid dates are unchanged.
std::string moveToMonthStart(std::string_view date);

// Today as "mm-dd-yyyy".
std::string todayText(const Clock& clock = systemClock());

}  // namespace qb
