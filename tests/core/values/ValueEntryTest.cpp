/*
 * Takes what a user typed into a field and either rewrites it in place in the form the field
 * stores, or refuses it and leaves it as typed. The picture is built from the format, type and
 * width first, and the entry is then normalised against it. Most tests are tables run through one
 * helper that checks both the result and the text left behind. The last test ties the stored times
 * to the formatter, so that the two ways of writing a value cannot drift apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/values/Picture.h"
#include "core/values/ValueEntry.h"
#include "core/values/ValueFormat.h"

namespace qb {
namespace {

// One typed entry together with the field it is typed into; usDates says whether the month or the
// day is read first.
struct EntryCase {
  FieldType type;
  std::string format;
  int width;
  bool usDates;
  std::string typed;
  bool accepted;
  std::string stored;  // the entry afterwards (as typed when refused)
};

// Runs the rows through the same two steps, picture first and then the entry, and reports the
// row's field and text when a check fails.
void checkEntries(const std::vector<EntryCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << typeLetter(c.type) << " " << c.format << " width " << c.width
                                    << (c.usDates ? " US" : " International") << " [" << c.typed << "]");
    // normaliseEntry edits its argument, so it works on a copy and the row keeps the typed text
    // for the trace.
    std::string entry = c.typed;
    const std::string picture = buildPicture(c.format, c.type, c.width);
    EXPECT_EQ(normaliseEntry(entry, c.type, c.format, picture, c.width, c.usDates), c.accepted);
    EXPECT_EQ(entry, c.stored);
  }
}

// Text is not padded to the width: "abc" stays three characters long in a field of 10. The byte
// \x84 is left alone by "Capita", since upper-casing is limited to plain letters.
TEST(NormaliseEntry, CharacterAndExtended) {
  checkEntries({
      {FieldType::Character, "Capita", 10, true, "abc", true, "ABC"},
      {FieldType::Character, "Capita", 10, true, "\x84z-1", true, "\x84Z-1"},  // only a-z change
      {FieldType::Character, "Genera", 10, true, "abc", true, "abc"},
      {FieldType::Extended, "Extend", 4, true, "abc", true, "abc"},
      {FieldType::Character, "Capita", 10, true, "   ", true, "   "},
  });
}

// Characters other than sign, point and digits are dropped before the number is read, so
// "$1,234.5" is 1234.5 and "1e5" is 15. The value is then written with the format's decimals and
// laid into the picture. "12345678" with two decimals needs eleven characters where "$##,###.##"
// has room for eight.
TEST(NormaliseEntry, NumericIsRenderedInThePicture) {
  checkEntries({
      {FieldType::Numeric, "Com. 2", 10, true, "$1,234.5", true, "  1,234.50"},
      {FieldType::Numeric, "Fix. 2", 10, true, "abc", true, "      0.00"},  // no digit: zero
      {FieldType::Numeric, "$Mo. 2", 10, true, "-34.5", true, "$   -34.50"},
      {FieldType::Numeric, "$Mo. 2", 10, true, "12345678", false,
       "12345678"},  // too large: refused, not asterisks
      {FieldType::Numeric, "Genera", 8, true, "12.50", true, "    12.5"},
      {FieldType::Numeric, "Genera", 8, true, "abc", true, "       0"},
      {FieldType::Numeric, "Fix. 0", 4, true, "1e5", true, "  15"},
      {FieldType::Numeric, "Fix. 2", 10, true, "  ", true, "  "},  // blank stays blank
  });
}

// The sign uses up a position: "-99999.99" fills the nine that "###,###.##" offers, and one more
// digit is refused. The check comes after rounding, which is why "999.5" fails in three positions
// while "999.4" passes.
TEST(NormaliseEntry, NumberTooLargeForTheFieldIsRefused) {
  checkEntries({
      {FieldType::Numeric, "Com. 2", 10, true, "999999.99", true, "999,999.99"},
      {FieldType::Numeric, "Com. 2", 10, true, "9999999.99", false, "9999999.99"},
      {FieldType::Numeric, "Com. 2", 10, true, "-99999.99", true, "-99,999.99"},
      {FieldType::Numeric, "Com. 2", 10, true, "-999999.99", false, "-999999.99"},
      {FieldType::Numeric, "Fix. 0", 3, true, "999.4", true, "999"},
      {FieldType::Numeric, "Fix. 0", 3, true, "999.5", false, "999.5"},  // rounds up to 1000
      {FieldType::Numeric, "Genera", 4, true, "12345", false, "12345"},
      {FieldType::Numeric, "Genera", 4, true, "1.23456", true,
       "1.23"},  // decimals may be cut, digits before the point not
  });
}

// Such an entry counts as empty for the five types and is accepted before any type-specific
// reading. Its characters become blanks one for one, so the length stays that of the typed text
// and is not stretched to the field width.
TEST(NormaliseEntry, OnlyBlanksTabsLineEndsAndZerosIsEmpty) {
  for (FieldType type :
       {FieldType::Character, FieldType::Numeric, FieldType::Date, FieldType::Time, FieldType::Extended})
    for (const std::string& typed : {std::string("\t"), std::string("\r\n"), std::string(" \0\t", 3)}) {
      std::string entry = typed;
      const std::string format = type == FieldType::Numeric ? "Fix. 2"
                                 : type == FieldType::Date  ? "A - Mo"
                                 : type == FieldType::Time  ? "A - Hr"
                                                            : "Genera";
      const int width = type == FieldType::Extended ? 4 : 10;
      EXPECT_TRUE(normaliseEntry(entry, type, format, buildPicture(format, type, width), width, true));
      EXPECT_EQ(entry, std::string(typed.size(), ' ')) << typeLetter(type);
    }
}

// The stored form is month first whichever order was typed: "4.7.90" read day first and "7/4/90"
// read month first both give "07-04-1990". The century is added to 90, 91 or 92 but not to 5 or
// 05, which stay in year 0005. One "?" makes its whole part unknown, so "?5" is stored as two
// question marks. Both separators must match, and the day must exist in that month and year.
TEST(NormaliseEntry, DatesUsAndInternational) {
  checkEntries({
      {FieldType::Date, "A - Mo", 10, true, "7/4/90", true, "07-04-1990"},
      {FieldType::Date, "A - Mo", 10, true, "12-25-1991", true, "12-25-1991"},
      {FieldType::Date, "A - Mo", 10, true, "?\?/15/1990", true, "?\?-15-1990"},
      {FieldType::Date, "A - Mo", 10, true, "?5/4/90", true, "?\?-04-1990"},
      {FieldType::Date, "A - Mo", 10, true, "7.4.1990", true, "07-04-1990"},
      {FieldType::Date, "A - Mo", 10, true, " 7/4/90 ", true, "07-04-1990"},
      {FieldType::Date, "A - Mo", 10, true, "7/4/5", true, "07-04-0005"},
      {FieldType::Date, "A - Mo", 10, true, "7/4/05", true, "07-04-0005"},
      {FieldType::Date, "A - Mo", 10, true, "7/4/190", true, "07-04-0190"},
      {FieldType::Date, "A - Mo", 10, true, "2/29/92", true, "02-29-1992"},
      {FieldType::Date, "A - Mo", 10, true, "2/29/93", false, "2/29/93"},
      {FieldType::Date, "A - Mo", 10, true, "13/1/90", false, "13/1/90"},
      {FieldType::Date, "A - Mo", 10, true, "7/4/12345", false, "7/4/12345"},
      {FieldType::Date, "A - Mo", 10, true, "7/4/", false, "7/4/"},
      {FieldType::Date, "A - Mo", 10, true, "123/4/90", false, "123/4/90"},
      {FieldType::Date, "A - Mo", 10, true, "7-4/90", false, "7-4/90"},
      {FieldType::Date, "A - Mo", 10, true, "7/4/9x", false, "7/4/9x"},
      {FieldType::Date, "A - Mo", 10, true, "July 4", false, "July 4"},
      {FieldType::Date, "A - Mo", 10, true, "", true, ""},
      {FieldType::Date, "A - Mo", 10, true, "          ", true, "          "},
      {FieldType::Date, "A - Mo", 10, false, "4.7.90", true, "07-04-1990"},
      {FieldType::Date, "A - Mo", 10, false, "25/12/1991", true, "12-25-1991"},
      {FieldType::Date, "A - Mo", 10, false, "12/25/1991", false, "12/25/1991"},
      {FieldType::Date, "A - Mo", 10, false, "15.?\?.1990", true, "?\?-15-1990"},
  });
}

// Points become colons, the text is right-aligned to the picture, and the colons must then
// coincide. "1.5" fails with "#####:mm" because its colon lands one place too far right; "1.05"
// fits. A missing leading unit reads as zero and surplus leading zeros go, so "001:30:00" fits
// nine positions. Minus zero loses its sign.
TEST(NormaliseEntry, TimesLineUpWithThePicture) {
  checkEntries({
      {FieldType::Time, "A - Hr", 9, true, "1.30.00", true, "  1:30:00"},
      {FieldType::Time, "A - Hr", 9, true, "90:00", false, "90:00"},  // the colons do not line up
      {FieldType::Time, "A - Hr", 9, true, "0", true, "  0:00:00"},
      {FieldType::Time, "A - Hr", 9, true, "00000000000000", true, "  0:00:00"},
      {FieldType::Time, "A - Hr", 9, true, "001:30:00", true, "  1:30:00"},
      {FieldType::Time, "A - Hr", 9, true, ":30:00", true, "  0:30:00"},
      {FieldType::Time, "A - Hr", 9, true, "1:60:00", false, "1:60:00"},
      {FieldType::Time, "A - Hr", 9, true, "12345:00:00", false, "12345:00:00"},
      {FieldType::Time, "A - Hr", 9, true, "1a:30:00", false, "1a:30:00"},
      {FieldType::Time, "A - Hr", 9, true, "-1:30:00", true, " -1:30:00"},
      {FieldType::Time, "A - Hr", 9, true, "-01:30:00", true, " -1:30:00"},
      {FieldType::Time, "A - Hr", 9, true, "-0:00:00", true, "  0:00:00"},
      {FieldType::Time, "B - Hr", 8, true, "1.05", true, "    1:05"},
      {FieldType::Time, "B - Hr", 8, true, "1.5", false, "1.5"},
      {FieldType::Time, "F - Da", 14, true, "2:23:59:59", true, "    2:23:59:59"},
      {FieldType::Time, "F - Da", 14, true, "2:24:00:00", false, "2:24:00:00"},
      {FieldType::Time, "D - Da", 6, true, "0", true, "  0:00"},
  });
}

// With an empty picture the entry is laid out as "#####:hh:mm:ss", so it needs four parts and
// comes out 14 characters long.
TEST(NormaliseEntry, TimeWithoutPictureUsesTheDefault) {
  std::string entry = "1:00:00:00";
  EXPECT_TRUE(normaliseEntry(entry, FieldType::Time, "", "", 14, true));
  EXPECT_EQ(entry, "    1:00:00:00");
}

// What normaliseEntry stores, formatValue would have written for the same value.
TEST(NormaliseEntry, StoredTimeMatchesFormatValue) {
  for (const char* format : {"A - Hr", "B - Hr", "C - Mn", "D - Da", "E - Da", "F - Da"}) {
    // These widths leave five positions for the leading unit in the six formats: 14 less nine, 11
    // less six, and 8 less three.
    const int width = format[0] == 'F' ? 14 : format[0] == 'A' || format[0] == 'E' ? 11 : 8;
    const std::string picture = buildPicture(format, FieldType::Time, width);
    for (const char* typed : {"0", "1.02.03", "12:34", "7:01:02:03", "-2.30"}) {
      std::string entry = typed;
      // The typed texts are shared by formats with two, three or four parts, so some do not fit;
      // "7:01:02:03", for one, has too many parts for "#####:mm". A refused entry holds no stored
      // form to compare.
      if (!normaliseEntry(entry, FieldType::Time, format, picture, width, true)) continue;
      SCOPED_TRACE(std::string(format) + " [" + typed + "] -> [" + entry + "]");
      // The stored text is read to a value and written again. The two must agree to the character,
      // or a field would change its look when its value is recalculated.
      EXPECT_EQ(formatValue(parseValue(entry, FieldType::Time, picture), FieldType::Time, picture, width),
                entry);
    }
  }
}

}  // namespace
}  // namespace qb
