/*
 * Lets the user assign formulas to fields and then runs the update over the database, or removes
 * records instead. An UpdateTable holds the rows while they are edited; the labels, field list and
 * value edit only mirror it, and m_showing marks the moments when the dialog itself changes them.
 * OK passes through done(), which runs the update before the window closes. Removing records
 * closes the dialog by the same route, with m_finished keeping the update from running as well.
 * Both jobs share runCounted() for progress, flushing and the closing message.
 */
#include "ui/dialogs/UpdateDialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Workspace.h"
#include "core/formulas/FunctionTable.h"
#include "core/menus/Hints.h"
#include "core/selection/ConditionEditor.h"
#include "core/values/ValueText.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/ProgressDialog.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {
namespace {

constexpr int kMaxFormula = 255;

QPushButton* makeButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QStringLiteral("id%1").arg(id));
  // Focus on one of these buttons does not make it the default, so Enter stays with OK.
  button->setAutoDefault(false);
  return button;
}

QListWidget* makeList(int id, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QStringLiteral("id%1").arg(id));
  return list;
}

QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

UpdateDialog::UpdateDialog(Workspace& ws, Database& db, QWidget* parent)
    : QDialog(parent), m_ws(ws), m_db(db), m_table(std::make_unique<UpdateTable>(db)) {
  setObjectName(QStringLiteral("UPDATE"));
  setWindowTitle(QStringLiteral("Update Values"));

  // The rows: the number in the row list, the field and the formula beside it, one line each.
  const int line = fontMetrics().height() + 6;
  m_rows = makeList(102, this);
  m_rows->setFrameShape(QFrame::NoFrame);
  m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Exactly tall enough for all rows at one line each, which is why the scroll bars can be off and
  // the numbers stay level with the labels beside them.
  m_rows->setFixedSize(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8, line * kUpdateRows);
  auto* rowGrid = new QGridLayout;
  rowGrid->setVerticalSpacing(0);
  rowGrid->setHorizontalSpacing(4);
  rowGrid->addWidget(new QLabel(QStringLiteral("Field"), this), 0, 1);
  rowGrid->addWidget(new QLabel(QStringLiteral("Value"), this), 0, 2);
  rowGrid->addWidget(m_rows, 1, 0, kUpdateRows, 1, Qt::AlignTop);
  for (int n = 1; n <= kUpdateRows; ++n) {
    // Pads to two digits: row 7 reads "07".
    auto* item = new QListWidgetItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), m_rows);
    item->setSizeHint(QSize(0, line));
    auto* field = new QLabel(this);
    auto* formula = new QLabel(this);
    // Ids go up by 10 for each row: row 1 has 401 and 402, row 3 has 421 and 422.
    field->setObjectName(QStringLiteral("id%1").arg(401 + 10 * (n - 1)));
    formula->setObjectName(QStringLiteral("id%1").arg(402 + 10 * (n - 1)));
    field->setFixedSize(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 9, line);
    formula->setFixedHeight(line);
    formula->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    // The label's own size hint is ignored, so a long formula is cut off instead of widening the
    // dialog.
    formula->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    for (QLabel* label : {field, formula}) {
      label->setFrameShape(QFrame::StyledPanel);
      label->setIndent(3);
      label->installEventFilter(this);
      // Tells eventFilter() which row a clicked label belongs to; its presence also marks the
      // widget as a row label.
      label->setProperty("updateRow", n);
    }
    m_fieldTexts[static_cast<size_t>(n - 1)] = field;
    m_formulaTexts[static_cast<size_t>(n - 1)] = formula;
    // Grid row 0 holds the headings, so row n of the table fits grid row n.
    rowGrid->addWidget(field, n, 1);
    rowGrid->addWidget(formula, n, 2);
  }
  rowGrid->setColumnStretch(2, 1);

  m_fields = makeList(106, this);
  for (int f : m_table->fieldChoices()) {
    auto* item =
        new QListWidgetItem(fromStoredText(std::string(valuetext::trimmed(db.field(f).name))), m_fields);
    // The field number travels with the item, since the list holds only the table's choices and a
    // position need not equal a field number.
    item->setData(Qt::UserRole, f);
  }
  m_fields->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 10);
  m_fields->installEventFilter(this);

  m_value = new QLineEdit(this);
  m_value->setObjectName(QStringLiteral("id110"));
  m_value->setMaxLength(kMaxFormula);

  m_names = makeList(113, this);
  for (const ConditionFieldEntry& entry : conditionFieldEntries(ws, db.databaseNumber))
    new QListWidgetItem(fromStoredText(entry.name), m_names);
  m_functions = makeList(115, this);
  for (int n = 1; n <= kFunctionCount; ++n) {
    auto* item = new QListWidgetItem(
        QString::fromLatin1(functionDef(n).name.data(), static_cast<qsizetype>(functionDef(n).name.size())),
        m_functions);
    // insertText() passes this number to the table for a function. The field names need none, as
    // their text is passed.
    item->setData(Qt::UserRole, n);
  }
  for (QListWidget* list : {m_names, m_functions}) {
    list->setFixedHeight(line * 6);
    list->installEventFilter(this);
  }

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("id1"));
  ok->setDefault(true);
  auto* cancel = makeButton(QStringLiteral("Cancel"), 2, this);
  auto* insert = makeButton(QStringLiteral("&Insert"), 322, this);
  auto* remove = makeButton(QStringLiteral("&Delete"), 323, this);
  auto* clear = makeButton(QStringLiteral("&Clear"), 324, this);
  auto* removeRecords = makeButton(QStringLiteral("&Remove..."), 325, this);
  auto* help = makeButton(QStringLiteral("&Help..."), 1000, this);

  // Layout: rows and fields on top, the value below, the insert lists at the bottom, the
  // buttons down the right.
  auto* top = new QHBoxLayout;
  top->addLayout(rowGrid, 1);
  auto* fieldColumn = new QVBoxLayout;
  fieldColumn->addWidget(caption(QStringLiteral("&Fields:"), m_fields, this));
  fieldColumn->addWidget(m_fields, 1);
  top->addLayout(fieldColumn);

  auto* valueLine = new QHBoxLayout;
  valueLine->addWidget(caption(QStringLiteral("&Value:"), m_value, this));
  valueLine->addWidget(m_value, 1);

  auto* inserts = new QGridLayout;
  inserts->addWidget(caption(QStringLiteral("Insert Field &Name:"), m_names, this), 0, 0);
  inserts->addWidget(caption(QStringLiteral("Insert F&unction:"), m_functions, this), 0, 1);
  inserts->addWidget(m_names, 1, 0);
  inserts->addWidget(m_functions, 1, 1);

  auto* left = new QVBoxLayout;
  left->addLayout(top);
  left->addLayout(valueLine);
  left->addLayout(inserts);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {ok, cancel}) buttons->addWidget(b);
  buttons->addSpacing(line / 2);
  for (QPushButton* b : {insert, remove, clear}) buttons->addWidget(b);
  buttons->addSpacing(line / 2);
  buttons->addWidget(removeRecords);
  buttons->addStretch(1);
  buttons->addWidget(help);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  connect(m_rows, &QListWidget::currentRowChanged, this, [this](int row) {
    // Ignores changes made by selectRow() itself, which would otherwise call back into it.
    if (!m_showing && row >= 0) selectRow(row + 1);
  });
  connect(m_fields, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (!m_showing) chooseField(item);
  });
  // Clicking the item that is already current sends no currentItemChanged, so clicks are handled
  // too. When both signals come, chooseField() returns early once the row holds the field.
  connect(m_fields, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseField(item); });
  connect(m_value, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Without the test, showing another row's formula would be treated as typing.
    if (!m_showing) formulaEdited(text);
  });
  connect(m_names, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { insertText(false, item); });
  connect(m_functions, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { insertText(true, item); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &UpdateDialog::reject);
  connect(insert, &QPushButton::clicked, this, [this] {
    // The table changes first, then all rows are redrawn, because inserting can move the rows that
    // follow.
    m_table->insertRow(selectedRow());
    showRows();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    m_table->deleteRow(selectedRow());
    showRows();
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    m_table->clear();
    showRows();
  });
  connect(removeRecords, &QPushButton::clicked, this, &UpdateDialog::removeRecordsAsked);
  connect(help, &QPushButton::clicked, this,
          [] { HelpWindow::shared()->showTopic(dialogHelpTopic("UPDATE")); });

  // Makes row 1 current without running selectRow(); showRows() does that just below, after the
  // labels are filled.
  m_showing = true;
  m_rows->setCurrentRow(0);
  m_showing = false;
  showRows();
  m_rows->setFocus();
}

