/*
 * Bridges Qt's accessibility queries to a self-painted view. viewFactory makes one ViewAccessible
 * per registered view, which hands out a ViewPartAccessible for each header, cell or form item
 * through part(). Parts hold coordinates and go back through the view's interface to its
 * ViewContent for each answer. Child indexes and table indexes count from 0 while ViewContent
 * counts from 1, so the conversions sit in child, cellAt and the index methods.
 * announceCurrentPart sends the focus event, naming the part by its child index.
 */
#include "ui/window/ViewAccessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "ui/window/DatabaseWindow.h"
#include "ui/window/ViewContent.h"

namespace qb::ui {
namespace {

// The widget the content's rectangles are measured in: a Database window paints on its canvas.
const QWidget* surfaceOf(const QWidget* view) {
  // Without a canvas the view itself is the surface, so callers get a usable widget either way.
  if (auto* window = qobject_cast<const DatabaseWindow*>(view); window && window->canvas())
    return window->canvas();
  return view;
}

// Whether the keyboard is in the view: on it, its canvas or its field editor.
bool viewHasFocus(const QWidget* view) {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == view || view->isAncestorOf(focus));
}

// A static inside the function is built on first use, so a class can be added before or after the
// factory is installed.
QSet<QString>& viewClasses() {
  static QSet<QString> classes{QStringLiteral("qb::ui::DatabaseWindow")};
  return classes;
}

// One column header, table cell or form item of a view. It holds only its place and asks the
// view's content for everything, so it never shows stale text; a place the view no longer has
// (fewer rows on the last page, a switch of view) reports itself invalid.
class ViewPartAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  ViewPartAccessible(QWidget* view, int row, int column) : m_view(view), m_row(row), m_column(column) {}

  ViewAccessible* viewInterface() const {
    // The static_cast holds because viewFactory supplies a ViewAccessible for such views; a view
    // class given another interface type would break it. Once the widget is destroyed the QPointer
    // is null and everything built on this method reports nothing.
    return m_view ? static_cast<ViewAccessible*>(QAccessible::queryAccessibleInterface(m_view)) : nullptr;
  }
  const ViewContent* content() const {
    ViewAccessible* v = viewInterface();
    return v ? v->content() : nullptr;
  }
  bool isFormItem() const { return m_column == ViewAccessible::kFormItem; }
  bool isHeader() const { return m_row == ViewAccessible::kHeaderRow; }

