/*
 * Pins the byte layout of index keys and the order those bytes give. buildKey turns the key
 * fields' values into parts, one after another, and ends with the record number; compareKeys then
 * orders whole keys, and keyLength tells how long they are. The tests need no Database or files:
 * small helpers make the field and index definitions, and others spell out the expected bytes.
 */
#include <gtest/gtest.h>

#include "core/database/IndexKey.h"
#include "core/storage/IndexPage.h"

namespace qb {
namespace {

FieldDef field(FieldType type, const std::string& format, int width) {
  FieldDef f;
  f.name = "F";
  f.type = type;
  f.format = format;
  f.width = static_cast<uint8_t>(width);
  return f;
}

// Each pair is a field number, counted from 1, and an order, 'A' or 'D'. Nothing here checks the
// list against the size of the two arrays, so it must not exceed them.
IndexDef keyed(std::vector<std::pair<int, char>> keys) {
  IndexDef index;
  index.name = "I";
  index.keyFieldCount = static_cast<uint8_t>(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    index.keyFields[k] = static_cast<uint8_t>(keys[k].first);
    index.keyOrders[k] = keys[k].second;
  }
  return index;
}

// High byte first, so that comparing bytes gives the numeric order: 300 becomes 00 00 01 2C.
std::string recordBytes(uint32_t r) {
  return {static_cast<char>(r >> 24), static_cast<char>(r >> 16), static_cast<char>(r >> 8),
          static_cast<char>(r)};
}

// Turning each byte b into 255 - b reverses the order: 'A' (65) becomes 190 and 'B' (66) becomes
// 189.
std::string complemented(std::string s) {
  for (char& c : s) c = static_cast<char>(255 - static_cast<unsigned char>(c));
  return s;
}

TEST(IndexKeyTest, PartsPerTypeAreBuiltFromTheStoredBytes) {
  struct Case {
    const char* what;
    FieldDef field;
    std::string value;
    std::string part;
  };
  // A date moves its last four characters to the front: 03-07-1991 becomes 1991 and then 03-07-. A
  // negative number starts with byte 1, below a blank, and drops one leading blank to keep the
  // width of 9.
  const Case cases[] = {
      {"character upper-cased", field(FieldType::Character, "Genera", 10), "smith     ", "SMITH     "},
      {"same for Smith", field(FieldType::Character, "Genera", 10), "Smith     ", "SMITH     "},
      {"bytes above 127 kept", field(FieldType::Character, "Genera", 4),
       "\x81\x9c"
       "ab",
       "\x81\x9c"
       "AB"},
      {"date year first", field(FieldType::Date, "C - Da", 10), "03-07-1991", "199103-07-"},
      {"empty date", field(FieldType::Date, "A - Mo", 10), "          ", "          "},
      {"wide character cut to 26", field(FieldType::Character, "Genera", 40),
       std::string(26, 'a') + "zzz" + std::string(11, ' '), std::string(26, 'A')},
      {"time as stored", field(FieldType::Time, "A - Hr", 9), "  1:30:00", "  1:30:00"},
      {"extended block number", field(FieldType::Extended, "Extend", 4), std::string("\x05\0\0\0", 4),
       std::string("\x05\0\0\0", 4)},
      {"positive fixed number", field(FieldType::Numeric, "Fix. 2", 9), "     3.00", "     3.00"},
      {"negative fixed number complemented", field(FieldType::Numeric, "Fix. 2", 9), "   -12.50",
       "\x01" + complemented("  -12.50")},
  };
  for (const Case& c : cases) {
    const std::vector<FieldDef> fields{c.field};
    EXPECT_EQ(buildKey(fields, keyed({{1, 'A'}}), {c.value}, 7), c.part + recordBytes(7)) << c.what;
    // Descending complements the part but not the record number.
    EXPECT_EQ(buildKey(fields, keyed({{1, 'D'}}), {c.value}, 7), complemented(c.part) + recordBytes(7))
        << c.what;
  }
}

TEST(IndexKeyTest, KeysOrderRecordsAscendingAndDescending) {
  const std::vector<FieldDef> fields{field(FieldType::Numeric, "Fix. 2", 9),
                                     field(FieldType::Date, "A - Mo", 10),
                                     field(FieldType::Character, "Genera", 3)};
  auto key = [&](const IndexDef& index, const std::string& n, const std::string& d, const std::string& c,
                 int32_t r) {
    return buildKey(fields, index, {n, d, c}, r);
  };
  const IndexDef byNumber = keyed({{1, 'A'}});
  // After byte 1, the minus sign of -12.50 stands where -5.00 has a blank; complemented, that is
  // 210 against 223, so the larger magnitude comes first.
  EXPECT_LT(compareKeys(key(byNumber, "   -12.50", "", "", 1), key(byNumber, "    -5.00", "", "", 2)), 0);
  EXPECT_LT(compareKeys(key(byNumber, "    -5.00", "", "", 2), key(byNumber, "     3.00", "", "", 3)), 0);
  EXPECT_LT(compareKeys(key(byNumber, "     3.00", "", "", 3), key(byNumber, "    12.00", "", "", 4)), 0);
  const IndexDef byDate = keyed({{2, 'A'}});
  // The record numbers 9 and 1 run against the dates, so the year has to decide.
  EXPECT_LT(compareKeys(key(byDate, "", "12-31-1990", "", 9), key(byDate, "", "03-07-1991", "", 1)), 0);
  const IndexDef descending = keyed({{3, 'D'}});
  EXPECT_LT(compareKeys(key(descending, "", "", "B  ", 2), key(descending, "", "", "A  ", 1)), 0);
  // Equal parts follow the record number in both orders; a search key (record 0) comes first.
  EXPECT_LT(compareKeys(key(descending, "", "", "A  ", 1), key(descending, "", "", "A  ", 2)), 0);
  EXPECT_LT(compareKeys(key(descending, "", "", "A  ", 0), key(descending, "", "", "A  ", 1)), 0);
  EXPECT_EQ(key(descending, "", "", "A  ", 0x01020304).substr(3), "\x01\x02\x03\x04");
}

TEST(IndexKeyTest, KeyTextIsCutAtSixtyBytesAndLengthAtSixtyFour) {
  const std::vector<FieldDef> fields{
      field(FieldType::Character, "Genera", 30), field(FieldType::Character, "Genera", 30),
      field(FieldType::Character, "Genera", 10), field(FieldType::Numeric, "Genera", 5),
      field(FieldType::Numeric, "Com. 2", 8)};
  const IndexDef three = keyed({{1, 'A'}, {2, 'A'}, {3, 'A'}});
  // The parts take 26 + 26 + 10 = 62 bytes, and 4 more for the record number make 66, which is
  // capped at 64.
  EXPECT_EQ(keyLength(fields, three), 64);
  const std::string key =
      buildKey(fields, three, {std::string(30, 'a'), std::string(30, 'b'), "cccccccccc"}, 5);
  // The first two parts use 52 of the 60 text bytes, so 8 of the ten c's fit.
  EXPECT_EQ(key, std::string(26, 'A') + std::string(26, 'B') + "CCCCCCCC" + recordBytes(5));
  EXPECT_EQ(keyLength(fields, keyed({{3, 'A'}})), 14);
  EXPECT_EQ(keyLength(fields, keyed({{4, 'A'}})), 30);  // a General number always takes 26
  EXPECT_EQ(keyLength(fields, keyed({{5, 'D'}})), 12);
  EXPECT_EQ(keyLength(fields, keyed({})), 4);
  EXPECT_EQ(buildKey(fields, keyed({}), {}, 300), recordBytes(300));
}

TEST(IndexKeyTest, GeneralNumbersKeyOnTheirIntegerPartInTwentySixCharacters) {
  const std::vector<FieldDef> fields{field(FieldType::Numeric, "Genera", 10)};
  const IndexDef index = keyed({{1, 'A'}});
  // The fraction is dropped, so 12.5 keys as 12, right-aligned in 26 characters.
  EXPECT_EQ(buildKey(fields, index, {"      12.5"}, 1), std::string(24, ' ') + "12" + recordBytes(1));
  // Byte 1 takes one of the 26 places, which leaves 25 for the complemented number: 23 blanks and
  // -3.
  EXPECT_EQ(buildKey(fields, index, {"        -3"}, 2),
            "\x01" + complemented(std::string(23, ' ') + "-3") + recordBytes(2));
  // Equal integer parts fall back on the record number; negatives come first.
  EXPECT_LT(
      compareKeys(buildKey(fields, index, {"      12.9"}, 3), buildKey(fields, index, {"        12"}, 4)), 0);
  EXPECT_LT(
      compareKeys(buildKey(fields, index, {"      -300"}, 5), buildKey(fields, index, {"        -3"}, 2)), 0);
  EXPECT_LT(
      compareKeys(buildKey(fields, index, {"        -3"}, 2), buildKey(fields, index, {"         5"}, 6)), 0);
}

}  // namespace
}  // namespace qb
