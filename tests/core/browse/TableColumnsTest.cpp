#include <gtest/gtest.h>

#include "core/browse/TableColumns.h"
#include "core/database/DatabaseFixture.h"

namespace qb::test {
namespace {

// Name C 8, Amount N Fixed 2 width 8, Born D (format A) and Note E: display widths 8, 8, 10, 20.
struct TableColumnsTest : ::testing::Test {
  enum { Name = 1, Amount, Born, Note };
  DatabaseFixture fx;
  Database* db = nullptr;

  void SetUp() override {
    ASSERT_TRUE(fx.makeDesign(
        "Cols",
        {makeField("Name", FieldType::Character, "Genera", 8),
         makeField("Amount", FieldType::Numeric, "Fix. 2", 8), makeField("Born", FieldType::Date, "A", 10),
         makeField("Note", FieldType::Extended, "Extend", 4)},
        {makeIndex("Cols", {{Name, 'A'}})}));
    db = fx.open("Cols");
    ASSERT_NE(db, nullptr);
  }
  std::vector<std::pair<int, int>> columns() const {
    std::vector<std::pair<int, int>> c;
    for (const TableColumn& column : db->columns) c.emplace_back(column.field, column.width);
    return c;
  }
};

TEST_F(TableColumnsTest, GeometryFollowsTheColumnWidths) {
  // Name cut to 4, Amount to 5, Born widened to 12: columns begin at characters 1, 6, 12 and 25.
  db->columns = {{Name, 4}, {Amount, 5}, {Born, 12}};
  TableColumns t(*db);
  EXPECT_EQ(t.columnCount(), 3);
  const int starts[] = {1, 6, 12, 25};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(t.columnStart(i), starts[i - 1]) << i;
  EXPECT_EQ(t.columnOfField(Born), 3);
  EXPECT_EQ(t.columnOfField(Note), 0);

  // Range: 25 - characters - 1; page: the smaller of the range and characters - 5.
  const struct { int chars, range, page; } ranges[] = {{20, 4, 4}, {10, 14, 5}, {24, 0, 0}, {40, 0, 0}};
  for (const auto& r : ranges) {
    EXPECT_EQ(t.horizontalRange(r.chars), r.range) << r.chars;
    EXPECT_EQ(t.horizontalPage(r.chars), r.page) << r.chars;
  }

  // Column under character x (the separator belongs to the column before it).
  const struct {
    int x, scroll, column;
  } hits[] = {{0, 0, 1},  {4, 0, 1},  {5, 0, 2}, {10, 0, 2}, {11, 0, 3},
              {23, 0, 3}, {24, 0, 0}, {2, 3, 2}, {0, 3, 1}};
  for (const auto& h : hits) EXPECT_EQ(t.columnAt(h.x, h.scroll), h.column) << h.x << " at " << h.scroll;
}

TEST_F(TableColumnsTest, RowAndHeaderTextPadAndCutByType) {
  db->columns = {{Name, 4}, {Amount, 5}, {Born, 12}};
  TableColumns t(*db);
  const ValueArray values = {"Smithson", "12345.67", "07-04-1990", std::string(4, '\0')};
  //                               1    6     12           25
  EXPECT_EQ(t.rowText(values, 0, 30), "Smit 45.67   07-04-1990" + std::string(7, ' '));
  EXPECT_EQ(t.rowText(values, 3, 12), "t 45.67   07");
  EXPECT_EQ(t.headerText(0, 30), "Name Amoun Born" + std::string(15, ' '));
  EXPECT_EQ(t.headerText(7, 10), "oun Born  ");

  // A short value is padded on the left, whatever its type.
  db->columns = {{Name, 10}, {Amount, 9}};
  t.rebuild();
  EXPECT_EQ(t.rowText({"Ann     ", "    1.50", "", ""}, 0, 21), "  Ann" + std::string(11, ' ') + "1.50 ");
  // Day-first dates are shown as the Database's date setting says.
  db->dateFormatFlag = 0;
  db->columns = {{Born, 10}};
  t.rebuild();
  EXPECT_EQ(t.rowText(values, 0, 10), "04.07.1990");
  // An Extended field without a long text shows blanks.
  db->columns = {{Note, 6}, {Name, 3}};
  t.rebuild();
  EXPECT_EQ(t.rowText(values, 0, 10), "       Smi");
}

TEST_F(TableColumnsTest, TableDesignInsertDeleteWidthAndReset) {
  TableColumns t(*db);
  // A new design shows every field with its stored width.
  EXPECT_EQ(columns(), (std::vector<std::pair<int, int>>{{Name, 8}, {Amount, 8}, {Born, 10}, {Note, 4}}));
  EXPECT_FALSE(t.canInsert());
  EXPECT_TRUE(t.fieldsNotShown().empty());

  // Deleting the last column makes the new last one current; down to one column, then no more.
  EXPECT_EQ(t.deleteColumn(4), 3);
  EXPECT_EQ(t.deleteColumn(1), 1);
  EXPECT_EQ(t.deleteColumn(1), 1);
  EXPECT_FALSE(t.canDelete());
  EXPECT_EQ(t.deleteColumn(1), 1);
  EXPECT_EQ(columns(), (std::vector<std::pair<int, int>>{{Born, 10}}));
  EXPECT_EQ(t.columnStart(2), 12);

  EXPECT_EQ(t.fieldsNotShown(), (std::vector<int>{Name, Amount, Note}));
  t.insertColumn(1, Note);  // before the current column
  t.insertColumn(3, Name);  // at the end
  t.insertColumn(1, Born);  // already a column: nothing
  EXPECT_EQ(columns(), (std::vector<std::pair<int, int>>{{Note, 4}, {Born, 10}, {Name, 8}}));
  EXPECT_EQ(t.columnStart(4), 1 + 5 + 11 + 9);
  EXPECT_TRUE(t.canInsert());

  // Width: the larger of display and stored width is the most; 0 becomes 1.
  EXPECT_EQ(t.maxWidth(1), 20);
  EXPECT_EQ(t.maxWidth(2), 10);
  const struct {
    int column, typed, width;
  } widths[] = {{1, 0, 1}, {1, 99, 20}, {1, 17, 17}, {2, 11, 10}, {3, -3, 1}, {3, 8, 8}};
  for (const auto& w : widths) {
    t.setWidth(w.column, w.typed);
    EXPECT_EQ(t.widthOf(w.column), w.width) << w.column << " " << w.typed;
  }
  EXPECT_EQ(t.columnStart(4), 1 + 18 + 11 + 9);

  t.reset();
  EXPECT_EQ(columns(), (std::vector<std::pair<int, int>>{{Name, 8}, {Amount, 8}, {Born, 10}, {Note, 4}}));
  EXPECT_EQ(t.columnStart(5), 1 + 9 + 9 + 11 + 5);
}

}  // namespace
}  // namespace qb::test