UpdateDialog::~UpdateDialog() = default;

// Turns the list's 0-based row into the table's 1-based one, and gives row 1 when none is current.
int UpdateDialog::selectedRow() const { return std::max(m_rows->currentRow(), 0) + 1; }

// A row shows its field selected in the field list and its formula in the value edit, with the
// caret at the end.
void UpdateDialog::selectRow(int n) {
  // Everything up to the reset below is the dialog's own doing and must not reach the table. The
  // flag is cleared at the end, not restored, so a caller cannot keep it set across this call.
  m_showing = true;
  // Needed when the row was picked by its label; when the list itself changed, the row is already
  // current.
  if (m_rows->currentRow() != n - 1) m_rows->setCurrentRow(n - 1);
  const UpdateRow& row = m_table->row(n);
  // Cleared first, so a row whose field is not in the list shows no selection.
  m_fields->setCurrentItem(nullptr);
  m_fields->clearSelection();
  for (int i = 0; i < m_fields->count(); ++i) {
    if (m_fields->item(i)->data(Qt::UserRole).toInt() == row.targetField) m_fields->setCurrentRow(i);
  }
  m_value->setText(fromStoredText(row.formulaText));
  m_value->setCursorPosition(static_cast<int>(m_value->text().size()));
  m_showing = false;
}

