/*
 * Builds the print options controls from a PrintOptionsModel and writes the user's choices back to
 * it. A new destination goes to the model at once, and the model then decides the content and
 * state of the copies box. The copies are taken over when the box loses the focus and again on OK,
 * the conditions mark on OK alone. The model belongs to the caller and can therefore have changed
 * even when the dialog is cancelled.
 */
#include "ui/printing/PrintOptionsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/dialogs/DialogControls.h"

namespace qb::ui {

namespace {
// Limits only the length: 999 still fits although it is over 255, so the range is left to
// correctCopies.
constexpr int kCopiesCharacters = 3;
}  // namespace

PrintOptionsDialog::PrintOptionsDialog(qb::PrintOptionsModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("PRNOPT"));
  setWindowTitle(QString::fromLatin1(qb::kPrintingCaption));

  auto* destinations = new QGroupBox(QStringLiteral("Print to"), this);
  auto* group = new QButtonGroup(this);
  auto* destinationColumn = new QVBoxLayout(destinations);
  const std::pair<const char*, qb::PrintDestination> choices[] = {
      {"&Printer", qb::PrintDestination::Printer},
      {"&File", qb::PrintDestination::File},
      {"&Screen", qb::PrintDestination::Screen},
  };
  for (const auto& [text, destination] : choices) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), destinations);
    radio->setObjectName(QStringLiteral("id%1").arg(static_cast<int>(destination)));
    // Set before the signal is connected: destinationChosen uses m_copies, which is still null
    // while the radio buttons are being made.
    radio->setChecked(model.destination == destination);
    group->addButton(radio);
    destinationColumn->addWidget(radio);
    // The button being switched off emits toggled as well, so only the one switched on reports its
    // destination. The destination is copied into the lambda because the loop variable is gone
    // when the signal comes.
    connect(radio, &QRadioButton::toggled, this, [this, d = destination](bool on) {
      if (on) destinationChosen(d);
    });
  }

  m_copies = new QLineEdit(QString::number(model.copies), this);
  m_copies->setObjectName(QStringLiteral("id106"));
  m_copies->setMaxLength(kCopiesCharacters);
  m_copies->setMaximumWidth(m_copies->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6 + 12);
  m_copies->setEnabled(model.copiesEnabled());
  // Lets eventFilter see the box lose the focus without a QLineEdit subclass.
  m_copies->installEventFilter(this);

  m_conditions = new QCheckBox(QStringLiteral("Set Print Con&ditions"), this);
  m_conditions->setObjectName(QStringLiteral("id120"));
  m_conditions->setChecked(model.conditionsMarked);
  m_conditions->setEnabled(model.conditionsEnabled());

  auto* ok = numberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = numberedButton(QStringLiteral("Cancel"), 2, this);
  connect(ok, &QPushButton::clicked, this, &PrintOptionsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* copiesRow = new QHBoxLayout;
  copiesRow->addWidget(labelFor(QStringLiteral("# of &Copies:  (1-255)"), m_copies, this));
  copiesRow->addWidget(m_copies);
  copiesRow->addStretch();

  auto* left = new QVBoxLayout;
  left->addWidget(destinations);
  left->addLayout(copiesRow);
  left->addWidget(m_conditions);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(helpButton(kHelpTopic, this));
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  // Holds the dialog at the size its layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The box is refilled from the model after the choice, which replaces any text not yet taken over,
// and is open for typing only while the model allows copies.
void PrintOptionsDialog::destinationChosen(qb::PrintDestination d) {
  m_model.chooseDestination(d);
  m_copies->setText(QString::number(m_model.copies));
  m_copies->setEnabled(m_model.copiesEnabled());
}

// The corrected number goes to the model and back into the box, so the two agree afterwards.
void PrintOptionsDialog::correctCopies() {
  m_model.copies = qb::PrintOptionsModel::correctedCopies(m_copies->text().toStdString());
  m_copies->setText(QString::number(m_model.copies));
}

// The event is passed on after the correction, because the line edit has its own work to do when
// it loses the focus.
bool PrintOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_copies && event->type() == QEvent::FocusOut) correctCopies();
  return QDialog::eventFilter(watched, event);
}

void PrintOptionsDialog::accept() {
  // Enter presses OK while the copies box still has the focus, so no FocusOut has corrected the
  // text yet. With copies disabled the model's number is left alone.
  if (m_model.copiesEnabled()) correctCopies();
  m_model.conditionsMarked = m_conditions->isChecked();
  QDialog::accept();
}

}  // namespace qb::ui
