/*
 * Shows the printers in a list and stores the selected one as the default when the user accepts.
 * runPrinterDialog is the way in: it turns away an empty list, then opens the dialog on the
 * profile's default. List rows and m_entries share their indexes, so the current row leads
 * straight to the printer that OK or Setup works on. PrinterProfile does the storing and the
 * printer's own setup.
 */
#include "ui/printing/PrinterDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/DialogControls.h"
#include "ui/shell/DialogRunner.h"

namespace qb::ui {

namespace {
constexpr int kSetupButton = 321;
constexpr int kListId = 102;
}  // namespace

PrinterDialog::PrinterDialog(const QList<PrinterEntry>& entries, const QString& deviceValue, QWidget* parent)
    : QDialog(parent), m_entries(entries) {
  setObjectName(QStringLiteral("PRINTER"));
  setWindowTitle(QStringLiteral("Select Printer"));

  m_list = makeChoiceList(kListId, 36, 6, this);
  // Rows are added in the order of m_entries; sorting the list would break the link between a row
  // and its entry.
  for (const PrinterEntry& e : m_entries) m_list->addItem(e.listText());
  m_list->setCurrentRow(PrinterProfile::defaultEntry(m_entries, deviceValue));
  connect(m_list, &QListWidget::itemDoubleClicked, this, &PrinterDialog::accept);

  auto* ok = numberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = numberedButton(QStringLiteral("Cancel"), 2, this);
  auto* setup = numberedButton(QStringLiteral("&Setup..."), kSetupButton, this);
  connect(ok, &QPushButton::clicked, this, &PrinterDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // A focused push button can take over as the dialog's default. Once Setup is done, Enter means
  // OK again and the arrow keys move through the printers.
  connect(setup, &QPushButton::clicked, this, [this, ok] {
    setUp();
    ok->setDefault(true);
    m_list->setFocus();
  });

  auto* left = new QVBoxLayout;
  left->addWidget(labelFor(QStringLiteral("&Printers:"), m_list, this));
  left->addWidget(m_list);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(helpButton(kHelpTopic, this));
  buttons->addWidget(setup);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  m_list->setFocus();
}

int PrinterDialog::selectedEntry() const { return m_list->currentRow(); }

// Also reached by a double click on a row. With no row selected (-1) the dialog still closes as
// accepted, but the stored default stays as it was.
void PrinterDialog::accept() {
  const int chosen = selectedEntry();
  if (chosen >= 0 && chosen < m_entries.size())
    PrinterProfile::setDefaultDevice(PrinterProfile::deviceValueFor(m_entries[chosen]));
  QDialog::accept();
}

// Works on the selected printer without making it the default. The message appears only when setup
// could not start; cancelling the printer's own dialog counts as success.
void PrinterDialog::setUp() {
  const int chosen = selectedEntry();
  if (chosen < 0 || chosen >= m_entries.size()) return;
  const QString device = m_entries[chosen].device;
  if (!PrinterProfile::setUp(device, this))
    DialogRunner::message(this, QString::fromLatin1(kPrinterSetupFailedMessage), device,
                          PromptIcon::Information);
}

bool runPrinterDialog(const QList<PrinterEntry>& entries, QWidget* parent) {
  // Checked first, so an empty list never reaches the dialog and the stored default is untouched.
  if (entries.isEmpty()) {
    DialogRunner::message(parent, QString::fromLatin1(kNoPrintersMessage), QString(),
                          PromptIcon::Information);
    return false;
  }
  PrinterDialog dialog(entries, PrinterProfile::defaultDevice(), parent);
  return DialogRunner::run(&dialog) == QDialog::Accepted;
}

}  // namespace qb::ui
