#include "ui/layout/LinesDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/DialogControls.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {

namespace {
constexpr int kListChars = 22;  // the longest name (18) and some room
constexpr int kListLines = 10;
}  // namespace

LinesDialog::LinesDialog(const QString& caption, const std::vector<LineTypeChoice>& choices, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("LINES"));
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  m_list = makeChoiceList(101, kListChars, kListLines, this);
  // The names are indented by their level (a group head below the page head, ...).
  m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  for (const LineTypeChoice& choice : choices) {
    auto* item = new QListWidgetItem(fromStoredText(choice.name), m_list);
    item->setData(Qt::UserRole, choice.type);
  }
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

std::optional<int> LinesDialog::chosenType() const {
  const QListWidgetItem* item = m_list->currentItem();
  if (!item) return std::nullopt;
  return item->data(Qt::UserRole).toInt();
}

std::optional<int> chooseLineType(const std::string& caption, const std::vector<LineTypeChoice>& choices,
                                  QWidget* parent) {
  LinesDialog dialog(QString::fromStdString(caption), choices, parent);
  if (DialogRunner::run(&dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.chosenType();
}

}  // namespace qb::ui
