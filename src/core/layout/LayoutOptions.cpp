/*
 * Converts label and report options between structs and their fixed byte layouts, forces them into
 * range, and edits the list of report group fields. The box tables tie the pieces together: each
 * entry gives a byte index and the limits for that byte, so correcting a whole struct means
 * encoding it, clamping the listed bytes and decoding again. Text typed into a box goes through
 * the same limits one value at a time. The group level functions take the list by value and return
 * the changed copy, so a caller must store the result.
 */
#include "core/layout/LayoutOptions.h"

#include <algorithm>
#include <cmath>

#include "core/platform/Bytes.h"

namespace qb {
namespace {

uint8_t clampByte(uint8_t value, int minimum, int maximum) {
  return static_cast<uint8_t>(std::clamp<int>(value, minimum, maximum));
}

// Leading blanks, an optional sign, digits with at most one decimal point; whatever follows is
// ignored. Text without a digit reads as 0.
long double readNumber(std::string_view text) {
  // For " -12.5x" the digits before the point build 12, the 5 adds 0.1 * 5, the x ends the scan
  // and the result is -12.5.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long double value = 0;
  long double scale = 0;  // 0 before the decimal point, then 0.1, 0.01, ...
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // A nonzero scale means a point was already seen, so a second one ends the number: "1.2.3"
    // reads as 1.2.
    if (c == '.' && scale == 0) {
      scale = 0.1L;
    } else if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += scale * (c - '0');
        scale /= 10;
      }
    } else {
      break;
    }
  }
  return negative ? -value : value;
}

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; }

// Zero bytes count as blanks here, and text made only of such characters gives an empty string.
std::string trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

// The byte positions must agree with decodeLabelOptions and with the byte indexes in
// labelOptionBoxes, since corrected() clamps by position.
std::array<uint8_t, kLabelOptionsSize> encodeLabelOptions(const LabelOptions& o) {
  std::array<uint8_t, kLabelOptionsSize> b{};
  putU8(&b[0], o.leftMargin);
  putU8(&b[1], o.topMargin);
  putU8(&b[2], o.labelsAcross);
  putU8(&b[3], o.linesPerPage);
  putU8(&b[4], o.labelWidth);
  putU8(&b[5], o.spacesAfter);
  putU8(&b[6], o.labelHeight);
  putU8(&b[7], o.linesAfter);
  putU8(&b[8], o.skipBlankLines);
  return b;
}

LabelOptions decodeLabelOptions(const unsigned char* b) {
  LabelOptions o;
  o.leftMargin = getU8(b + 0);
  o.topMargin = getU8(b + 1);
  o.labelsAcross = getU8(b + 2);
  o.linesPerPage = getU8(b + 3);
  o.labelWidth = getU8(b + 4);
  o.spacesAfter = getU8(b + 5);
  o.labelHeight = getU8(b + 6);
  o.linesAfter = getU8(b + 7);
  o.skipBlankLines = getU8(b + 8);
  return o;
}

std::array<uint8_t, kReportOptionsSize> encodeReportOptions(const ReportOptions& o) {
  std::array<uint8_t, kReportOptionsSize> b{};
  putU8(&b[0], o.leftMargin);
  putU8(&b[1], o.topMargin);
  putU8(&b[2], o.reportWidth);
  putU8(&b[3], o.linesPerPage);
  for (int i = 0; i < kGroupLevels; ++i) putU8(&b[4 + i], o.groupFields[i]);
  return b;
}

ReportOptions decodeReportOptions(const unsigned char* b) {
  ReportOptions o;
  o.leftMargin = getU8(b + 0);
  o.topMargin = getU8(b + 1);
  o.reportWidth = getU8(b + 2);
  o.linesPerPage = getU8(b + 3);
  for (int i = 0; i < kGroupLevels; ++i) o.groupFields[i] = getU8(b + 4 + i);
  return o;
}

LabelOptions corrected(const LabelOptions& options) {
  auto bytes = encodeLabelOptions(options);
  for (const OptionBox& box : labelOptionBoxes())
    bytes[box.byteIndex] = clampByte(bytes[box.byteIndex], box.minimum, box.maximum);
  // The skip flag has no entry in the box table, so it is reduced to 0 or 1 separately.
  bytes[8] = bytes[8] != 0 ? 1 : 0;
  return decodeLabelOptions(bytes.data());
}

