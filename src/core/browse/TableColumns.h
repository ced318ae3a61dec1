#pragma once

#include <array>
#include <string>
#include <vector>

namespace qb {

struct Database;

// The column geometry of the table view and the table design commands. Columns are the
// Database's `columns` (field number, width), counted from 1. `columnStarts`(i) is the character
// position where column i begins: columnStarts(1) = 1 and columnStarts(i + 1) = columnStarts(i) +
// width(i) + 1 (each column is followed by one separator character).
class TableColumns {
 public:
  static constexpr int kMaxColumns = 120;

  explicit TableColumns(Database& db);

  // Rebuilds columnStarts from the Database's columns (after any change of the columns or design).
  void rebuild();
  int columnCount() const;
  // 1 … columnCount() + 1.
  int columnStart(int column) const { return m_starts[static_cast<size_t>(column)]; }
  int fieldOf(int column) const;
  int widthOf(int column) const;
  // The column showing field `field`; 0 when none does.
  int columnOfField(int field) const;

  // Horizontal scroll range for `charsPerRow` visible characters: columnStart(count + 1) −
  // charsPerRow − 1, not below 0; the page: the smaller of the range and charsPerRow − 5.
  int horizontalRange(int charsPerRow) const;
  int horizontalPage(int charsPerRow) const;
  // The column under character position `x` of the visible line (0-based pixels / char width)
  // at horizontal position `scroll`; 0 when none.
  int columnAt(int characterX, int scroll) const;

  // One row of the table as drawn: `charsPerRow` characters, each column's value (display form,
  // blank-padded on the left to the column width; too long: Numeric, Date and Time keep their last
  // characters, Character and Extended their first) at its column position minus `scroll`.
  // Columns more than 80 characters outside the visible part are not formatted. `values` are
  // the values to show (editValues for the record being edited, else currentValues).
  std::string rowText(const std::vector<std::string>& values, int scroll, int charsPerRow) const;
  // The header line: each column's field name, the first min(width, name length) characters.
  std::string headerText(int scroll, int charsPerRow) const;

  // Table design. Each keeps the Database's columns and columnStarts in step.
  // Fields that are not columns, in field order (what Insert offers).
  std::vector<int> fieldsNotShown() const;
  bool canInsert() const { return !fieldsNotShown().empty(); }
  bool canDelete() const { return columnCount() > 1; }
  // Inserts field `field` before column `before` (columnCount() + 1: at the end) with its stored width.
  void insertColumn(int before, int field);
  // Removes column `column`; returns the column that is current afterwards.
  int deleteColumn(int column);
  // The largest width the width prompt allows for `column`: the larger of the field's display
  // width and its stored width.
  int maxWidth(int column) const;
  // Sets the width typed: 0 becomes 1, above maxWidth becomes maxWidth.
  void setWidth(int column, int width);
  // Every field becomes a column in field order with its stored width.
  void reset();

 private:
  Database& m_db;
  std::array<int, kMaxColumns + 2> m_starts{};
};

}  // namespace qb
