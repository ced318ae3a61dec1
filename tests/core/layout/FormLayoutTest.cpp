/*
 * Tests the mapping between the form lists of a Database design (labels, fields, formulas) and the
 * Layout that the layout editor works on, in both directions. formLayout() draws the labels into
 * text lines and turns fields and formulas into items; saveFormLayout() replaces the lists from
 * such a Layout. Design columns lie 3 to the right of layout columns, while rows and lines agree.
 * The fixture passes lists through the design file by writing, closing and reopening, so its db
 * pointer changes along the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/DatabaseFixture.h"
#include "core/formulas/Formula.h"
#include "core/layout/FormLayout.h"
#include "core/values/FieldFormats.h"

namespace qb::test {
namespace {

struct FormFixture : DatabaseFixture {
  Database* db = nullptr;

  FormFixture() {
    makeDesign("Orders", {makeField("Customer", FieldType::Character, "Capita", 12),
                          makeField("Amount", FieldType::Numeric, "Com. 2", 9),
                          makeField("Ordered", FieldType::Date, "C - Da", 10)});
    db = open("Orders");
  }

  // Writes the form lists through the design file and opens the Database again.
  void setForm(std::vector<FormLabel> labels, std::vector<FormField> fields,
               std::vector<FormFormula> formulas) {
    db->formLabels = std::move(labels);
    db->formFields = std::move(fields);
    db->formulas = std::move(formulas);
    // Tests give formulas as text, but the design keeps them encoded. Encoding needs the fields of
    // the open Database, so it comes before the write and the close.
    for (FormFormula& formula : db->formulas) formula.formula = encodeFormula(formula.formula, *db);
    ASSERT_TRUE(writeDesign(*db));
    reopen();
  }

  void reopen() {
    ASSERT_TRUE(closeDatabase(ws, db->databaseNumber));
    db = open("Orders");
    ASSERT_NE(db, nullptr);
  }
};

// x and y are design positions, 3 columns to the right of where the item lands in the layout. The
// formula is plain text; setForm() encodes it.
FormFormula calculated(FieldType type, const std::string& format, int width, int x, int y,
                       std::string formula) {
  FormFormula f;
  f.type = type;
  f.format = format;
  f.width = static_cast<uint8_t>(width);
  f.column = static_cast<uint8_t>(x);
  f.row = static_cast<uint8_t>(y);
  f.formula = std::move(formula);
  return f;
}

TEST(FormLayoutMapping, DesignFormBecomesALayoutOfNinetyColumns) {
  FormFixture f;
  f.setForm({{3, 2, "Customer:"}, {1, 4, "Left"}}, {{13, 2, 1}, {20, 1, 2}},
            {calculated(FieldType::Numeric, "F   02", 8, 30, 1, "{Amount}*2")});
  // Added to the open Database after the reload, so this label does not pass through the design
  // file. Its NUL has to show up as a blank in the line.
  f.db->formLabels.push_back({50, 2, std::string("A\0B", 3)});
  const Layout layout = formLayout(f.ws, *f.db);

  EXPECT_EQ(layout.kind, LayoutKind::Form);
  EXPECT_EQ(layout.width, 90);
  EXPECT_EQ(layout.lineCount, 200);
  EXPECT_EQ(layout.database, f.db->databaseNumber);
  // Column 3 becomes 0 and column 50 becomes 47: 9 characters, 38 blanks, 3 characters and 40
  // blanks make 90.
  EXPECT_EQ(layout.line(2), "Customer:" + std::string(38, ' ') + "A B" + std::string(40, ' '));
  EXPECT_EQ(layout.line(4), "Left" + std::string(86, ' '));  // a position left of column 0
  EXPECT_EQ(layout.line(5), std::string(90, ' '));

  // Line then column: Amount (1, 17), the calculated item (1, 27), Customer (2, 10).
  ASSERT_EQ(layout.usedSlots(), 3);
  const LayoutItem& amount = layout.item(1);
  EXPECT_EQ(amount.code, 2);
  EXPECT_EQ(amount.databaseRef, kOwnDatabaseRef);
  EXPECT_EQ(amount.column, 17);
  EXPECT_EQ(amount.line, 1);
  EXPECT_EQ(amount.type, 2);
  EXPECT_EQ(amount.format, 3);  // Commas
  EXPECT_EQ(amount.decimals, 2);
  EXPECT_EQ(amount.valueWidth, 9);
  EXPECT_EQ(amount.displayWidth, displayWidthOf(f.db->field(2)));
  EXPECT_EQ(amount.name, "Amount");

  const LayoutItem& calc = layout.item(2);
  EXPECT_EQ(calc.code, kCalculatedItem);
  EXPECT_EQ(calc.name, "<Calcultd>");
  // Design column 30 less 3.
  EXPECT_EQ(calc.column, 27);
  EXPECT_EQ(calc.type, 2);
  EXPECT_EQ(calc.format, 2);  // Fixed
  EXPECT_EQ(calc.decimals, 2);
  EXPECT_EQ(calc.valueWidth, 8);
  EXPECT_EQ(calc.displayWidth, 8);
  // The stored formula is decoded back into the text the user edits.
  EXPECT_EQ(calc.formula, "{Amount}*2");

  const LayoutItem& customer = layout.item(3);
  EXPECT_EQ(customer.code, 1);
  EXPECT_EQ(customer.column, 10);
  EXPECT_EQ(customer.line, 2);
  EXPECT_EQ(customer.format, 2);  // Capitalized
}

TEST(FormLayoutMapping, SavingReplacesTheFormListsAndRoundTrips) {
  FormFixture f;
  Layout layout = formLayout(f.ws, *f.db);  // the default form the design was given
  // Clears the default form but keeps the lines at 90 characters. The replacements below swap
  // equal lengths (12 for 12, 5 for 5) for the same reason.
  for (int n = 1; n <= kLayoutLines; ++n) layout.line(n).assign(90, ' ');
  layout.items = {};
  layout.line(3).replace(4, 12, "Order total:");
  layout.line(7).replace(0, 5, "Notes");
  LayoutItem calc = placedSpecialItem(kCalculatedItem, 10);
  calc.type = 2;
  calc.format = 4;
  calc.decimals = 2;
  calc.column = 17;
  calc.line = 3;
  calc.formula = "{Amount}+1";
  layout.item(1) = calc;
  layout.item(2) = placedFieldItem(f.db->field(3), 3, kOwnDatabaseRef, displayWidthOf(f.db->field(3)));
  layout.item(2).column = 30;
  layout.item(2).line = 3;
  ASSERT_TRUE(saveFormLayout(f.ws, f.db->databaseNumber, layout));

  // The single blank inside "Order total:" does not split it into two labels.
  ASSERT_EQ(f.db->formLabels.size(), 2u);
  // Saving adds the 3 columns back: 4 becomes 7, and below 0 becomes 3, 30 becomes 33 and 17
  // becomes 20.
  EXPECT_EQ(f.db->formLabels[0].column, 7);
  EXPECT_EQ(f.db->formLabels[0].row, 3);
  EXPECT_EQ(f.db->formLabels[0].text, "Order total:");
  EXPECT_EQ(f.db->formLabels[1].column, 3);
  EXPECT_EQ(f.db->formLabels[1].text, "Notes");
  ASSERT_EQ(f.db->formFields.size(), 1u);
  EXPECT_EQ(f.db->formFields[0].column, 33);
  EXPECT_EQ(f.db->formFields[0].field, 3);
  ASSERT_EQ(f.db->formulas.size(), 1u);
  EXPECT_EQ(f.db->formulas[0].format, "$   02");
  EXPECT_EQ(f.db->formulas[0].width, 10);
  EXPECT_EQ(f.db->formulas[0].column, 20);
  EXPECT_EQ(f.db->formulas[0].formula, encodeFormula("{Amount}+1", *f.db));  // stored while open

  // Reading the design file again shows that the lists were saved and not just changed in memory.
  f.reopen();
  const Layout again = formLayout(f.ws, *f.db);
  EXPECT_EQ(again.lines, layout.lines);
  // Slot 3 is unused on both sides, so comparing it catches an extra item after loading.
  for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(again.item(slot), layout.item(slot)) << slot;
}

TEST(FormLayoutMapping, FieldItemsTakeTheirFormatsFromTheDefinition) {
  struct Case {
    FieldType type;
    const char* format;
    uint8_t number, decimals;
  };
  // Numeric formats carry their decimals in the last two characters, blank-padded: "Fix. 3" gives
  // 3 and "$Mo.12" gives 12. For dates and times the leading letter gives the number, E being 5
  // and F 6, and the 24 in "F - 24" is not taken as decimals.
  const std::vector<Case> cases = {
      {FieldType::Character, "Genera", 1, 0}, {FieldType::Character, "Capita", 2, 0},
      {FieldType::Numeric, "Genera", 1, 0},   {FieldType::Numeric, "Fix. 3", 2, 3},
      {FieldType::Numeric, "$Mo.12", 4, 12},  {FieldType::Numeric, "\x9cMo. 2", 5, 2},
      {FieldType::Date, "E - Yr", 5, 0},      {FieldType::Time, "F - 24", 6, 0},
      {FieldType::Extended, "Extend", 1, 0},
  };
  for (const Case& c : cases) {
    // The value width 7 comes from the field definition and the display width 6 from the caller,
    // so the two differ and cannot be swapped unnoticed.
    const LayoutItem item = placedFieldItem(makeField("  Field  ", c.type, c.format, 7), 4, 15, 6);
    EXPECT_EQ(item.format, c.number) << c.format;
    EXPECT_EQ(item.decimals, c.decimals) << c.format;
    EXPECT_EQ(item.type, itemTypeNumber(c.type));
    EXPECT_EQ(item.valueWidth, 7);
    EXPECT_EQ(item.displayWidth, 6);
    EXPECT_EQ(item.databaseRef, 15);
    EXPECT_EQ(item.code, 4);
  }
}

}  // namespace
}  // namespace qb::test
