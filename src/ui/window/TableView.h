#pragma once

#include <QRect>
#include <QString>

class QFont;
class QPainter;
class QPalette;

namespace qb {
class TableColumns;
}

namespace qb::ui {

// The fixed font every character grid of the program is drawn in (the Database window and the
// layout designer), its characters advancing by whole pixels.
QFont cellFont();

// The character-cell measures of a Database window, in pixels, taken from the fixed font.
struct CellMetrics {
  int charWidth = 8;
  int lineHeight = 16;
  int ascent = 12;
  int rowHeight = 18;      // table rows and value boxes: line height + 2
  int formRowHeight = 19;  // form rows: line height + 3
  int margin = 4;          // text margin: half the character width
};

// The table view's geometry at one horizontal position, and its drawing. Row r (1-based) has its
// top at rowHeight × (r + 1); the header line sits in the two rows above the first.
struct TableGeometry {
  const CellMetrics& m;
  const TableColumns& columns;
  int scroll = 0;  // horizontal position in characters
  int clientWidth = 0;
  int clientHeight = 0;

  int headerY() const { return (2 * m.rowHeight - m.lineHeight) / 3; }
  int headerLineY() const { return 2 * m.rowHeight - headerY(); }
  int rowTop(int row) const { return m.rowHeight * (row + 1); }
  // The right edge of the table: the client width or the end of the last column.
  int rightEdge() const;
  // The x of the separator line before column `column` (2 … count + 1).
  int separatorX(int column) const;
  // The rectangle the highlight of `row` covers.
  QRect rowRect(int row) const;
  // Where the field editor stands over cell (row, column).
  QRect editorRect(int row, int column) const;
  // The column highlighted in table design: its whole height.
  QRect columnRect(int column) const;
  // The column under pixel x (0 when none).
  int columnAtPixel(int x) const;
  // The row under pixel y (0 when none: the header or below the page).
  int rowAtPixel(int y, int rowsPerPage) const;
};

void drawTableHeader(QPainter& p, const TableGeometry& g, const QString& header);
// One row's text, its separators and, when `highlighted`, the row inverted.
void drawTableRow(QPainter& p, const TableGeometry& g, int row, const QString& text, bool highlighted);
// Inverts the pixels of `r` (the highlight and the form's value boxes).
void invertRect(QPainter& p, const QRect& r);
// Table design's highlight of the current column over the whole height.
void drawColumnHighlight(QPainter& p, const TableGeometry& g, int column);

}  // namespace qb::ui
