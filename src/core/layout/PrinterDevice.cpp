#include "core/layout/PrinterDevice.h"

#include <algorithm>

#include "core/platform/Cp437.h"

namespace qb {

bool PrinterDevice::open(const std::string& documentName, const PageSetup& setup) {
  m_open = false;
  m_setup = setup;
  m_setup.leftMargin = std::max(m_setup.leftMargin, 0);
  m_setup.topMargin = std::max(m_setup.topMargin, 0);
  // A page of no lines would end before its first line and never stop ending.
  m_setup.linesPerPage = std::max(m_setup.linesPerPage, 1);
  m_currentLine = m_setup.topMargin;
  m_open = startDocument(documentName, m_setup);
  return m_open;
}

bool PrinterDevice::printLine(std::string_view text) {
  if (!m_open) return false;
  bool written = drawLine(m_currentLine, text);
  ++m_currentLine;
  if (m_currentLine >= lastLine()) written = newPage() && written;
  return written;
}

bool PrinterDevice::newPage() {
  if (!m_open) return false;
  m_currentLine = m_setup.topMargin;
  return endPage();
}

bool PrinterDevice::close() {
  if (!m_open) return true;
  bool written = true;
  if (m_currentLine > m_setup.topMargin) written = newPage();
  written = endDocument() && written;
  m_open = false;
  return written;
}

void PrinterDevice::jumpToLine(int line) {
  // Never back up over printed lines, and stay on the page: the page ends after the next line
  // at the latest.
  m_currentLine = std::clamp(line, m_currentLine, std::max(m_currentLine, lastLine() - 1));
}

TextPrinterDevice::TextPrinterDevice(Sink sink, bool raw) : m_raw(raw), m_sink(std::move(sink)) {}

bool TextPrinterDevice::startDocument(const std::string&, const PageSetup& setup) {
  m_page.clear();
  m_pageLines = 0;
  m_leftMargin = setup.leftMargin;
  return true;
}

bool TextPrinterDevice::drawLine(int line, std::string_view text) {
  // Lines passed over (the top margin, a jump) stay empty.
  for (; m_pageLines < line; ++m_pageLines) m_page += '\n';
  std::string printed(static_cast<size_t>(m_leftMargin), ' ');
  printed += m_raw ? std::string(text) : cp437ToUtf8(text);
  const size_t end = printed.find_last_not_of(' ');
  printed.resize(end == std::string::npos ? 0 : end + 1);
  m_page += printed;
  m_page += '\n';
  m_pageLines = line + 1;
  return true;
}

bool TextPrinterDevice::endPage() {
  m_page += '\f';
  bool written = true;
  if (m_sink) {
    written = m_sink(m_page);
    m_failed = m_failed || !written;
  } else {
    m_output += m_page;
  }
  m_page.clear();
  m_pageLines = 0;
  return written;
}

bool TextPrinterDevice::endDocument() { return !m_failed; }

}  // namespace qb
