#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DesignRecords.h"

namespace qb {

// Keys under which the index files hold the records. A key is the key parts of the index's key
// fields (at most 60 bytes together) followed by the record number, 4 bytes, most significant
// first; keys compare as byte strings, so records with equal parts follow their record numbers.
// A part is the field's stored bytes, at most 26 of them, upper-cased (a-z only):
//   Date     year digits, then "mm-dd-" (orders by year, month, day);
//   Numeric  in the General format, the number's integer part right-aligned in 26 characters;
//            any part holding a "-" is complemented byte by byte and starts with byte 1, so
//            negative numbers sort first and by decreasing magnitude;
//   others   the first bytes of the stored value.
// A descending key field complements every byte of its part.
inline constexpr int kKeyTextLimit = 60;
inline constexpr int kKeyPartLimit = 26;
inline constexpr int kMaxKeyLength = 64;

// The key length of an index: 4, plus 26 for a key field wider than 26 or a Numeric field in
// the General format and otherwise the field's width, at most 64.
int keyLength(const std::vector<FieldDef>& fields, const IndexDef& index);
// keyLength of every index into db.keyLengths.
void computeKeyLengths(Database& db);

// The key of `record` in `index` for the field values `values` (element f - 1 is field f).
// Record 0 gives the smallest key of all records with these field parts (a search key).
std::string buildKey(const std::vector<FieldDef>& fields, const IndexDef& index, const ValueArray& values,
                     int32_t record);
// The key of `record` in index number `indexNumber` of the Database.
std::string buildKey(const Database& db, const ValueArray& values, int32_t record, int indexNumber);

}  // namespace qb
