#include <gtest/gtest.h>

#include <string>

#include "core/values/Picture.h"
#include "core/values/ValueEntry.h"
#include "core/values/ValueFormat.h"

namespace qb {
namespace {

struct EntryCase {
  char type;
  std::string format;
  int width;
  bool usDates;
  std::string typed;
  bool accepted;
  std::string stored;  // the entry afterwards (as typed when refused)
};

void checkEntries(const std::vector<EntryCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.format << " width " << c.width
                                    << (c.usDates ? " US" : " International") << " [" << c.typed << "]");
    std::string entry = c.typed;
    const std::string picture = buildPicture(c.format, c.type, c.width);
    EXPECT_EQ(normaliseEntry(entry, c.type, c.format, picture, c.width, c.usDates), c.accepted);
    EXPECT_EQ(entry, c.stored);
  }
}

TEST(NormaliseEntry, CharacterAndExtended) {
  checkEntries({
      {'C', "Capita", 10, true, "abc", true, "ABC"},
      {'C', "Capita", 10, true, "\x84z-1", true, "\x84Z-1"},  // only a-z change
      {'C', "Genera", 10, true, "abc", true, "abc"},
      {'E', "Extend", 4, true, "abc", true, "abc"},
      {'C', "Capita", 10, true, "   ", true, "   "},
  });
}

TEST(NormaliseEntry, NumericIsRenderedInThePicture) {
  checkEntries({
      {'N', "Com. 2", 10, true, "$1,234.5", true, "  1,234.50"},
      {'N', "Fix. 2", 10, true, "abc", true, "      0.00"},  // no digit: zero
      {'N', "$Mo. 2", 10, true, "-34.5", true, "$   -34.50"},
      {'N', "$Mo. 2", 10, true, "12345678", false, "12345678"},  // too large: refused, not asterisks
      {'N', "Genera", 8, true, "12.50", true, "    12.5"},
      {'N', "Genera", 8, true, "abc", true, "       0"},
      {'N', "Fix. 0", 4, true, "1e5", true, "  15"},
      {'N', "Fix. 2", 10, true, "  ", true, "  "},  // blank stays blank
  });
}

TEST(NormaliseEntry, NumberTooLargeForTheFieldIsRefused) {
  checkEntries({
      {'N', "Com. 2", 10, true, "999999.99", true, "999,999.99"},
      {'N', "Com. 2", 10, true, "9999999.99", false, "9999999.99"},
      {'N', "Com. 2", 10, true, "-99999.99", true, "-99,999.99"},
      {'N', "Com. 2", 10, true, "-999999.99", false, "-999999.99"},
      {'N', "Fix. 0", 3, true, "999.4", true, "999"},
      {'N', "Fix. 0", 3, true, "999.5", false, "999.5"},  // rounds up to 1000
      {'N', "Genera", 4, true, "12345", false, "12345"},
      {'N', "Genera", 4, true, "1.23456", true, "1.23"},  // decimals may be cut, digits before the point not
  });
}

TEST(NormaliseEntry, OnlyBlanksTabsLineEndsAndZerosIsEmpty) {
  for (char type : {'C', 'N', 'D', 'T', 'E'})
    for (const std::string& typed : {std::string("\t"), std::string("\r\n"), std::string(" \0\t", 3)}) {
      std::string entry = typed;
      const std::string format = type == 'N'   ? "Fix. 2"
                                 : type == 'D' ? "A - Mo"
                                 : type == 'T' ? "A - Hr"
                                               : "Genera";
      const int width = type == 'E' ? 4 : 10;
      EXPECT_TRUE(normaliseEntry(entry, type, format, buildPicture(format, type, width), width, true));
      EXPECT_EQ(entry, std::string(typed.size(), ' ')) << type;
    }
}

