#pragma once

#include <QString>

#include "core/layout/PrinterDevice.h"

namespace qb::ui {

// The File destination for a name not ending in ".pdf": the text device's lines (UTF-8, a form
// feed ending each page) written to that file. The file is created when the document starts,
// so a name that cannot be written refuses to open, and filled when the device is closed.
class TextFileDevice : public qb::TextPrinterDevice {
 public:
  explicit TextFileDevice(const QString& path) : m_path(path) {}
  bool close() override;

 protected:
  bool startDocument(const std::string& documentName, const qb::PageSetup& setup) override;

 private:
  QString m_path;
};

}  // namespace qb::ui
