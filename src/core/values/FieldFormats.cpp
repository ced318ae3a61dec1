/*
 * Keeps the table of field types with their format names and answers lookups from it. A format is
 * known by its list position, by its letter, or by a six-character text that formatText writes and
 * formatIndex and formatDecimals read back. The table, the numeric tags and the letter strings are
 * parallel lists, so a format added or moved in one must change in the others too. Width limits
 * and defaults are separate switches that have to agree with the pictures built for each type.
 */
#include "core/values/FieldFormats.h"

#include <algorithm>
#include <array>

#include "core/values/ValueText.h"

namespace qb {
namespace {

struct TypeEntry {
  FieldType type;
  const char* name;
  std::vector<std::string> formats;  // with the U.S.A. name of the first date format
};

// The table is built on the first call and lives until the program ends, so the pointers findType
// hands out stay valid.
const std::array<TypeEntry, 5>& typeTable() {
  static const std::array<TypeEntry, 5> table = {{
      {FieldType::Character, "Character", {"General", "Capitalized"}},
      {FieldType::Numeric,
       "Numeric",
       {"General", "Fixed", "Commas", "$ Monetary", std::string(1, valuetype::kPoundSign) + " Monetary"}},
      {FieldType::Date,
       "Date",
       {"A - Mo-Da-Year", "B - Mo-Year", "C - Da Mon Year", "D - Mon Year", "E - Month Da, Year",
        "F - Month, Year"}},
      {FieldType::Time,
       "Time",
       {"A - Hr:Mn:Sc", "B - Hr:Mn", "C - Mn:Sc", "D - Da:Hr", "E - Da:Hr:Mn", "F - Da:Hr:Mn:Sc"}},
      {FieldType::Extended, "Extended", {"Extended"}},
  }};
  return table;
}

// Returns null for a value outside the enumeration, such as one cast from an unchecked byte, so
// callers test the result before using it.
const TypeEntry* findType(FieldType type) {
  for (const auto& entry : typeTable())
    if (entry.type == type) return &entry;
  return nullptr;
}

// The tags of the Numeric formats that carry decimals, by list position 1..4.
constexpr std::array<std::string_view, 4> kNumericTags = {"Fix.", "Com.", "$Mo.", "\x9cMo."};

// Format letters by list position.
std::string_view formatLetters(FieldType type) {
  // Each string follows the order of the type's list in typeTable, because formatIndex returns a
  // position in it as the list position.
  switch (type) {
    case FieldType::Character:
      return "GC";
    case FieldType::Numeric:
      return "GFC$\x9c";
    case FieldType::Date:
    case FieldType::Time:
      return "ABCDEF";
    case FieldType::Extended:
      return "E";
  }
  return {};
}

}  // namespace

std::string typeName(FieldType type) {
  const TypeEntry* entry = findType(type);
  return entry ? entry->name : std::string();
}

std::vector<std::string> formatNames(FieldType type, bool usDates) {
  const TypeEntry* entry = findType(type);
  if (!entry) return {};
  // This is a copy, so the international name below never reaches the shared table.
  auto names = entry->formats;
  // Both names begin with "A", so the format letter does not depend on the date setting.
  if (type == FieldType::Date && !usDates) names[0] = "A - Da.Mo.Year";
  return names;
}

std::string formatText(FieldType type, int formatIndex, int decimals) {
  const TypeEntry* entry = findType(type);
  if (!entry || formatIndex < 0 || formatIndex >= static_cast<int>(entry->formats.size())) return {};
  // Fixed with 2 decimals gives "Fix. 2". General, at position 0, has no tag and takes the
  // shortened name "Genera" below.
  if (type == FieldType::Numeric && formatIndex > 0) {
    // More than two digits would run past characters 5-6, where formatDecimals looks.
    decimals = std::clamp(decimals, 0, 99);
    std::string text(kNumericTags[static_cast<std::size_t>(formatIndex - 1)]);
    text += valuetext::padLeft(std::to_string(decimals), 2);
    return text;
  }
  return entry->formats[static_cast<std::size_t>(formatIndex)].substr(0, 6);
}

int formatIndex(FieldType type, std::string_view formatText) {
  // Calling front() on an empty view is undefined, so this test must come first.
  if (formatText.empty()) return -1;
  const auto position = formatLetters(type).find(formatText.front());
  return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

int formatDecimals(std::string_view formatText) {
  // "Fix. 2" yields 2 once the blank is trimmed; "Genera" has "ra" in this place and so counts as
  // no decimals.
  const auto digits = valuetext::trimmed(valuetext::slice(formatText, 5, 2));
  if (!valuetext::allDigits(digits)) return 0;
  return static_cast<int>(valuetext::fieldNumber(digits));
}

WidthRange validWidths(FieldType type, char formatLetter, int decimals) {
  switch (type) {
    case FieldType::Numeric: {
      const bool monetary = formatLetter == '$' || formatLetter == valuetype::kPoundSign;
      const int d = decimals;
      // With 2 decimals the minimum is 4, enough for "0.00", and 5 for Monetary, which also needs
      // room for its sign.
      const int minimum = monetary ? (d == 0 ? 2 : d + 3) : (d == 0 ? 1 : d + 2);
      if (formatLetter == 'G') return {1, 19};
      if (formatLetter == 'F') return {minimum, d == 0 ? 19 : 20};
      // Integer division truncates toward zero, so 0 to 3 decimals all give 25, 4 to 6 give 24,
      // and so on.
      if (formatLetter == 'C') return {minimum, 25 - (d - 1) / 3};
      return {minimum, 26 - (d - 1) / 3};
    }
    case FieldType::Date:
      return {10, 10};
    case FieldType::Extended:
      return {4, 4};
    case FieldType::Time:
      // In each Time range the limits leave one to five "#" for the leading unit: the picture of A
      // adds six fixed characters (7 - 6 = 1, 11 - 6 = 5), that of F nine, and that of B, C and D
      // three.
      if (formatLetter == 'A' || formatLetter == 'E') return {7, 11};
      if (formatLetter == 'F') return {10, 14};
      return {4, 8};
    default:
      return {1, 76};
  }
}

std::string defaultPicture(FieldType type) {
  switch (type) {
    case FieldType::Date:
      return "mm-dd-yyyy";
    case FieldType::Numeric:
      return std::string(19, '#') + "." + std::string(18, '#');
    case FieldType::Time:
      return "#####:hh:mm:ss";
    default:
      return {};
  }
}

// For Date, Numeric and Time this equals the length of defaultPicture (for Numeric 19 + 1 + 18 =
// 39), so the two must change together.
int defaultWidth(FieldType type) {
  switch (type) {
    case FieldType::Character:
      return 76;
    case FieldType::Date:
      return 10;
    case FieldType::Numeric:
      return 39;
    case FieldType::Time:
      return 14;
    default:
      return 0;
  }
}

}  // namespace qb
