/*
 * Checks the arithmetic that places a form on the screen: its size, scroll ranges, scrolling a
 * field into view, label text and hit testing, and then the text of calculated items. SetUp opens
 * a small database and puts labels and fields straight into its form lists, so a test can replace
 * those lists in memory before it asks for a result. Where a case or a result names a form field,
 * the number is its one-based place in formFields, not the database field number.
 */
#include <gtest/gtest.h>

#include "core/browse/FormGeometry.h"
#include "core/database/DatabaseFixture.h"
#include "core/formulas/Formula.h"

namespace qb::test {
namespace {

// Name C 8 (Capitalized), Amount N Fixed 2 width 8, Born D (format A), Note E: display widths 8,
// 8, 10, 20. The form is laid out by each test; stored columns are the designer's plus 3.
struct FormGeometryTest : ::testing::Test {
  enum { Name = 1, Amount, Born, Note };
  DatabaseFixture fx;
  Database* db = nullptr;

  void SetUp() override {
    ASSERT_TRUE(fx.makeDesign(
        "Form",
        {makeField("Name", FieldType::Character, "Capita", 8),
         makeField("Amount", FieldType::Numeric, "Fix. 2", 8), makeField("Born", FieldType::Date, "A", 10),
         makeField("Note", FieldType::Extended, "Extend", 4)},
        {makeIndex("Form", {{Name, 'A'}})}));
    db = fx.open("Form");
    ASSERT_NE(db, nullptr);
    db->formLabels = {{3, 1, "Name:   "}, {3, 2, "Born:"}};
    // Each entry is column, row and database field. Amount is database field 2 but stands third
    // here, so the tests below call it form field 3.
    db->formFields = {{10, 1, Name}, {40, 2, Born}, {3, 6, Amount}};
    db->formulas.clear();
  }
  // Width, column and row are narrowed to eight bits, so they must stay within 0 to 255. The
  // formula is encoded against db, which must already be open and hold the fields named in braces.
  FormFormula item(FieldType type, const std::string& format, int width, int column, int row,
                   const std::string& formula) {
    return {type,
            format,
            static_cast<uint8_t>(width),
            static_cast<uint8_t>(column),
            static_cast<uint8_t>(row),
            encodeFormula(formula, *db)};
  }
};

TEST_F(FormGeometryTest, SizeAndRanges) {
  // Widest: Born at 40 + 10; lowest: row 6. Trailing blanks of a label do not count.
  EXPECT_EQ(formSize(*db).width, 48);
  EXPECT_EQ(formSize(*db).height, 5);
  // The item ends at 45 + 12 = 57, beyond Born's 50, so the width becomes 57 - 2 = 55; its row 9
  // gives height 8.
  db->formulas = {item(FieldType::Numeric, "Fix. 2", 12, 45, 9, "1")};
  EXPECT_EQ(formSize(*db).width, 55);
  EXPECT_EQ(formSize(*db).height, 8);
  db->formLabels.push_back({60, 1, "A long label text  "});
  EXPECT_EQ(formSize(*db).width, 60 + 17 - 2);

  const struct {
    int chars, rows, hRange, vRange, hPage, vPage;
  } cases[] = {{30, 3, 18, 2, 18, 2}, {10, 1, 38, 4, 5, 1}, {48, 5, 0, 0, 0, 0}, {80, 20, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    // A range is the form size less the window and stops at 0: 48 - 30 = 18 and 5 - 3 = 2. The
    // horizontal page is also held to the characters less 5, so a window of 10 pages by 5 although
    // its range is 38.
    const FormRanges r = formRanges({48, 5}, c.chars, c.rows);
    EXPECT_EQ(r.horizontalRange, c.hRange) << c.chars;
    EXPECT_EQ(r.verticalRange, c.vRange) << c.chars;
    EXPECT_EQ(r.horizontalPage, c.hPage) << c.chars;
    EXPECT_EQ(r.verticalPage, c.vPage) << c.chars;
  }
  db->formLabels.clear();
  db->formFields.clear();
  db->formulas.clear();
  EXPECT_EQ(formSize(*db).width, 0);
  EXPECT_EQ(formSize(*db).height, 0);
}

TEST_F(FormGeometryTest, ScrollingAFieldIntoView) {
  const struct {
    int field, x, y, chars, rows, newX, newY;
  } cases[] = {
      {2, 0, 0, 30, 2, 17, 0},  // Born ends at 50, beyond 0 + 30 + 3
      {1, 17, 0, 30, 2, 7, 0},  // Name starts at 10, before 17 + 3
      {1, 7, 0, 30, 2, 7, 0},   // in view: unchanged
      {3, 7, 0, 30, 2, 0, 3},   // row 6 is more than 2 rows below 0
      {3, 0, 5, 30, 2, 0, 5},   // row 6 at 5: in view
      {3, 0, 6, 30, 2, 0, 5},   // scrolled past it
      {3, 0, 9, 30, 2, 0, 5},
  };
  for (const auto& c : cases) {
    // The scroll moves just far enough. Right edge: 50 - 30 - 3 = 17. Left edge: 10 - 3 = 7. Below
    // the window: 6 - 2 - 1 = 3. Above it: 6 - 1 = 5.
    const FormScroll s = scrollFormFieldIntoView(*db, c.field, {c.x, c.y}, c.chars, c.rows);
    EXPECT_EQ(s.x, c.newX) << c.field << " from " << c.x << "," << c.y;
    EXPECT_EQ(s.y, c.newY) << c.field << " from " << c.x << "," << c.y;
  }
}

TEST_F(FormGeometryTest, LabelLinesAndFieldHits) {
  // The line is one character longer than the count asked for, here 11. Stored column 5 becomes
  // offset 2, so a scroll of 4 cuts the first two letters.
  EXPECT_EQ(formLabelLine("Name:", 5, 0, 10), "  Name:    ");
  EXPECT_EQ(formLabelLine("Name:", 5, 4, 10), "me:        ");
  EXPECT_EQ(formLabelLine("Name:", 5, 9, 10), "           ");
  EXPECT_EQ(formLabelLine("A long label", 3, 0, 5), "A long");

  const struct {
    int column, row, field;
  } hits[] = {{10, 1, 1}, {17, 1, 1}, {18, 1, 0}, {9, 1, 0}, {10, 2, 0}, {49, 2, 2}, {3, 6, 3}};
  // A field is hit from its column through its display width: Name covers 10 to 17, and 18 already
  // misses. A miss gives 0.
  for (const auto& h : hits)
    EXPECT_EQ(formFieldAt(*db, h.column, h.row), h.field) << h.column << "," << h.row;

  // A field that is not on the form falls back to form field 1, and a form without fields gives 0.
  EXPECT_EQ(formFieldOfField(*db, Born), 2);
  EXPECT_EQ(formFieldOfField(*db, Note), 1);  // not on the form
  db->formFields.clear();
  EXPECT_EQ(formFieldOfField(*db, Born), 0);
}

TEST_F(FormGeometryTest, CalculatedItemsUseTheFormulaEngine) {
  db->formulas = {item(FieldType::Character, "Capita", 10, 3, 1, "@Lcase({Name})"),
                  item(FieldType::Character, "Genera", 10, 3, 2, "@Lcase({Name})"),
                  item(FieldType::Numeric, "Fix. 2", 10, 3, 3, "{Amount}*2"),
                  item(FieldType::Date, "C", 11, 3, 4, "@Adddays({Born},1)"),
                  item(FieldType::Numeric, "Fix. 2", 6, 3, 5, "{Amount}*100")};
  int32_t record = fx.add(*db, {"SMITH", "12345.67", "07-04-1990"});
  ASSERT_TRUE(loadRecord(*db, record));
  // The item's picture is applied after the formula, so Capita turns the lowercased name back into
  // capitals while Genera leaves it alone.
  EXPECT_EQ(formulaText(*db, 1, false), "SMITH     ");
  EXPECT_EQ(formulaText(*db, 2, false), "smith     ");
  EXPECT_EQ(formulaText(*db, 3, false), "  24691.34");
  EXPECT_EQ(formulaText(*db, 4, false), " 5 Jul 1990");
  EXPECT_EQ(formulaText(*db, 5, false), "***.**");  // too large for the picture
  // Only five items exist; a number past the last gives an empty text, not blanks.
  EXPECT_EQ(formulaText(*db, 6, false), "");

  // Editing: the values being edited of the active Database.
  db->editValues = db->currentValues;
  // Only the edited copy changes, so passing true yields 1.25 * 2 while passing false still
  // doubles the stored 12345.67.
  db->editValues[Amount - 1] = "    1.25";
  EXPECT_EQ(formulaText(*db, 3, true), "      2.50");
  EXPECT_EQ(formulaText(*db, 3, false), "  24691.34");
}

}  // namespace
}  // namespace qb::test
