#pragma once

#include <QRect>
#include <QString>

#include "ui/window/TableView.h"

class QPainter;

namespace qb::ui {

// The form view's drawing at a scroll position (characters, rows). Stored form columns are the
// designer's columns plus 3: a label's first character stands at character column − 3 − x.
struct FormGeometryPx {
  const CellMetrics& m;
  int scrollX = 0;
  int scrollY = 0;

  int rowY(int row) const { return m.formRowHeight * (row - scrollY); }
  int valueX(int column) const { return m.charWidth * (column - scrollX - 2); }
  // The inverted box of a value `width` characters wide at (column, row).
  QRect valueBox(int column, int row, int width) const;
  // Where the field editor stands over a field of display width `width`.
  QRect editorRect(int column, int row, int width) const;
};

void drawFormLabel(QPainter& p, const FormGeometryPx& g, int row, const QString& line);
void drawFormValue(QPainter& p, const FormGeometryPx& g, int column, int row, int width, const QString& text);

}  // namespace qb::ui
