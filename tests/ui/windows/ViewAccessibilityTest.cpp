// The accessibility interfaces of the painted table and form views, read as an AT-SPI client
// would: through QAccessible::queryAccessibleInterface.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include "ui/support/DialogScriptTest.h"
#include "ui/window/ViewAccessibility.h"
#include "ui/window/ViewContent.h"

namespace qb::test {

// A view that shows a fixed page: three rows of two columns, or a form of two labels and two
// fields, with 24-pixel rows.
class FakeView : public QWidget, public ui::ViewContent {
  Q_OBJECT
 public:
  FakeView() {
    setFocusPolicy(Qt::StrongFocus);
    // Large enough for both pages: the table ends at x 200 and y 96, the last form item at x 210
    // and y 144.
    resize(400, 300);
  }
  // The tests change these fields directly and send no notification, so the interfaces must ask
  // the view each time instead of keeping copies.
  bool form = false;
  int rows = 3;
  // Rows, columns and form items count from 1 here, while the accessibility interfaces count from
  // 0.
  int row = 2;
  int column = 2;
  int item = 4;

  bool isFormView() const override { return form; }
  int rowCount() const override { return rows; }
  int columnCount() const override { return 2; }
  QString columnName(int c) const override { return c == 1 ? "Name" : "City"; }
  QString cellText(int r, int c) const override { return QStringLiteral("r%1c%2").arg(r).arg(c); }
  // Row r starts at r * 24, which leaves the first 24 pixels for the column headers. Row 3, column
  // 1 is at (0, 72).
  QRect cellRect(int r, int c) const override { return QRect((c - 1) * 100, r * 24, 100, 24); }
  int currentRow() const override { return row; }
  int currentColumn() const override { return column; }
  int formItemCount() const override { return 4; }
  QString formItemName(int i) const override {
    // Items 1 and 2 are labels, 3 and 4 are fields.
    return i <= 2 ? QStringLiteral("Label %1").arg(i) : QStringLiteral("Field%1").arg(i);
  }
  QString formItemText(int i) const override {
    return i <= 2 ? formItemName(i) : QStringLiteral("value %1").arg(i);
  }
  QRect formItemRect(int i) const override { return QRect(10, i * 30, 200, 24); }
  int currentFormItem() const override { return item; }
};

namespace {

class ViewAccessibilityTest : public DialogScriptTest {
 protected:
  void SetUp() override {
    DialogScriptTest::SetUp();
    // The factory recognises views by class name. FakeView has its own Q_OBJECT, so Qt reports
    // this full name for it, namespaces included.
    ui::addAccessibleViewClass(QStringLiteral("qb::test::FakeView"));
    ui::installViewAccessibility();
    view.setWindowTitle("Cards");
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Activating the window is not enough; the view itself needs the focus for its current cell to
    // report the focused state.
    view.setFocus();
  }
  FakeView view;
};

TEST_F(ViewAccessibilityTest, TheTableViewIsATableWithHeadersAndAFocusedCell) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Table);
  EXPECT_EQ(iface->text(QAccessible::Name), "Cards");
  QAccessibleTableInterface* table = iface->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->columnCount(), 2);
  EXPECT_EQ(table->columnDescription(1), "City");
  EXPECT_EQ(table->selectedRows(), QList<int>{1}) << "the current row";

  // Row 2, column 0 here is row 3, column 1 of the view, hence the text "r3c1".
  QAccessibleInterface* cell = table->cellAt(2, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->role(), QAccessible::Cell);
  EXPECT_EQ(cell->text(QAccessible::Name), "r3c1");
  EXPECT_EQ(cell->parent(), iface);
  EXPECT_EQ(cell->rect(), QRect(view.mapToGlobal(QPoint(0, 72)), QSize(100, 24)));
  QAccessibleTableCellInterface* cellInfo = cell->tableCellInterface();
  ASSERT_NE(cellInfo, nullptr);
  EXPECT_EQ(cellInfo->rowIndex(), 2);
  EXPECT_EQ(cellInfo->columnIndex(), 0);
  ASSERT_EQ(cellInfo->columnHeaderCells().size(), 1);
  EXPECT_EQ(cellInfo->columnHeaderCells().front()->text(QAccessible::Name), "Name");
  EXPECT_EQ(cellInfo->columnHeaderCells().front()->role(), QAccessible::ColumnHeader);

  // The header row first, then the rows; the same place gives the same interface.
  EXPECT_EQ(iface->childCount(), 8);
  EXPECT_EQ(iface->child(1)->text(QAccessible::Name), "City");
  EXPECT_EQ(iface->child(6), cell);
  // The index is the two headers plus 2 rows of 2 cells: 2 + 4 + 0 = 6.
  EXPECT_EQ(iface->indexOfChild(cell), 6);
  // Point (150, 30) is in the second column, x 100 to 199, and in the first row below the headers,
  // y 24 to 47.
  EXPECT_EQ(iface->childAt(view.mapToGlobal(QPoint(150, 30)).x(), view.mapToGlobal(QPoint(150, 30)).y()),
            table->cellAt(0, 1));

  QAccessibleInterface* focused = iface->focusChild();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->text(QAccessible::Value), "r2c2");
  EXPECT_TRUE(focused->state().focused);
  EXPECT_FALSE(cell->state().focused);

  // The view moves on: the interfaces read it afresh, and a row no longer shown is invalid.
  view.row = 1;
  view.column = 1;
  EXPECT_EQ(iface->focusChild()->text(QAccessible::Value), "r1c1");
  view.rows = 2;
  // The cell stood for row 3, and two rows are left. The pointer can still be asked, and isValid()
  // is how a client learns that the cell is gone.
  EXPECT_FALSE(cell->isValid());
  EXPECT_EQ(table->cellAt(2, 0), nullptr);
  // Two headers and 2 * 2 cells.
  EXPECT_EQ(iface->childCount(), 6);
}

TEST_F(ViewAccessibilityTest, TheFormViewListsLabelsAndFieldsWithTheirValues) {
  view.form = true;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Form);
  EXPECT_EQ(iface->tableInterface(), nullptr);
  ASSERT_EQ(iface->childCount(), 4);
  EXPECT_EQ(iface->child(0)->role(), QAccessible::StaticText);
  EXPECT_EQ(iface->child(0)->text(QAccessible::Name), "Label 1");
  // Child 2 is form item 3, the first field after the two labels.
  QAccessibleInterface* field = iface->child(2);
  EXPECT_EQ(field->role(), QAccessible::EditableText);
  EXPECT_EQ(field->text(QAccessible::Name), "Field3");
  EXPECT_EQ(field->text(QAccessible::Value), "value 3");
  EXPECT_TRUE(field->state().readOnly);
  // The view's current item is 4, so child 3 has the focus.
  EXPECT_EQ(iface->focusChild(), iface->child(3));
  EXPECT_TRUE(iface->child(3)->state().focused);

  // Back to the table: the same interface turns into a table again.
  view.form = false;
  EXPECT_EQ(iface->role(), QAccessible::Table);
  EXPECT_NE(iface->tableInterface(), nullptr);
  // The form item obtained earlier has no place in a table, so it turns invalid while the view's
  // own interface stays in use.
  EXPECT_FALSE(field->isValid());
}

}  // namespace
}  // namespace qb::test

#include "ViewAccessibilityTest.moc"
