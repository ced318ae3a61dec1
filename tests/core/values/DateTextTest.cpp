/*
 * Checks the functions for dates held as ten-character texts, month first, with question marks for
 * unknown parts and blanks for an empty date. Tables of inputs and results cover display, validity
 * and the repair of impossible days. Today's text is tested against a fixed clock, so its result
 * does not change with the day.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/platform/Clock.h"
#include "core/values/DateText.h"

namespace qb {
namespace {

// The setting changes only A and B; the formats with month names read the same in both. Day 4
// loses its leading zero in C and E.
TEST(DisplayDate, EveryFormatInBothSettings) {
  const struct {
    char letter;
    std::string us;
    std::string international;
  } cases[] = {
      {'A', "07-04-1990", "04.07.1990"},     {'B', "07-1990", "07.1990"},
      {'C', "4 Jul 1990", "4 Jul 1990"},     {'D', "Jul 1990", "Jul 1990"},
      {'E', "July 4, 1990", "July 4, 1990"}, {'F', "July, 1990", "July, 1990"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    EXPECT_EQ(displayDate("07-04-1990", c.letter, true), c.us);
    EXPECT_EQ(displayDate("07-04-1990", c.letter, false), c.international);
  }
}

TEST(DisplayDate, WidestTextsGiveTheDisplayWidths) {
  const char* widest = "09-30-1990";  // September has the longest name
  for (char letter : std::string("ABCDEF")) {
    SCOPED_TRACE(letter);
    EXPECT_EQ(static_cast<int>(displayDate(widest, letter, true).size()), dateDisplayWidth(letter));
  }
  // "September 30, 1990" has 9 + 1 + 3 + 1 + 4 = 18 characters.
  EXPECT_EQ(dateDisplayWidth('E'), 18);
}

TEST(DisplayDate, BlankAndUnknownParts) {
  for (char letter : std::string("ABCDEF")) {
    SCOPED_TRACE(letter);
    EXPECT_EQ(displayDate("          ", letter, true), "          ");
    EXPECT_EQ(displayDate("          ", letter, false), "          ");
  }
  EXPECT_EQ(displayDate("?\?-15-1990", 'C', true), "15 ?\?? 1990");
  EXPECT_EQ(displayDate("?\?-15-1990", 'E', true), "?\?? 15, 1990");
  // Year 0005 loses its zeros in a format with a month name but keeps them in the numeric one
  // below.
  EXPECT_EQ(displayDate("03-?\?-0005", 'E', true), "March ?\?, 5");
  EXPECT_EQ(displayDate("03-?\?-0005", 'A', false), "?\?.03.0005");
}

// Unknown parts are judged leniently: a day without a month may go up to 31. A part that is only
// half unknown, such as ?1, is refused.
TEST(IsValidDate, Table) {
  const struct {
    const char* date;
    bool valid;
  } cases[] = {
      {"02-29-1992", true},   {"02-29-1993", false}, {"02-29-1900", false},
      {"02-29-2000", true},   {"02-29-0000", true},  {"04-30-1990", true},
      {"04-31-1990", false},  {"12-31-9999", true},  {"01-01-0000", true},
      {"01-00-1990", false},  {"01-32-1990", false}, {"13-01-1990", false},
      {"00-10-1990", false},  {"?\?-31-1990", true}, {"?\?-?\?-1990", true},
      {"?\?-32-1990", false}, {"02-?\?-1993", true}, {"", true},
      {"          ", true},   {"1a-05-1990", false}, {"?1-05-1990", false},
      {"01-05-19x0", false},  {"01/05/1990", false}, {"01-05-", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(isValidDate(c.date), c.valid);
  }
}

TEST(MoveToMonthStart, InvalidDayMovesToFirstOfNextMonth) {
  EXPECT_EQ(moveToMonthStart("02-31-1990"), "03-01-1990");
  EXPECT_EQ(moveToMonthStart("04-31-1990"), "05-01-1990");
  EXPECT_EQ(moveToMonthStart("02-29-1993"), "03-01-1993");
  EXPECT_EQ(moveToMonthStart("02-29-1992"), "02-29-1992");
  EXPECT_EQ(moveToMonthStart("01-31-1990"), "01-31-1990");
  // Leaving December carries into the year as well.
  EXPECT_EQ(moveToMonthStart("12-32-1999"), "01-01-2000");
}

TEST(TodayText, ReadsTheClock) {
  FixedClock clock({2026, 3, 7, 9, 5, 3});
  EXPECT_EQ(todayText(clock), "03-07-2026");
  // A year below 1000 is filled to four digits.
  clock.set({5, 12, 31, 23, 59, 59});
  EXPECT_EQ(todayText(clock), "12-31-0005");
  // Only validity can be checked here, as the value depends on the day.
  EXPECT_TRUE(isValidDate(todayText()));  // the system clock
}

}  // namespace
}  // namespace qb
