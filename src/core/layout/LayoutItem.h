#pragma once

// One item placed on a label, report or form layout, and the special items a layout may hold
// besides fields. The members follow the item record field by field, in its order, so that a
// layout file can be mapped onto it member by member.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/values/FieldType.h"

namespace qb {

// Item codes: 1..120 name a field of the item's Database, 246..255 the special items; 0 marks
// a free slot.
enum ItemCode : uint8_t {
  kFreeItem = 0,
  kCalculatedItem = 246,
  kDateItem = 247,
  kTimeItem = 248,
  kPageNumberItem = 249,
  kNewPageItem = 250,
  kCountItem = 251,
  kMinimumItem = 252,
  kAverageItem = 253,
  kMaximumItem = 254,
  kSumItem = 255,
};

inline constexpr int kFirstSpecialItem = kCalculatedItem;
inline constexpr int kSpecialItemCount = 10;
inline constexpr std::array<std::string_view, kSpecialItemCount> kSpecialItemNames = {
    "<Calcultd>", "{Date}",    "{Time}",    "{Page #}",  "{New Page}",
    "<Count>",    "<Minimum>", "<Average>", "<Maximum>", "<Sum>"};

// The summaries: Count, Minimum, Average, Maximum and Sum.
constexpr bool isSummaryItem(int code) { return code >= kCountItem && code <= kSumItem; }
// Items that carry a formula: the calculated item and the summaries (of a calculated value).
constexpr bool hasFormula(int code) { return code == kCalculatedItem || isSummaryItem(code); }
constexpr bool isSpecialItem(int code) { return code >= kFirstSpecialItem && code <= kSumItem; }

// The fixed name of special item `code` (246..255); empty for any other code.
constexpr std::string_view specialItemName(int code) {
  return isSpecialItem(code) ? kSpecialItemNames[static_cast<std::size_t>(code - kFirstSpecialItem)]
                             : std::string_view{};
}

// The summarized field of a summary of the item's own formula.
inline constexpr uint8_t kCalculatedValue = kCalculatedItem;

// The Database reference of a layout's own Database; the Databases its links reach get the
// numbers after it, up to kLastDatabaseRef (DatabaseRef.h).
inline constexpr int kOwnDatabaseRef = 14;
inline constexpr int kLastDatabaseRef = 33;

inline constexpr int kItemNameCapacity = 19;
inline constexpr int kItemFormulaCapacity = 255;

struct LayoutItem {
  uint8_t databaseRef = 0;  // the field's Database; 0 for special items
  uint8_t code = kFreeItem;
  uint8_t type = 1;          // 1 Character, 2 Numeric, 3 Date, 4 Time, 5 Extended
  uint8_t format = 1;        // 1..6 within the type's format list
  uint8_t decimals = 0;      // Numeric formats 2..5 only
  uint8_t valueWidth = 0;    // width of the value text produced
  uint8_t displayWidth = 0;  // columns taken on the line
  uint8_t column = 0;        // first column, from 0
  uint8_t line = 0;          // from 1
  uint8_t summaryRef = 0;    // summaries: Database reference of the summarized field, 0 for a formula
  uint8_t summaryField = 0;  // summaries: field summarized, or kCalculatedValue
  uint8_t cumulative = 0;    // 1: the summary is never reset
  uint8_t trim = 0;
  uint8_t absolute = 0;  // 1: printed at its own column whatever precedes it
  uint8_t onlyWhenChanged = 0;
  std::string name;     // up to 19 characters: the field name without trailing blanks, or the special name
  std::string formula;  // up to 255 characters, typed form (field names in braces)

  bool operator==(const LayoutItem&) const = default;
};

// The type an item's type number (1..5) stands for; none for another number.
constexpr std::optional<FieldType> itemFieldType(int type) {
  constexpr FieldType kTypes[] = {FieldType::Character, FieldType::Numeric, FieldType::Date, FieldType::Time,
                                  FieldType::Extended};
  if (type < 1 || type > 5) return std::nullopt;
  return kTypes[type - 1];
}

// The type number (1..5) of a field type.
constexpr uint8_t itemTypeNumber(FieldType type) {
  switch (type) {
    case FieldType::Character:
      return 1;
    case FieldType::Numeric:
      return 2;
    case FieldType::Date:
      return 3;
    case FieldType::Time:
      return 4;
    case FieldType::Extended:
      return 5;
  }
  return 1;
}

// The type number a special item gets when it is placed: Date for {Date}, Time for {Time},
// Numeric for {Page #} and the summaries, Character for the calculated item and {New Page}.
constexpr uint8_t specialItemType(int code) {
  if (code == kDateItem) return 3;
  if (code == kTimeItem) return 4;
  if (code == kPageNumberItem || isSummaryItem(code)) return 2;
  return 1;
}

// A special item as it is placed: its name and type, format 1 without decimals, `width` (the
// room on the line up to the next item) as both widths, and a summary summarizing its formula.
inline LayoutItem placedSpecialItem(int code, int width) {
  LayoutItem item;
  item.code = static_cast<uint8_t>(code);
  item.type = specialItemType(code);
  item.name = std::string(specialItemName(code));
  item.valueWidth = item.displayWidth = static_cast<uint8_t>(width);
  if (isSummaryItem(code)) item.summaryField = kCalculatedValue;
  return item;
}

}  // namespace qb
