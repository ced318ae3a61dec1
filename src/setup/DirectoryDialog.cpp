/*
 * Builds a modal-style question for the install folder: an edit holding the proposed path, with OK
 * and Cancel wired to accept and reject. The caller reads the answer through text() once the
 * dialog is accepted.
 */
#include "setup/DirectoryDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "setup/SetupWindow.h"

namespace qb::setup {

DirectoryDialog::DirectoryDialog(const QString& defaultText, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("32512"));
  setWindowTitle(SetupWindow::kCaption);
  auto* label = new QLabel(QStringLiteral("Enter directory into which to install files:"), this);
  // Like the other widgets it has the dialog as parent, which deletes it; m_edit is valid as long
  // as the dialog lives.
  m_edit = new QLineEdit(defaultText, this);
  m_edit->setObjectName(QStringLiteral("id101"));
  // No 67-character limit: a home folder's path alone may be longer, and cutting it would
  // install somewhere else.
  m_edit->setMinimumWidth(m_edit->fontMetrics().averageCharWidth() * 44);
  // With the whole path selected, typing replaces the proposal at once.
  m_edit->selectAll();
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("id1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("id2"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(m_edit);
  layout->addLayout(buttons);
}

// Returned exactly as typed, without trimming or any check of the path.
QString DirectoryDialog::text() const { return m_edit->text(); }

}  // namespace qb::setup
