/*
 * Checks layout files on three levels: the exact bytes of encoding and decoding, the rules that
 * adapt a decoded Layout to the open databases, and reading and saving on disk. Byte tests compare
 * with strings assembled from the test's own offsets, so an encoder and decoder sharing the same
 * mistake would still fail. The rule tests need no database, since a function giving field counts
 * by reference stands in for it. The disk tests use a fixture with Orders linked to Clients and
 * follow a Layout through writing, reading and writing again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/database/DatabaseFixture.h"
#include "core/formulas/Formula.h"
#include "core/layout/LayoutFile.h"
#include "support/FaultyFileSystem.h"

namespace qb::test {
namespace {

// Offsets of the file sections and of the fields of an item record, as this test knows them.
constexpr size_t kLblLines = 10;
// A format byte and 8 option bytes come before the count, which takes two bytes, so the lines
// start at 11.
constexpr size_t kRptLineCount = 9, kRptLines = 11;
// A line takes 256 bytes whatever the layout width, and an item record 291 whether or not it has a
// formula.
constexpr size_t kLineSize = 256, kItemSize = 291;
// One byte at 35 gives the formula's length. The text after it has 291 - 36 = 255 bytes, the most
// that such a byte can count.
constexpr size_t kItName = 15, kItFormulaLength = 35, kItFormula = 36;

// Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// following read.
void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Note the order: line comes before column. Both widths get the same value, and a test that needs
// them to differ sets one afterwards.
LayoutItem item(int ref, int code, int line, int column, int width) {
  LayoutItem it;
  it.databaseRef = static_cast<uint8_t>(ref);
  it.code = static_cast<uint8_t>(code);
  it.line = static_cast<uint8_t>(line);
  it.column = static_cast<uint8_t>(column);
  it.valueWidth = it.displayWidth = static_cast<uint8_t>(width);
  it.name = isSpecialItem(code) ? std::string(specialItemName(code)) : "F" + std::to_string(code);
  return it;
}

// Builds a report from pairs of line type and text. The width is set in both the Layout and its
// options, which have to agree, and texts are padded with blanks or cut to it.
Layout report(int width, const std::vector<std::pair<int, std::string>>& lines) {
  Layout layout;
  layout.kind = LayoutKind::Report;
  layout.width = static_cast<uint16_t>(width);
  layout.reportOptions.reportWidth = static_cast<uint8_t>(width);
  layout.lineCount = static_cast<uint16_t>(lines.size());
  for (size_t n = 0; n < lines.size(); ++n) {
    layout.lineTypes[n] = static_cast<uint8_t>(lines[n].first);
    layout.lines[n] = lines[n].second;
    layout.lines[n].resize(static_cast<size_t>(width), ' ');
  }
  return layout;
}

// Field counts by reference: what the rules see of the open Databases.
RefFieldCount counts(std::map<int, int> byRef) {
  // The map is captured by value so the function can outlive the argument. A reference that is not
  // listed gives -1, for no such database, which differs from a database with 0 fields.
  return [byRef](int ref) {
    const auto found = byRef.find(ref);
    return found == byRef.end() ? -1 : found->second;
  };
}

TEST(LayoutFileBytes, LabelOfHeightThreeWithoutItems) {
  Layout layout;
  layout.kind = LayoutKind::Label;
  // The fifth value is the label width, 30, and the seventh the height, 3; width and line count
  // below have to match them.
  layout.labelOptions = {2, 1, 3, 66, 30, 4, 3, 1, 1};
  layout.width = 30;
  layout.lineCount = 3;
  layout.line(1) = std::string(30, ' ');
  layout.line(2) = "Hello" + std::string(25, ' ');
  const std::string bytes = encodeLayoutFile(layout);
  ASSERT_EQ(bytes.size(), 1u + 9 + 3 * 256 + 1);  // 779

  // Starting from zeros covers the unused end of each line buffer, so just the filled parts need
  // to be written in.
  std::string expected(779, '\0');
  const unsigned char options[] = {2, 1, 3, 66, 30, 4, 3, 1, 1};
  for (size_t i = 0; i < 9; ++i) expected[1 + i] = static_cast<char>(options[i]);
  expected.replace(kLblLines, 30, std::string(30, ' '));
  expected.replace(kLblLines + kLineSize, 30, "Hello" + std::string(25, ' '));
  // Line 3 was never filled: its buffer is all zeros. The item count (last byte) is 0.
  EXPECT_EQ(bytes, expected);
}

TEST(LayoutFileBytes, ReportOfTwoLinesAndOneItem) {
  Layout layout = report(40, {{kPageHead, "Page"}, {kRecordLine, "Name:"}});
  layout.reportOptions = {5, 2, 40, 60, {3, 1, 0, 0}};
  LayoutItem calc = item(0, kCalculatedItem, 2, 6, 12);
  calc.type = 2;
  calc.format = 3;
  calc.decimals = 2;
  // The value width now differs from the display width of 12, so exchanging the two bytes in the
  // record would be noticed.
  calc.valueWidth = 11;
  calc.trim = 1;
  calc.onlyWhenChanged = 1;
  calc.formula = "{Amount}*2";
  layout.item(1) = calc;
  const std::string bytes = encodeLayoutFile(layout);
  // 11 bytes of header, 2 * 256 of lines, 200 line types, 1 item count and one record of 291 make
  // 1015.
  ASSERT_EQ(bytes.size(), 1015u);

  std::string expected(1015, '\0');
  const unsigned char options[] = {5, 2, 40, 60, 3, 1, 0, 0};
  for (size_t i = 0; i < 8; ++i) expected[1 + i] = static_cast<char>(options[i]);
  expected[kRptLineCount] = 2;  // 16-bit line count, low byte first
  expected.replace(kRptLines, 40, "Page" + std::string(36, ' '));
  expected.replace(kRptLines + kLineSize, 40, "Name:" + std::string(35, ' '));
  // The type table has 200 bytes even though the report has 2 lines, so the item count follows 200
  // bytes after its start.
  const size_t types = kRptLines + 2 * kLineSize;
  expected[types] = kPageHead;
  expected[types + 1] = kRecordLine;
  expected[types + 200] = 1;  // item count
  const size_t at = types + 201;
  const unsigned char fields[] = {0, 246, 2, 3, 2, 11, 12, 6, 2, 0, 0, 0, 1, 0, 1};
  for (size_t i = 0; i < sizeof fields; ++i) expected[at + i] = static_cast<char>(fields[i]);
  expected.replace(at + kItName, 10, "<Calcultd>");
  expected[at + kItFormulaLength] = 10;
  expected.replace(at + kItFormula, 10, "{Amount}*2");
  EXPECT_EQ(bytes, expected);
}

// Decoding and encoding again must give identical bytes, including leftovers in a line's buffer
// and a free slot between used ones.
TEST(LayoutFileBytes, RoundTripKeepsLineTailsAndFreeSlots) {
  Layout layout = report(20, {{kReportHead, "Top"}, {kRecordLine, ""}, {kReportFoot, "End"}});
  // Text of 20 columns and its terminator use 21 bytes, and the tail is the other 235. Index 100
  // of the tail is therefore byte 121 of the line.
  layout.lineTails[0] = std::string(256 - 21, '\0');
  layout.lineTails[0][100] = 'x';  // left over in the buffer past the terminator
  layout.item(1) = item(kOwnDatabaseRef, 1, 2, 0, 8);
  layout.item(3) = item(0, kDateItem, 3, 10, 10);  // slot 2 was cleared in place
  const std::string bytes = encodeLayoutFile(layout);
  EXPECT_EQ(bytes.size(), 11u + 3 * 256 + 200 + 1 + 3 * 291);
  EXPECT_EQ(bytes[kRptLines + 21 + 100], 'x');
  // The first record starts at 980, so slot 2 starts at 1271. A free slot is stored as a full
  // record of zeros.
  const size_t slot2 = 11 + 3 * 256 + 200 + 1 + 291;
  EXPECT_EQ(bytes.substr(slot2, 291), std::string(291, '\0'));

  Layout read;
  ASSERT_TRUE(decodeLayoutFile(bytes, LayoutKind::Report, read));
  EXPECT_EQ(encodeLayoutFile(read), bytes);
  EXPECT_EQ(read.item(1), layout.item(1));
  EXPECT_EQ(read.item(2).code, kFreeItem);
  EXPECT_EQ(read.item(3), layout.item(3));
  // usedSlots gives the last used slot, so the free one in between is counted.
  EXPECT_EQ(read.usedSlots(), 3);
}

// A file is refused when it ends early or when a count does not fit, so a damaged file never
// yields part of a layout. Extra bytes after the last item do no harm.
TEST(LayoutFileBytes, ShortAndLyingFilesAreRefused) {
  Layout layout = report(30, {{kRecordLine, "Line"}, {kReportFoot, "Foot"}});
  layout.item(1) = item(0, kPageNumberItem, 1, 20, 5);
  const std::string good = encodeLayoutFile(layout);
  Layout read;
  // Every cut of the file ends inside a section.
  for (size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_FALSE(decodeLayoutFile(good.substr(0, cut), LayoutKind::Report, read)) << cut;
  EXPECT_TRUE(decodeLayoutFile(good + "trailing", LayoutKind::Report, read));

  // Copies the good file and overwrites some bytes at one offset, so each entry below has a single
  // lie in it.
  const auto patched = [&](size_t at, std::vector<unsigned char> values) {
    std::string bytes = good;
    for (size_t i = 0; i < values.size(); ++i) bytes[at + i] = static_cast<char>(values[i]);
    return bytes;
  };
  // The item count is at 11 + 512 + 200 = 723. The bytes 2 and 1 in the line count make 258, which
  // is over the limit and shows that the high byte is read too.
  const size_t count = 11 + 2 * 256 + 200;
  const std::vector<std::pair<std::string, std::string>> lies = {
      {"format byte 1", patched(0, {1})},
      {"line count 0", patched(kRptLineCount, {0, 0})},
      {"line count 201", patched(kRptLineCount, {201, 0})},
      {"line count 2 in the high byte", patched(kRptLineCount, {2, 1})},
      {"width 0", patched(3, {0})},
      {"201 items", patched(count, {201})},
      {"2 items, 1 stored", patched(count, {2})},
  };
  for (const auto& [what, bytes] : lies)
    EXPECT_FALSE(decodeLayoutFile(bytes, LayoutKind::Report, read)) << what;

  // A label whose height byte is 0 has no lines.
  Layout label;
  label.kind = LayoutKind::Label;
  label.width = 10;
  label.lineCount = 1;
  std::string labelBytes = encodeLayoutFile(label);
  // The height is the seventh option byte, after the format byte. A label has no separate line
  // count, so this byte decides how many lines are read.
  labelBytes[1 + 6] = 0;
  EXPECT_FALSE(decodeLayoutFile(labelBytes, LayoutKind::Label, read));
  EXPECT_FALSE(decodeLayoutFile(good, LayoutKind::Form, read));
}

// A line type of 15 or 16 ties the line to that database reference. When the reference is gone the
// line goes with its items, and the lines and items after it move up.
TEST(LayoutReadingRules, LinkedLineOfAMissingDatabaseGoesWithItsItems) {
  Layout layout = report(30, {{kRecordLine, "Rec"}, {15, "Sub"}, {16, "Other"}, {kReportFoot, "Foot"}});
  layout.item(1) = item(kOwnDatabaseRef, 1, 1, 5, 5);
  layout.item(2) = item(15, 1, 2, 5, 5);  // on the dropped line
  layout.item(3) = item(16, 2, 3, 5, 5);
  layout.item(4) = item(0, kSumItem, 4, 5, 8);
  layout.item(4).summaryField = kCalculatedValue;
  ASSERT_TRUE(applyReadingRules(layout, counts({{14, 3}, {16, 4}})));
  EXPECT_EQ(layout.lineCount, 3);
  EXPECT_EQ(layout.lineType(1), kRecordLine);
  EXPECT_EQ(layout.lineType(2), 16);
  EXPECT_EQ(layout.lineType(3), kReportFoot);
  EXPECT_EQ(layout.lineType(4), kNoLineType);
  EXPECT_EQ(layout.line(2).substr(0, 5), "Other");
  EXPECT_EQ(layout.usedSlots(), 3);
  EXPECT_EQ(layout.item(2).databaseRef, 16);
  EXPECT_EQ(layout.item(2).line, 2);
  EXPECT_EQ(layout.item(3).code, kSumItem);
  EXPECT_EQ(layout.item(3).line, 3);

  // A report whose every line belonged to a Database that is gone keeps nothing.
  Layout gone = report(30, {{15, "Sub"}});
  // A layout with no line left is refused instead of being returned empty.
  EXPECT_FALSE(applyReadingRules(gone, counts({{14, 3}})));
}

// Group levels must have no gaps, so a field number above the field count is removed and the
// levels below it move up, with zeros filling the end.
TEST(LayoutReadingRules, GroupFieldsBeyondTheFieldCountMoveTheLowerLevelsUp) {
  Layout layout = report(30, {{kRecordLine, ""}});
  layout.reportOptions.groupFields = {2, 12, 5, 7};
  ASSERT_TRUE(applyReadingRules(layout, counts({{14, 10}})));
  EXPECT_EQ(layout.reportOptions.groupFields, (GroupFields{2, 5, 7, 0}));

  // Two bad values in a row: once 11 is removed, 12 arrives in its place and has to be checked as
  // well, then 3 becomes the first level.
  layout.reportOptions.groupFields = {11, 12, 3, 13};
  ASSERT_TRUE(applyReadingRules(layout, counts({{14, 10}})));
  EXPECT_EQ(layout.reportOptions.groupFields, (GroupFields{3, 0, 0, 0}));
}

// Items are checked in slot order against the layout size, the field counts and the items already
// kept. A dropped item takes no room: {Date} is accepted at column 4 although field 12 was listed
// there before it.
TEST(LayoutReadingRules, ItemsThatNoLongerFitAreDroppedAndTheRestMoveDown) {
  Layout layout = report(30, {{kRecordLine, std::string(30, 'x')}, {kReportFoot, ""}});
  struct Case {
    const char* what;
    LayoutItem item;
    bool kept;
  };
  LayoutItem badType = item(14, 1, 1, 0, 2);
  badType.type = 6;
  LayoutItem badFormat = item(14, 1, 1, 0, 2);
  badFormat.format = 0;
  LayoutItem gonesummary = item(0, kSumItem, 2, 0, 4);
  gonesummary.summaryRef = 14;
  gonesummary.summaryField = 11;
  LayoutItem fieldSummary = item(0, kCountItem, 2, 4, 4);
  fieldSummary.summaryRef = 14;
  fieldSummary.summaryField = 3;
  const std::vector<Case> cases = {
      {"field 3 of 10", item(14, 3, 1, 0, 4), true},
      {"field 12 of 10", item(14, 12, 1, 4, 2), false},
      {"{Date} without a Database", item(0, kDateItem, 1, 4, 8), true},
      {"a Database that is gone", item(17, 1, 1, 12, 2), false},
      {"a field without a Database", item(0, 5, 1, 12, 2), false},
      {"code 130", item(14, 130, 1, 12, 2), false},
      {"past the width", item(14, 1, 1, 25, 6), false},
      {"on line 3 of 2", item(14, 1, 3, 0, 2), false},
      {"no width", item(14, 1, 1, 14, 0), false},
      {"over the first item", item(14, 2, 1, 2, 3), false},
      {"type 6", badType, false},
      {"format 0", badFormat, false},
      {"a summary of field 11 of 10", gonesummary, false},
      {"a count of field 3", fieldSummary, true},
      {"an item of ref 15 with 2 fields", item(15, 2, 1, 12, 3), true},
  };
  // items counts from 0 here, while item() counts from 1.
  for (size_t i = 0; i < cases.size(); ++i) layout.items[i] = cases[i].item;
  ASSERT_TRUE(applyReadingRules(layout, counts({{14, 10}, {15, 2}})));
  // Walks over the kept items alone, since these must now fill the first slots in their old order
  // and be otherwise unchanged.
  size_t slot = 0;
  for (const Case& c : cases) {
    if (!c.kept) continue;
    EXPECT_EQ(layout.items[slot], c.item) << c.what;
    ++slot;
  }
  EXPECT_EQ(layout.usedSlots(), static_cast<int>(slot));
  // The kept items stand on blanks; the rest of the line keeps its text.
  EXPECT_EQ(layout.line(1), std::string(15, ' ') + std::string(15, 'x'));
  EXPECT_EQ(layout.line(2), std::string(30, ' '));
}

// Clients has a second field here, so reference 15 with code 2 stands for Town.
struct LayoutReadFixture : DatabaseFixture {
  int orders = 0, clients = 0;

  LayoutReadFixture() {
    makeDesign("Clients", {makeField("Name", FieldType::Character, "Genera", 12),
                           makeField("Town", FieldType::Character, "Genera", 10)});
    makeDesign("Orders", {makeField("Customer", FieldType::Character, "Genera", 12),
                          makeField("Amount", FieldType::Numeric, "Fix. 2", 9)});
    clients = open("Clients")->databaseNumber;
    orders = open("Orders")->databaseNumber;
    linkSlave(orders, clients, "CLIENTS");
  }

  std::string path(const std::string& name) const { return folder() + name; }

  // A report with something to adapt on reading: an outdated field name, a formula in typed form
  // and a Sub-Record line with an item of Clients.
  Layout sample() const {
    Layout layout = report(40, {{kPageHead, ""}, {kRecordLine, ""}, {15, ""}});
    layout.item(1) = item(0, kDateItem, 1, 0, 10);
    layout.item(2) = item(14, 1, 2, 0, 12);
    layout.item(2).name = "Old name";
    layout.item(3) = item(0, kCalculatedItem, 2, 14, 10);
    layout.item(3).formula = "{Amount}*2";
    layout.item(4) = item(15, 2, 3, 2, 10);
    return layout;
  }
};

TEST(LayoutFileReading, ForDesignRefreshesNamesAndFillsEmptyLines) {
  LayoutReadFixture f;
  ASSERT_TRUE(writeLayoutFile(f.ws.fileSystem(), f.path("orders.rpt"), f.sample()));
  Layout layout;
  // The sample sets neither the database nor the references, so the two checks below show that
  // reading fills them in.
  ASSERT_TRUE(readLayoutForDesign(f.ws, f.orders, f.path("orders.rpt"), LayoutKind::Report, {}, {}, layout));
  EXPECT_EQ(layout.database, f.orders);
  EXPECT_EQ(layout.refs.database(15), f.clients);
  EXPECT_EQ(layout.item(2).name, "Customer");
  EXPECT_EQ(layout.item(4).name, "Town");
  EXPECT_EQ(layout.item(3).formula, "{Amount}*2");  // typed form while designing
  EXPECT_EQ(layout.line(3), std::string(40, ' '));
  EXPECT_EQ(lineTypeName(f.ws, layout.refs, 15), "       Clients");
  EXPECT_EQ(lineTypeName(f.ws, layout.refs, kGroup4Foot), "     Group 4 Foot");

  // Saved unchanged from the designer, the file reads and saves again to the same bytes.
  ASSERT_TRUE(writeLayoutFile(f.ws.fileSystem(), f.path("saved.rpt"), layout));
  Layout again;
  ASSERT_TRUE(readLayoutForDesign(f.ws, f.orders, f.path("saved.rpt"), LayoutKind::Report, {}, {}, again));
  ASSERT_TRUE(writeLayoutFile(f.ws.fileSystem(), f.path("again.rpt"), again));
  EXPECT_EQ(readAll(f.path("again.rpt")), readAll(f.path("saved.rpt")));

  // Without the link the sub-record line and its item go.
  f.ws.database(f.orders)->links.clear();
  ASSERT_TRUE(readLayoutForDesign(f.ws, f.orders, f.path("orders.rpt"), LayoutKind::Report, {}, {}, layout));
  EXPECT_EQ(layout.lineCount, 2);
  EXPECT_EQ(layout.usedSlots(), 3);
}

// For design a missing file is no error, since that is how a new layout begins; for printing it
// is. A label takes width and line count from its defaults, and a report starts with one Record
// line.
TEST(LayoutFileReading, ForDesignAMissingFileStartsFromTheDefaults) {
  LayoutReadFixture f;
  const LabelOptions labelDefaults{1, 2, 3, 50, 25, 2, 4, 1, 0};
  const ReportOptions reportDefaults{3, 4, 70, 55, {}};
  Layout layout;
  ASSERT_TRUE(readLayoutForDesign(f.ws, f.orders, f.path("new.lbl"), LayoutKind::Label, labelDefaults,
                                  reportDefaults, layout));
  EXPECT_EQ(layout.labelOptions, labelDefaults);
  EXPECT_EQ(layout.width, 25);
  EXPECT_EQ(layout.lineCount, 4);
  EXPECT_EQ(layout.line(4), std::string(25, ' '));
  // The same Layout is used again, so the label's content has to be replaced completely.
  ASSERT_TRUE(readLayoutForDesign(f.ws, f.orders, f.path("new.rpt"), LayoutKind::Report, labelDefaults,
                                  reportDefaults, layout));
  EXPECT_EQ(layout.reportOptions, reportDefaults);
  EXPECT_EQ(layout.lineCount, 1);
  EXPECT_EQ(layout.lineType(1), kRecordLine);
  EXPECT_EQ(layout.width, 70);
}

TEST(LayoutFileReading, ForPrintingFormulasAreStoredAndUnresolvedOnesDropped) {
  LayoutReadFixture f;
  Layout sample = f.sample();
  // Columns 30 to 37 are free and inside the width, so its formula is the one reason for this item
  // to be dropped.
  sample.item(5) = item(0, kCalculatedItem, 2, 30, 8);
  sample.item(5).formula = "{Missing}+1";
  ASSERT_TRUE(writeLayoutFile(f.ws.fileSystem(), f.path("orders.rpt"), sample));
  Layout layout;
  ASSERT_TRUE(readLayoutForPrinting(f.ws, f.orders, f.path("orders.rpt"), LayoutKind::Report, layout));
  const std::string stored = encodeFormula("{Amount}*2", *f.ws.database(f.orders));
  // Guards the next check: two empty strings would otherwise compare equal.
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(layout.item(3).formula, stored);
  EXPECT_EQ(layout.usedSlots(), 4);  // the formula naming no field is gone

  EXPECT_FALSE(readLayoutForPrinting(f.ws, f.orders, f.path("absent.rpt"), LayoutKind::Report, layout));
  // Changes the format byte to 1 and keeps the rest, so the file is refused for that byte alone.
  writeAll(f.path("bad.rpt"), std::string(1, '\1') + readAll(f.path("orders.rpt")).substr(1));
  EXPECT_FALSE(readLayoutForPrinting(f.ws, f.orders, f.path("bad.rpt"), LayoutKind::Report, layout));
  // The Layout was filled by the earlier read; a failed one must leave it empty and not with the
  // old content.
  EXPECT_TRUE(layout.empty());
  EXPECT_FALSE(readLayoutForDesign(f.ws, f.orders, f.path("bad.rpt"), LayoutKind::Report, {}, {}, layout));
}

// Saving goes through a temporary file that replaces the target at the end. A failure in writing
// or in renaming must leave the old file as it was and no temporary behind.
TEST(LayoutFileWriting, AFailedWriteKeepsTheOldFile) {
  LayoutReadFixture f;
  const std::string target = f.path("orders.rpt");
  // Counted before the first save, so the folder should hold exactly one file more at the end.
  const size_t files = f.ws.fileSystem().list(f.folder()).size();
  ASSERT_TRUE(writeLayoutFile(f.ws.fileSystem(), target, f.sample()));
  const std::string before = readAll(target);
  EXPECT_EQ(before, encodeLayoutFile(f.sample()));

  FaultyFileSystem faulty;
  Layout changed = f.sample();
  changed.line(1) = "Changed";
  faulty.failWrite(1);
  EXPECT_FALSE(writeLayoutFile(faulty, target, changed));
  // Lifts the write failure; otherwise the second attempt would stop before it reached the rename.
  faulty.clear();
  faulty.failRenames(true);
  EXPECT_FALSE(writeLayoutFile(faulty, target, changed));
  EXPECT_EQ(readAll(target), before);
  EXPECT_EQ(faulty.list(f.folder()).size(), files + 1);  // the layout, and no temporary left

  EXPECT_FALSE(writeLayoutFile(f.ws.fileSystem(), f.folder(), changed));  // a folder is never replaced
}

// Upper and lower case count the same, and just the last part of the path is looked at: a folder
// named x.lbl does not make a label of the file inside it.
TEST(LayoutFileNames, KindComesFromTheFileNamesExtension) {
  EXPECT_EQ(layoutKindFromPath("/a/Cards.LBL"), LayoutKind::Label);
  EXPECT_EQ(layoutKindFromPath("cards.Rpt"), LayoutKind::Report);
  EXPECT_EQ(layoutKindFromPath("/x.lbl/cards"), LayoutKind::None);
  EXPECT_EQ(layoutKindFromPath("/x.rpt/cards.lbl"), LayoutKind::Label);
  EXPECT_EQ(layoutKindFromPath("cards.txt"), LayoutKind::None);
}

}  // namespace
}  // namespace qb::test
