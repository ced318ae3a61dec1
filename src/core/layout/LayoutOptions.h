#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// The option records of label and report designs, and the rules of the two dialogs that edit
// them (LBLOPT, RPTOPT). The program settings keep one of each as the defaults new designs
// start from; a layout file keeps the one of its design.

inline constexpr int kLabelOptionsSize = 9;
inline constexpr int kReportOptionsSize = 8;
inline constexpr int kGroupLevels = 4;
inline constexpr int kMaxFieldNumber = 120;

// Byte for byte, in this order: the 9-byte label options record.
struct LabelOptions {
  uint8_t leftMargin = 0;      // 0-9 spaces before the first label
  uint8_t topMargin = 0;       // 0-9 lines before the first label
  uint8_t labelsAcross = 1;    // 1-9
  uint8_t linesPerPage = 60;   // 1-255
  uint8_t labelWidth = 34;     // 1-255 columns
  uint8_t spacesAfter = 1;     // 0-9 spaces after each label
  uint8_t labelHeight = 5;     // 1-200 lines
  uint8_t linesAfter = 1;      // 0-9 lines after each label
  uint8_t skipBlankLines = 0;  // 1 = skip lines whose fields are all blank

  bool operator==(const LabelOptions&) const = default;
};

// Byte for byte, in this order: the 8-byte report options record.
struct ReportOptions {
  uint8_t leftMargin = 0;     // 0-99 columns
  uint8_t topMargin = 0;      // 0-99 lines
  uint8_t reportWidth = 80;   // 1-255 columns
  uint8_t linesPerPage = 60;  // 1-255
  // Field numbers (1-120) of the report's own Database by group level 1..4; 0 = none. Set
  // levels are packed to the front when stored.
  std::array<uint8_t, kGroupLevels> groupFields{};

  bool operator==(const ReportOptions&) const = default;
};

std::array<uint8_t, kLabelOptionsSize> encodeLabelOptions(const LabelOptions& options);
// REQUIRES: `bytes` points at 9 readable bytes. Values are taken as stored; see corrected().
LabelOptions decodeLabelOptions(const unsigned char* bytes);
std::array<uint8_t, kReportOptionsSize> encodeReportOptions(const ReportOptions& options);
// REQUIRES: `bytes` points at 8 readable bytes.
ReportOptions decodeReportOptions(const unsigned char* bytes);

// The record with every byte brought into its range the way the dialogs correct a typed value
// (below the range gives the lowest value, above it the highest); group fields outside 1-120
// are dropped and the rest packed to the front. A record already in range is returned as is.
LabelOptions corrected(const LabelOptions& options);
ReportOptions corrected(const ReportOptions& options);

// One number box of LBLOPT or RPTOPT: the edit control, the byte of the record it shows, how
// many characters it shows its value in, how many may be typed, and the range its value is
// corrected into. The two-character margin boxes take a third typed character so that a value
// above their range (150) can be typed and is then corrected (99), as with the other boxes.
struct OptionBox {
  int controlId;
  int byteIndex;
  int characters;
  int typedLimit;
  int minimum;
  int maximum;
};

// The number boxes of LBLOPT (bytes 0-7 of LabelOptions) and RPTOPT (bytes 0-3 of
// ReportOptions).
const std::vector<OptionBox>& labelOptionBoxes();
const std::vector<OptionBox>& reportOptionBoxes();

// The value a box holds after it loses the focus with `text` in it: the text read as a number
// (nothing readable counts as 0), rounded to a whole number with halves to even, then brought
// into the box's range.
uint8_t correctBoxValue(const OptionBox& box, std::string_view text);

// How a box shows `value`: right-aligned in as many places as the box has characters.
std::string boxText(const OptionBox& box, uint8_t value);

// Group levels of RPTOPT. Levels are numbered 1..4 as the dialog shows them.
using GroupFields = std::array<uint8_t, kGroupLevels>;

// Insert at level k: the fields of levels k..3 move down to k+1..4 (level 4's is lost), level
// k becomes empty. Out-of-range k changes nothing.
GroupFields insertGroupLevel(GroupFields groups, int level);
// Delete level k: the fields of levels k+1..4 move up to k..3, level 4 becomes empty.
GroupFields deleteGroupLevel(GroupFields groups, int level);
// The set levels packed to the front in their order, the rest empty.
GroupFields packGroupLevels(GroupFields groups);

// A field of the report's Database as the group field list needs it.
struct GroupFieldCandidate {
  std::string name;  // as stored in the design (may carry blanks)
  bool extended;     // Extended fields cannot group a report
};

// An entry of the field list offered for one level: the field's number and its name with
// blanks removed at both ends.
struct GroupFieldChoice {
  uint8_t fieldNumber;
  std::string name;
  bool operator==(const GroupFieldChoice&) const = default;
};

// The fields offered for level k: every field in field order except Extended fields and
// except fields set at another level. `fields[0]` is field 1.
std::vector<GroupFieldChoice> groupFieldChoices(const std::vector<GroupFieldCandidate>& fields,
                                                const GroupFields& groups, int level);

}  // namespace qb