// The item is null when the list has no current item, and nothing is changed then.
void UpdateDialog::chooseField(QListWidgetItem* item) {
  if (!item) return;
  const int n = selectedRow();
  const int field = item->data(Qt::UserRole).toInt();
  // Choosing the same field again must not redraw, as showRows() would move the caret to the end
  // of the formula.
  if (m_table->row(n).targetField == field) return;
  m_table->setField(n, field);
  showRows();
}

// Updates just the one label. Calling showRows() here would reset the value edit and throw the
// caret to the end after every keystroke.
void UpdateDialog::formulaEdited(const QString& text) {
  const int n = selectedRow();
  // When the table reports false the label keeps its text.
  if (!m_table->setFormula(n, toStoredText(text))) return;
  m_formulaTexts[static_cast<size_t>(n - 1)]->setText(fromStoredText(m_table->row(n).formulaText));
}

// "{name}" or "@name(" at the caret of the value edit, for a row that has a field.
void UpdateDialog::insertText(bool function, QListWidgetItem* item) {
  if (!item) return;
  const int n = selectedRow();
  const size_t caret = static_cast<size_t>(m_value->cursorPosition());
  // The table decides how much text goes in, so the length is measured before and after to find
  // out.
  const size_t before = m_table->row(n).formulaText.size();
  const bool done = function ? m_table->insertFunction(n, item->data(Qt::UserRole).toInt(), caret)
                             : m_table->insertFieldName(n, toStoredText(item->text()), caret);
  if (!done) return;
  const size_t added = m_table->row(n).formulaText.size() - before;
  // Reloads the value edit and leaves the caret at the end, so the caret has to be placed after
  // this call.
  showRows();
  // Puts the caret just behind the insertion. With "12+" and the caret at 3, inserting "{QTY}"
  // adds 5 and the caret goes to 8. A caret beyond the old text counts as its end.
  m_value->setCursorPosition(static_cast<int>(std::min(caret, before) + added));
}

// Redraws every label from the table, then reloads the field list and value edit for the current
// row, so any caret position is lost.
void UpdateDialog::showRows() {
  for (int n = 1; n <= kUpdateRows; ++n) {
    const UpdateRow& row = m_table->row(n);
    // Field 0 means the row has no target yet; it must not be looked up in the database and shows
    // as empty.
    const std::string name =
        row.targetField ? std::string(valuetext::trimmed(m_db.field(row.targetField).name)) : std::string();
    m_fieldTexts[static_cast<size_t>(n - 1)]->setText(fromStoredText(name));
    m_formulaTexts[static_cast<size_t>(n - 1)]->setText(fromStoredText(row.formulaText));
  }
  selectRow(selectedRow());
}