ReportOptions corrected(const ReportOptions& options) {
  auto bytes = encodeReportOptions(options);
  for (const OptionBox& box : reportOptionBoxes())
    bytes[box.byteIndex] = clampByte(bytes[box.byteIndex], box.minimum, box.maximum);
  ReportOptions result = decodeReportOptions(bytes.data());
  // Clearing an impossible field number can leave a gap between levels, so packing has to come
  // afterwards.
  for (uint8_t& field : result.groupFields)
    if (field > kMaxFieldNumber) field = 0;
  result.groupFields = packGroupLevels(result.groupFields);
  return result;
}

const std::vector<OptionBox>& labelOptionBoxes() {
  static const std::vector<OptionBox> boxes{
      {102, 0, 1, 1, 0, 9},   {104, 1, 1, 1, 0, 9}, {106, 2, 1, 1, 1, 9},   {108, 3, 3, 3, 1, 255},
      {110, 4, 3, 3, 1, 255}, {112, 5, 1, 1, 0, 9}, {114, 6, 3, 3, 1, 200}, {116, 7, 1, 1, 0, 9},
  };
  return boxes;
}

const std::vector<OptionBox>& reportOptionBoxes() {
  static const std::vector<OptionBox> boxes{
      {102, 0, 2, 3, 0, 99},
      {104, 1, 2, 3, 0, 99},
      {106, 2, 3, 3, 1, 255},
      {108, 3, 3, 3, 1, 255},
  };
  return boxes;
}

uint8_t correctBoxValue(const OptionBox& box, std::string_view text) {
  // In the default rounding mode halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4.
  const long double rounded = std::nearbyintl(readNumber(text));
  // Both limits are tested before the cast, because converting a number outside the byte range
  // would be undefined.
  if (rounded < box.minimum) return static_cast<uint8_t>(box.minimum);
  if (rounded > box.maximum) return static_cast<uint8_t>(box.maximum);
  return static_cast<uint8_t>(rounded);
}

std::string boxText(const OptionBox& box, uint8_t value) {
  std::string digits = std::to_string(value);
  // Pads on the left, so 7 in a box of 3 characters becomes two blanks and "7"; longer digits are
  // not cut.
  if (static_cast<int>(digits.size()) < box.characters)
    digits.insert(0, static_cast<size_t>(box.characters) - digits.size(), ' ');
  return digits;
}

GroupFields insertGroupLevel(GroupFields groups, int level) {
  if (level < 1 || level > kGroupLevels) return groups;
  // Runs from the last level down so that no value is overwritten before it is copied. Inserting
  // at level 2 turns 3, 7, 9, 0 into 3, 0, 7, 9; a field in the last level is lost.
  for (int i = kGroupLevels - 1; i >= level; --i) groups[i] = groups[i - 1];
  groups[level - 1] = 0;
  return groups;
}

GroupFields deleteGroupLevel(GroupFields groups, int level) {
  if (level < 1 || level > kGroupLevels) return groups;
  // Deleting level 1 of 3, 7, 9, 0 gives 7, 9, 0, 0.
  for (int i = level - 1; i < kGroupLevels - 1; ++i) groups[i] = groups[i + 1];
  groups[kGroupLevels - 1] = 0;
  return groups;
}

GroupFields packGroupLevels(GroupFields groups) {
  GroupFields packed{};
  int next = 0;
  for (uint8_t field : groups)
    if (field != 0) packed[next++] = field;
  return packed;
}

std::vector<GroupFieldChoice> groupFieldChoices(const std::vector<GroupFieldCandidate>& fields,
                                                const GroupFields& groups, int level) {
  std::vector<GroupFieldChoice> choices;
  for (size_t i = 0; i < fields.size() && i < kMaxFieldNumber; ++i) {
    // Field numbers are positions counted from 1, so a skipped extended field still uses up its
    // number.
    const auto number = static_cast<uint8_t>(i + 1);
    if (fields[i].extended) continue;
    bool elsewhere = false;
    // The level being edited is left out of the test, which keeps its present field among the
    // choices.
    for (int k = 1; k <= kGroupLevels; ++k)
      if (k != level && groups[k - 1] == number) elsewhere = true;
    if (!elsewhere) choices.push_back({number, trimmed(fields[i].name)});
  }
  return choices;
}

}  // namespace qb
