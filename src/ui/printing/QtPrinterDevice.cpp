/*
 * Prints lines of text on a QPrinter, placing them by character cell. startDocument opens the
 * painter and picks a font size at which the page setup fits; drawLine and endPage then fill and
 * count the pages, and endDocument closes the job. Ending a page only counts it: the new sheet is
 * started when something is drawn on it or the document ends, which avoids an extra blank sheet at
 * the end.
 */
#include "ui/printing/QtPrinterDevice.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPrinter>
#include <algorithm>
#include <string>

#include "ui/shell/UiPrompter.h"

namespace qb::ui {

QtPrinterDevice::QtPrinterDevice(QPrinter* printer) : m_printer(printer) {}

QtPrinterDevice::~QtPrinterDevice() {
  if (m_painter && m_painter->isActive()) m_painter->end();
}

bool QtPrinterDevice::startDocument(const std::string& documentName, const qb::PageSetup& setup) {
  if (!m_printer) return false;
  m_printer->setDocName(fromStoredText(documentName));
  m_painter = std::make_unique<QPainter>();
  if (!m_painter->begin(m_printer)) {
    m_painter.reset();
    return false;
  }
  m_pagesEnded = 0;
  // The zero-based sheet being painted; begin() has already opened the first.
  m_sheet = 0;
  m_failed = false;
  m_leftMargin = setup.leftMargin;

  // Measured on the printer, so the metrics are in its pixels.
  m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  m_font.setStyleHint(QFont::TypeWriter);
  m_font.setFixedPitch(true);
  m_font.setPointSizeF(kPointSize);
  const QRectF area = m_painter->viewport();
  const int columns = std::max(1, setup.leftMargin + setup.width);
  const int rows = std::max(1, setup.topMargin + setup.linesPerPage);
  // Shrinks the font until all columns and rows fit, and never enlarges it. With 80 columns of 60
  // pixels on a width of 4000, the scale is 4000 / 4800 = 0.83 and the size is multiplied by about
  // 0.82, then measured again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const QFontMetricsF metrics(m_font, m_printer);
    m_charWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    m_lineHeight = metrics.lineSpacing();
    m_ascent = metrics.ascent();
    const qreal scale =
        std::min(area.width() / (columns * m_charWidth), area.height() / (rows * m_lineHeight));
    if (scale >= 1 || m_font.pointSizeF() < 1) break;
    // A little below the exact ratio: font sizes are not perfectly proportional.
    m_font.setPointSizeF(m_font.pointSizeF() * scale * 0.98);
  }
  m_painter->setFont(m_font);
  m_painter->setPen(Qt::black);
  return true;
}

// Catches up one sheet at a time: with two pages ended and the first sheet current, two newPage
// calls follow. A failure is remembered in m_failed for endPage and endDocument.
bool QtPrinterDevice::startPendingPages(int wanted) {
  while (m_sheet < wanted) {
    if (!m_printer->newPage()) {
      m_failed = true;
      return false;
    }
    ++m_sheet;
  }
  return true;
}

bool QtPrinterDevice::drawLine(int line, std::string_view text) {
  if (!m_painter || !startPendingPages(m_pagesEnded)) return false;
  const QString shown = fromStoredText(std::string(text));
  // drawText expects the baseline, so the ascent is added to the top of the line.
  m_painter->drawText(QPointF(m_leftMargin * m_charWidth, line * m_lineHeight + m_ascent), shown);
  return true;
}

bool QtPrinterDevice::endPage() {
  if (!m_painter) return false;
  ++m_pagesEnded;
  return !m_failed;
}

bool QtPrinterDevice::endDocument() {
  if (!m_painter) return false;
  // Pages ended without anything drawn after them still come out as blank sheets.
  bool ok = startPendingPages(m_pagesEnded - 1);
  // end() stands first so that it runs even after a failure.
  ok = m_painter->end() && ok && !m_failed;
  m_painter.reset();
  return ok;
}

}  // namespace qb::ui
