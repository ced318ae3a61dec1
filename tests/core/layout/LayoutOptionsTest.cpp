/*
 * Checks the numeric option boxes, the packed option records and the group levels of label and
 * report layouts. Typed text goes through correctBoxValue and then boxText, so one comparison
 * covers reading, limiting and padding. The record tests go between structs and byte arrays, whose
 * order must match the byteIndex values of the boxes. The group tests treat a zero as an empty
 * level and count both levels and fields from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layout/LayoutOptions.h"

namespace qb {
namespace {

const OptionBox& box(const std::vector<OptionBox>& boxes, int controlId) {
  for (const OptionBox& b : boxes)
    if (b.controlId == controlId) return b;
  // ADD_FAILURE marks the test failed but does not leave it, so a reference must still be
  // returned. The first box stands in, which requires a non-empty list.
  ADD_FAILURE() << "no box " << controlId;
  return boxes.front();
}

TEST(OptionBoxes, TypedValuesAreCorrectedAndShownRightAligned) {
  const auto& label = labelOptionBoxes();
  const auto& report = reportOptionBoxes();
  struct Case {
    const std::vector<OptionBox>& boxes;
    int control;
    const char* typed;
    const char* shown;
  };
  // The shown text also fixes the padding: label box 108 turns "0" into "  1", while label box 106
  // gives "1" without blanks.
  const std::vector<Case> cases{
      {label, 114, "300", "200"},  // label height 1-200
      {label, 106, "0", "1"},      // labels across: 0 becomes 1
      {label, 102, "7", "7"},      // left margin digit
      {label, 108, "0", "  1"},    // lines per page: 0 or less becomes 1
      {label, 110, "-5", "  1"},  {label, 110, "999", "255"},
      {label, 114, "2.5", "  2"},                         // rounding takes halves to even
      {label, 114, "3.5", "  4"}, {label, 116, "", "0"},  // nothing readable is 0
      {report, 102, "150", "99"},                         // left margin 0-99
      {report, 104, "-3", " 0"},  {report, 102, " 5", " 5"},
      {report, 106, "0", "  1"},  {report, 108, "80x", " 80"},  // trailing text ignored
  };
  for (const Case& c : cases) {
    const OptionBox& b = box(c.boxes, c.control);
    EXPECT_EQ(boxText(b, correctBoxValue(b, c.typed)), c.shown)
        << "control " << c.control << " typed '" << c.typed << "'";
  }
}

TEST(OptionBoxes, EachLabelBoxEditsItsOwnByte) {
  std::vector<int> bytes;
  for (const OptionBox& b : labelOptionBoxes()) bytes.push_back(b.byteIndex);
  // The comparison covers order as well as content, so moving a box within the list fails here
  // even if its byte stays right.
  EXPECT_EQ(bytes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(box(labelOptionBoxes(), 114).byteIndex, 6);
  EXPECT_EQ(box(reportOptionBoxes(), 106).byteIndex, 2);
}

TEST(OptionRecords, BytesInFieldOrder) {
  LabelOptions l{1, 2, 3, 4, 5, 6, 7, 8, 1};
  EXPECT_EQ(encodeLabelOptions(l), (std::array<uint8_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
  // Decoding and encoding the same eight bytes catches two swapped fields, since the first four
  // bytes and the first two groups all differ.
  const unsigned char raw[8] = {10, 11, 132, 66, 5, 2, 0, 0};
  const ReportOptions r = decodeReportOptions(raw);
  EXPECT_EQ(r.reportWidth, 132);
  EXPECT_EQ(r.groupFields, (GroupFields{5, 2, 0, 0}));
  EXPECT_EQ(encodeReportOptions(r), (std::array<uint8_t, 8>{10, 11, 132, 66, 5, 2, 0, 0}));
}

TEST(GroupLevels, InsertDeleteAndPack) {
  EXPECT_EQ(packGroupLevels({4, 0, 9, 0}), (GroupFields{4, 9, 0, 0}));  // State, -, City
  EXPECT_EQ(deleteGroupLevel({4, 5, 9, 0}, 1), (GroupFields{5, 9, 0, 0}));
  EXPECT_EQ(deleteGroupLevel({4, 5, 9, 7}, 4), (GroupFields{4, 5, 9, 0}));
  // Inserting opens an empty level and pushes the last one out: with level 2 of 1, 2, 3, 4 the 4
  // is lost. Level 0 is out of range and changes nothing.
  EXPECT_EQ(insertGroupLevel({1, 2, 3, 4}, 2), (GroupFields{1, 0, 2, 3}));
  EXPECT_EQ(insertGroupLevel({1, 2, 3, 4}, 4), (GroupFields{1, 2, 3, 0}));
  EXPECT_EQ(insertGroupLevel({1, 2, 3, 4}, 0), (GroupFields{1, 2, 3, 4}));
}

TEST(GroupLevels, FieldChoicesLeaveOutExtendedFieldsAndOtherLevels) {
  const std::vector<GroupFieldCandidate> fields{
      {"STATE     ", false}, {"NOTES", true}, {" CITY ", false}, {"ZIP", false}};
  const GroupFields groups{0, 3, 0, 0};  // City at level 2
  // Choices keep the field's position in the full list, so ZIP stays 4 although NOTES is left out.
  // CITY is missing for level 1 because level 2 uses it, but level 2 may still choose its own
  // field.
  EXPECT_EQ(groupFieldChoices(fields, groups, 1), (std::vector<GroupFieldChoice>{{1, "STATE"}, {4, "ZIP"}}));
  EXPECT_EQ(groupFieldChoices(fields, groups, 2),
            (std::vector<GroupFieldChoice>{{1, "STATE"}, {3, "CITY"}, {4, "ZIP"}}));
}

}  // namespace
}  // namespace qb
