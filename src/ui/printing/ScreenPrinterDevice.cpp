#include "ui/printing/ScreenPrinterDevice.h"

#include <string>

#include "ui/shell/ProgressDialog.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {

qb::PageSetup ScreenPrinterDevice::pageSize() const {
  qb::PageSetup page;
  page.leftMargin = 0;
  page.topMargin = 0;
  page.width = m_dialog.screenColumns();
  page.linesPerPage = m_dialog.screenLinesPerPage();
  return page;
}

bool ScreenPrinterDevice::startDocument(const std::string&, const qb::PageSetup&) {
  m_closing = false;
  return m_dialog.screenOutput();
}

int ScreenPrinterDevice::linesShown() const { return static_cast<int>(m_dialog.screenPageLines().size()); }

// The dialog pauses and clears the screen by itself when its last line is drawn, which is where
// the base class ends the page; lines passed over by a jump are drawn blank.
bool ScreenPrinterDevice::drawLine(int line, std::string_view text) {
  while (linesShown() < line) m_dialog.screenLine(QString());
  m_dialog.screenLine(fromStoredText(std::string(text)));
  return true;
}

// A page ended before the screen is full (a new page asked for) fills it with blank lines, so
// the person sees the pause and the next page starts on a clear screen. A screen the dialog has
// just cleared has nothing left to end.
bool ScreenPrinterDevice::endPage() {
  if (m_closing) return true;
  while (linesShown() > 0) m_dialog.screenLine(QString());
  return true;
}

void ScreenPrinterDevice::runCompleted() { m_dialog.screenFinished(); }

bool ScreenPrinterDevice::close() {
  m_closing = true;
  const bool closed = qb::PrinterDevice::close();
  m_closing = false;
  return closed;
}

}  // namespace qb::ui
