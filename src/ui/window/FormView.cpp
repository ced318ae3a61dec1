/*
 * Turns form columns and rows into pixels and draws labels plain and values inverted.
 */
#include "ui/window/FormView.h"

#include <QPainter>

namespace qb::ui {

QRect FormGeometryPx::valueBox(int column, int row, int width) const {
  return QRect(valueX(column) - 2, rowY(row) - 1, m.charWidth * width + 3, m.rowHeight);
}

QRect FormGeometryPx::editorRect(int column, int row, int width) const {
  return QRect(valueX(column) - m.charWidth / 2, rowY(row) - 2, m.charWidth * (width + 1) + 1,
               m.rowHeight + 3);
}

void drawFormLabel(QPainter& p, const FormGeometryPx& g, int row, const QString& line) {
  p.drawText(0, g.rowY(row) + g.m.ascent, line);
}

void drawFormValue(QPainter& p, const FormGeometryPx& g, int column, int row, int width,
                   const QString& text) {
  // Padded or cut to exactly `width` characters. The inversion must follow the text, as it flips
  // the pixels already drawn.
  p.drawText(g.valueX(column), g.rowY(row) + g.m.ascent, text.leftJustified(width, QLatin1Char(' '), true));
  invertRect(p, g.valueBox(column, row, width));
}

}  // namespace qb::ui
