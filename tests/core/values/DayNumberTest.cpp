#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/values/DateText.h"
#include "core/values/DayNumber.h"

namespace qb {
namespace {

// An independent calendar: plain day counting in the proleptic Julian and Gregorian calendars,
// anchored at 1 January of year 0 (day numbers 1721057.5 and 1721059.5 respectively).
struct Ymd {
  int year;
  int month;
  int day;
};

bool julianLeap(int y) { return y % 4 == 0; }
bool gregorianLeap(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int monthLength(int y, int m, bool gregorian) {
  static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && (gregorian ? gregorianLeap(y) : julianLeap(y))) return 29;
  return kLengths[m - 1];
}

long double countedDayNumber(Ymd date, bool gregorian) {
  long double n = gregorian ? 1721059.5L : 1721057.5L;
  for (int y = 0; y < date.year; ++y) n += (gregorian ? gregorianLeap(y) : julianLeap(y)) ? 366 : 365;
  for (int m = 1; m < date.month; ++m) n += monthLength(date.year, m, gregorian);
  return n + date.day - 1;
}

void nextDay(Ymd& date, bool gregorian) {
  if (++date.day > monthLength(date.year, date.month, gregorian)) {
    date.day = 1;
    if (++date.month > 12) {
      date.month = 1;
      ++date.year;
    }
  }
}

std::string stored(Ymd date) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

// Every day of the years around the edges of the calendar and of the reform; every 13th day
// elsewhere, which still meets every day of the month and of the week in every century.
bool checkedDay(Ymd date, long long dayIndex) {
  const int y = date.year;
  const bool edge =
      y <= 4 || (y >= 1580 && y <= 1585) || (y >= 1899 && y <= 1901) || (y >= 1999 && y <= 2001) || y >= 9998;
  return edge || dayIndex % 13 == 0;
}

bool before(Ymd a, Ymd b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

TEST(DayNumber, KnownValues) {
  EXPECT_EQ(dateToDayNumber("01-01-2000"), 2451544.5L);
  EXPECT_EQ(dateToDayNumber("03-01-0000"), 1721117.5L);
  EXPECT_EQ(dateToDayNumber("02-29-0000"), 1721116.5L);
  EXPECT_EQ(dateToDayNumber("02-28-0000"), 1721115.5L);
  EXPECT_EQ(dateToDayNumber("01-01-0000"), 1721057.5L);
  EXPECT_EQ(dateToDayNumber("10-04-1582"), 2299159.5L);
  // Up to 15 October 1582 inclusive the Julian rule applies, from the 16th the Gregorian one.
  EXPECT_EQ(dateToDayNumber("10-15-1582"), 2299170.5L);
  EXPECT_EQ(dateToDayNumber("10-16-1582"), 2299161.5L);
}

TEST(DayNumber, ShortAndOddLengths) {
  EXPECT_EQ(dateToDayNumber("07-04-90"), dateToDayNumber("07-04-1990"));  // 8 characters: 19yy
  EXPECT_EQ(dateToDayNumber("07-04-199"), 0);                             // 9 characters
  EXPECT_EQ(dateToDayNumber("07-04-1"), 0);
  EXPECT_EQ(dateToDayNumber(""), 0);
  EXPECT_EQ(dateToDayNumber("          "), 0);  // the empty date
}

// Dates from year 0 to 9999 (see checkedDay), against the counted calendar: Julian up to 15 October 1582
// inclusive, Gregorian after it.
TEST(DayNumber, MatchesCountedCalendarOnBothSidesOfTheReform) {
  const Ymd lastJulian{1582, 10, 15};
  Ymd date{0, 1, 1};
  long double expected = countedDayNumber(date, false);
  int failures = 0;
  long long dayIndex = 0;
  for (; !before(lastJulian, date); nextDay(date, false), expected += 1, ++dayIndex)
    if (checkedDay(date, dayIndex) && dateToDayNumber(stored(date)) != expected && ++failures < 5)
      ADD_FAILURE() << stored(date);
  date = {1582, 10, 16};
  expected = countedDayNumber(date, true);
  EXPECT_EQ(expected, 2299161.5L);
  for (; date.year <= 9999; nextDay(date, true), expected += 1, ++dayIndex)
    if (checkedDay(date, dayIndex) && dateToDayNumber(stored(date)) != expected && ++failures < 5)
      ADD_FAILURE() << stored(date);
  EXPECT_EQ(failures, 0);
}

// Day numbers from 1 January of year 0 to 31 December 9999 back to its date: Julian dates
// before day 2299160.5, Gregorian from 15 October 1582 on.
TEST(DayNumber, BackToDateMatchesCountedCalendar) {
  Ymd date{0, 1, 1};
  long double x = 1721057.5L;
  bool gregorian = false;
  int failures = 0;
  long long dayIndex = 0;
  for (; date.year <= 9999; x += 1, ++dayIndex) {
    if (checkedDay(date, dayIndex) && dayNumberToText(x) != stored(date) && ++failures < 5)
      ADD_FAILURE() << stored(date);
    if (!gregorian && date.year == 1582 && date.month == 10 && date.day == 4) {
      gregorian = true;
      date.day = 15;
    } else {
      nextDay(date, gregorian);
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(x, countedDayNumber({10000, 1, 1}, true));
}

TEST(DayNumber, FractionsOfADay) {
  const long double newYear2000 = 2451544.5L;
  EXPECT_EQ(dayNumberToText(newYear2000 + 0.5L), "01-01-2000");
  EXPECT_EQ(dayNumberToText(newYear2000 + 0.9997L), "01-01-2000");
  EXPECT_EQ(dayNumberToText(newYear2000 + 0.99985L), "01-02-2000");  // 0.9998 or more: next day
}

TEST(DayNumber, OutOfRange) {
  EXPECT_EQ(dayNumberToText(0), "          ");
  EXPECT_EQ(dayNumberToText(countedDayNumber({10000, 1, 1}, true)), "01-01-****");
  EXPECT_EQ(dayNumberToText(1e16L), "**-**-****");
  EXPECT_FALSE(dayNumberToDate(std::nanl("")).has_value());
}

// 15 October 1582 is read by the Julian rule, so it is the same day as Gregorian 25 October.
TEST(DayNumber, FifteenthOfOctober1582ReadsAsJulian) {
  EXPECT_EQ(dayNumberToText(dateToDayNumber("10-15-1582")), "10-25-1582");
  EXPECT_EQ(dayNumberToText(dateToDayNumber("10-16-1582")), "10-16-1582");
}

TEST(DayNumber, NamesOfMonthsAndDays) {
  EXPECT_EQ(monthName(0), "?\??");
  EXPECT_EQ(monthName(1), "January");
  EXPECT_EQ(monthName(12), "December");
  EXPECT_EQ(monthName(13), "");
  EXPECT_EQ(dayName(static_cast<long long>(dateToDayNumber("01-01-2000") - 0.5L)), "Saturday");
  EXPECT_EQ(dayName(static_cast<long long>(dateToDayNumber("07-04-1990") - 0.5L)), "Wednesday");
  EXPECT_EQ(dayName(static_cast<long long>(dateToDayNumber("10-16-1582") - 0.5L)), "Saturday");
  EXPECT_EQ(dayName(0), "Tuesday");
  EXPECT_EQ(dayName(-1), "Monday");
}

}  // namespace
}  // namespace qb
