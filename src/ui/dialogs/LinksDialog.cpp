/*
 * Edits the link rows of one database through a LinksModel that holds the working state. A choice
 * in one of the lists goes to the model for the selected row, then the grid row is redrawn from
 * the model, and for all but the master field the lists are refilled too. Model rows count from 1,
 * grid and list rows from 0. The m_filling flag separates the dialog's own selections from the
 * user's.
 */
#include "ui/dialogs/LinksDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/database/Database.h"
#include "core/database/LinkDesign.h"
#include "core/database/Workspace.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {

namespace {

// Each item carries its choice's number, because the position in the list need not match the
// number the model expects.
void fill(QListWidget* list, const std::vector<LinkChoice>& choices) {
  list->clear();
  for (const LinkChoice& choice : choices) {
    auto* item = new QListWidgetItem(fromStoredText(choice.text), list);
    item->setData(Qt::UserRole, choice.number);
  }
}

// The list row must exist, since item() gives null for a row out of range; the handlers rule out
// negative rows first.
int numberAt(QListWidget* list, int listRow) { return list->item(listRow)->data(Qt::UserRole).toInt(); }

}  // namespace

// A temporary model makes the check before any window exists; the dialog then builds its own
// model.
int LinksDialog::run(Workspace& ws, int active, QWidget* parent) {
  if (!LinksModel(ws, active).checkCandidates()) return QDialog::Rejected;
  LinksDialog dialog(ws, active, parent);
  return DialogRunner::run(&dialog);
}

