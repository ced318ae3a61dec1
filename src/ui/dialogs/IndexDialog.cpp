/*
 * Shows a database's indexes and turns the user's choice into a result code plus a 1-based index
 * number. Each button that ends the dialog, Cancel aside, stores that number in m_designIndex
 * before closing, so the caller reads it after the run. Renaming and deleting are only requested
 * here; creating an index is done here, through createIndex.
 */
#include "ui/dialogs/IndexDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/database/Database.h"
#include "core/database/IndexDesign.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/InputDialog.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {

IndexDialog::IndexDialog(Database& db, bool designMode, bool manageIndexes, QWidget* parent)
    : QDialog(parent), m_db(db) {
  setObjectName(QStringLiteral("INDEX"));
  setWindowTitle(designMode ? QStringLiteral("Design Index") : QStringLiteral("Select Index"));

  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("id101"));
  for (const IndexDef& index : db.indexes) m_list->addItem(fromStoredText(index.name));
  // Index numbers start at 1 and list rows at 0: a current index of 3 selects row 2. A current
  // index of 0 falls back to the first row.
  m_list->setCurrentRow(std::max(db.currentIndex, 1) - 1);
  const QFontMetrics metrics(m_list->font());
  m_list->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('M')) * 14);
  m_list->setMinimumHeight(metrics.lineSpacing() * 10 + 6);
  auto* label = new QLabel(QStringLiteral("&Indexes:"), this);
  label->setBuddy(m_list);

  auto* ok = numberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = numberedButton(QStringLiteral("Cancel"), 2, this);
  auto* create = numberedButton(QStringLiteral("&New..."), 102, this);
  auto* rename = numberedButton(QStringLiteral("&Rename..."), 103, this);
  auto* remove = numberedButton(QStringLiteral("Dele&te..."), 104, this);
  auto* help = helpButton(kHelpTopic, this);

  const IndexSelectionButtons offered = indexSelectionButtons(db, designMode, manageIndexes);
  create->setVisible(offered.newShown);
  rename->setVisible(offered.renameDeleteShown);
  remove->setVisible(offered.renameDeleteShown);
  remove->setEnabled(offered.deleteEnabled);

  connect(ok, &QPushButton::clicked, this, [this] {
    // Saved before accept(), because designIndex() returns this member and not the live selection.
    m_designIndex = selectedIndex();
    accept();
  });
  // A double click goes through the OK button, so both ways of choosing store the number in the
  // same place.
  connect(m_list, &QListWidget::itemDoubleClicked, ok, &QPushButton::click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(create, &QPushButton::clicked, this, &IndexDialog::newIndex);
  connect(rename, &QPushButton::clicked, this, [this] {
    m_designIndex = selectedIndex();
    done(kRenameIndex);
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    m_designIndex = selectedIndex();
    done(kDeleteIndex);
  });

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {ok, cancel, create, rename, remove, help}) buttons->addWidget(b);
  buttons->addStretch();
  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(label);
  listColumn->addWidget(m_list);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(listColumn, 1);
  layout->addLayout(buttons);
}

// With no current row currentRow() is -1, so the result is 0, which stands for no index.
int IndexDialog::selectedIndex() const { return m_list->currentRow() + 1; }

// Cancelling the name prompt, or a 0 from createIndex, leaves this dialog open with its list and
// selection as they were.
void IndexDialog::newIndex() {
  InputDialog input(QString::fromLatin1(kNewIndexCaption), QString::fromLatin1(kNewIndexPrompt), QString(),
                    IndexDef::kNameCapacity, false, this);
  if (DialogRunner::run(&input) != QDialog::Accepted) return;
  const int n = createIndex(m_db, toStoredText(input.text()));
  if (n == 0) return;
  // The name is read back from the database, so the list shows what was stored. Row n - 1 is the
  // added item only when the new index is the last one.
  m_list->addItem(fromStoredText(m_db.index(n).name));
  m_list->setCurrentRow(n - 1);
  m_designIndex = n;
  done(kCreated);
}

}  // namespace qb::ui
