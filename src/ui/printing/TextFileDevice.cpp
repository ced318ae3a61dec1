#include "ui/printing/TextFileDevice.h"

#include <QFile>
#include <QSaveFile>

namespace qb::ui {

bool TextFileDevice::startDocument(const std::string& documentName, const qb::PageSetup& setup) {
  QFile file(m_path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.close();
  return qb::TextPrinterDevice::startDocument(documentName, setup);
}

bool TextFileDevice::close() {
  if (!isOpen()) return false;
  const bool ended = qb::TextPrinterDevice::close();
  QSaveFile file(m_path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const std::string& text = output();
  const bool written = file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  return file.commit() && written && ended;
}

}  // namespace qb::ui
