/*
 * Asks for a name and for one of two ways to copy, starting from the values in a CopyDialogModel.
 * The widgets hold the user's changes until OK, when accept writes them to the model; Cancel
 * leaves the model as it was. The caller owns the model, which must outlive the dialog.
 */
#include "ui/dialogs/CopyDialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/dialogs/DialogControls.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {

CopyDialog::CopyDialog(CopyDialogModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("COPYDSN"));
  setWindowTitle(fromStoredText(model.caption()));

  m_name = new QLineEdit(fromStoredText(model.name()), this);
  m_name->setObjectName(QStringLiteral("id101"));
  // The limit comes from the model and restricts what can be typed.
  m_name->setMaxLength(model.maxLength());
  m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
  // With the proposed name selected, the first key typed replaces it.
  m_name->selectAll();
  m_designOnly = new QRadioButton(QStringLiteral("Copy &design only"), this);
  m_designOnly->setObjectName(QStringLiteral("id102"));
  m_allData = new QRadioButton(QStringLiteral("Copy &all data"), this);
  m_allData->setObjectName(QStringLiteral("id103"));
  // One group: the two exclude each other.
  auto* group = new QButtonGroup(this);
  group->addButton(m_designOnly);
  group->addButton(m_allData);
  (model.allData() ? m_allData : m_designOnly)->setChecked(true);

  auto* ok = numberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = numberedButton(QStringLiteral("Cancel"), 2, this);
  connect(ok, &QPushButton::clicked, this, &CopyDialog::accept);
  // Goes straight to QDialog::reject, so nothing is written back.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(labelFor(QStringLiteral("New Database &name:"), m_name, this));
  layout->addWidget(m_name);
  layout->addWidget(m_designOnly);
  layout->addWidget(m_allData);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  m_name->setFocus();
}

// The model is updated before the base call ends the dialog, so the choices are in place when the
// caller sees Accepted.
void CopyDialog::accept() {
  m_model.setName(toStoredText(m_name->text()));
  if (m_allData->isChecked())
    m_model.chooseAllData();
  else
    m_model.chooseDesignOnly();
  QDialog::accept();
}

}  // namespace qb::ui
