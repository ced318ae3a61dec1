#include "ui/shell/Logo.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace qb::ui {
namespace {

// The largest pixel size from `start` down in steps of `step` at which `text` is at most `maxWidth`
// wide (never below one step).
QFont fittedFont(const QString& text, int start, int step, int maxWidth, bool bold) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setBold(bold);
  for (int size = start;; size -= step) {
    font.setPixelSize(std::max(size, step));
    if (size <= step || QFontMetrics(font).horizontalAdvance(text) <= maxWidth) return font;
  }
}

// Draws `text` with its right edge at `right` and its top at `top`.
void rightAligned(QPainter& p, const QString& text, const QFont& font, const QColor& colour, int right,
                  int top) {
  p.setFont(font);
  p.setPen(colour);
  const QFontMetrics fm(font);
  p.drawText(right - fm.horizontalAdvance(text), top + fm.ascent(), text);
}

}  // namespace

QString logoCreditLine(int line) {
  return line == 1 ? QStringLiteral("Personal database manager") : QStringLiteral("Quillcor software");
}

void drawLogo(QPainter& p, int clientWidth, int clientHeight, bool manyColours) {
  const int cx = clientWidth / 2;
  const int cy = std::min(clientHeight / 2, 144);
  const QColor accent1 = manyColours ? QColor(127, 0, 0) : QColor(Qt::white);
  const QColor accent2 = manyColours ? QColor(0, 0, 255) : QColor(Qt::white);
  const QColor strokes = manyColours ? accent1 : QColor(Qt::black);

  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);

  // Raised panel: light edges at the top and left, dark ones at the bottom and right.
  p.setPen(Qt::white);
  for (int i = 1; i <= 5; ++i) {
    const QPoint pts[] = {
        {cx + i + 214, cy - i - 72}, {cx - i - 215, cy - i - 72}, {cx - i - 215, cy + i + 71}};
    p.drawPolyline(pts, 3);
  }
  p.setPen(QColor(79, 79, 79));
  for (int i = 0; i <= 5; ++i) {
    const QPoint pts[] = {
        {cx - i - 215, cy + i + 71}, {cx + i + 215, cy + i + 71}, {cx + i + 215, cy - i - 73}};
    p.drawPolyline(pts, 3);
  }
  p.setPen(Qt::black);
  // A stroked QRect covers one pixel more than its size: this outlines cx - 221 … cx + 220.
  p.drawRect(QRect(QPoint(cx - 221, cy - 78), QPoint(cx + 219, cy + 75)));
  p.fillRect(QRect(QPoint(cx - 215, cy - 72), QPoint(cx + 214, cy + 71)), Qt::black);

  p.setPen(accent1);
  for (int dy : {15, 18, 21}) p.drawLine(cx - 215, cy + dy, cx + 214, cy + dy);

  // Star burst: four axis rays, then ten pairs in all four quadrants.
  const QPoint hub(cx - 145, cy - 6);
  p.setPen(accent2);
  for (QPoint d : {QPoint(36, 0), QPoint(0, -48), QPoint(-36, 0), QPoint(0, 48)}) p.drawLine(hub, hub + d);
  const QPoint pairs[] = {{48, 7},  {35, 10}, {44, 20}, {30, 19}, {36, 31},
                          {24, 28}, {26, 41}, {15, 32}, {13, 46}, {5, 36}};
  for (QPoint d : pairs) {
    for (QPoint sign : {QPoint(1, -1), QPoint(-1, -1), QPoint(-1, 1), QPoint(1, 1)})
      p.drawLine(hub, hub + QPoint(d.x() * sign.x(), d.y() * sign.y()));
  }

  const QPolygon star({{cx - 145, cy - 65},
                       {cx - 155, cy - 15},
                       {cx - 205, cy - 5},
                       {cx - 155, cy + 5},
                       {cx - 145, cy + 55},
                       {cx - 135, cy + 5},
                       {cx - 85, cy - 5},
                       {cx - 135, cy - 15}});
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawPolygon(star);
  p.setBrush(Qt::NoBrush);
  p.setPen(strokes);
  p.drawLine(cx - 145, cy - 10, cx - 145, cy + 1);
  p.drawLine(cx - 150, cy - 5, cx - 139, cy - 5);
  p.drawLine(cx - 143, cy - 7, cx - 148, cy - 2);
  p.drawLine(cx - 147, cy - 7, cx - 142, cy - 2);

  const QString title = QStringLiteral("Quillbase for Linux");
  const QFont titleFont = fittedFont(title, 36, 6, 300, true);
  rightAligned(p, title, titleFont, Qt::white, cx + 200, cy - QFontMetrics(titleFont).height() / 2 - 40);
  const QString version = QStringLiteral("Version 1.0");
  rightAligned(p, version, fittedFont(version, 24, 4, 100, true), accent1, cx + 200, cy - 12);
  for (int line = 1; line <= 2; ++line) {
    const QString credit = logoCreditLine(line);
    rightAligned(p, credit, fittedFont(credit, 18, 2, 180, false), accent2, cx + 200,
                 line == 1 ? cy + 30 : cy + 48);
  }
  p.restore();
}

}  // namespace qb::ui