  bool isValid() const override {
    const ViewContent* c = content();
    if (!c) return false;
    // A part belongs to one kind of view: form items are invalid in table view, headers and cells
    // in form view. Rows are checked against the current count, so a cell in row 12 becomes
    // invalid when the page shows 10 rows.
    if (isFormItem()) return c->isFormView() && m_row >= 1 && m_row <= c->formItemCount();
    if (c->isFormView() || m_column < 1 || m_column > c->columnCount()) return false;
    return isHeader() || (m_row >= 1 && m_row <= c->rowCount());
  }
  // Parts have no QObject of their own, which is why focus events are sent for the view with a
  // child index.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    ViewAccessible* v = viewInterface();
    return v ? v->window() : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return viewInterface(); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const ViewContent* c = content();
    if (isFormItem()) {
      if (t == QAccessible::Name) return c->formItemName(m_row);
      if (t == QAccessible::Value) return c->formItemText(m_row);
      return {};
    }
    if (isHeader()) return t == QAccessible::Name ? c->columnName(m_column) : QString();
    // A cell gives its text as both name and value, and its column's name as description, so the
    // column can be told without asking for the header.
    if (t == QAccessible::Name || t == QAccessible::Value) return c->cellText(m_row, m_column);
    if (t == QAccessible::Description) return c->columnName(m_column);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid() || !m_view) return {};
    const ViewContent* c = content();
    QRect local;
    if (isFormItem()) {
      local = c->formItemRect(m_row);
    } else if (isHeader()) {
      // The header row lies just above the first row of cells.
      const QRect first = c->cellRect(1, m_column);
      local = QRect(first.left(), first.top() - first.height(), first.width(), first.height());
    } else {
      local = c->cellRect(m_row, m_column);
    }
    // Qt expects screen coordinates, while the content's rectangles are relative to the surface.
    return QRect(surfaceOf(m_view)->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::Role role() const override {
    if (isHeader()) return QAccessible::ColumnHeader;
    if (!isFormItem()) return QAccessible::Cell;
    // A label shows only its own text; a field shows a value under its name.
    const ViewContent* c = content();
    // Equal name and text is the test for a label, so a field whose value happens to equal its
    // name is also reported as static text.
    if (c && isValid() && c->formItemName(m_row) == c->formItemText(m_row)) return QAccessible::StaticText;
    return QAccessible::EditableText;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.readOnly = true;
    if (isHeader()) return s;
    s.focusable = true;
    s.selectable = !isFormItem();
    const ViewContent* c = content();
    const bool current = isFormItem() ? c->currentFormItem() == m_row
                                      : c->currentRow() == m_row && c->currentColumn() == m_column;
    // Being current is not enough: focus is reported only while the keyboard is in the view.
    // Selection below ignores the keyboard and covers every cell of the current row.
    s.focused = current && viewHasFocus(m_view);
    s.selected = !isFormItem() && c->currentRow() == m_row;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    // The class has two bases, so the cast must come before the conversion to void*: the caller
    // turns the pointer straight back into the cell interface and would otherwise reach the wrong
    // subobject.
    if (t == QAccessible::TableCellInterface && !isFormItem() && !isHeader())
      return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override { return state().selected; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  // The table interface counts from 0 and the header row is not a table row, so ViewContent's row
  // 1 is index 0.
  int columnIndex() const override { return m_column - 1; }
  int rowIndex() const override { return m_row - 1; }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    ViewAccessible* v = viewInterface();
    if (!v) return {};
    return {v->part(ViewAccessible::kHeaderRow, m_column)};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  QAccessibleInterface* table() const override { return viewInterface(); }

 private:
  QPointer<QWidget> m_view;
  int m_row;
  int m_column;
};

// Returning null leaves the object to Qt's other factories. The widget test comes before the
// static_cast, and the dynamic_cast turns away a class that is registered by name but does not
// implement ViewContent.
QAccessibleInterface* viewFactory(const QString& className, QObject* object) {
  if (!viewClasses().contains(className) || !object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (!dynamic_cast<const ViewContent*>(widget)) return nullptr;
  return new ViewAccessible(widget);
}

}  // namespace

ViewAccessible::ViewAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::Table) {}

ViewAccessible::~ViewAccessible() {
  // The map holds ids, not pointers; deleting through the registry frees each part and drops its
  // registration together.
  for (const auto& [place, id] : m_parts) QAccessible::deleteAccessibleInterface(id);
}

// A cast across to another base of the same object, so it needs the run-time type and gives null
// for a widget that is not a ViewContent.
const ViewContent* ViewAccessible::content() const { return dynamic_cast<const ViewContent*>(widget()); }

// Returning the same object for the same place matters beyond saving memory: indexOfChild compares
// pointers. Registering hands the part to Qt's registry, from which later calls fetch it by id.
QAccessibleInterface* ViewAccessible::part(int row, int column) const {
  const auto key = std::make_pair(row, column);
  auto it = m_parts.find(key);
  if (it != m_parts.end()) return QAccessible::accessibleInterface(it->second);
  auto* made = new ViewPartAccessible(widget(), row, column);
  m_parts[key] = QAccessible::registerAccessibleInterface(made);
  return made;
}

QAccessible::Role ViewAccessible::role() const {
  const ViewContent* c = content();
  return c && c->isFormView() ? QAccessible::Form : QAccessible::Table;
}

QAccessible::State ViewAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.readOnly = true;
  return s;
}

QString ViewAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) {
    // The window's caption names the Database.
    QString name = widget()->windowTitle();
    // A view inside another window may have no title of its own, so the parents are tried outward
    // until one has a title or there are none left.
    for (QWidget* w = widget()->parentWidget(); name.isEmpty() && w; w = w->parentWidget())
      name = w->windowTitle();
    return name;
  }
  return QAccessibleWidget::text(t);
}

int ViewAccessible::childCount() const {
  const ViewContent* c = content();
  if (!c) return 0;
  if (c->isFormView()) return c->formItemCount();
  // The header row counts as one more row: 10 rows of 4 columns make 44 children.
  return (c->rowCount() + 1) * c->columnCount();
}

QAccessibleInterface* ViewAccessible::child(int index) const {
  const ViewContent* c = content();
  // This test also guards the division below: with no columns childCount is 0, so any index is
  // refused before it is reached.
  if (!c || index < 0 || index >= childCount()) return nullptr;
  if (c->isFormView()) return part(index + 1, kFormItem);
  const int columns = c->columnCount();
  const int row = index / columns;  // 0: the header row
  // With 4 columns, indexes 0 to 3 are the headers, and index 6 gives row 1, column 3.
  return part(row == 0 ? kHeaderRow : row, index % columns + 1);
}

