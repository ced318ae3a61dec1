#include <gtest/gtest.h>

#include <string>

#include "core/values/FieldFormats.h"
#include "core/values/Picture.h"
#include "core/values/ValueFormat.h"

namespace qb {
namespace {

TEST(FormatValue, NumericGeneralCutsToWidth) {
  const struct {
    long double x;
    int width;
    std::string expected;
  } cases[] = {
      {123456, 5, "*****"},     // no point and too long
      {1234.56L, 5, "1234."},   // decimals dropped from the right
      {12345.6L, 5, "12345"},   // the point just beyond the width
      {123456.7L, 5, "*****"},  // the point further out
      {-12345.6L, 5, "*****"}, {12.5L, 5, " 12.5"},     {-1.25L, 5, "-1.25"},
      {0, 5, "    0"},         {1.0L / 3, 6, "0.3333"}, {-0.5L, 2, "-0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.x) << " width " << c.width);
    EXPECT_EQ(formatValue(c.x, 'N', "", c.width), c.expected);
  }
}

TEST(FormatValue, NumericFormatsThroughTheirPictures) {
  const struct {
    std::string format;
    int width;
    long double x;
    std::string expected;
  } cases[] = {
      {"$Mo. 2", 10, 1234.5L, "$ 1,234.50"},  {"$Mo. 2", 10, -34.5L, "$   -34.50"},
      {"$Mo. 2", 10, 12345678, "$** ***.**"}, {"\x9cMo. 2", 10, 7.25L, "\x9c     7.25"},
      {"Com. 2", 10, -1234.5L, " -1,234.50"}, {"Com. 0", 9, 1234567, "1,234,567"},
      {"Com. 0", 9, 12, "       12"},         {"Fix. 2", 9, -12.5L, "   -12.50"},
      {"Fix. 0", 5, 2.5L, "    2"},  // halves to even
      {"Fix. 2", 8, 1e30L, "*****.**"},       {"Fix. 2", 8, 0, "    0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + " " + std::to_string(c.width));
    const std::string picture = buildPicture(c.format, 'N', c.width);
    const std::string text = formatValue(c.x, 'N', picture, c.width);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(static_cast<int>(text.size()), c.width);
  }
}

TEST(FormatValue, OtherTypes) {
  EXPECT_EQ(formatValue(2451544.5L, 'D', "##-##-####", 10), "01-01-2000");
  EXPECT_EQ(formatValue(0, 'D', "##-##-####", 10), "          ");
  EXPECT_EQ(formatValue(1721116.5L, 'D', "##-##-####", 10), "02-29-0000");
  EXPECT_EQ(formatValue(1.5625L, 'T', "###:hh:mm", 9), "  1:13:30");
  EXPECT_EQ(formatValue(0, 'T', "", 14), "    0:00:00:00");
  EXPECT_EQ(formatValue(42, 'C', "", 10), "");
  EXPECT_EQ(formatValue(42, 'E', "", 4), "");
}

TEST(ParseValue, EachType) {
  EXPECT_EQ(parseValue("$ 1,234.50", 'N', "$##,###.##"), 1234.5L);
  EXPECT_EQ(parseValue("  12abc", 'C', ""), 12);
  EXPECT_EQ(parseValue("01-01-2000", 'D', "##-##-####"), 2451544.5L);
  EXPECT_EQ(parseValue("          ", 'D', "##-##-####"), 0);
  EXPECT_NEAR(static_cast<double>(parseValue("  1:13:30", 'T', "###:hh:mm")), 1.5625, 1e-15);
  EXPECT_NEAR(static_cast<double>(parseValue("  37:30", 'T', "####:mm")), 1.5625, 1e-15);
}

// Stored texts read back to the value they were written from.
TEST(ParseValue, RoundTripsNumericTexts) {
  for (const char* format : {"Fix. 2", "Com. 2", "$Mo. 2", "\x9cMo. 2", "Fix. 0"}) {
    const std::string picture = buildPicture(format, 'N', 12);
    for (long double x : {0.0L, 1.0L, -1.0L, 12.34L, -98765.43L, 123456.0L}) {
      SCOPED_TRACE(std::string(format) + " " + std::to_string(static_cast<double>(x)));
      const long double back = parseValue(formatValue(x, 'N', picture, 12), 'N', picture);
      EXPECT_NEAR(static_cast<double>(back), static_cast<double>(x), format[5] == '2' ? 0.005 : 0.5);
    }
  }
}

TEST(FieldFormats, NamesAndTexts) {
  EXPECT_EQ(typeName('C'), "Character");
  EXPECT_EQ(typeName('N'), "Numeric");
  EXPECT_EQ(typeName('D'), "Date");
  EXPECT_EQ(typeName('T'), "Time");
  EXPECT_EQ(typeName('E'), "Extended");
  EXPECT_EQ(typeName('X'), "");
  EXPECT_EQ(formatNames('N', true),
            (std::vector<std::string>{"General", "Fixed", "Commas", "$ Monetary", "\x9c Monetary"}));
  EXPECT_EQ(formatNames('C', true), (std::vector<std::string>{"General", "Capitalized"}));
  EXPECT_EQ(formatNames('D', true).front(), "A - Mo-Da-Year");
  EXPECT_EQ(formatNames('D', false).front(), "A - Da.Mo.Year");
  EXPECT_EQ(formatNames('D', false).back(), "F - Month, Year");
  EXPECT_EQ(formatNames('T', true),
            (std::vector<std::string>{"A - Hr:Mn:Sc", "B - Hr:Mn", "C - Mn:Sc", "D - Da:Hr", "E - Da:Hr:Mn",
                                      "F - Da:Hr:Mn:Sc"}));
  EXPECT_EQ(formatNames('E', true), (std::vector<std::string>{"Extended"}));
}

TEST(FieldFormats, FormatTextsAsADesignKeepsThem) {
  const struct {
    char type;
    int index;
    int decimals;
    std::string text;
  } cases[] = {
      {'C', 0, 0, "Genera"}, {'C', 1, 0, "Capita"}, {'N', 0, 0, "Genera"},    {'N', 1, 2, "Fix. 2"},
      {'N', 2, 2, "Com. 2"}, {'N', 3, 0, "$Mo. 0"}, {'N', 4, 2, "\x9cMo. 2"}, {'N', 1, 12, "Fix.12"},
      {'D', 0, 0, "A - Mo"}, {'D', 1, 0, "B - Mo"}, {'D', 2, 0, "C - Da"},    {'D', 3, 0, "D - Mo"},
      {'D', 4, 0, "E - Mo"}, {'D', 5, 0, "F - Mo"}, {'T', 0, 0, "A - Hr"},    {'T', 1, 0, "B - Hr"},
      {'T', 2, 0, "C - Mn"}, {'T', 3, 0, "D - Da"}, {'T', 4, 0, "E - Da"},    {'T', 5, 0, "F - Da"},
      {'E', 0, 0, "Extend"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatText(c.type, c.index, c.decimals), c.text);
    EXPECT_EQ(formatIndex(c.type, c.text), c.index);
    EXPECT_EQ(formatDecimals(c.text), c.decimals);
  }
  EXPECT_EQ(formatText('N', 5, 0), "");
  EXPECT_EQ(formatIndex('N', "Xyz"), -1);
  EXPECT_EQ(formatDecimals("Fix."), 0);
}

TEST(FieldFormats, DefaultsPerType) {
  EXPECT_EQ(defaultPicture('N'), std::string(19, '#') + "." + std::string(18, '#'));
  EXPECT_EQ(defaultPicture('D'), "mm-dd-yyyy");
  EXPECT_EQ(defaultPicture('T'), "#####:hh:mm:ss");
  EXPECT_EQ(defaultPicture('C'), "");
  EXPECT_EQ(defaultPicture('E'), "");
  EXPECT_EQ(defaultWidth('C'), 76);
  EXPECT_EQ(defaultWidth('N'), 39);
  EXPECT_EQ(defaultWidth('D'), 10);
  EXPECT_EQ(defaultWidth('T'), 14);
  EXPECT_EQ(defaultWidth('E'), 0);
  // The default Numeric picture holds the widest numbers with 18 decimals.
  EXPECT_EQ(formatValue(-1.5L, 'N', defaultPicture('N'), 39), std::string(17, ' ') + "-1.500000000000000000");
}

TEST(ValidWidths, EachTypeAndFormat) {
  struct Case {
    char type, letter;
    int decimals, minimum, maximum;
  };
  for (const Case& c : std::vector<Case>{{'C', 'G', 0, 1, 76},
                                         {'N', 'G', 0, 1, 19},
                                         {'N', 'F', 0, 1, 19},
                                         {'N', 'F', 2, 4, 20},
                                         {'N', 'C', 2, 4, 25},
                                         {'N', 'C', 18, 20, 20},
                                         {'N', '$', 0, 2, 26},
                                         {'N', '$', 2, 5, 26},
                                         {'N', '\x9c', 4, 7, 25},
                                         {'D', 'A', 0, 10, 10},
                                         {'T', 'A', 0, 7, 11},
                                         {'T', 'E', 0, 7, 11},
                                         {'T', 'F', 0, 10, 14},
                                         {'T', 'B', 0, 4, 8},
                                         {'T', 'D', 0, 4, 8},
                                         {'E', 'E', 0, 4, 4}}) {
    const WidthRange range = validWidths(c.type, c.letter, c.decimals);
    EXPECT_EQ(range.minimum, c.minimum) << c.type << c.letter << c.decimals;
    EXPECT_EQ(range.maximum, c.maximum) << c.type << c.letter << c.decimals;
  }
}

}  // namespace
}  // namespace qb
