#pragma once

#include <QDialog>
#include <QList>

#include "ui/printing/PrinterProfile.h"

class QListWidget;

namespace qb::ui {

// The printer selection dialog (resource PRINTER, caption "Select Printer"): the installed
// printers (list 102 "&Printers:", each "NAME on PORT"), OK, Cancel, "&Help..." (1000, topic 20)
// and "&Setup..." (321: the printer's own settings). It opens on the default printer; OK makes
// the selected one the default.
class PrinterDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 20;

  PrinterDialog(const QList<PrinterEntry>& entries, const QString& deviceValue, QWidget* parent = nullptr);

  // The entry selected in the list (-1 when none).
  int selectedEntry() const;

 public slots:
  void accept() override;

 private:
  void setUp();

  QList<PrinterEntry> m_entries;
  QListWidget* m_list = nullptr;
};

inline constexpr const char* kNoPrintersMessage = "No Printers installed in Windows Control Panel.";
inline constexpr const char* kPrinterSetupFailedMessage = "Unable to set up Printer.";

// Printer Setup: the dialog over `entries` (normally PrinterProfile::installed()) and the
// profile's default; with no printers it says so and changes nothing. True when OK chose one.
bool runPrinterDialog(const QList<PrinterEntry>& entries, QWidget* parent);

}  // namespace qb::ui
