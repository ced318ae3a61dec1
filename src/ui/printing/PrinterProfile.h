#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

namespace qb::ui {

// One installed printer as the printer profile lists it: the device name (the key of the
// "devices" section), its driver and its ports (the key's value, separated by commas).
struct PrinterEntry {
  QString device;
  QString driver;
  QStringList ports;

  // What the printer list shows: the device name, " on " and the first port.
  QString listText() const;
  // The key's value in "devices": the driver and the ports, separated by commas.
  QString profileValue() const;
};

// The printer profile kept in the user's settings (organisation "Quillcor", application
// "Quillbase"): "devices" lists the installed printers and "windows/device" holds the default
// printer as "device,driver,port...". The installed printers are the CUPS printers Qt knows and
// the "PDF" printer, which writes a PDF file, so there is always one printer to choose.
class PrinterProfile {
 public:
  static constexpr const char* kPdfPrinter = "PDF";

  // The installed printers, CUPS ones first in the order Qt lists them, then "PDF". Writes
  // them as the "devices" section, so the profile mirrors what is installed.
  static QList<PrinterEntry> installed();
  // The "windows/device" value. When none was ever chosen, the system's default CUPS printer
  // and, without one, the PDF printer.
  static QString defaultDevice();
  static void setDefaultDevice(const QString& value);
  // The device name of a "windows/device" value (its text before the first comma).
  static QString deviceName(const QString& deviceValue);
  // The entry the printer list selects first: the one whose text begins with the default's
  // device name, else the first (-1 for an empty list).
  static int defaultEntry(const QList<PrinterEntry>& entries, const QString& deviceValue);
  // The "windows/device" value choosing `entry`: its device name, a comma and its "devices"
  // value cut to 20 characters.
  static QString deviceValueFor(const PrinterEntry& entry);

  // Whether a device name is the PDF printer's.
  static bool isPdf(const QString& device) { return device == QLatin1String(kPdfPrinter); }
  // A QPrinter for printer `device` with the paper and orientation its Setup chose; for the PDF
  // printer one writing `pdfPath`. Null when a CUPS printer of that name is not installed.
  static std::unique_ptr<QPrinter> makePrinter(const QString& device, const QString& pdfPath = QString());
  // The printer's own setup: Qt's print dialog for a CUPS printer, its page setup dialog for
  // the PDF printer; the paper and orientation chosen are kept for that printer. False when the
  // printer cannot be set up (no longer installed).
  static bool setUp(const QString& device, QWidget* parent);
};

}  // namespace qb::ui
