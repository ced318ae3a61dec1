#pragma once

#include <QFile>
#include <QString>

#include "core/layout/PrinterDevice.h"

namespace qb::ui {

// The File destination for a name not ending in ".pdf": the text device's lines (UTF-8, a form
// feed ending each page) written to that file page by page. The file is created when the
// document starts, so a name that cannot be written refuses to open.
class TextFileDevice : public qb::TextPrinterDevice {
 public:
  explicit TextFileDevice(const QString& path);
  bool close() override;

 protected:
  bool startDocument(const std::string& documentName, const qb::PageSetup& setup) override;

 private:
  bool writePage(std::string_view page);

  QFile m_file;
};

}  // namespace qb::ui
