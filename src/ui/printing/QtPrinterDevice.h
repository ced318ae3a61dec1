#pragma once

#include <QFont>
#include <QPainter>
#include <memory>

#include "core/layout/PrinterDevice.h"

class QPrinter;

namespace qb::ui {

// The line printer on a QPrinter: a CUPS printer or a PDF file. Every line is drawn in the
// fixed font at x = leftMargin x charWidth and y = line x lineHeight inside the paper's
// printable area; the page arithmetic is the base class's.
//
// The font is the system's fixed font at 10 points. When the page's columns (left margin and
// width) or lines (top margin and lines per page) would not fit the printable area at that
// size, the font is made smaller, in proportion, until they do; a page never runs off the paper.
class QtPrinterDevice : public qb::PrinterDevice {
 public:
  static constexpr qreal kPointSize = 10;

  // `printer` is set up by the caller (printer name or PDF output file) and outlives the device;
  // null (the printer is not installed) makes the device refuse to open.
  explicit QtPrinterDevice(QPrinter* printer);
  ~QtPrinterDevice() override;

  // What the device measured at the start of the document, in device pixels.
  qreal charWidth() const { return m_charWidth; }
  qreal lineHeight() const { return m_lineHeight; }
  const QFont& font() const { return m_font; }

 protected:
  bool startDocument(const std::string& documentName, const qb::PageSetup& setup) override;
  bool drawLine(int line, std::string_view text) override;
  bool endPage() override;
  bool endDocument() override;

 private:
  bool startPendingPages(int wanted);

  QPrinter* m_printer;
  std::unique_ptr<QPainter> m_painter;
  QFont m_font;
  qreal m_charWidth = 0;
  qreal m_lineHeight = 0;
  qreal m_ascent = 0;
  int m_leftMargin = 0;
  // Pages ended so far, and the paper page being drawn on (both from 0). A new sheet is started
  // only when something is drawn on it or a later page was ended, so the document does not end
  // with a blank sheet after its last page.
  int m_pagesEnded = 0;
  int m_sheet = 0;
  bool m_failed = false;
};

}  // namespace qb::ui
