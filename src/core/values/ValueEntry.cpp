#include "core/values/ValueEntry.h"

#include <algorithm>
#include <optional>

#include "core/values/DateText.h"
#include "core/values/FieldFormats.h"
#include "core/values/TimeText.h"
#include "core/values/ValueFormat.h"
#include "core/values/ValueText.h"

namespace qb {
namespace {

// Longest part of a date or time entry that is looked at.
constexpr std::size_t kEntryLength = 14;

// Takes a month or day of one or two characters and its separator off the front of `rest`.
std::optional<std::string> takeDatePart(std::string& rest, char separator) {
  const auto at = rest.find(separator);
  std::string part;
  if (at == 2) {
    part = (rest[0] == '?' || rest[1] == '?') ? "??" : rest.substr(0, 2);
  } else if (at == 1) {
    part = rest[0] == '?' ? "??" : "0" + rest.substr(0, 1);
  } else {
    return std::nullopt;
  }
  rest.erase(0, at + 1);
  return part;
}

bool normaliseDate(std::string& entry, bool usDates) {
  std::string rest(valuetext::trimmed(entry).substr(0, kEntryLength));
  const char separator = rest.find('-') != std::string::npos   ? '-'
                         : rest.find('/') != std::string::npos ? '/'
                                                               : '.';
  auto first = takeDatePart(rest, separator);
  if (!first) return false;
  auto second = takeDatePart(rest, separator);
  if (!second) return false;
  if (!usDates) std::swap(first, second);
  std::string year = rest;
  if (year.empty() || year.size() > 4) return false;
  if (year.size() == 2 && year[0] != '0')
    year = "19" + year;
  else
    year = valuetext::padLeft(year, 4, '0');
  const std::string candidate = *first + "-" + *second + "-" + year;
  if (!isValidDate(candidate)) return false;
  entry = candidate;
  return true;
}

bool normaliseTime(std::string& entry, std::string_view picture, int width) {
  if (picture.empty()) picture = kDefaultTimePicture;
  const auto fieldWidth = static_cast<std::size_t>(width > 0 ? width : static_cast<int>(picture.size()));
  std::string text(valuetext::trimmed(entry).substr(0, kEntryLength));
  const auto isColonAt = [](std::string_view s, std::size_t i) { return i < s.size() && s[i] == ':'; };
  if (text.find_first_not_of('0') == std::string::npos) {
    text = valuetext::padLeft(text, fieldWidth, '0').substr(0, fieldWidth);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (isColonAt(picture, i)) text[i] = ':';
  } else {
    std::replace(text.begin(), text.end(), '.', ':');
    text = valuetext::padLeft(text, fieldWidth);
    if (text.size() > fieldWidth) return false;
    for (std::size_t i = 0; i < std::max(text.size(), picture.size()); ++i)
      if (isColonAt(text, i) != isColonAt(picture, i)) return false;
  }
  const auto colon = text.find(':');
  if (colon != std::string::npos && colon > 0) {
    for (std::size_t i = 0; i + 1 < colon; ++i)
      if (text[i] == '0' && (i == 0 || text[i - 1] == ' ')) text[i] = ' ';
    if (text[colon - 1] == ' ') text[colon - 1] = '0';
  }
  if (!isValidTime(text, picture)) return false;
  // A negative duration is written the one way formatValue writes it ("-0:00" is plain zero,
  // "-007" is "-7"), so that equal values have equal stored texts and index keys.
  if (colon != std::string::npos && text.find('-') < colon)
    text = formatDuration(parseDuration(text, picture), picture);
  entry = text;
  return true;
}

}  // namespace

bool normaliseEntry(std::string& entry, FieldType type, std::string_view formatText, std::string_view picture,
                    int width, bool usDates) {
  if (valuetext::trimmed(entry).empty()) {
    // Tabs, line ends and zero bytes are no value a field can hold: the entry is empty.
    std::fill(entry.begin(), entry.end(), ' ');
    return true;
  }
  switch (type) {
    case FieldType::Character:
      if (!formatText.empty() && formatText.front() == 'C')
        for (char& c : entry)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      return true;
    case FieldType::Numeric: {
      // A number the field cannot show would be stored as its overflow asterisks and lost.
      std::string shown =
          formatValue(parseValue(entry, FieldType::Numeric, picture), FieldType::Numeric, picture, width);
      if (shown.find('*') != std::string::npos) return false;
      entry = std::move(shown);
      return true;
    }
    case FieldType::Date:
      return normaliseDate(entry, usDates);
    case FieldType::Time:
      return normaliseTime(entry, picture, width);
    default:
      return true;
  }
}

}  // namespace qb
