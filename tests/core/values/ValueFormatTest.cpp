/*
 * Writes a value as the text of a field and reads such a text back, going by the field's type,
 * picture and width. The number stands for an amount, a day number or a length of time depending
 * on the type. Further tests cover the tables behind this: the names shown for formats, the short
 * texts that stand for them, the default pictures and the permitted widths. A format is chosen by
 * index, becomes a six-character text, and that text gives the picture used for writing and
 * reading.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/values/FieldFormats.h"
#include "core/values/Picture.h"
#include "core/values/ValueFormat.h"

namespace qb {
namespace {

// With no picture the number is written with the decimals it needs and then cut to the width,
// without rounding: 12345.6 in 5 gives "12345", not "12346". Cutting is allowed when the digits
// before the point fit, that is, when the point is at most just beyond the width. Otherwise the
// text would show a wrong size of number, so asterisks fill the field.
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
    EXPECT_EQ(formatValue(c.x, FieldType::Numeric, "", c.width), c.expected);
  }
}

// The number is first written to the picture's number width and then laid into its slots. 12345678
// with two decimals is eleven characters for a width of eight, so it arrives as eight asterisks,
// and the picture still adds its sign and point.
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
    const std::string picture = buildPicture(c.format, FieldType::Numeric, c.width);
    const std::string text = formatValue(c.x, FieldType::Numeric, picture, c.width);
    EXPECT_EQ(text, c.expected);
    // A column of fields stays aligned just if overflow and zero fill the width as well.
    EXPECT_EQ(static_cast<int>(text.size()), c.width);
  }
}

// A date is a Julian day number, where the half marks midnight. Character and Extended fields have
// no text for a number and give an empty string.
TEST(FormatValue, OtherTypes) {
  EXPECT_EQ(formatValue(2451544.5L, FieldType::Date, "##-##-####", 10), "01-01-2000");
  // Zero stands for no date and is written as ten blanks, which parseValue reads back as zero.
  EXPECT_EQ(formatValue(0, FieldType::Date, "##-##-####", 10), "          ");
  // Early dates follow the Julian calendar, with year 0 as a leap year. The Gregorian rules
  // carried back would put this day at 1721118.5, two days later.
  EXPECT_EQ(formatValue(1721116.5L, FieldType::Date, "##-##-####", 10), "02-29-0000");
  EXPECT_EQ(formatValue(1.5625L, FieldType::Time, "###:hh:mm", 9), "  1:13:30");
  EXPECT_EQ(formatValue(0, FieldType::Time, "", 14), "    0:00:00:00");
  EXPECT_EQ(formatValue(42, FieldType::Character, "", 10), "");
  EXPECT_EQ(formatValue(42, FieldType::Extended, "", 4), "");
}

// Reading undoes the layout: the currency sign, blanks and commas are skipped in a number, and a
// Character text gives the digits found in it. The two Time rows show the same duration under
// different leading units.
TEST(ParseValue, EachType) {
  EXPECT_EQ(parseValue("$ 1,234.50", FieldType::Numeric, "$##,###.##"), 1234.5L);
  EXPECT_EQ(parseValue("  12abc", FieldType::Character, ""), 12);
  EXPECT_EQ(parseValue("01-01-2000", FieldType::Date, "##-##-####"), 2451544.5L);
  EXPECT_EQ(parseValue("          ", FieldType::Date, "##-##-####"), 0);
  EXPECT_NEAR(static_cast<double>(parseValue("  1:13:30", FieldType::Time, "###:hh:mm")), 1.5625, 1e-15);
  EXPECT_NEAR(static_cast<double>(parseValue("  37:30", FieldType::Time, "####:mm")), 1.5625, 1e-15);
}

// Stored texts read back to the value they were written from.
TEST(ParseValue, RoundTripsNumericTexts) {
  for (const char* format : {"Fix. 2", "Com. 2", "$Mo. 2", "\x9cMo. 2", "Fix. 0"}) {
    const std::string picture = buildPicture(format, FieldType::Numeric, 12);
    for (long double x : {0.0L, 1.0L, -1.0L, 12.34L, -98765.43L, 123456.0L}) {
      SCOPED_TRACE(std::string(format) + " " + std::to_string(static_cast<double>(x)));
      const long double back =
          parseValue(formatValue(x, FieldType::Numeric, picture, 12), FieldType::Numeric, picture);
      // The sixth character of a format is the last digit of its decimals, so the tolerance is
      // half a unit of the last place written. With "Fix. 0", 12.34 is stored as 12 and comes back
      // 0.34 off.
      EXPECT_NEAR(static_cast<double>(back), static_cast<double>(x), format[5] == '2' ? 0.005 : 0.5);
    }
  }
}

TEST(FieldFormats, NamesAndTexts) {
  EXPECT_EQ(typeName(FieldType::Character), "Character");
  EXPECT_EQ(typeName(FieldType::Numeric), "Numeric");
  EXPECT_EQ(typeName(FieldType::Date), "Date");
  EXPECT_EQ(typeName(FieldType::Time), "Time");
  EXPECT_EQ(typeName(FieldType::Extended), "Extended");
  EXPECT_FALSE(fieldTypeOf('X'));  // no type, so no name
  // The position in these lists is the index formatText takes: "Fixed" stands second, and index 1
  // gives "Fix. 2" with two decimals.
  EXPECT_EQ(formatNames(FieldType::Numeric, true),
            (std::vector<std::string>{"General", "Fixed", "Commas", "$ Monetary", "\x9c Monetary"}));
  EXPECT_EQ(formatNames(FieldType::Character, true), (std::vector<std::string>{"General", "Capitalized"}));
  EXPECT_EQ(formatNames(FieldType::Date, true).front(), "A - Mo-Da-Year");
  // The date order changes the name shown but not what is kept, since formatText takes no such
  // flag: index 0 is "A - Mo" either way.
  EXPECT_EQ(formatNames(FieldType::Date, false).front(), "A - Da.Mo.Year");
  EXPECT_EQ(formatNames(FieldType::Date, false).back(), "F - Month, Year");
  EXPECT_EQ(formatNames(FieldType::Time, true),
            (std::vector<std::string>{"A - Hr:Mn:Sc", "B - Hr:Mn", "C - Mn:Sc", "D - Da:Hr", "E - Da:Hr:Mn",
                                      "F - Da:Hr:Mn:Sc"}));
  EXPECT_EQ(formatNames(FieldType::Extended, true), (std::vector<std::string>{"Extended"}));
}

// Outside the Numeric formats with decimals, the text is the first six characters of the US name.
// Those Numeric formats have a four-character start and the decimals right-aligned in two places,
// so 2 gives "Fix. 2" and 12 gives "Fix.12".
TEST(FieldFormats, FormatTextsAsADesignKeepsThem) {
  const struct {
    FieldType type;
    int index;
    int decimals;
    std::string text;
  } cases[] = {
      {FieldType::Character, 0, 0, "Genera"},  {FieldType::Character, 1, 0, "Capita"},
      {FieldType::Numeric, 0, 0, "Genera"},    {FieldType::Numeric, 1, 2, "Fix. 2"},
      {FieldType::Numeric, 2, 2, "Com. 2"},    {FieldType::Numeric, 3, 0, "$Mo. 0"},
      {FieldType::Numeric, 4, 2, "\x9cMo. 2"}, {FieldType::Numeric, 1, 12, "Fix.12"},
      {FieldType::Date, 0, 0, "A - Mo"},       {FieldType::Date, 1, 0, "B - Mo"},
      {FieldType::Date, 2, 0, "C - Da"},       {FieldType::Date, 3, 0, "D - Mo"},
      {FieldType::Date, 4, 0, "E - Mo"},       {FieldType::Date, 5, 0, "F - Mo"},
      {FieldType::Time, 0, 0, "A - Hr"},       {FieldType::Time, 1, 0, "B - Hr"},
      {FieldType::Time, 2, 0, "C - Mn"},       {FieldType::Time, 3, 0, "D - Da"},
      {FieldType::Time, 4, 0, "E - Da"},       {FieldType::Time, 5, 0, "F - Da"},
      {FieldType::Extended, 0, 0, "Extend"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatText(c.type, c.index, c.decimals), c.text);
    // formatIndex is the way back from the text and ignores the decimals, so "Fix. 2" and "Fix.12"
    // both give 1.
    EXPECT_EQ(formatIndex(c.type, c.text), c.index);
    EXPECT_EQ(formatDecimals(c.text), c.decimals);
  }
  // An index past the end gives an empty text, an unknown text gives -1, and a format cut off
  // before its decimals counts as having none.
  EXPECT_EQ(formatText(FieldType::Numeric, 5, 0), "");
  EXPECT_EQ(formatIndex(FieldType::Numeric, "Xyz"), -1);
  EXPECT_EQ(formatDecimals("Fix."), 0);
}

// The defaults apply per type, with no format involved. The Time picture is the one used when a
// duration is written or read with an empty picture.
TEST(FieldFormats, DefaultsPerType) {
  EXPECT_EQ(defaultPicture(FieldType::Numeric), std::string(19, '#') + "." + std::string(18, '#'));
  EXPECT_EQ(defaultPicture(FieldType::Date), "mm-dd-yyyy");
  EXPECT_EQ(defaultPicture(FieldType::Time), "#####:hh:mm:ss");
  EXPECT_EQ(defaultPicture(FieldType::Character), "");
  EXPECT_EQ(defaultPicture(FieldType::Extended), "");
  EXPECT_EQ(defaultWidth(FieldType::Character), 76);
  EXPECT_EQ(defaultWidth(FieldType::Numeric), 39);
  EXPECT_EQ(defaultWidth(FieldType::Date), 10);
  EXPECT_EQ(defaultWidth(FieldType::Time), 14);
  EXPECT_EQ(defaultWidth(FieldType::Extended), 0);
  // The default Numeric picture holds the widest numbers with 18 decimals.
  EXPECT_EQ(formatValue(-1.5L, FieldType::Numeric, defaultPicture(FieldType::Numeric), 39),
            std::string(17, ' ') + "-1.500000000000000000");
}

// The least width is one digit plus the fixed parts: two decimals and a point make 4, and a
// currency sign makes 5. The greatest numeric width comes from a limit of 19 digits. With commas
// and two decimals that is 17 digits before the point, five commas and ".##", so 25. Time widths
// leave one to five positions for the leading unit, hence 7 to 11 with a six-character tail.
TEST(ValidWidths, EachTypeAndFormat) {
  struct Case {
    FieldType type;
    char letter;
    int decimals, minimum, maximum;
  };
  for (const Case& c : std::vector<Case>{{FieldType::Character, 'G', 0, 1, 76},
                                         {FieldType::Numeric, 'G', 0, 1, 19},
                                         {FieldType::Numeric, 'F', 0, 1, 19},
                                         {FieldType::Numeric, 'F', 2, 4, 20},
                                         {FieldType::Numeric, 'C', 2, 4, 25},
                                         {FieldType::Numeric, 'C', 18, 20, 20},
                                         {FieldType::Numeric, '$', 0, 2, 26},
                                         {FieldType::Numeric, '$', 2, 5, 26},
                                         {FieldType::Numeric, '\x9c', 4, 7, 25},
                                         {FieldType::Date, 'A', 0, 10, 10},
                                         {FieldType::Time, 'A', 0, 7, 11},
                                         {FieldType::Time, 'E', 0, 7, 11},
                                         {FieldType::Time, 'F', 0, 10, 14},
                                         {FieldType::Time, 'B', 0, 4, 8},
                                         {FieldType::Time, 'D', 0, 4, 8},
                                         {FieldType::Extended, 'E', 0, 4, 4}}) {
    // The format is given by its first letter alone, so the type must come with it: 'F' is a
    // Numeric format in one row and a Time format in another.
    const WidthRange range = validWidths(c.type, c.letter, c.decimals);
    EXPECT_EQ(range.minimum, c.minimum) << typeLetter(c.type) << c.letter << c.decimals;
    EXPECT_EQ(range.maximum, c.maximum) << typeLetter(c.type) << c.letter << c.decimals;
  }
}

}  // namespace
}  // namespace qb
