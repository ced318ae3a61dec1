/*
 * Builds the display template of a field and lays number text into it. buildPicture derives the
 * template from format text, type and width; applyPicture then fills its "#" slots from left to
 * right. It does no aligning of its own, so number text must arrive already padded to the room
 * that pictureNumberWidth reports, with the decimals pictureDecimals reports.
 */
#include "core/values/Picture.h"

#include <algorithm>
#include <vector>

#include "core/values/FieldFormats.h"
#include "core/values/ValueText.h"

namespace qb {
namespace {

// A width smaller than the fixed part gives a negative count, which would turn into a huge size in
// the cast; it yields an empty string instead.
std::string repeated(char c, int count) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)), c);
}

std::string numericPicture(std::string_view formatText, int width) {
  if (formatText.empty() || formatText.front() == 'G') return {};
  const char letter = formatText.front();
  const int decimals = formatDecimals(formatText);  // 0 means none
  // The field width covers everything, sign, separators and point included: width 10 with 2
  // decimals leaves 7 places before the point.
  std::string picture = repeated('#', decimals > 0 ? width - decimals - 1 : width);
  const std::size_t length = picture.size();
  if (letter != 'F') {
    // Counting from the right, every fourth place becomes a separator, so 7 places give "###,###".
    for (std::size_t p = 1; p <= length; ++p)
      if ((length - p) % 4 == 3) picture[p - 1] = ',';
  }
  // The sign replaces the first place, even when a separator landed there: 8 places give
  // ",###,###" and then "$###,###".
  if (letter != 'C' && letter != 'F' && !picture.empty()) picture[0] = letter;
  if (decimals > 0) picture += "." + repeated('#', decimals);
  return picture;
}

std::string timePicture(char letter, int width) {
  switch (letter) {
    case 'A':
      // Only the leading unit gets "#" slots. Width 8 gives "##:mm:ss", whose letters applyPicture
      // leaves in place.
      return repeated('#', width - 6) + ":mm:ss";
    case 'B':
      return repeated('#', width - 3) + ":mm";
    case 'C':
      return repeated('#', width - 3) + ":ss";
    case 'D':
      return repeated('#', width - 3) + ":hh";
    case 'E':
      return repeated('#', width - 6) + ":hh:mm";
    case 'F':
      return repeated('#', width - 9) + ":hh:mm:ss";
    default:
      return {};
  }
}

}  // namespace

std::string buildPicture(std::string_view formatText, FieldType type, int width) {
  switch (type) {
    case FieldType::Numeric:
      return numericPicture(formatText, width);
    case FieldType::Date:
      return "##-##-####";
    case FieldType::Time:
      return timePicture(formatText.empty() ? '\0' : formatText.front(), width);
    default:
      return {};
  }
}

std::string applyPicture(std::string_view numberText, std::string_view picture, bool removePoint) {
  std::string number(numberText);
  if (removePoint) {
    const auto point = number.find('.');
    if (point != std::string::npos) number.erase(point, 1);
  }
  std::string result(picture);
  if (result.empty()) return result;
  // Filled slots are recorded separately, because a "#" in the number text would otherwise look
  // like an empty slot.
  std::vector<bool> filled(result.size(), false);
  std::size_t position = 0;
  for (char c : number) {
    while (position < result.size() && picture[position] != '#') ++position;
    if (position == result.size()) {
      result.back() = c;
      filled.back() = true;
      break;
    }
    // With the point removed, " 1234.50" in "$##,###.##" becomes "$ 1,234.50"; the leading blank
    // uses up a slot and so keeps the digits aligned.
    result[position] = c;
    filled[position] = true;
    ++position;
  }
  for (std::size_t i = 0; i < result.size(); ++i)
    if (picture[i] == '#' && !filled[i]) result[i] = ' ';
  if (removePoint) {
    // A minus sign is no digit either, so a separator right after it is blanked too.
    for (std::size_t i = 0; i < result.size(); ++i)
      if (result[i] == ',' && (i == 0 || !valuetext::isDigit(result[i - 1]))) result[i] = ' ';
  }
  const auto point = picture.find('.');
  // A blank last place means no value was laid in, and the result then stays blank instead of
  // showing zeros. Otherwise "   5" in "##.##" becomes " 0.05".
  if (point != std::string_view::npos && result.back() != ' ') {
    // A picture that starts with the point has no place before it, and subtracting 1 from 0 would
    // wrap around.
    for (std::size_t i = point == 0 ? 0 : point - 1; i < result.size(); ++i)
      if (result[i] == ' ') result[i] = '0';
  }
  return result;
}

// The point is counted because the number text brings its own, which applyPicture drops when
// asked; the characters left then match the "#" slots exactly.
int pictureNumberWidth(std::string_view picture) {
  return static_cast<int>(std::count(picture.begin(), picture.end(), '#') +
                          std::count(picture.begin(), picture.end(), '.'));
}

int pictureDecimals(std::string_view picture) {
  const auto point = picture.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(picture.size() - point - 1);
}

}  // namespace qb
