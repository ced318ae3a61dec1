#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/values/NumberText.h"

namespace qb {
namespace {

struct FormatNumberCase {
  long double x;
  int width;
  int decimals;
  std::string expected;
};

TEST(FormatNumber, WritesFixedNotationRightAligned) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const FormatNumberCase cases[] = {
      {1234.5L, 10, 2, "   1234.50"},
      {1234.5L, 3, 2, "***"},  // too wide: all asterisks
      {-34.5L, 8, 2, "  -34.50"},
      {-5, 2, 0, "-5"},
      {-50, 2, 0, "**"},  // the sign counts
      {42, 5, 0, "   42"},
      {2.5L, 3, 0, "  2"},  // halves to even
      {3.5L, 3, 0, "  4"},
      {0.125L, 5, 2, " 0.12"},
      {-0.001L, 6, 2, "  0.00"},  // no sign on a zero
      {-0.0L, 4, 1, " 0.0"},
      {0.1L, 10, -1, "       0.1"},  // as many decimals as needed
      {100, 5, -1, "  100"},
      {1.0L / 3, 15, -1, "  0.33333333333"},  // at most 11
      {-2.75L, 6, -1, " -2.75"},
      {1e20L, 24, -1, "   100000000000000000000"},
      // Digits beyond the 18 a long double holds are zeros, not binary noise.
      {1234.57L, 23, 18, "1234.570000000000000000"},
      {-1234.57L, 24, 18, "-1234.570000000000000000"},
      {1234567890.1L, 22, 11, "1234567890.10000000000"},
      {1234567890.1L, 20, -1, "        1234567890.1"},
      {0.1L, 22, 20, "0.10000000000000000000"},
      {123456789012345678901.0L, 21, 0, "123456789012345679000"},
      {1e300L, 39, -1, std::string(39, '*')},
      {inf, 5, 2, "*****"},
      {std::nanl(""), 4, -1, "****"},
      {5, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x=" << static_cast<double>(c.x) << " width=" << c.width
                                    << " decimals=" << c.decimals);
    EXPECT_EQ(formatNumber(c.x, c.width, c.decimals), c.expected);
  }
}

TEST(FormatNumber, LargestNumbersStillGiveAsterisks) {
  EXPECT_EQ(formatNumber(std::numeric_limits<long double>::max(), 26, 18), std::string(26, '*'));
  EXPECT_EQ(formatNumber(-std::numeric_limits<long double>::max(), 39, -1), std::string(39, '*'));
  // Width and decimals beyond any text of the system are bounded rather than allocated.
  EXPECT_EQ(formatNumber(1, 100000, 100000).size(), 255u);
}

TEST(TextToNumber, KeepsOnlySignPointAndDigits) {
  const struct {
    const char* text;
    long double expected;
  } cases[] = {
      {"1e5", 15},
      {"$1,234.5", 1234.5L},
      {"\x9c 7.25", 7.25L},
      {" -12.50 ", -12.5L},
      {"12 34", 1234},
      {".5", 0.5L},
      {"-.5", -0.5L},
      {"5.", 5},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"1.2.3", 0},  // two points
      {"5-", 0},     // "-" not in front
      {"1-2", 0},
      {"--5", 0},
      // At most 32 characters are kept: the digits after them are lost.
      {"0000000000000000000000000000000012", 0},
      {"000000000000000000000000000000012", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textToNumber(c.text), c.expected);
  }
}

TEST(TextToNumber, ReadsTheDecimalPointWhateverTheLocale) {
  // The stored texts always use "."; a desktop language must not change how they read.
  EXPECT_EQ(textToNumber("0.1"), 0.1L);
  EXPECT_EQ(formatNumber(0.5L, 4, 2), "0.50");
}

TEST(IsNumberText, SignDigitsOnePointSeparatorsAndACurrencySign) {
  for (const char* yes : {"12", " -12 ", "+.5", "1,234.50", "$1,234.5", "-$34.50", "$-34.50",
                          "\x9c"
                          "3",
                          "0.", "7\t"})
    EXPECT_TRUE(isNumberText(yes)) << yes;
  for (const char* no :
       {"", " ", "abc", "1e5", "1.2.3", "12-", "--1", "$$1", ",12", "1.2,3", "-", "$", "1 2", "12abc"})
    EXPECT_FALSE(isNumberText(no)) << no;
}

TEST(FormatInteger, RightAlignsOrFillsWithAsterisks) {
  EXPECT_EQ(formatInteger(5, 3), "  5");
  EXPECT_EQ(formatInteger(-12, 3), "-12");
  EXPECT_EQ(formatInteger(1234, 3), "***");
  EXPECT_EQ(formatInteger(0, 1), "0");
  EXPECT_EQ(formatInteger(7, 0), "");
}

TEST(TwoDigits, PadsBelowTen) {
  EXPECT_EQ(twoDigits(0), "00");
  EXPECT_EQ(twoDigits(9), "09");
  EXPECT_EQ(twoDigits(10), "10");
  EXPECT_EQ(twoDigits(123), "123");
}

}  // namespace
}  // namespace qb
