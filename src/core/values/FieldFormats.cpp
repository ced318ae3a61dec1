#include "core/values/FieldFormats.h"

#include <algorithm>
#include <array>

#include "core/values/ValueText.h"

namespace qb {
namespace {

struct TypeEntry {
  char letter;
  const char* name;
  std::vector<std::string> formats;  // with the U.S.A. name of the first date format
};

const std::array<TypeEntry, 5>& typeTable() {
  static const std::array<TypeEntry, 5> table = {{
      {valuetype::kCharacter, "Character", {"General", "Capitalized"}},
      {valuetype::kNumeric,
       "Numeric",
       {"General", "Fixed", "Commas", "$ Monetary", std::string(1, valuetype::kPoundSign) + " Monetary"}},
      {valuetype::kDate,
       "Date",
       {"A - Mo-Da-Year", "B - Mo-Year", "C - Da Mon Year", "D - Mon Year", "E - Month Da, Year",
        "F - Month, Year"}},
      {valuetype::kTime,
       "Time",
       {"A - Hr:Mn:Sc", "B - Hr:Mn", "C - Mn:Sc", "D - Da:Hr", "E - Da:Hr:Mn", "F - Da:Hr:Mn:Sc"}},
      {valuetype::kExtended, "Extended", {"Extended"}},
  }};
  return table;
}

const TypeEntry* findType(char type) {
  for (const auto& entry : typeTable())
    if (entry.letter == type) return &entry;
  return nullptr;
}

// The tags of the Numeric formats that carry decimals, by list position 1..4.
constexpr std::array<std::string_view, 4> kNumericTags = {"Fix.", "Com.", "$Mo.", "\x9cMo."};

// Format letters by list position.
std::string_view formatLetters(char type) {
  switch (type) {
    case valuetype::kCharacter:
      return "GC";
    case valuetype::kNumeric:
      return "GFC$\x9c";
    case valuetype::kDate:
    case valuetype::kTime:
      return "ABCDEF";
    case valuetype::kExtended:
      return "E";
    default:
      return {};
  }
}

}  // namespace

std::string typeName(char type) {
  const TypeEntry* entry = findType(type);
  return entry ? entry->name : std::string();
}

std::vector<std::string> formatNames(char type, bool usDates) {
  const TypeEntry* entry = findType(type);
  if (!entry) return {};
  auto names = entry->formats;
  if (type == valuetype::kDate && !usDates) names[0] = "A - Da.Mo.Year";
  return names;
}

std::string formatText(char type, int formatIndex, int decimals) {
  const TypeEntry* entry = findType(type);
  if (!entry || formatIndex < 0 || formatIndex >= static_cast<int>(entry->formats.size())) return {};
  if (type == valuetype::kNumeric && formatIndex > 0) {
    decimals = std::clamp(decimals, 0, 99);
    std::string text(kNumericTags[static_cast<std::size_t>(formatIndex - 1)]);
    text += valuetext::padLeft(std::to_string(decimals), 2);
    return text;
  }
  return entry->formats[static_cast<std::size_t>(formatIndex)].substr(0, 6);
}

int formatIndex(char type, std::string_view formatText) {
  if (formatText.empty()) return -1;
  const auto position = formatLetters(type).find(formatText.front());
  return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

int formatDecimals(std::string_view formatText) {
  const auto digits = valuetext::trimmed(valuetext::slice(formatText, 5, 2));
  if (!valuetext::allDigits(digits)) return 0;
  return static_cast<int>(valuetext::fieldNumber(digits));
}

WidthRange validWidths(char type, char formatLetter, int decimals) {
  switch (type) {
    case valuetype::kNumeric: {
      const bool monetary = formatLetter == '$' || formatLetter == valuetype::kPoundSign;
      const int d = decimals;
      const int minimum = monetary ? (d == 0 ? 2 : d + 3) : (d == 0 ? 1 : d + 2);
      if (formatLetter == 'G') return {1, 19};
      if (formatLetter == 'F') return {minimum, d == 0 ? 19 : 20};
      if (formatLetter == 'C') return {minimum, 25 - (d - 1) / 3};
      return {minimum, 26 - (d - 1) / 3};
    }
    case valuetype::kDate:
      return {10, 10};
    case valuetype::kExtended:
      return {4, 4};
    case valuetype::kTime:
      if (formatLetter == 'A' || formatLetter == 'E') return {7, 11};
      if (formatLetter == 'F') return {10, 14};
      return {4, 8};
    default:
      return {1, 76};
  }
}

std::string defaultPicture(char type) {
  switch (type) {
    case valuetype::kDate:
      return "mm-dd-yyyy";
    case valuetype::kNumeric:
      return std::string(19, '#') + "." + std::string(18, '#');
    case valuetype::kTime:
      return "#####:hh:mm:ss";
    default:
      return {};
  }
}

int defaultWidth(char type) {
  switch (type) {
    case valuetype::kCharacter:
      return 76;
    case valuetype::kDate:
      return 10;
    case valuetype::kNumeric:
      return 39;
    case valuetype::kTime:
      return 14;
    default:
      return 0;
  }
}

}  // namespace qb