// A linear search that creates any part it passes which did not exist yet. A part that is no
// longer among the children gives -1.
int ViewAccessible::indexOfChild(const QAccessibleInterface* childInterface) const {
  for (int i = 0; i < childCount(); ++i)
    if (child(i) == childInterface) return i;
  return -1;
}

// Takes screen coordinates, as rect() returns them; a point between or outside the parts gives
// null.
QAccessibleInterface* ViewAccessible::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i) {
    QAccessibleInterface* c = child(i);
    if (c->rect().contains(x, y)) return c;
  }
  return nullptr;
}

QAccessibleInterface* ViewAccessible::focusChild() const {
  const ViewContent* c = content();
  if (!c) return nullptr;
  if (c->isFormView()) {
    const int item = c->currentFormItem();
    return item >= 1 && item <= c->formItemCount() ? part(item, kFormItem) : nullptr;
  }
  const int row = c->currentRow();
  const int column = c->currentColumn();
  // The content may have no current cell, or one outside the visible rows; either gives null
  // instead of an invalid part.
  if (row < 1 || row > c->rowCount() || column < 1 || column > c->columnCount()) return nullptr;
  return part(row, column);
}

void* ViewAccessible::interface_cast(QAccessible::InterfaceType t) {
  const ViewContent* c = content();
  // Decided at each call, so the table interface is withheld while the form is shown.
  if (t == QAccessible::TableInterface && c && !c->isFormView())
    return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(t);
}

// Indexes here cover data cells alone; row 0 is the first row below the header, and headers are
// reached through child or columnHeaderCells.
QAccessibleInterface* ViewAccessible::cellAt(int row, int column) const {
  const ViewContent* c = content();
  if (!c || c->isFormView() || row < 0 || row >= c->rowCount() || column < 0 || column >= c->columnCount())
    return nullptr;
  return part(row + 1, column + 1);
}

int ViewAccessible::selectedCellCount() const { return static_cast<int>(selectedCells().size()); }

QList<QAccessibleInterface*> ViewAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  // selectedRows holds one row at most and only indexes in range, so cellAt finds a part for each
  // column.
  for (int row : selectedRows())
    for (int column = 0; column < columnCount(); ++column) cells.push_back(cellAt(row, column));
  return cells;
}

QString ViewAccessible::columnDescription(int column) const {
  const ViewContent* c = content();
  if (!c || c->isFormView() || column < 0 || column >= c->columnCount()) return {};
  return c->columnName(column + 1);
}

int ViewAccessible::selectedRowCount() const { return static_cast<int>(selectedRows().size()); }

int ViewAccessible::columnCount() const {
  const ViewContent* c = content();
  return c && !c->isFormView() ? c->columnCount() : 0;
}

int ViewAccessible::rowCount() const {
  const ViewContent* c = content();
  return c && !c->isFormView() ? c->rowCount() : 0;
}

QList<int> ViewAccessible::selectedRows() const {
  const ViewContent* c = content();
  // The current row is the selection. In form view, or with the current row off the page, the list
  // is empty, and the count and isRowSelected follow from it.
  if (!c || c->isFormView() || c->currentRow() < 1 || c->currentRow() > c->rowCount()) return {};
  return {c->currentRow() - 1};
}

bool ViewAccessible::isRowSelected(int row) const {
  const QList<int> rows = selectedRows();
  return rows.contains(row);
}

void installViewAccessibility() {
  // The flag lasts for the whole run, so later calls return without installing the factory again.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(viewFactory);
}

void addAccessibleViewClass(const QString& className) { viewClasses().insert(className); }

void announceCurrentPart(QWidget* view) {
  // Leaves early when no assistive technology is listening, which spares the child search on every
  // cursor move.
  if (!view || !QAccessible::isActive()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
  if (!iface) return;
  QAccessibleInterface* current = iface->focusChild();
  // Without the keyboard in the view no event is sent, as it would draw a screen reader away from
  // where the person is typing.
  if (!current || !viewHasFocus(view)) return;
  const int index = iface->indexOfChild(current);
  QAccessibleEvent focus(view, QAccessible::Focus);
  // The index must come from indexOfChild, since the receiver resolves it through child(): in a
  // table of 4 columns, row 2, column 1 is index 8.
  focus.setChild(index);
  QAccessible::updateAccessibility(&focus);
}

}  // namespace qb::ui
