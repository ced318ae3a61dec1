#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <map>
#include <tuple>

class QWidget;

namespace qb::ui {

struct ViewContent;

// The Database window paints its table and form itself, so assistive technology (a screen
// reader over AT-SPI) learns what it shows from these interfaces, which read the window's
// ViewContent afresh on every question:
// - table view: role Table with the table interface; column header cells (the column names)
//   first, then the cells of the visible rows; the current cell is the focused child and the
//   current row the selected one;
// - form view: role Form with one child per label and field (name and value); the current
//   field is the focused child.
// The view kind is asked each time, so one interface serves the window through every switch.
class ViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ViewAccessible(QWidget* view);
  ~ViewAccessible() override;

  const ViewContent* content() const;

  // QAccessibleInterface
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  void* interface_cast(QAccessible::InterfaceType t) override;

  // QAccessibleTableInterface (rows and columns count from 0 here, from 1 in ViewContent)
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override;
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override;
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override;
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  // The interface of a column header (row -1), a table cell or a form item (column -2), made
  // once and kept until the window goes.
  enum : int { kHeaderRow = -1, kFormItem = -2 };
  QAccessibleInterface* part(int row, int column) const;
  QWidget* view() const { return widget(); }

 private:
  mutable std::map<std::pair<int, int>, QAccessible::Id> m_parts;
};

// Makes the views of every widget whose class is qb::ui::DatabaseWindow (or a class named with
// addAccessibleViewClass) accessible through ViewAccessible. The widget must also be a
// ViewContent. Safe to call more than once.
void installViewAccessibility();
void addAccessibleViewClass(const QString& className);

// Tells assistive technology that the current cell or form field of `view` moved (or its text
// changed): the window calls it after it moved the current cell.
void announceCurrentPart(QWidget* view);

}  // namespace qb::ui