// The active number must name an open database, as its name is read straight away for the title.
LinksDialog::LinksDialog(Workspace& ws, int active, QWidget* parent)
    : QDialog(parent), m_model(std::make_unique<LinksModel>(ws, active)) {
  setObjectName(QStringLiteral("LINKS"));
  setWindowTitle(QStringLiteral("Links to Database:  ") + fromStoredText(ws.database(active)->name));

  m_grid = makeRowGrid(LinksModel::kRows,
                       {QStringLiteral("Type"), QStringLiteral("Database"), QStringLiteral("Slave Index"),
                        QStringLiteral("Master Field")},
                       {8, 9, 20, 11}, 101, this);
  m_kinds = makeChoiceList(102, 9, 2, this);
  m_kinds->addItem(QStringLiteral("Master"));
  m_kinds->addItem(QStringLiteral("Slave"));
  m_databases = makeChoiceList(103, 9, 5, this);
  // Filled once, before the signals are connected. The slave index and master field lists depend
  // on the selected row and are refilled in rowSelected().
  fill(m_databases, m_model->databaseChoices());
  m_indexes = makeChoiceList(104, 20, 5, this);
  m_masterFields = makeChoiceList(105, 11, 5, this);
  m_kinds->setFixedHeight(m_kinds->minimumHeight());
  for (QListWidget* list : {m_databases, m_indexes, m_masterFields})
    list->setFixedHeight(list->minimumHeight());

  connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { rowSelected(); });
  connect(m_kinds, &QListWidget::currentRowChanged, this, [this](int listRow) {
    // Skips changes made by rowSelected() while it fills the lists, and the -1 that comes when a
    // selection is cleared. Without this, merely moving to another row would write choices into
    // the model.
    if (m_filling || listRow < 0) return;
    m_model->chooseKind(selectedRow(), listRow + 1);
    showRow(selectedRow());
    // The kind can change what the other lists may offer, so they are rebuilt from the model.
    rowSelected();
  });
  connect(m_databases, &QListWidget::currentRowChanged, this, [this](int listRow) {
    if (m_filling || listRow < 0) return;
    m_model->chooseDatabase(selectedRow(), numberAt(m_databases, listRow));
    showRow(selectedRow());
    rowSelected();
  });
  connect(m_indexes, &QListWidget::currentRowChanged, this, [this](int listRow) {
    if (m_filling || listRow < 0) return;
    m_model->chooseSlaveIndex(selectedRow(), numberAt(m_indexes, listRow));
    showRow(selectedRow());
    rowSelected();
  });
  connect(m_masterFields, &QListWidget::currentRowChanged, this, [this](int listRow) {
    if (m_filling || listRow < 0) return;
    m_model->chooseMasterField(selectedRow(), numberAt(m_masterFields, listRow));
    // The last choice of a row: only its grid line is redrawn and the lists stay as they are.
    showRow(selectedRow());
  });

  auto* lists = new QGridLayout;
  lists->addWidget(labelFor(QStringLiteral("&Links:"), m_grid, this), 0, 0, 1, 4);
  lists->addWidget(m_grid, 1, 0, 1, 4);
  lists->addWidget(labelFor(QStringLiteral("T&ype:"), m_kinds, this), 2, 0);
  lists->addWidget(labelFor(QStringLiteral("Data&base:"), m_databases, this), 2, 1);
  lists->addWidget(labelFor(QStringLiteral("&Slave Index:"), m_indexes, this), 2, 2);
  lists->addWidget(labelFor(QStringLiteral("&Master Field:"), m_masterFields, this), 2, 3);
  lists->addWidget(m_kinds, 3, 0, Qt::AlignTop);
  lists->addWidget(m_databases, 3, 1);
  lists->addWidget(m_indexes, 3, 2);
  lists->addWidget(m_masterFields, 3, 3);
  QHBoxLayout* buttons = rowEditingButtons(this, kHelpTopic, [this](int button) {
    // The button's number tells editRows what to do to the model. All rows are redrawn, since
    // inserting or deleting one can move others.
    editRows(*m_model, button, selectedRow());
    showRows();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(buttons);

  for (int r = 1; r <= LinksModel::kRows; ++r) showRow(r);
  m_grid->setCurrentCell(0, 0);
  // Called directly as well, because setting a cell that is already current sends no signal and
  // the lists would stay unfilled.
  rowSelected();
}

// Defined here because the header only declares LinksModel, and the unique_ptr needs the complete
// type to delete it.
LinksDialog::~LinksDialog() = default;

// Gives row 1 when the grid has no current row, so the model always gets a row number of at least
// 1.
int LinksDialog::selectedRow() const { return std::max(m_grid->currentRow(), 0) + 1; }

void LinksDialog::showRow(int r) {
  const LinkRowText text = m_model->rowText(r);
  setGridText(m_grid, r, 0, QString::fromStdString(text.kind));
  setGridText(m_grid, r, 1, fromStoredText(text.database));
  setGridText(m_grid, r, 2, fromStoredText(text.slaveIndex));
  setGridText(m_grid, r, 3, fromStoredText(text.masterField));
}

void LinksDialog::showRows() {
  for (int r = 1; r <= LinksModel::kRows; ++r) showRow(r);
  rowSelected();
}

// Clearing first means a number that is missing from the list leaves nothing selected. Call it
// with m_filling set, or the selection is taken for the user's choice.
void LinksDialog::select(QListWidget* list, int number) {
  list->setCurrentRow(-1);
  for (int i = 0; i < list->count(); ++i)
    if (numberAt(list, i) == number) list->setCurrentRow(i);
}

// The lists show the selected row: its kind and Database, the slave Database's indexes and the
// master fields that can look up its slave field, each with the row's choice selected.
void LinksDialog::rowSelected() {
  const int r = selectedRow();
  const LinkDef& link = m_model->row(r);
  m_filling = true;
  // Kind 1 selects row 0, "Master", and kind 2 row 1, "Slave"; the kind handler adds the 1 back.
  m_kinds->setCurrentRow(link.kind == LinkDef::kUnused ? -1 : link.kind - 1);
  select(m_databases, link.database);
  fill(m_indexes, m_model->slaveIndexChoices(r));
  select(m_indexes, link.slaveIndex);
  fill(m_masterFields, m_model->masterFieldChoices(r));
  select(m_masterFields, link.masterField);
  m_filling = false;
}

// The model stores its rows before the dialog closes, so they are in place when run() returns.
void LinksDialog::accept() {
  m_model->accept();
  QDialog::accept();
}

}  // namespace qb::ui
