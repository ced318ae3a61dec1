/*
 * Lists entries that each carry a number beside their text and gives back the number of the
 * highlighted one. Both constructors bring their input into pairs of number and text for build,
 * which makes the widgets and ties OK, Cancel and a double click to the dialog's result. The
 * number travels in the item's UserRole data, so chosenField depends on neither row nor text.
 */
#include "ui/window/FieldsDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/layout/FieldChooser.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {

FieldsDialog::FieldsDialog(Workspace& ws, int database, const std::bitset<121>& offered,
                           const QString& caption, QWidget* parent)
    : QDialog(parent) {
  std::vector<std::pair<int, std::string>> entries;
  // The remainder modulo 256 of the code is kept as the field number: 517 gives 5.
  for (const FieldChoice& choice : chooseFieldEntries(ws, database, LayoutKind::Table, offered))
    entries.emplace_back(choice.code % 256, choice.text);
  build(entries, caption);
}

FieldsDialog::FieldsDialog(const std::vector<std::pair<int, std::string>>& entries, const QString& caption,
                           QWidget* parent)
    : QDialog(parent) {
  build(entries, caption);
}

void FieldsDialog::build(const std::vector<std::pair<int, std::string>>& entries, const QString& caption) {
  setObjectName(QStringLiteral("FIELDS"));
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("id101"));
  for (const auto& [code, text] : entries) {
    auto* item = new QListWidgetItem(fromStoredText(text), m_list);
    item->setData(Qt::UserRole, code);
  }
  // With a row highlighted from the start, OK pressed at once returns the first entry instead of
  // 0.
  if (m_list->count() > 0) m_list->setCurrentRow(0);
  layout->addWidget(m_list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  layout->addWidget(buttons);
}

int FieldsDialog::chosenField() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

}  // namespace qb::ui
