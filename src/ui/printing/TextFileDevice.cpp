/*
 * Opens a file when a document starts, appends each page the text device hands over, and reports
 * in close() whether ending, flushing and closing all succeeded.
 */
#include "ui/printing/TextFileDevice.h"

namespace qb::ui {

TextFileDevice::TextFileDevice(const QString& path)
    : qb::TextPrinterDevice([this](std::string_view page) { return writePage(page); }, false), m_file(path) {}

bool TextFileDevice::startDocument(const std::string& documentName, const qb::PageSetup& setup) {
  if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return qb::TextPrinterDevice::startDocument(documentName, setup);
}

bool TextFileDevice::writePage(std::string_view page) {
  const auto size = static_cast<qint64>(page.size());
  return m_file.isOpen() && m_file.write(page.data(), size) == size;
}

bool TextFileDevice::close() {
  // The base close runs while the file is still open, so a page it hands to writePage() can still
  // be written.
  const bool ended = qb::TextPrinterDevice::close();
  if (!m_file.isOpen()) return false;
  const bool flushed = m_file.flush();
  m_file.close();
  return ended && flushed && m_file.error() == QFileDevice::NoError;
}

}  // namespace qb::ui
