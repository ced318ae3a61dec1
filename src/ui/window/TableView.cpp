#include "ui/window/TableView.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "core/browse/TableColumns.h"

namespace qb::ui {

// The fixed font on whole-pixel character cells. The grid is drawn at multiples of the character
// width, but a scalable font advances by fractions of a pixel (DejaVu Sans Mono at 10 points:
// 7.23), so a line of 100 characters would drift 23 pixels past its columns. Spacing each letter
// by the difference makes every character advance exactly the whole width the grid uses.
QFont cellFont() {
  static const QFont font = [] {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setHintingPreference(QFont::PreferFullHinting);
    const qreal advance = QFontMetricsF(f).horizontalAdvance(QLatin1Char('M'));
    const qreal whole = std::max<qreal>(1, std::round(advance));
    if (whole != advance) f.setLetterSpacing(QFont::AbsoluteSpacing, whole - advance);
    return f;
  }();
  return font;
}

int TableGeometry::rightEdge() const {
  return std::min(clientWidth, m.charWidth * (columns.columnStart(columns.columnCount() + 1) - scroll - 1));
}

int TableGeometry::separatorX(int column) const {
  return m.charWidth * (columns.columnStart(column) - scroll - 1);
}

QRect TableGeometry::rowRect(int row) const {
  return QRect(0, rowTop(row) - 1, std::max(0, rightEdge()), m.rowHeight);
}

QRect TableGeometry::editorRect(int row, int column) const {
  const int x = separatorX(column);
  const int width = m.charWidth * (columns.columnStart(column + 1) - columns.columnStart(column)) + 1;
  return QRect(x, rowTop(row) - 2, width, m.rowHeight + 3);
}

QRect TableGeometry::columnRect(int column) const {
  const int left = separatorX(column) + 1;
  const int right = separatorX(column + 1);
  return QRect(left, 0, std::max(0, right - left), clientHeight);
}

int TableGeometry::columnAtPixel(int x) const {
  for (int i = 1; i <= columns.columnCount(); ++i) {
    if (x >= separatorX(i) && x < separatorX(i + 1)) return i;
  }
  return 0;
}

int TableGeometry::rowAtPixel(int y, int rowsPerPage) const {
  if (y < rowTop(1)) return 0;
  const int row = y / m.rowHeight - 1;
  return row >= 1 && row <= rowsPerPage ? row : 0;
}

void drawTableHeader(QPainter& p, const TableGeometry& g, const QString& header) {
  p.drawText(g.m.margin, g.headerY() + g.m.ascent, header);
  const int lineY = g.headerLineY();
  p.drawLine(0, lineY, std::max(0, g.rightEdge()), lineY);
  for (int i = 2; i <= g.columns.columnCount() + 1; ++i) {
    const int x = g.separatorX(i);
    if (x < 0 || x > g.clientWidth) continue;
    p.drawLine(x, 0, x, g.clientHeight);
  }
}

void invertRect(QPainter& p, const QRect& r) {
  if (r.isEmpty()) return;
  p.save();
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.fillRect(r, Qt::white);
  p.restore();
}

void drawTableRow(QPainter& p, const TableGeometry& g, int row, const QString& text, bool highlighted) {
  const int top = g.rowTop(row);
  p.drawText(g.m.margin, top + g.m.ascent + 1, text);
  for (int i = 2; i <= g.columns.columnCount() + 1; ++i) {
    const int x = g.separatorX(i);
    if (x < 0 || x > g.clientWidth) continue;
    p.drawLine(x, top, x, top + g.m.rowHeight);
  }
  if (highlighted) invertRect(p, g.rowRect(row));
}

void drawColumnHighlight(QPainter& p, const TableGeometry& g, int column) {
  invertRect(p, g.columnRect(column));
}

}  // namespace qb::ui
