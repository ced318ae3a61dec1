/*
 * Turns a field's format, type and width into a picture, measures that picture, and lays number
 * text into it. A "#" is a slot for one character of the number, while the currency sign,
 * separators and point stand between the slots. The tables compare exact strings, so blanks and
 * alignment count as much as digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/values/Picture.h"

namespace qb {
namespace {

// What is fixed comes off the width first. For "$Mo. 2" at 10 the sign takes one position and
// ".##" three, and the other six become "##,###", with separators counted from the right. A Time
// picture keeps its tail and gives the rest to the leading unit: 9 less the six of ":mm:ss" leaves
// "###".
TEST(BuildPicture, FollowsFormatTypeAndWidth) {
  const struct {
    std::string format;
    FieldType type;
    int width;
    std::string expected;
  } cases[] = {
      {"$Mo. 2", FieldType::Numeric, 10, "$##,###.##"},
      {"\x9cMo. 2", FieldType::Numeric, 10, "\x9c##,###.##"},
      {"Com. 2", FieldType::Numeric, 10, "###,###.##"},
      {"Fix. 2", FieldType::Numeric, 8, "#####.##"},
      {"Com. 0", FieldType::Numeric, 9, "#,###,###"},  // 0 decimals: no point
      {"Com. 0", FieldType::Numeric, 7, "###,###"},
      {"Com. 0", FieldType::Numeric, 4, ",###"},
      {"$Mo. 0", FieldType::Numeric, 4, "$###"},  // the currency sign takes the first position
      {"Fix. 0", FieldType::Numeric, 5, "#####"},
      {"Fix. 3", FieldType::Numeric, 4, ".###"},
      {"Com.18", FieldType::Numeric, 24, "#,###." + std::string(18, '#')},
      {"Genera", FieldType::Numeric, 10, ""},
      {"", FieldType::Numeric, 10, ""},
      {"A - Mo", FieldType::Date, 10, "##-##-####"},
      {"A - Hr", FieldType::Time, 9, "###:mm:ss"},
      {"B - Hr", FieldType::Time, 8, "#####:mm"},
      {"C - Mn", FieldType::Time, 4, "#:ss"},
      {"D - Da", FieldType::Time, 6, "###:hh"},
      {"E - Da", FieldType::Time, 11, "#####:hh:mm"},
      {"F - Da", FieldType::Time, 14, "#####:hh:mm:ss"},
      {"Capita", FieldType::Character, 20, ""},
      {"Extend", FieldType::Extended, 4, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + " " + typeLetter(c.type) + " " + std::to_string(c.width));
    EXPECT_EQ(buildPicture(c.format, c.type, c.width), c.expected);
  }
}

// With removePoint the number loses its own point first, because the picture brings one: "
// 1234.50" becomes seven characters for the seven slots of "$##,###.##". In "  -34.50" a blank
// comes before the separator, so the separator turns blank too.
TEST(ApplyPicture, LaysNumberTextIntoSlots) {
  const struct {
    std::string number;
    std::string picture;
    bool removePoint;
    std::string expected;
  } cases[] = {
      {" 1234.50", "$##,###.##", true, "$ 1,234.50"},
      {"  -34.50", "$##,###.##", true, "$   -34.50"},
      // Too large: the separator between asterisks becomes a blank.
      {"********", "$##,###.##", true, "$** ***.**"},
      {" -1234.50", "###,###.##", true, " -1,234.50"},
      {"1234567", "#,###,###", true, "1,234,567"},
      {"     12", "#,###,###", true, "       12"},
      {"  5", ",###", true, "   5"},  // a leading separator is blanked
      // A character with no slot left goes over the last position; the rest is dropped.
      {"12345", "###", false, "124"},
      // A filled last slot turns blanks from just before the point into zeros.
      {"  .50", "##.##", true, " 0.50"},
      {"5", "##.##", true, "5 .  "},
      {"", "##:##", false, "  :  "},
      {"12", "", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.number + "] into [" + c.picture + "]");
    EXPECT_EQ(applyPicture(c.number, c.picture, c.removePoint), c.expected);
  }
}

// The number width includes the point: seven slots and a point give 8, the length of " 1234.50"
// above. Without a point it is just the slots.
TEST(PictureMeasures, CountSlotsPointAndDecimals) {
  EXPECT_EQ(pictureNumberWidth("$##,###.##"), 8);
  EXPECT_EQ(pictureDecimals("$##,###.##"), 2);
  EXPECT_EQ(pictureNumberWidth("#,###,###"), 7);
  EXPECT_EQ(pictureDecimals("#,###,###"), 0);
}

}  // namespace
}  // namespace qb
