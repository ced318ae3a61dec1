// Feeds arbitrary text to the entry and value rules of every field type and checks what every
// caller relies on: nothing crashes, accepted dates and times are in stored form and read back
// to themselves, Numeric entries fill their picture without overflow and read back to themselves,
// blank entries are blanks, numbers read from any text are finite.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string>
#include <string_view>

#include "core/values/DateText.h"
#include "core/values/DayNumber.h"
#include "core/values/FieldFormats.h"
#include "core/values/NumberText.h"
#include "core/values/Picture.h"
#include "core/values/TimeText.h"
#include "core/values/ValueEntry.h"
#include "core/values/ValueFormat.h"

using namespace qb;

namespace {

// Aborts naming the broken invariant's line, so a finding is read without a debugger.
void require(bool condition, std::source_location where = std::source_location::current()) {
  if (condition) return;
  std::fprintf(stderr, "values_normalise: invariant at line %u broken\n",
               static_cast<unsigned>(where.line()));
  std::abort();
}

// Random bytes seldom look like a date or a time, so the input chooses one of three shapes:
// raw bytes, bytes mapped onto the characters entries are made of, or groups of digits joined
// by one separator, as many groups as the type expects ("7/4/90", "1.30.00", "??-15-1990").
constexpr std::string_view kEntryAlphabet = "0123456789-/.:? $,\x9c-0123456789";

std::string entryText(const uint8_t* data, std::size_t size, int shape, std::size_t expectedGroups) {
  std::string text;
  if (shape == 0) {
    text.assign(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 255));
  } else if (shape == 1) {
    for (std::size_t i = 0; i < size && i < 16; ++i)
      text.push_back(kEntryAlphabet[data[i] % kEntryAlphabet.size()]);
  } else if (size > 0) {
    const char separator = std::string_view("-/.:")[data[0] % 4];
    // Now and then one group more or less than expected.
    const std::size_t groups = data[0] < 224 ? expectedGroups : 1 + data[0] % 4;
    std::size_t at = 1;
    for (std::size_t g = 0; g < groups && at < size; ++g) {
      if (g > 0) text.push_back(separator);
      const uint8_t choice = data[at++];
      const std::size_t digits = g == 0 ? 1 + choice % 5 : choice < 230 ? 2 : 1 + choice % 4;
      for (std::size_t d = 0; d < digits && at < size; ++d, ++at)
        text.push_back(data[at] < 8 ? '?' : static_cast<char>('0' + data[at] % 10));
    }
  }
  return text;
}

bool inReformGap(std::string_view date) {
  // 5-15 October 1582 are read by the Julian rule and show as their Gregorian day.
  return date.substr(0, 3) == "10-" && date.substr(6) == "1582" && date.substr(3, 2) >= "05" &&
         date.substr(3, 2) <= "15";
}

void checkDate(const std::string& entry) {
  require(entry.size() == 10 || entry.find_first_not_of(' ') == std::string::npos);
  require(isValidDate(entry));
  for (char letter : std::string_view("ABCDEF")) {
    (void)displayDate(entry, letter, true);
    (void)displayDate(entry, letter, false);
  }
  const long double day = parseValue(entry, FieldType::Date, "##-##-####");
  require(std::isfinite(day));
  if (entry.find('?') == std::string::npos && entry[0] != ' ' && !inReformGap(entry))
    require(formatValue(day, FieldType::Date, "##-##-####", 10) == entry);
  (void)moveToMonthStart(entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  constexpr FieldType kTypes[] = {FieldType::Character, FieldType::Numeric, FieldType::Date, FieldType::Time,
                                  FieldType::Extended};
  const FieldType type = kTypes[data[0] % 5];
  const auto formats = formatNames(type, true);
  const int format = data[1] % static_cast<int>(formats.size());
  const int decimals = (data[1] >> 3) % 19;
  // Mostly the widths a design allows for the type, sometimes any width at all.
  const int typicalWidth = type == FieldType::Time      ? 4 + data[2] % 11
                           : type == FieldType::Numeric ? 1 + data[2] % 26
                                                        : 10;
  const int width = data[2] & 0x80 ? 1 + data[2] % 76 : typicalWidth;
  const bool usDates = data[0] & 0x20;
  const std::string formatCode = formatText(type, format, decimals);
  const std::string picture = buildPicture(formatCode, type, width);
  const auto groups = type == FieldType::Date
                          ? 3
                          : 1 + static_cast<std::size_t>(std::count(picture.begin(), picture.end(), ':'));
  const std::string text = entryText(data + 3, size - 3, data[0] / 64 % 3, groups);

  // Readers of any text.
  require(std::isfinite(textToNumber(text)));
  for (FieldType t : kTypes) {
    const long double value = parseValue(text, t, t == type ? std::string_view(picture) : defaultPicture(t));
    require(std::isfinite(value));
    (void)formatValue(value, t, defaultPicture(t), defaultWidth(t));
  }
  (void)isValidDate(text);
  (void)isValidTime(text, picture);
  (void)moveToMonthStart(text);
  (void)displayDate(text, static_cast<char>('A' + data[1] % 6), usDates);
  require(applyPicture(text, picture, data[1] & 1).size() == picture.size());
  (void)applyPicture(picture, text, true);
  (void)formatValue(textToNumber(text), FieldType::Time, text, width);

  // The entry gate.
  std::string entry = text;
  const bool accepted = normaliseEntry(entry, type, formatCode, picture, width, usDates);
  if (!accepted) {
    // Only an entry that would lose data is refused, and it is left as typed to be offered again.
    require(type == FieldType::Numeric || type == FieldType::Date || type == FieldType::Time);
    require(entry == text);
    if (type == FieldType::Numeric)
      require(formatValue(parseValue(text, type, picture), type, picture, width).find('*') !=
              std::string::npos);
    return 0;
  }
  if (text.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string::npos) {
    // Blanks, tabs, line ends and zero bytes alone are an empty entry.
    require(entry == std::string(text.size(), ' '));
    return 0;
  }
  if (type == FieldType::Numeric) {
    require(entry.size() == (picture.empty() ? static_cast<std::size_t>(width) : picture.size()));
    require(entry.find('*') == std::string::npos);
    // The stored text reads back to itself; the General format cuts decimals to the width, so
    // there the number it reads as is what stays ("8045146.0" is stored again as "  8045146").
    const long double value = parseValue(entry, type, picture);
    const std::string again = formatValue(value, type, picture, width);
    if (picture.empty())
      require(parseValue(again, type, picture) == value);
    else
      require(again == entry);
  }
  if (type == FieldType::Date) checkDate(entry);
  if (type == FieldType::Time) {
    require(entry.size() == static_cast<std::size_t>(width));
    require(isValidTime(entry, picture));
    require(formatValue(parseValue(entry, FieldType::Time, picture), FieldType::Time, picture, width) ==
            entry);
  }
  return 0;
}
