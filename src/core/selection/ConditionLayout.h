#pragma once

// The byte layout of a condition set, the one place the .cnd file (and the window state that
// carries a set) takes it from. A set is 16 rows of 153 bytes, 2448 bytes, in row order; a .cnd
// file is exactly one such record with no header. Text fields are a length byte followed by
// their capacity; bytes past the length are written as zero.

#include <array>
#include <string>

#include "core/database/ConditionRow.h"

namespace qb {
namespace conditionlayout {

inline constexpr int kRowSize = 153;
inline constexpr int kSetSize = kConditionRows * kRowSize;  // 2448

inline constexpr int kLinkOffset = 0;
inline constexpr int kDatabaseNumberOffset = 1;
inline constexpr int kFieldNumberOffset = 2;
inline constexpr int kOperatorOffset = 3;
inline constexpr int kRowKindOffset = 4;
inline constexpr int kFunctionNumberOffset = 5;
inline constexpr int kValueTextOffset = 6;           // length + 50
inline constexpr int kDatabaseNameOffset = 57;       // length + 8
inline constexpr int kArgumentDatabasesOffset = 66;  // 3 bytes
inline constexpr int kArgumentFieldsOffset = 69;     // 3 bytes
inline constexpr int kArgumentTextsOffset = 72;      // 3 x (length + 26)
inline constexpr int kArgumentTextSize = 27;

}  // namespace conditionlayout

using ConditionBytes = std::array<unsigned char, conditionlayout::kSetSize>;

// The 2448 bytes of a set, and the set those bytes hold. A length byte beyond its field's
// capacity is read as the capacity.
ConditionBytes encodeConditionSet(const ConditionSet& set);
ConditionSet decodeConditionSet(const ConditionBytes& bytes);

// Writes `set` as a .cnd file (to a new file renamed over the old one, so a failed write keeps
// the old file). False when it cannot be written.
bool writeConditionFile(const std::string& path, const ConditionSet& set);
// Reads a .cnd file; false (and `set` untouched) when it cannot be opened or is not exactly
// 2448 bytes long.
bool readConditionFile(const std::string& path, ConditionSet& set);

}  // namespace qb
