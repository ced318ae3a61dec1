/*
 * Keeps printer choices in QSettings and builds QPrinters that follow them. The default travels as
 * a comma-separated device value: deviceValueFor makes it from an entry, setDefaultDevice stores
 * it, defaultDevice reads it back or makes one up, and defaultEntry finds its row again. Paper and
 * orientation take a separate path: setUp lets the user change a printer and stores the result
 * under the device name, and makePrinter applies it the next time.
 */
#include "ui/printing/PrinterProfile.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>

#include "ui/shell/DialogRunner.h"

namespace qb::ui {

namespace {

constexpr int kDeviceValueLimit = 20;

// Each caller gets its own QSettings object on the same store. QSettings cannot be copied;
// returning the temporary directly builds it in place.
QSettings profile() { return QSettings(QStringLiteral("Quillcor"), QStringLiteral("Quillbase")); }

// For device "PDF" the key is "printers/PDF/paper", so each printer has its own settings.
QString paperKey(const QString& device) {
  return QStringLiteral("printers/") + device + QStringLiteral("/paper");
}
QString orientationKey(const QString& device) {
  return QStringLiteral("printers/") + device + QStringLiteral("/orientation");
}

// A setting that was never kept is skipped, which leaves the printer's own value in force. A kept
// orientation other than Landscape is taken as Portrait.
void applyKeptSettings(QPrinter& printer, const QString& device) {
  const QSettings settings = profile();
  const QVariant paper = settings.value(paperKey(device));
  if (paper.isValid()) printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(paper.toInt())));
  const QVariant orientation = settings.value(orientationKey(device));
  if (orientation.isValid())
    printer.setPageOrientation(orientation.toInt() == QPageLayout::Landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
}

// Stores the enum values as plain integers, the form applyKeptSettings converts back; the two must
// change together.
void keepSettings(const QPrinter& printer, const QString& device) {
  QSettings settings = profile();
  settings.setValue(paperKey(device), static_cast<int>(printer.pageLayout().pageSize().id()));
  settings.setValue(orientationKey(device), static_cast<int>(printer.pageLayout().orientation()));
  settings.sync();
}

}  // namespace

// value(0) gives an empty string when there are no ports, where indexing would be out of range.
QString PrinterEntry::listText() const { return device + QStringLiteral(" on ") + ports.value(0); }

QString PrinterEntry::profileValue() const { return (QStringList{driver} + ports).join(QLatin1Char(',')); }

QList<PrinterEntry> PrinterProfile::installed() {
  QList<PrinterEntry> entries;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    // A CUPS queue named like the PDF printer would make two entries of one name.
    if (name == QLatin1String(kPdfPrinter)) continue;
    entries.append({name, QStringLiteral("CUPS"), {QStringLiteral("CUPS:")}});
  }
  entries.append({QString::fromLatin1(kPdfPrinter), QStringLiteral("PDF"), {QStringLiteral("file:")}});

  QSettings settings = profile();
  // The old section is removed first, otherwise printers no longer installed would stay listed
  // beside the current ones.
  settings.remove(QStringLiteral("devices"));
  settings.beginGroup(QStringLiteral("devices"));
  for (const PrinterEntry& e : entries) settings.setValue(e.device, e.profileValue());
  settings.endGroup();
  return entries;
}

QString PrinterProfile::defaultDevice() {
  const QString chosen = profile().value(QStringLiteral("windows/device")).toString();
  if (!chosen.isEmpty()) return chosen;
  const QString system = QPrinterInfo::defaultPrinterName();
  // A system default named like the PDF printer is passed over, as installed() leaves that queue
  // out. The text added matches deviceValueFor: a queue "Laser" gives "Laser,CUPS,CUPS:" either
  // way.
  if (!system.isEmpty() && system != QLatin1String(kPdfPrinter))
    return system + QStringLiteral(",CUPS,CUPS:");
  return QString::fromLatin1(kPdfPrinter) + QStringLiteral(",PDF,file:");
}

void PrinterProfile::setDefaultDevice(const QString& value) {
  QSettings settings = profile();
  settings.setValue(QStringLiteral("windows/device"), value);
  settings.sync();
}

// "PDF,PDF,file:" gives "PDF"; a value without a comma comes back whole.
QString PrinterProfile::deviceName(const QString& deviceValue) {
  return deviceValue.section(QLatin1Char(','), 0, 0);
}

// The first entry in list order whose text begins with the name wins. An empty name matches none
// and so ends at row 0, as does a default that is no longer listed.
int PrinterProfile::defaultEntry(const QList<PrinterEntry>& entries, const QString& deviceValue) {
  const QString name = deviceName(deviceValue);
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (!name.isEmpty() && entries[i].listText().startsWith(name)) return static_cast<int>(i);
  }
  return entries.isEmpty() ? -1 : 0;
}

// Only the driver and ports are cut, never the device name. The values installed() makes fit
// whole: "CUPS,CUPS:" has 10 characters and "PDF,file:" has 9.
QString PrinterProfile::deviceValueFor(const PrinterEntry& entry) {
  return entry.device + QLatin1Char(',') + entry.profileValue().left(kDeviceValueLimit);
}

std::unique_ptr<QPrinter> PrinterProfile::makePrinter(const QString& device, const QString& pdfPath) {
  std::unique_ptr<QPrinter> printer;
  if (isPdf(device)) {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdfPath);
  } else {
    const QPrinterInfo info = QPrinterInfo::printerInfo(device);
    // Reported as null, so that callers can tell a missing printer from a usable one.
    if (info.isNull()) return nullptr;
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  // Applied after either branch, so PDF and CUPS printers both start with the paper and
  // orientation kept for them.
  applyKeptSettings(*printer, device);
  return printer;
}

// Both dialogs change the QPrinter itself, and keepSettings then reads it. Nothing is stored
// unless the dialog is accepted, but a cancelled one still returns true.
bool PrinterProfile::setUp(const QString& device, QWidget* parent) {
  std::unique_ptr<QPrinter> printer = makePrinter(device);
  if (!printer) return false;
  if (isPdf(device)) {
    QPageSetupDialog dialog(printer.get(), parent);
    if (DialogRunner::run(&dialog) == QDialog::Accepted) keepSettings(*printer, device);
  } else {
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (DialogRunner::run(&dialog) == QDialog::Accepted) keepSettings(*printer, device);
  }
  return true;
}

}  // namespace qb::ui
