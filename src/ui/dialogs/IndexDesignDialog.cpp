/*
 * Edits the key rows of one index through an IndexDesignModel and applies them to the database
 * only on OK. The model holds the rows; the grid shows them all, and the two lists show and change
 * the selected one. A choice in a list goes to the model first, and the grid then shows what the
 * model made of it. Selecting entries from code fires the same signals as the user's choice, so
 * m_filling is set meanwhile to keep them from reaching the model.
 */
#include "ui/dialogs/IndexDesignDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/database/Database.h"
#include "core/database/IndexDesign.h"
#include "core/database/Restructure.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {

IndexDesignDialog::IndexDesignDialog(Database& db, int index, const QString& caption, QWidget* parent)
    : QDialog(parent), m_db(db), m_index(index), m_model(std::make_unique<IndexDesignModel>(db, index)) {
  setObjectName(QStringLiteral("DSNINDX"));
  setWindowTitle(caption);

  m_grid = makeRowGrid(IndexDesignModel::kRows, {QStringLiteral("Field"), QStringLiteral("Order")}, {12, 11},
                       101, this);
  m_fields = makeChoiceList(102, 12, 8, this);
  m_orders = makeChoiceList(103, 12, 2, this);
  m_orders->setFixedHeight(m_orders->minimumHeight());
  // The list position stands for the order: orderChosen passes listRow + 1 and rowSelected selects
  // order - 1, so ascending has to come first.
  for (int order : {KeyRow::kAscending, KeyRow::kDescending})
    m_orders->addItem(QString::fromStdString(IndexDesignModel::orderText(order)));

  connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { rowSelected(); });
  connect(m_fields, &QListWidget::currentRowChanged, this, &IndexDesignDialog::fieldChosen);
  connect(m_orders, &QListWidget::currentRowChanged, this, &IndexDesignDialog::orderChosen);

  auto* lists = new QGridLayout;
  lists->addWidget(labelFor(QStringLiteral("&Key Fields:"), m_grid, this), 0, 0);
  lists->addWidget(labelFor(QStringLiteral("&Field:"), m_fields, this), 0, 1);
  lists->addWidget(labelFor(QStringLiteral("&Order:"), m_orders, this), 0, 2);
  lists->addWidget(m_grid, 1, 0);
  lists->addWidget(m_fields, 1, 1);
  lists->addWidget(m_orders, 1, 2, Qt::AlignTop);
  QHBoxLayout* buttons = rowEditingButtons(this, kHelpTopic, [this](int button) {
    editRows(*m_model, button, selectedRow());
    showRows();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(buttons);

  showRows();
  m_grid->setCurrentCell(0, 0);
  rowSelected();
}

IndexDesignDialog::~IndexDesignDialog() = default;

// Without a current cell currentRow() is -1, which counts as row 1, so callers always get a row
// number from 1 up.
int IndexDesignDialog::selectedRow() const { return std::max(m_grid->currentRow(), 0) + 1; }

void IndexDesignDialog::showRow(int r) {
  const KeyRow& row = m_model->row(r);
  setGridText(m_grid, r, 0, fromStoredText(m_model->fieldText(r)));
  setGridText(m_grid, r, 1, QString::fromStdString(IndexDesignModel::orderText(row.order)));
}

void IndexDesignDialog::showRows() {
  for (int r = 1; r <= IndexDesignModel::kRows; ++r) showRow(r);
  rowSelected();
}

// The lists show what the selected row may take, with its own field and order selected.
void IndexDesignDialog::rowSelected() {
  const int r = selectedRow();
  m_filling = true;
  m_fields->clear();
  for (int f : m_model->fieldChoices(r)) {
    auto* item = new QListWidgetItem(fromStoredText(m_db.field(f).trimmedName()), m_fields);
    // The list holds only the fields this row may take, so its positions aren't field numbers;
    // fieldChosen reads the number back from here.
    item->setData(Qt::UserRole, f);
    if (f == m_model->row(r).field) m_fields->setCurrentItem(item);
  }
  const int order = m_model->row(r).order;
  m_orders->setCurrentRow(order == KeyRow::kUnset ? -1 : order - 1);
  m_filling = false;
}

void IndexDesignDialog::fieldChosen(int listRow) {
  if (m_filling || listRow < 0) return;
  const int r = selectedRow();
  m_model->chooseField(r, m_fields->item(listRow)->data(Qt::UserRole).toInt());
  showRow(r);
  // Choosing a field can change the row's order as well, so the order list is brought into line
  // without calling orderChosen.
  m_filling = true;
  const int order = m_model->row(r).order;
  m_orders->setCurrentRow(order == KeyRow::kUnset ? -1 : order - 1);
  m_filling = false;
}

void IndexDesignDialog::orderChosen(int listRow) {
  if (m_filling || listRow < 0) return;
  const int r = selectedRow();
  m_model->chooseOrder(r, listRow + 1);
  showRow(r);
  // If the model didn't take the order, the selection is cleared so that the list doesn't show a
  // choice the row lacks.
  if (m_model->row(r).order != listRow + 1) {
    m_filling = true;
    m_orders->setCurrentRow(-1);
    m_filling = false;
  }
}

void IndexDesignDialog::accept() {
  if (!applyIndexDesign(m_db, m_index, *m_model)) {
    DialogRunner::message(this, QString::fromLatin1(kUnableToSaveDesign), QStringLiteral("Error"),
                          PromptIcon::Information);
    // Returning without QDialog::accept keeps the dialog open after a failure, so the user can
    // change the rows or cancel.
    return;
  }
  QDialog::accept();
}

}  // namespace qb::ui
