#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qb {

// One row of a Database's condition set: a field compared with a value by an operator, joined
// to the row before by "and" or "or". Texts are stored text without their length byte; the
// byte layout of a row (and of a .cnd file) is in selection/ConditionLayout.h.
struct ConditionRow {
  static constexpr int kValueCapacity = 50;
  static constexpr int kDatabaseNameCapacity = 8;
  static constexpr int kArgumentCapacity = 26;

  // `link`: how the row joins the one before it.
  static constexpr uint8_t kNoLink = 0, kAnd = 1, kOr = 2;
  // `rowKind`.
  static constexpr uint8_t kEmpty = 0, kCondition = 1, kSeparator = 2;
  // `operatorNumber`: 1 "=", 2 "<", 3 ">", 4 "<>", 5 "<=", 6 ">=", 7 ".." (contains),
  // 8 "!!" (does not contain); 0 none.
  static constexpr uint8_t kEqual = 1, kLess = 2, kGreater = 3, kNotEqual = 4, kLessOrEqual = 5,
                           kGreaterOrEqual = 6, kContains = 7, kNotContains = 8;

  uint8_t link = kNoLink;
  uint8_t databaseNumber = 0;  // the Database of the row's field (0: the row is empty)
  uint8_t fieldNumber = 0;
  uint8_t operatorNumber = 0;  // the "operator" byte of the row
  uint8_t rowKind = kEmpty;
  uint8_t functionNumber = 0;  // 1..41 when the value is a function call
  std::string valueText;       // up to 50 characters
  std::string databaseName;    // the field's Database by name, for re-mapping a loaded file
  // For a function value: per argument the field it names (Database and field number, 0 for a
  // literal) and its text. For a plain field reference: entry 1 is that field and the value.
  std::array<uint8_t, 3> argumentDatabases{};
  std::array<uint8_t, 3> argumentFields{};
  std::array<std::string, 3> argumentTexts;

  bool operator==(const ConditionRow&) const = default;
};

inline constexpr int kConditionRows = 16;
// Row n (1..16) is element n - 1.
using ConditionSet = std::array<ConditionRow, kConditionRows>;

inline constexpr int kMarkers = 10;

}  // namespace qb