TEST(NormaliseEntry, DatesUsAndInternational) {
  checkEntries({
      {'D', "A - Mo", 10, true, "7/4/90", true, "07-04-1990"},
      {'D', "A - Mo", 10, true, "12-25-1991", true, "12-25-1991"},
      {'D', "A - Mo", 10, true, "?\?/15/1990", true, "?\?-15-1990"},
      {'D', "A - Mo", 10, true, "?5/4/90", true, "?\?-04-1990"},
      {'D', "A - Mo", 10, true, "7.4.1990", true, "07-04-1990"},
      {'D', "A - Mo", 10, true, " 7/4/90 ", true, "07-04-1990"},
      {'D', "A - Mo", 10, true, "7/4/5", true, "07-04-0005"},
      {'D', "A - Mo", 10, true, "7/4/05", true, "07-04-0005"},
      {'D', "A - Mo", 10, true, "7/4/190", true, "07-04-0190"},
      {'D', "A - Mo", 10, true, "2/29/92", true, "02-29-1992"},
      {'D', "A - Mo", 10, true, "2/29/93", false, "2/29/93"},
      {'D', "A - Mo", 10, true, "13/1/90", false, "13/1/90"},
      {'D', "A - Mo", 10, true, "7/4/12345", false, "7/4/12345"},
      {'D', "A - Mo", 10, true, "7/4/", false, "7/4/"},
      {'D', "A - Mo", 10, true, "123/4/90", false, "123/4/90"},
      {'D', "A - Mo", 10, true, "7-4/90", false, "7-4/90"},
      {'D', "A - Mo", 10, true, "7/4/9x", false, "7/4/9x"},
      {'D', "A - Mo", 10, true, "July 4", false, "July 4"},
      {'D', "A - Mo", 10, true, "", true, ""},
      {'D', "A - Mo", 10, true, "          ", true, "          "},
      {'D', "A - Mo", 10, false, "4.7.90", true, "07-04-1990"},
      {'D', "A - Mo", 10, false, "25/12/1991", true, "12-25-1991"},
      {'D', "A - Mo", 10, false, "12/25/1991", false, "12/25/1991"},
      {'D', "A - Mo", 10, false, "15.?\?.1990", true, "?\?-15-1990"},
  });
}

TEST(NormaliseEntry, TimesLineUpWithThePicture) {
  checkEntries({
      {'T', "A - Hr", 9, true, "1.30.00", true, "  1:30:00"},
      {'T', "A - Hr", 9, true, "90:00", false, "90:00"},  // the colons do not line up
      {'T', "A - Hr", 9, true, "0", true, "  0:00:00"},
      {'T', "A - Hr", 9, true, "00000000000000", true, "  0:00:00"},
      {'T', "A - Hr", 9, true, "001:30:00", true, "  1:30:00"},
      {'T', "A - Hr", 9, true, ":30:00", true, "  0:30:00"},
      {'T', "A - Hr", 9, true, "1:60:00", false, "1:60:00"},
      {'T', "A - Hr", 9, true, "12345:00:00", false, "12345:00:00"},
      {'T', "A - Hr", 9, true, "1a:30:00", false, "1a:30:00"},
      {'T', "A - Hr", 9, true, "-1:30:00", true, " -1:30:00"},
      {'T', "A - Hr", 9, true, "-01:30:00", true, " -1:30:00"},
      {'T', "A - Hr", 9, true, "-0:00:00", true, "  0:00:00"},
      {'T', "B - Hr", 8, true, "1.05", true, "    1:05"},
      {'T', "B - Hr", 8, true, "1.5", false, "1.5"},
      {'T', "F - Da", 14, true, "2:23:59:59", true, "    2:23:59:59"},
      {'T', "F - Da", 14, true, "2:24:00:00", false, "2:24:00:00"},
      {'T', "D - Da", 6, true, "0", true, "  0:00"},
  });
}

TEST(NormaliseEntry, TimeWithoutPictureUsesTheDefault) {
  std::string entry = "1:00:00:00";
  EXPECT_TRUE(normaliseEntry(entry, 'T', "", "", 14, true));
  EXPECT_EQ(entry, "    1:00:00:00");
}

// What normaliseEntry stores, formatValue would have written for the same value.
TEST(NormaliseEntry, StoredTimeMatchesFormatValue) {
  for (const char* format : {"A - Hr", "B - Hr", "C - Mn", "D - Da", "E - Da", "F - Da"}) {
    const int width = format[0] == 'F' ? 14 : format[0] == 'A' || format[0] == 'E' ? 11 : 8;
    const std::string picture = buildPicture(format, 'T', width);
    for (const char* typed : {"0", "1.02.03", "12:34", "7:01:02:03", "-2.30"}) {
      std::string entry = typed;
      if (!normaliseEntry(entry, 'T', format, picture, width, true)) continue;
      SCOPED_TRACE(std::string(format) + " [" + typed + "] -> [" + entry + "]");
      EXPECT_EQ(formatValue(parseValue(entry, 'T', picture), 'T', picture, width), entry);
    }
  }
}

}  // namespace
}  // namespace qb
