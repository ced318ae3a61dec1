/*
 * Converts between durations, held as a number of days, and texts laid out by a picture such as
 * "###:mm:ss". The first part of a picture is the leading unit, which takes whatever the smaller
 * units do not hold, and its meaning follows from the part after it. Formatting, parsing and
 * validation are tested apart and then formatting and parsing as a pair, with the clock text at
 * the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/platform/Clock.h"
#include "core/values/TimeText.h"

namespace qb {
namespace {

// Durations are fractions of a day, so the expected values below are sums of these units.
constexpr long double kHour = 1.0L / 24;
constexpr long double kMinute = 1.0L / 1440;
constexpr long double kSecond = 1.0L / 86400;

// The part after the "#" slots decides the leading unit: days before "hh", hours before "mm",
// minutes before "ss". So 1.5625 days is 1 day 13:30 with "###:hh:mm" but 37:30 with "####:mm", as
// 24 + 13 hours go into the leading unit. A leading unit too long for its slots turns into
// asterisks.
TEST(FormatDuration, FollowsThePicture) {
  const struct {
    long double days;
    std::string picture;
    std::string expected;
  } cases[] = {
      {1.5625L, "###:hh:mm", "  1:13:30"},
      {1.5625L, "####:mm", "  37:30"},
      {0, "#####:hh:mm:ss", "    0:00:00:00"},
      {0, "", "    0:00:00:00"},  // no picture: the default one
      {0, "###:mm:ss", "  0:00:00"},
      {kHour + 30 * kMinute, "###:mm:ss", "  1:30:00"},
      {90 * kSecond, "###:ss", "  1:30"},
      {1, "####:ss", "1440:00"},
      {1, "###:ss", "***:00"},  // the leading unit does not fit
      {2.25L, "###:hh", "  2:06"},
      {2.25L + 30 * kMinute, "#####:hh:mm", "    2:06:30"},
      {3 + kHour + 2 * kMinute + 3 * kSecond, "#####:hh:mm:ss", "    3:01:02:03"},
      {1000, "##:hh", "**:00"},
      {1e20L, "###:mm:ss", "***:**:**"},
      // Seconds are rounded; 23:59:59.9 carries into the next day instead of showing 24 hours.
      {0.9999999L, "###:hh:mm:ss", "  1:00:00:00"},
      {29.6L * kSecond, "#:mm:ss", "0:00:30"},
      // Negative durations carry their sign before the leading unit.
      {-(kHour + 30 * kMinute), "####:mm", "  -1:30"},
      {-30 * kMinute, "####:mm", "  -0:30"},
      {-1.5L, "###:hh:mm", " -1:12:00"},
      {-0.1L * kSecond, "###:mm:ss", "  0:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.days) << " [" << c.picture << "]");
    EXPECT_EQ(formatDuration(c.days, c.picture), c.expected);
  }
}

// The text is right-aligned to the picture before its parts are read, so "1:30" and "  1:30" mean
// the same under "####:mm". A minus applies to the whole duration, not just the leading unit:
// "-1:30" is minus 90 minutes. Empty text reads as zero.
TEST(ParseDuration, ReadsLeadingUnitAndParts) {
  const struct {
    std::string text;
    std::string picture;
    long double expected;
  } cases[] = {
      {"  1:13:30", "###:hh:mm", 1 + 13 * kHour + 30 * kMinute},
      {"  37:30", "####:mm", 37 * kHour + 30 * kMinute},
      {"1:30", "####:mm", kHour + 30 * kMinute},  // padded on the left first
      {"09:05:03", "##:mm:ss", 9 * kHour + 5 * kMinute + 3 * kSecond},
      {"  1:30", "###:ss", kMinute + 30 * kSecond},
      {"    0:01:00:00", "", kHour},
      {"  -1:30", "####:mm", -(kHour + 30 * kMinute)},
      {"", "###:mm:ss", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.text + "] with [" + c.picture + "]");
    // Fractions such as 1/24 have no exact binary form, so the results are compared within a
    // tolerance far below one second.
    EXPECT_NEAR(static_cast<double>(parseDuration(c.text, c.picture)), static_cast<double>(c.expected),
                1e-12);
  }
}

// Formatting and reading back gives the duration to the smallest unit the picture shows.
TEST(ParseDuration, RoundTripsWithFormatDuration) {
  const struct {
    std::string picture;
    long long unitSeconds;
  } pictures[] = {{"#####:mm:ss", 1}, {"#####:mm", 60},    {"#####:ss", 1},
                  {"#####:hh", 3600}, {"#####:hh:mm", 60}, {"#####:hh:mm:ss", 1}};
  for (const auto& p : pictures) {
    // The step 997 shares no factor with 60 or 24, so the smaller units keep changing from one
    // pass to the next. The start at -500 gives a negative value whose leading unit can be zero:
    // 500 seconds back is "-0:08:20" with "#####:mm:ss", and the sign must survive the reading.
    for (long long units = -500; units <= 200000; units += 997) {
      const long double days = static_cast<long double>(units * p.unitSeconds) / 86400;
      const std::string text = formatDuration(days, p.picture);
      SCOPED_TRACE(p.picture + " " + text);
      // The text has to fill the picture exactly, since the parts are found by position.
      EXPECT_EQ(text.size(), p.picture.size());
      EXPECT_NEAR(static_cast<double>(parseDuration(text, p.picture)), static_cast<double>(days), 1e-9);
    }
  }
}

// The smaller units have fixed limits, 59 for minutes and seconds and 23 for hours after days,
// while the leading unit is bounded by its slots alone: 99 hours pass, 24 hours after a day do
// not. The colons must also stand where the picture has them, and the leading unit needs a digit.
TEST(IsValidTime, UnitsInRangeLeadingUnitFree) {
  const struct {
    std::string text;
    std::string picture;
    bool valid;
  } cases[] = {
      {"  1:30:00", "###:mm:ss", true},       {" 99:59:59", "###:mm:ss", true},
      {"  1:60:00", "###:mm:ss", false},      {"  1:30:60", "###:mm:ss", false},
      {"  0:23:59:59", "###:hh:mm:ss", true}, {"  1:24:00:00", "###:hh:mm:ss", false},
      {"  -1:30", "####:mm", true},           {"  a:30:00", "###:mm:ss", false},
      {"  1:3x:00", "###:mm:ss", false},      {"   :30:00", "###:mm:ss", false},
      {"  1:30", "###:mm:ss", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.text + "] with [" + c.picture + "]");
    EXPECT_EQ(isValidTime(c.text, c.picture), c.valid);
  }
}

TEST(NowText, ReadsTheClock) {
  // A fixed clock makes the text predictable; 9, 5 and 3 show that single digits are padded with a
  // zero.
  FixedClock clock({2026, 3, 7, 9, 5, 3});
  EXPECT_EQ(nowText(clock), "09:05:03");
  clock.set({2026, 3, 7, 23, 59, 0});
  EXPECT_EQ(nowText(clock), "23:59:00");
  // Without a clock argument the time is not known in advance, so just the shape and the ranges
  // are checked.
  EXPECT_TRUE(isValidTime(nowText(), "##:mm:ss"));
}

}  // namespace
}  // namespace qb
