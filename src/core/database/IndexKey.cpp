/*
 * Turns a record's field values into the byte string under which an index holds it, and works out
 * how long such keys are. buildKey joins one keyPart per key field, complements the descending
 * ones, cuts the text and appends the record number. keyLength walks the same key fields by their
 * widths alone, so the two must change together.
 */
#include "core/database/IndexKey.h"

#include <algorithm>

#include "core/values/NumberText.h"
#include "core/values/ValueFormat.h"

namespace qb {

namespace {

bool isNumericGeneral(const FieldDef& field) {
  return field.type == FieldType::Numeric && field.formatLetter() == 'G';
}

// The number rendered in a picture of 26 digits, a point and 18 decimals: its first 26
// characters hold the integer part right-aligned, so General numbers of any width line up.
std::string numericGeneralPart(const FieldValue& value) {
  static const std::string kKeyPicture = std::string(26, '#') + "." + std::string(18, '#');
  return formatValue(textToNumber(value), FieldType::Numeric, kKeyPicture, 38);
}

std::string keyPart(const FieldDef& field, const FieldValue& value) {
  const size_t w = std::min<size_t>(field.width, kKeyPartLimit);
  std::string part;
  if (field.type == FieldType::Date) {
    // "03-15-1994" becomes "199403-15-". A value too short to hold a year contributes only its
    // leading characters.
    const std::string year = value.size() > 6 ? value.substr(6, 4) : std::string();
    part = year + value.substr(0, std::min<size_t>(6, value.size()));
  } else if (isNumericGeneral(field)) {
    part = numericGeneralPart(value);
    // The cut drops the point and the decimals, so 12.25 and 12.3 get equal parts and fall back on
    // record order.
    if (part.size() > kKeyPartLimit) part.resize(kKeyPartLimit);
  } else {
    part = value.substr(0, std::min(w, value.size()));
  }
  // Complementing turns '9' into 198 and '5' into 202, so -9 sorts before -5. The leading byte 1
  // is below blanks and digits, which puts negatives ahead of positives. Finding a "-" also
  // ensures that part[0] exists.
  if (field.type == FieldType::Numeric && part.find('-') != std::string::npos) {
    for (char& c : part) c = static_cast<char>(255 - static_cast<unsigned char>(c));
    part[0] = 1;
  }
  for (char& c : part)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return part;
}

}  // namespace

int keyLength(const std::vector<FieldDef>& fields, const IndexDef& index) {
  int length = 4;
  for (int k = 1; k <= index.keyFieldCount && k <= IndexDef::kMaxKeyFields; ++k) {
    const int f = index.keyFields[static_cast<size_t>(k - 1)];
    if (f < 1 || f > static_cast<int>(fields.size())) continue;
    const FieldDef& field = fields[static_cast<size_t>(f - 1)];
    length += (field.width > kKeyPartLimit || isNumericGeneral(field)) ? kKeyPartLimit : field.width;
  }
  // Three fields 30 wide give 4 + 3 * 26 = 82, which is held to 64.
  return std::min(length, kMaxKeyLength);
}

void computeKeyLengths(Database& db) {
  // Clears the slots past the last index as well.
  db.keyLengths.fill(0);
  for (int i = 1; i <= db.indexCount(); ++i)
    db.keyLengths[static_cast<size_t>(i - 1)] = keyLength(db.fields, db.index(i));
}

std::string buildKey(const std::vector<FieldDef>& fields, const IndexDef& index, const ValueArray& values,
                     int32_t record) {
  std::string key;
  for (int k = 1; k <= index.keyFieldCount && k <= IndexDef::kMaxKeyFields; ++k) {
    const int f = index.keyFields[static_cast<size_t>(k - 1)];
    if (f < 1 || f > static_cast<int>(fields.size()) || static_cast<size_t>(f) > values.size()) continue;
    std::string part = keyPart(fields[static_cast<size_t>(f - 1)], values[static_cast<size_t>(f - 1)]);
    // 'A' (65) becomes 190 and 'B' (66) becomes 189, so B comes first. A negative number's leading
    // 1 becomes 254 and sorts last.
    if (!index.ascending(k))
      for (char& c : part) c = static_cast<char>(255 - static_cast<unsigned char>(c));
    key += part;
  }
  // Only the text is cut, before the record number goes on, so the number stays whole and the key
  // is at most 60 + 4 bytes.
  if (key.size() > kKeyTextLimit) key.resize(kKeyTextLimit);
  // Unsigned, so the shifts bring in zeros; record 258 is stored as 0, 0, 1, 2.
  const auto r = static_cast<uint32_t>(record);
  for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>((r >> shift) & 0xFF));
  return key;
}

std::string buildKey(const Database& db, const ValueArray& values, int32_t record, int indexNumber) {
  return buildKey(db.fields, db.index(indexNumber), values, record);
}

}  // namespace qb
