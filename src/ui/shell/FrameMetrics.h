#pragma once

class QWidget;

namespace qb::ui {

// Program-wide measures taken once from the fonts and the style, used by the frame and the window
// grids: line heights count the font's full height plus its internal and external leading.
struct FrameMetrics {
  int systemLineHeight = 0;  // the application font
  int fixedLineHeight = 0;   // the fixed font, one more on screens taller than 350 pixels
  int fixedCharWidth = 0;    // the fixed font's widest character
  int captionHeight = 0;     // title bar of a child window
  int frameHeight = 0;       // border of a child window
  int hScrollHeight = 0;     // horizontal scroll bar

  // The measures for the application's fonts and style, on the primary screen.
  static FrameMetrics current(const QWidget* styleSource = nullptr);
};

}  // namespace qb::ui