// Handles three things the widgets do not offer: a press on a row label selects that row, focus
// entering the field list applies its current field, and Ctrl+Enter in an insert list inserts the
// current item. All but the last are still passed on to the normal handling.
bool UpdateDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->property("updateRow").isValid()) {
    selectRow(watched->property("updateRow").toInt());
    // The labels are only displays, so the keyboard focus goes to the row list they belong to.
    m_rows->setFocus();
  } else if (event->type() == QEvent::FocusIn && watched == m_fields) {
    // Moving into the field list chooses the field it points at.
    chooseField(m_fields->currentItem());
  } else if (event->type() == QEvent::KeyPress && (watched == m_names || watched == m_functions)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & Qt::ControlModifier)) {
      // The cast holds because the branch is entered only for m_names or m_functions, both list
      // widgets.
      auto* list = static_cast<QListWidget*>(watched);
      insertText(list == m_functions, list->currentItem());
      // Ends the key press here, so the list does not act on it as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Runs a job that counts its records in the count it is handed, under a progress dialog, then
// flushes the database and reports. The result is kept in a local as well as returned to the
// progress dialog, because the message depends on it. The caller is not told how the job ended.
template <typename Job>
void UpdateDialog::runCounted(const QString& title, int kind, const char* caption, const char* tail,
                              Job job) {
  long count = 0;
  // The starting value stands if the job is never called, and then no success message appears.
  JobResult result = JobResult::Cancelled;
  ProgressDialog::runJob(
      JobOpening{static_cast<JobKind>(kind)}, title + fromStoredText(m_db.name),
      [&](ProgressDialog& host) {
        result = job(host, count);
        return result;
      },
      this);
  // Everything written so far is put on the disk before the outcome is told.
  const bool synced = syncDatabase(m_db);
  // A failed flush is reported as a failure even when the job completed, since its records may not
  // have reached the disk. The count is still given.
  if (result == JobResult::Failed || !synced) {
    const std::string problem = writeProblem(m_db);
    m_ws.prompter().message("A Record could not be written" + (problem.empty() ? "" : ": " + problem) + ". " +
                                countMessage(count, tail),
                            caption, PromptIcon::Stop);
  } else if (result == JobResult::Completed) {
    m_ws.prompter().message(countMessage(count, tail), caption, PromptIcon::Information);
  }
}

// Declining the confirmation returns to the dialog with its rows unchanged. After the job the
// dialog closes as accepted, even if the removal was cancelled or failed.
void UpdateDialog::removeRecordsAsked() {
  if (!confirmRemoval(m_db)) {
    m_rows->setFocus();
    return;
  }
  runCounted(QStringLiteral("Removing Records from Database:  "), static_cast<int>(JobKind::RemoveRecords),
             kRemovingCaption, " Records removed.",
             [this](JobHost& host, long& count) { return removeRecords(m_db, host, count); });
  // Must be set before accept(), which leads to done(); otherwise the update would run after the
  // removal.
  m_finished = true;
  accept();
}

// QDialog::accept() ends here, so this is where OK starts the update. A rejected result skips the
// work and just closes.
void UpdateDialog::done(int result) {
  if (result == QDialog::Accepted && !m_finished) {
    // Set before the job starts, so a second accept while it runs cannot start another update.
    m_finished = true;
    m_table->accept();
    // Copied after the table's accept(), so the job works on the final rows. The copy lives until
    // runCounted() returns, which the reference in the lambda needs.
    const UpdateRows rows = m_table->rows();
    runCounted(QStringLiteral("Updating Database:  "), static_cast<int>(JobKind::GlobalUpdate),
               kUpdatingCaption, " Records updated.",
               [this, &rows](JobHost& host, long& count) { return updateRecords(m_db, rows, host, count); });
  }
  // Reached whatever the job's outcome, so the dialog also closes after a cancelled or failed
  // update.
  QDialog::done(result);
}

// False means that no database has this number or that the user cancelled the dialog. True means
// an update or removal was started, not that it completed.
bool runUpdateDialog(Workspace& ws, int database, QWidget* parent) {
  Database* db = ws.database(database);
  if (!db) return false;
  UpdateDialog dialog(ws, *db, parent);
  return DialogRunner::run(&dialog) == QDialog::Accepted;
}

}  // namespace qb::ui
