/*
 * Builds a search form with one edit for each key field of the database's current index and hands
 * back the typed texts in key order. All ten rows are created whatever the index, and the unneeded
 * ones are hidden. The form does no searching itself: the caller reads texts() after the dialog is
 * accepted.
 */
#include "ui/dialogs/QuickDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/database/Database.h"
#include "core/menus/Hints.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {
namespace {

// The room a key field's edit needs: the longest text it takes.
constexpr int kLongestEntry = 26;

}  // namespace

QuickDialog::QuickDialog(const Database& db, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QUICK"));
  setWindowTitle(QStringLiteral("Quick Search"));
  int keyCount = 0;
  const IndexDef* index = nullptr;
  // Without a valid current index keyCount stays 0 and index stays null, so the form opens with
  // every row hidden.
  if (db.currentIndex >= 1 && db.currentIndex <= db.indexCount()) {
    index = &db.index(db.currentIndex);
    // The stored count is limited to 0..10, so the loop below never reads past the tenth key
    // field.
    keyCount = std::clamp(static_cast<int>(index->keyFieldCount), 0, kMaxKeyFields);
  }
  auto* grid = new QGridLayout;
  const int shownRows = std::max(keyCount, 3);
  for (int k = 1; k <= kMaxKeyFields; ++k) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("id%1").arg(99 + 2 * k));
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("id%1").arg(100 + 2 * k));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('M')) * kLongestEntry / 2);
    // The test on k also guards the null index: with keyCount 0 the pointer is never followed.
    const int f = k <= keyCount ? index->keyFields[static_cast<size_t>(k - 1)] : 0;
    if (f >= 1 && f <= db.fieldCount()) {
      const FieldDef& field = db.field(f);
      label->setText(fromStoredText(field.trimmedName()) + QLatin1Char(':'));
      label->setBuddy(edit);
      // A field of width 8 takes 8 characters, one of width 40 only 26.
      edit->setMaxLength(std::min(kLongestEntry, static_cast<int>(field.width)));
    } else {
      // Rows beyond the key fields: hidden, the first three keeping their room.
      for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit)}) {
        QSizePolicy policy = w->sizePolicy();
        // With one key field, rows 2 and 3 are hidden but hold their space while rows 4 to 10
        // collapse. With five, shownRows is 5, so a hidden row among them leaves a gap.
        policy.setRetainSizeWhenHidden(k <= shownRows);
        w->setSizePolicy(policy);
        w->hide();
      }
    }
    // One text per key field, in key order (a damaged key field's row stays hidden and empty).
    if (k <= keyCount) m_edits.push_back(edit);
    grid->addWidget(label, k - 1, 0);
    grid->addWidget(edit, k - 1, 1);
  }

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("id1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("id2"));
  cancel->setAutoDefault(false);
  auto* help = new QPushButton(QStringLiteral("&Help..."), this);
  help->setObjectName(QStringLiteral("id1000"));
  help->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [] { HelpWindow::shared()->showTopic(dialogHelpTopic("QUICK")); });
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {ok, cancel, help}) buttons->addWidget(b);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(buttons);
  // Ties the window to the layout's size hint, so it fits the rows shown and the user cannot
  // resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The list is empty when there is no key field, and front() must not be called then.
  if (!m_edits.empty()) m_edits.front()->setFocus();
}

// Entry k - 1 belongs to key field k. A hidden row still gives its empty text, so later entries do
// not shift.
std::vector<std::string> QuickDialog::texts() const {
  std::vector<std::string> texts;
  for (const QLineEdit* edit : m_edits) texts.push_back(toStoredText(edit->text()));
  return texts;
}

}  // namespace qb::ui
