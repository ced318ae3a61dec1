/*
 * Presents a TransferDialogModel as radio buttons and a check box. The widgets decide nothing: a
 * click is passed to the model, then showModel() sets every mark and enabled state from what the
 * model now says. This order lets the model refuse a click or change other choices because of it.
 * The model belongs to the caller and must outlive the dialog.
 */
#include "ui/dialogs/TransferDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/dialogs/DialogControls.h"

namespace qb::ui {

namespace {

QLabel* numberedLabel(const QString& text, int number, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("id%1").arg(number));
  return label;
}

// A radio button the model marks: Qt's own exclusion is off, so a click on a disabled choice
// or one the model turns into another never leaves a wrong mark behind.
QRadioButton* choiceButton(const QString& text, int number, QWidget* parent) {
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(QStringLiteral("id%1").arg(number));
  button->setAutoExclusive(false);
  return button;
}

}  // namespace

// Clicks change the caller's model at once, and Cancel restores nothing here, so the caller must
// look at the dialog's result before acting on the model.
TransferDialog::TransferDialog(TransferDialogModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("TRANSFER"));
  setWindowTitle(QString::fromLatin1(kTransferDialogCaption));

  const QString typeTexts[] = {QStringLiteral("&Import"), QStringLiteral("&Add in"),
                               QStringLiteral("&Export"), QStringLiteral("&Copy out"),
                               QStringLiteral("&Move")};
  for (int t = 1; t <= 5; ++t) {
    // Type t gets the id 107 + t, so type 1 is 108 and type 5 is 112. The texts must stay in the
    // order of the TransferType values, as the click handler casts t straight to that type.
    QRadioButton* button = choiceButton(typeTexts[t - 1], 107 + t, this);
    m_types[static_cast<size_t>(t - 1)] = button;
    // Uses clicked, which setChecked() does not send, so showModel() can set the marks without
    // calling back into the model.
    connect(button, &QRadioButton::clicked, this, [this, t] {
      m_model.clickType(static_cast<TransferType>(t));
      showModel();
    });
  }
  auto* grid = new QGridLayout;
  grid->addWidget(numberedLabel(QStringLiteral("Non-Quillbase:"), 104, this), 0, 1);
  grid->addWidget(numberedLabel(QStringLiteral("Quillbase format:"), 105, this), 0, 2);
  grid->addWidget(numberedLabel(QStringLiteral("Data in:"), 106, this), 1, 0);
  grid->addWidget(numberedLabel(QStringLiteral("Data out:"), 107, this), 2, 0);
  grid->addWidget(m_types[0], 1, 1);
  grid->addWidget(m_types[1], 1, 2);
  grid->addWidget(m_types[2], 2, 1);
  grid->addWidget(m_types[3], 2, 2);
  grid->addWidget(m_types[4], 3, 2);

  // The format buttons are children of this group, so disabling the group disables them all,
  // whatever their own state.
  m_group = new QGroupBox(QStringLiteral("Transfer Format"), this);
  m_group->setObjectName(QStringLiteral("id113"));
  auto* formats = new QGridLayout(m_group);
  const QString formatTexts[] = {QStringLiteral("&Fixed Length"),      QStringLiteral("Fixed with &Return"),
                                 QStringLiteral("Comma &Delimited"),   QStringLiteral("MS &Word Merge"),
                                 QStringLiteral("Word&Perfect Merge"), QStringLiteral("d&BASE")};
  for (int f = 1; f <= 6; ++f) {
    QRadioButton* button = choiceButton(formatTexts[f - 1], 113 + f, m_group);
    m_formats[static_cast<size_t>(f - 1)] = button;
    // Fills the columns downwards, three to a column: format 3 lands in row 2 of column 0, format
    // 4 in row 0 of column 1.
    formats->addWidget(button, (f - 1) % 3, (f - 1) / 3);
    connect(button, &QRadioButton::clicked, this, [this, f] {
      m_model.clickFormat(static_cast<TransferFormat>(f));
      showModel();
    });
  }

  m_conditions = new QCheckBox(QStringLiteral("&Set Transfer Conditions"), this);
  m_conditions->setObjectName(QStringLiteral("id120"));
  connect(m_conditions, &QCheckBox::clicked, this, [this] {
    // The box has already flipped itself when this runs; showModel() then sets it to the model's
    // answer, which may differ.
    m_model.clickConditions();
    showModel();
  });

  auto* ok = numberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = numberedButton(QStringLiteral("Cancel"), 2, this);
  // Nothing is collected on OK, because the model has followed each click.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(helpButton(kHelpTopic, this));
  buttons->addStretch();

  auto* left = new QVBoxLayout;
  left->addLayout(grid);
  left->addWidget(m_group);
  left->addWidget(m_conditions);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(buttons);
  // Sets the first marks and enabled states; until this call the buttons are all unmarked and
  // enabled.
  showModel();
}

// Must follow every change to the model. With Qt's exclusion off, this loop is what clears the old
// mark: only the button equal to the model's type or format ends up checked.
void TransferDialog::showModel() {
  for (int t = 1; t <= 5; ++t) {
    const auto type = static_cast<TransferType>(t);
    QRadioButton* button = m_types[static_cast<size_t>(t - 1)];
    button->setEnabled(m_model.typeEnabled(type));
    button->setChecked(m_model.type() == type);
  }
  m_group->setEnabled(m_model.formatGroupEnabled());
  for (int f = 1; f <= 6; ++f) {
    const auto format = static_cast<TransferFormat>(f);
    QRadioButton* button = m_formats[static_cast<size_t>(f - 1)];
    button->setEnabled(m_model.formatEnabled(format));
    button->setChecked(m_model.format() == format);
  }
  m_conditions->setEnabled(m_model.conditionsEnabled());
  m_conditions->setChecked(m_model.useConditions());
}

}  // namespace qb::ui
