#include "core/values/DateText.h"

#include <array>

#include "core/values/DayNumber.h"
#include "core/values/NumberText.h"
#include "core/values/ValueText.h"

namespace qb {
namespace {

using valuetext::slice;

std::string yearText(long long year) {
  // Four characters come back in either case, so the date keeps its width of 10; year 7 gives
  // 0007.
  if (year < 0 || year > 9999) return "****";
  return valuetext::padLeft(std::to_string(year), 4, '0');
}

// The last character stays even if it is a zero, so 00 gives 0 and not an empty text.
std::string withoutLeadingZeros(std::string_view s) {
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  return std::string(s);
}

bool isLeapYear(long long year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInMonth(long long month, long long year) {
  // Entry 0 is there so that the month number is the index; the caller must have ruled out months
  // above 12. February is answered before the table is read.
  constexpr std::array<int, 13> kDays = {31, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) return isLeapYear(year) ? 29 : 28;
  return kDays[static_cast<std::size_t>(month)];
}

// A month or day field: two digits or "??".
bool isDateField(std::string_view s) { return s == "??" || (s.size() == 2 && valuetext::allDigits(s)); }

}  // namespace

std::string dayNumberToText(long double dayNumber) {
  // Day number 0 is the empty date, written as ten blanks; a number with no date gives asterisks
  // instead.
  if (dayNumber == 0) return std::string(10, ' ');
  const auto date = dayNumberToDate(dayNumber);
  if (!date) return "**-**-****";
  return twoDigits(date->month) + "-" + twoDigits(date->day) + "-" + yearText(date->year);
}

std::string displayDate(std::string_view storedDate, char formatLetter, bool usDates) {
  if (valuetext::trimmed(storedDate).empty()) return std::string(storedDate);
  const std::string mm(slice(storedDate, 1, 2));
  const std::string dd(slice(storedDate, 4, 2));
  const std::string yyyy(slice(storedDate, 7, 4));
  const std::string day = withoutLeadingZeros(dd);
  const std::string year = withoutLeadingZeros(yyyy);
  std::string month(monthName(valuetext::fieldNumber(mm)));
  if (month.empty() || !(mm == "??" || valuetext::allDigits(mm))) month = "???";
  const std::string mon = month.substr(0, 3);
  switch (formatLetter) {
    case 'A':
      return usDates ? std::string(storedDate) : dd + "." + mm + "." + yyyy;
    case 'B':
      return mm + (usDates ? "-" : ".") + yyyy;
    case 'C':
      return day + " " + mon + " " + year;
    case 'D':
      return mon + " " + year;
    case 'E':
      return month + " " + day + ", " + year;
    case 'F':
      return month + ", " + year;
    default:
      return std::string(storedDate);
  }
}

// Room for the longest text of each format: C needs 2+1+3+1+4 = 11 for a day, short month and
// year, and E needs 18 for a nine-letter month, as in September 25, 2024.
int dateDisplayWidth(char formatLetter) {
  switch (formatLetter) {
    case 'B':
      return 7;
    case 'C':
      return 11;
    case 'D':
      return 8;
    case 'E':
      return 18;
    case 'F':
      return 15;
    default:
      return 10;
  }
}

bool isValidDate(std::string_view date) {
  if (valuetext::trimmed(date).empty()) return true;
  if (date.size() < 7 || date[2] != '-' || date[5] != '-') return false;
  const auto mm = slice(date, 1, 2);
  const auto dd = slice(date, 4, 2);
  const auto yyyy = date.substr(6);
  // The year may have any length from 1 to 18 digits; the upper limit keeps it within a long long.
  if (!isDateField(mm) || !isDateField(dd) || !valuetext::allDigits(yyyy) || yyyy.size() > 18) return false;
  const long long month = valuetext::fieldNumber(mm);
  const long long day = valuetext::fieldNumber(dd);
  const long long year = valuetext::fieldNumber(yyyy);
  const long long lowest = dd == "??" ? 0 : 1;
  if (month == 0) return mm == "??" && day >= lowest && day <= 31;
  if (month > 12) return false;
  return day >= lowest && day <= daysInMonth(month, year);
}

// Returns a valid date unchanged and turns an invalid one into the first day of the following
// month: 02-30-2024 becomes 03-01-2024, and 12-32-2024 becomes 01-01-2025.
std::string moveToMonthStart(std::string_view date) {
  if (isValidDate(date)) return std::string(date);
  long long month = valuetext::fieldNumber(slice(date, 1, 2)) + 1;
  std::string year(date.size() > 6 ? date.substr(6) : std::string_view());
  if (month > 12) {
    month = 1;
    // The raised year is padded to its old length, so 0099 becomes 0100. A year that is not all
    // digits, or is too long to convert, stays as it is.
    if (valuetext::allDigits(year) && year.size() <= 18)
      year = valuetext::padLeft(std::to_string(valuetext::fieldNumber(year) + 1), year.size(), '0');
  }
  return twoDigits(month) + "-01-" + year;
}

std::string todayText(const Clock& clock) {
  // The clock is read once, so day, month and year belong to the same moment even around midnight.
  const LocalDateTime now = clock.now();
  return twoDigits(now.month) + "-" + twoDigits(now.day) + "-" + yearText(now.year);
}

}  // namespace qb
