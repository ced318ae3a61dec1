/*
 * Dispatches on the field type to turn a number into stored text and text back into a number,
 * leaving dates and durations to their own converters. The picture matters only for Numeric output
 * and for Time.
 */
#include "core/values/ValueFormat.h"

#include <algorithm>

#include "core/values/DateText.h"
#include "core/values/DayNumber.h"
#include "core/values/FieldFormats.h"
#include "core/values/NumberText.h"
#include "core/values/Picture.h"
#include "core/values/TimeText.h"
#include "core/values/ValueText.h"

namespace qb {
namespace {

// The General format: as many decimals as the number has (up to 11), cut to the width.
std::string generalNumber(long double x, int width) {
  const auto fieldWidth = static_cast<std::size_t>(std::max(width, 0));
  const std::string text(valuetext::trimmed(formatNumber(x, 39, -1)));
  const auto point = text.find('.');
  // `point` equals the count of characters before the decimal point, sign included. At width 4,
  // "12345.6" becomes "****", while "1234.5" is cut to "1234" and "12.99" to "12.9": decimals are
  // dropped, not rounded.
  if ((point == std::string::npos && text.size() > fieldWidth) ||
      (point != std::string::npos && point + 1 > fieldWidth + 1))
    return std::string(fieldWidth, '*');
  if (text.size() < fieldWidth) return valuetext::padLeft(text, fieldWidth);
  return text.substr(0, fieldWidth);
}

}  // namespace

std::string formatValue(long double x, FieldType type, std::string_view picture, int width) {
  switch (type) {
    case FieldType::Numeric:
      if (picture.empty()) return generalNumber(x, width);
      return applyPicture(formatNumber(x, pictureNumberWidth(picture), pictureDecimals(picture)), picture,
                          true);
    case FieldType::Date:
      return dayNumberToText(x);
    case FieldType::Time:
      return formatDuration(x, picture);
    // Text types have no numeric rendering, whereas parseValue's default reads them as numbers.
    default:
      return {};
  }
}

long double parseValue(std::string_view text, FieldType type, std::string_view picture) {
  switch (type) {
    case FieldType::Date:
      return dateToDayNumber(text);
    case FieldType::Time:
      return parseDuration(text, picture);
    default:
      return textToNumber(text);
  }
}

}  // namespace qb
