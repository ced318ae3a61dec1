/*
 * Derives line heights from font metrics and child-window sizes from the style; current() works
 * them out afresh on each call and keeps nothing.
 */
#include "ui/shell/FrameMetrics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace qb::ui {
namespace {

// Height + internal leading (what the font adds above its nominal pixel size) + external leading.
int lineHeight(const QFont& font) {
  const QFontMetrics fm(font);
  // With height 16, pixel size 13 and leading 0 the result is 16 + 3 + 0 = 19; the clamps keep a
  // negative difference or leading from shrinking the line.
  const int internal = std::max(0, fm.height() - QFontInfo(font).pixelSize());
  return fm.height() + internal + std::max(0, fm.leading());
}

}  // namespace

FrameMetrics FrameMetrics::current(const QWidget* styleSource) {
  FrameMetrics m;
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  m.systemLineHeight = lineHeight(QApplication::font());
  const QScreen* screen = QApplication::primaryScreen();
  // Without a primary screen the extra pixel is left out, and a screen exactly 350 high gets none
  // either.
  m.fixedLineHeight = lineHeight(fixed) + (screen && screen->size().height() > 350 ? 1 : 0);
  m.fixedCharWidth = QFontMetrics(fixed).maxWidth();
  const QStyle* style = styleSource ? styleSource->style() : QApplication::style();
  m.captionHeight = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, styleSource);
  m.frameHeight = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, styleSource);
  m.hScrollHeight = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, styleSource);
  return m;
}

}  // namespace qb::ui
