#pragma once

#include "core/layout/PrinterDevice.h"

namespace qb::ui {

class ProgressDialog;

// The Screen destination: the lines go to the full-screen ProgressDialog, one screen page at a
// time. The page is the window's: as many characters and lines as it holds, no margins. A full
// screen waits with "Press any key to continue" and is cleared; the end of the run waits with
// "Printing completed - press any key to continue".
class ScreenPrinterDevice : public qb::PrinterDevice {
 public:
  // `dialog` has been made the full-screen page (ProgressDialog::setScreenOutput).
  explicit ScreenPrinterDevice(ProgressDialog& dialog) : m_dialog(dialog) {}

  bool ownsPageSize() const override { return true; }
  qb::PageSetup pageSize() const override;
  void runCompleted() override;
  // A run that ends (completed or cancelled) leaves the screen as it is: no further pause.
  bool close() override;

 protected:
  bool startDocument(const std::string& documentName, const qb::PageSetup& setup) override;
  bool drawLine(int line, std::string_view text) override;
  bool endPage() override;
  bool endDocument() override { return true; }

 private:
  int linesShown() const;

  ProgressDialog& m_dialog;
  bool m_closing = false;
};

}  // namespace qb::ui
