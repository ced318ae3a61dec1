// The rows of the database design dialog: names, moves, duplicates, types, formats, decimals,
// valid widths, insert and delete, and what OK hands to saveDesign.
#include <gtest/gtest.h>

#include <memory>

#include "core/database/DatabaseFixture.h"
#include "core/database/DesignEditor.h"
#include "core/database/Restructure.h"

namespace qb {
namespace {

using test::makeField;

// Each test starts with rows 1 to 5 in use and row 6 as the first empty one. The old field numbers
// expected below follow this order: Name 1, Amount 2, City 3, Born 4, Notes 5.
class DesignEditorTest : public ::testing::Test {
 protected:
  test::DatabaseFixture fx;
  std::unique_ptr<Database> db;

  void SetUp() override {
    db = constructDatabase(fx.ws, fx.folder(), "cards", 0, 1);
    db->fields = {makeField("Name      ", FieldType::Character, "Genera", 20),
                  makeField("Amount", FieldType::Numeric, "Com. 2", 12),
                  makeField("City", FieldType::Character, "Capita", 15),
                  makeField("Born", FieldType::Date, "C - Da", 10),
                  makeField("Notes", FieldType::Extended, "Extend", 4)};
  }
  // Edits stay in the editor and leave db as it is, so each call gives the five original fields
  // again.
  DesignEditor editor(bool usDates = true) { return DesignEditor(*db, usDates, fx.prompter); }
};

std::vector<std::string> namesOf(const DesignEditor& e, int rows) {
  std::vector<std::string> names;
  for (int n = 1; n <= rows; ++n) names.push_back(e.row(n).name);
  return names;
}

TEST_F(DesignEditorTest, RowsStartFromTheFieldsAndGoBackUnchanged) {
  const DesignEditor e = editor();
  const DesignEditorRow& amount = e.row(2);
  EXPECT_EQ(e.row(1).name, "Name");
  // The stored "Com. 2" is split into format 3 (Commas) and 2 decimals; designRows joins them
  // again below.
  EXPECT_EQ(amount.type, 2);
  EXPECT_EQ(amount.format, 3);
  EXPECT_EQ(amount.decimals, 2);
  EXPECT_EQ(amount.width, 12);
  EXPECT_EQ(amount.oldField, 2);
  EXPECT_EQ(e.row(4).format, 3);
  EXPECT_FALSE(e.row(6).inUse());

  // The result has 120 rows however few are used, and counts from 0: rows[1] is row 2 of the
  // editor.
  const std::vector<DesignRow> rows = e.designRows();
  ASSERT_EQ(rows.size(), 120u);
  EXPECT_EQ(rows[1].format, "Com. 2");
  EXPECT_EQ(rows[2].format, "Capita");
  EXPECT_FALSE(rows[5].inUse());
  EXPECT_FALSE(designChanged(*db, rows));

  // What the grid shows: four letters of Character, Date and Time, three of Numeric and Extended.
  const struct {
    int row;
    DesignRowText text;
  } shown[] = {
      {1, {"Name", "Char", "General", "", "20"}},
      {2, {"Amount", "Num", "Commas", "2", "12"}},
      {4, {"Born", "Date", "C - Da Mon Year", "", "10"}},
      {5, {"Notes", "Ext", "Extended", "", "4"}},
      {6, {"", "", "", "", ""}},
  };
  for (const auto& c : shown) {
    const DesignRowText t = e.rowText(c.row);
    EXPECT_EQ(
        std::vector<std::string>({t.name, t.type, t.format, t.decimals, t.width}),
        std::vector<std::string>({c.text.name, c.text.type, c.text.format, c.text.decimals, c.text.width}))
        << c.row;
  }
  // The argument is a row, not a type: row 4 is Born, a Date field, whose format names depend on
  // usDates.
  EXPECT_EQ(editor(false).formatNames(4).front(), "A - Da.Mo.Year");
}

// The lower limit grows with the decimals: Commas with 6 starts at 8, $ Monetary with 2 at 5,
// Fixed with 18 at 20. A typed width outside the limits goes to the nearer one, so for Commas with
// 6 decimals 30 becomes 24 and 2 becomes 8.
TEST_F(DesignEditorTest, TypeFormatAndDecimalsKeepTheWidthValid) {
  // Each case makes a new field on row 6, then types, formats, decimals and a width in that
  // order (0: not changed) and expects the width and the two "Valid" texts.
  struct Case {
    const char* what;
    int type, format, decimals, typedWidth;
    int width;
    const char* widths;
    const char* decimalsText;
  };
  const Case cases[] = {
      {"Character", 1, 0, 0, 80, 76, " 1-76", "0"},
      {"Commas, 6 decimals", 2, 3, 6, 30, 24, " 8-24", "0-18"},
      {"Commas, 6 decimals, narrow", 2, 3, 6, 2, 8, " 8-24", "0-18"},
      {"Commas, no decimals", 2, 3, 0, 30, 25, " 1-25", "0-18"},
      {"$ Monetary, 2 decimals", 2, 4, 2, 40, 26, " 5-26", "0-18"},
      {"$ Monetary, 2 decimals, narrow", 2, 4, 2, 1, 5, " 5-26", "0-18"},
      {"Fixed, 30 decimals taken as 18", 2, 2, 30, 20, 20, "20-20", "0-18"},
      {"General Numeric has no decimals", 2, 1, 5, 19, 19, " 1-19", "0"},
      {"Date", 3, 0, 0, 0, 10, "10", "0"},
      {"Time F", 4, 6, 0, 40, 14, "10-14", "0"},
      {"Extended", 5, 0, 0, 0, 4, "4", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesignEditor e = editor();
    ASSERT_EQ(e.setName(6, "New"), 6);
    // A new name already gives a Character field, so type 1 needs no call.
    if (c.type != 1) {
      EXPECT_TRUE(e.setType(6, c.type));
    }
    if (c.format != 0) e.setFormat(6, c.format);
    // The result tells whether decimals can be edited, not whether the number was taken as typed:
    // Fixed returns true for 30 and holds 18, General Numeric returns false for 5 and holds 0.
    EXPECT_EQ(e.setDecimals(6, c.decimals), e.decimalsEditable(6));
    if (c.typedWidth != 0) {
      EXPECT_EQ(e.setWidth(6, c.typedWidth), e.widthEditable(6));
    }
    EXPECT_EQ(e.row(6).width, c.width);
    EXPECT_EQ(e.validWidthsText(6), c.widths);
    EXPECT_EQ(e.validDecimalsText(6), c.decimalsText);
    if (!e.decimalsEditable(6)) {
      EXPECT_EQ(e.row(6).decimals, 0);
    }
  }
}

TEST_F(DesignEditorTest, ChangingTypeOrFormatResetsAndClampsWhatNoLongerFits) {
  DesignEditor e = editor();
  // A type change puts the format back to 1 and drops the decimals.
  EXPECT_TRUE(e.setType(2, 4));
  // Amount had format 3, 2 decimals and width 12 before it became a Time field.
  EXPECT_EQ(e.row(2).format, 1);
  EXPECT_EQ(e.row(2).decimals, 0);
  EXPECT_EQ(e.row(2).width, 11);
  // Time F at 12, then format B: clamped to 8.
  e.setFormat(2, 6);
  e.setWidth(2, 12);
  EXPECT_EQ(e.row(2).width, 12);
  // No setWidth follows, so setFormat itself must bring the width into the new limits. The same
  // goes for setDecimals further down.
  EXPECT_TRUE(e.setFormat(2, 2));
  EXPECT_EQ(e.row(2).width, 8);
  // Widths of Date and Extended fields are not typed; an unused row takes no type; a format
  // beyond the list is refused.
  EXPECT_FALSE(e.setWidth(4, 8));
  EXPECT_FALSE(e.setWidth(5, 8));
  EXPECT_FALSE(e.setType(7, 2));
  EXPECT_FALSE(e.setFormat(1, 3));
  EXPECT_EQ(e.row(4).width, 10);
  // Fixed with 4 decimals at width 20, back to no decimals: maximum 19.
  e.setType(3, 2);
  e.setFormat(3, 2);
  e.setDecimals(3, 4);
  e.setWidth(3, 20);
  EXPECT_EQ(e.row(3).width, 20);
  e.setDecimals(3, 0);
  EXPECT_EQ(e.row(3).width, 19);
  // The decimals are part of the stored format text, and none is written as 0 rather than left
  // out.
  EXPECT_EQ(e.designRows()[2].format, "Fix. 0");
}

TEST_F(DesignEditorTest, NameEdits) {
  // An answer of nullopt stands for a cancelled prompt, an empty string for an emptied name.
  // resultRow is what setName returns; it differs from row when a field is moved from above.
  struct Case {
    const char* what;
    int row;
    const char* typed;
    std::vector<std::optional<std::string>> answers;  // to "New Field Name:"
    int resultRow;
    std::vector<std::string> names;  // rows 1..7 afterwards
    int asked;
  };
  // A name that another row has, compared ignoring case, leads to one of two results. On an empty
  // row it moves the field: CITY on row 7 takes City out of row 3, the rows below close up, and
  // the field lands on row 6. On a used row it prompts: amount clashes with Amount, the answer
  // city clashes with City, and Memo is accepted after 2 prompts.
  const Case cases[] = {
      {"trailing blanks, tabs and line ends go",
       1,
       "Surname \t\r\n",
       {},
       1,
       {"Surname", "Amount", "City", "Born", "Notes", "", ""},
       0},
      {"cut to ten characters",
       1,
       "Abcdefghijklm",
       {},
       1,
       {"Abcdefghij", "Amount", "City", "Born", "Notes", "", ""},
       0},
      {"an empty name clears the row", 2, "  ", {}, 2, {"Name", "", "City", "Born", "Notes", "", ""}, 0},
      {"another case of its own name",
       3,
       "CITY",
       {},
       3,
       {"Name", "Amount", "CITY", "Born", "Notes", "", ""},
       0},
      {"a new name on an empty row",
       7,
       "Phone",
       {},
       7,
       {"Name", "Amount", "City", "Born", "Notes", "", "Phone"},
       0},
      {"an empty row takes over a field from above",
       7,
       "CITY",
       {},
       6,
       {"Name", "Amount", "Born", "Notes", "", "CITY", ""},
       0},
      {"a duplicate asked again until unique",
       5,
       "amount",
       {"city", "Memo"},
       5,
       {"Name", "Amount", "City", "Born", "Memo", "", ""},
       2},
      {"a duplicate emptied clears the row",
       2,
       "Name",
       {""},
       2,
       {"Name", "", "City", "Born", "Notes", "", ""},
       1},
      {"a duplicate cancelled keeps the former name",
       2,
       "Name",
       {std::nullopt},
       2,
       {"Name", "Amount", "City", "Born", "Notes", "", ""},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The prompter is shared by all cases, so its record is emptied and its answers are replaced
    // before setName can prompt.
    fx.prompter.asked.clear();
    fx.prompter.answers.assign(c.answers.begin(), c.answers.end());
    DesignEditor e = editor();
    EXPECT_EQ(e.setName(c.row, c.typed), c.resultRow);
    EXPECT_EQ(namesOf(e, 7), c.names);
    ASSERT_EQ(static_cast<int>(fx.prompter.asked.size()), c.asked);
    for (const auto& asked : fx.prompter.asked) {
      EXPECT_EQ(asked.caption, "Duplicate Field Name");
      EXPECT_EQ(asked.prompt, "New Field Name:");
      EXPECT_EQ(asked.limit, 10);
    }
  }
}

TEST_F(DesignEditorTest, AMovedFieldKeepsItsDesignAndIsCarriedAsTheSameField) {
  DesignEditor e = editor();
  // Amount moves below Notes: same type, format, decimals, width and old number.
  e.insertRow(6);
  // Taking Amount out of row 2 shifts the rows below it up, so the name typed on row 6 ends on row
  // 5.
  EXPECT_EQ(e.setName(6, "Amount"), 5);
  const DesignEditorRow& moved = e.row(5);
  EXPECT_EQ(moved.type, 2);
  EXPECT_EQ(moved.format, 3);
  EXPECT_EQ(moved.decimals, 2);
  EXPECT_EQ(moved.width, 12);
  EXPECT_EQ(moved.oldField, 2);
  // A new name makes Character, General, width 1, no old field.
  e.setName(1, "");
  e.setName(1, "Fresh");
  EXPECT_EQ(e.row(1).type, 1);
  EXPECT_EQ(e.row(1).format, 1);
  EXPECT_EQ(e.row(1).width, 1);
  EXPECT_EQ(e.row(1).oldField, 0);

  // 0 marks a new field; the other numbers are those the fields had before, in the new order
  // Fresh, City, Born, Notes, Amount.
  std::vector<int> oldFields;
  for (const DesignRow& r : e.designRows())
    if (r.inUse()) oldFields.push_back(r.oldField);
  EXPECT_EQ(oldFields, (std::vector<int>{0, 3, 4, 5, 2}));
  EXPECT_TRUE(designChanged(*db, e.designRows()));
}

TEST_F(DesignEditorTest, InsertAndDeleteMoveTheRowsAndLoseOrEmptyTheLast) {
  DesignEditor e = editor();
  // Fills the remaining 115 rows, so that the insert has to push a used row off the end.
  for (int n = 6; n <= 120; ++n) e.setName(n, "F" + std::to_string(n));
  e.insertRow(2);
  EXPECT_EQ(namesOf(e, 3), (std::vector<std::string>{"Name", "", "Amount"}));
  EXPECT_EQ(e.row(120).name, "F119");  // the 120th row was lost
  // The first deletion removes Name, the second the blank row that moved up into its place. F119
  // climbs from row 120 to 118, and two empty rows come in at the end.
  e.deleteRow(1);
  e.deleteRow(1);
  EXPECT_EQ(namesOf(e, 2), (std::vector<std::string>{"Amount", "City"}));
  EXPECT_EQ(e.row(118).name, "F119");
  EXPECT_FALSE(e.row(119).inUse());
  EXPECT_FALSE(e.row(120).inUse());
  EXPECT_EQ(e.row(1).oldField, 2);
}

}  // namespace
}  // namespace qb
