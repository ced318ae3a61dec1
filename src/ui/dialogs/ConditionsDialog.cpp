/*
 * Shows a set of condition rows and edits the selected one through a ConditionEditor. A handler
 * takes the selected row, passes the user's choice to the editor, then redraws from what the
 * editor now holds, so a refused or adjusted change shows as it was stored. Row numbers count from
 * 1 while widget positions count from 0, and the conversions sit in the handlers and in showRow.
 * The edited set is handed over in done, and only for an Accepted result.
 */
#include "ui/dialogs/ConditionsDialog.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database/Database.h"
#include "core/database/Workspace.h"
#include "core/formulas/FunctionTable.h"
#include "core/menus/Hints.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/OpenFileDialog.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {
namespace {

// Widths of the four row texts in characters: link, field ("Database~Field"), operator, value.
constexpr std::array<int, 4> kTextWidths = {4, 20, 3, ConditionRow::kValueCapacity + 1};

// Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
// take Enter. Turning that off leaves Enter to OK, the one button the constructor makes the
// default.
QPushButton* makeButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QStringLiteral("id%1").arg(id));
  button->setAutoDefault(false);
  return button;
}

// Drops the blanks around a stored name, so padding does not reach the function list.
QString trimmedName(std::string_view text) { return fromStoredText(std::string(text)).trimmed(); }

}  // namespace

// m_editor is built before the body runs, because the body fills the field lists from its entries.
// The signals are connected after the widgets exist, and the first row is selected last, since the
// selection handler writes into m_texts and the editors.
ConditionsDialog::ConditionsDialog(Workspace& ws, int active, const QString& caption, AccessLevel level,
                                   QWidget* parent)
    : QDialog(parent), m_ws(ws), m_editor(ws, active), m_level(level) {
  setObjectName(QStringLiteral("CNDTNS"));
  setWindowTitle(caption);
  // In a fixed-width font one M measures any character, so the widths below can be given as
  // character counts. rowHeight is shared by the row list and the row texts, which keeps the two
  // aligned.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFontMetrics fm(fixed);
  const int charWidth = fm.horizontalAdvance(QLatin1Char('M'));
  const int rowHeight = fm.height() + 4;

  // The selected row's editors.
  m_link = new QComboBox(this);
  m_link->setObjectName(QStringLiteral("id104"));
  // The order of adding matters: position 0 must be And and position 1 Or, because linkChosen and
  // showRow convert by adding or subtracting one.
  m_link->addItem(QString::fromLatin1(kConditionLinkNames[ConditionRow::kAnd].data(), 3));
  m_link->addItem(QString::fromLatin1(kConditionLinkNames[ConditionRow::kOr].data(), 3));
  m_field = new QComboBox(this);
  m_field->setObjectName(QStringLiteral("id106"));
  m_field->setMaxVisibleItems(16);
  m_fieldNames = new QListWidget(this);
  m_fieldNames->setObjectName(QStringLiteral("id113"));
  // One loop fills both widgets, so a position in either is also the index into fieldEntries.
  // fieldChosen and insertFieldName pass that position on without any lookup.
  for (const ConditionFieldEntry& e : m_editor.fieldEntries()) {
    m_field->addItem(fromStoredText(e.name));
    m_fieldNames->addItem(fromStoredText(e.name));
  }
  m_operator = new QComboBox(this);
  m_operator->setObjectName(QStringLiteral("id108"));
  // Starts at 1 because operator 0 means none chosen, which the combo shows as no selection.
  // Operator o therefore sits at position o - 1.
  for (int o = 1; o <= ConditionRow::kNotContains; ++o)
    m_operator->addItem(QString::fromLatin1(kConditionOperatorNames[static_cast<size_t>(o)].data(), 2));
  m_value = new QLineEdit(this);
  m_value->setObjectName(QStringLiteral("id110"));
  m_value->setMaxLength(ConditionRow::kValueCapacity);
  m_value->setFont(fixed);
  m_value->setMinimumWidth(charWidth * 30);
  m_functions = new QListWidget(this);
  m_functions->setObjectName(QStringLiteral("id115"));
  for (QListWidget* list : {m_fieldNames, m_functions}) {
    // Lets eventFilter see the key presses of both lists before the lists handle them.
    list->installEventFilter(this);
    list->setMinimumWidth(charWidth * 16);
  }

  auto* editors = new QGridLayout;
  const std::array<std::pair<QString, QWidget*>, 4> editorColumns = {
      {{QStringLiteral("&Link:"), m_link},
       {QStringLiteral("&Field:"), m_field},
       {QStringLiteral("&Operator:"), m_operator},
       {QStringLiteral("&Value:"), m_value}}};
  for (int c = 0; c < 4; ++c) {
    auto* label = new QLabel(editorColumns[static_cast<size_t>(c)].first, this);
    // The buddy gives the label's shortcut a target: Alt+L moves the focus to the link combo.
    label->setBuddy(editorColumns[static_cast<size_t>(c)].second);
    editors->addWidget(label, 0, c);
    editors->addWidget(editorColumns[static_cast<size_t>(c)].second, 1, c);
  }
  editors->setColumnStretch(3, 1);

  // The sixteen rows: the row list beside the texts of each row, line for line.
  auto* block = new QFrame(this);
  block->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(block);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setHorizontalSpacing(charWidth);
  grid->setVerticalSpacing(0);
  m_rows = new QListWidget(block);
  m_rows->setObjectName(QStringLiteral("id102"));
  m_rows->setFont(fixed);
  m_rows->setFrameShape(QFrame::NoFrame);
  // All rows fit in the fixed height set below. A scrolled list would no longer line up with the
  // texts beside it.
  m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_rows->setUniformItemSizes(true);
  m_rows->setSpacing(0);
  for (int n = 1; n <= kConditionRows; ++n) {
    // Pads to two digits with a zero, so row 3 reads "03".
    auto* item = new QListWidgetItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), m_rows);
    item->setSizeHint(QSize(charWidth * 3, rowHeight));
    item->setTextAlignment(Qt::AlignCenter);
  }
  m_rows->setFixedSize(charWidth * 4, rowHeight * kConditionRows);
  const std::array<QString, 4> headings = {QStringLiteral("Link"), QStringLiteral("Field"),
                                           QStringLiteral("Op"), QStringLiteral("Value")};
  auto* rowHeading = new QLabel(QStringLiteral("Row"), block);
  grid->addWidget(rowHeading, 0, 0);
  for (int c = 0; c < 4; ++c) grid->addWidget(new QLabel(headings[static_cast<size_t>(c)], block), 0, c + 1);
  // Grid row 0 holds the headings, so the list starts at grid row 1 and spans as many grid rows as
  // there are conditions, beside their texts.
  grid->addWidget(m_rows, 1, 0, kConditionRows, 1, Qt::AlignTop);
  for (int n = 1; n <= kConditionRows; ++n) {
    for (int c = 0; c < 4; ++c) {
      auto* text = new QLabel(block);
      // Columns count from 1 in the id: row 3 with c = 1 gives 400 + 30 + 2, hence "id432".
      text->setObjectName(QStringLiteral("id%1").arg(textId(n, c + 1)));
      text->setFont(fixed);
      text->setFixedHeight(rowHeight);
      text->setMinimumWidth(charWidth * kTextWidths[static_cast<size_t>(c)]);
      // Without this the label would not paint its background, and the highlight set in
      // showRowTexts would not show.
      text->setAutoFillBackground(true);
      // A QLabel guesses the format by default, and a typed value such as "<b>1</b>" would be
      // rendered as markup instead of shown as written.
      text->setTextFormat(Qt::PlainText);
      m_texts[static_cast<size_t>(n - 1)][static_cast<size_t>(c)] = text;
      grid->addWidget(text, n, c + 1);
    }
  }
  grid->setColumnStretch(4, 1);
  // An empty grid row below the last condition takes up the spare height, so the rows above keep
  // the spacing of the row list.
  grid->setRowStretch(kConditionRows + 1, 1);

  auto* lists = new QVBoxLayout;
  auto* namesLabel = new QLabel(QStringLiteral("Field &names:"), this);
  namesLabel->setBuddy(m_fieldNames);
  auto* functionsLabel = new QLabel(QStringLiteral("F&unctions:"), this);
  functionsLabel->setBuddy(m_functions);
  lists->addWidget(namesLabel);
  lists->addWidget(m_fieldNames, 1);
  lists->addWidget(functionsLabel);
  lists->addWidget(m_functions, 1);

  auto* left = new QVBoxLayout;
  left->addLayout(editors);
  left->addWidget(block, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(lists);

  auto* insert = makeButton(QStringLiteral("&Insert"), 322, this);
  auto* remove = makeButton(QStringLiteral("&Delete"), 323, this);
  auto* clear = makeButton(QStringLiteral("Clea&r"), 324, this);
  auto* save = makeButton(QStringLiteral("&Save..."), 325, this);
  auto* load = makeButton(QStringLiteral("&Load..."), 326, this);
  auto* ok = makeButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = makeButton(QStringLiteral("Cancel"), 2, this);
  auto* help = makeButton(QStringLiteral("&Help..."), 1000, this);
  // Saving a condition file is withheld below Edit.
  save->setVisible(m_level >= AccessLevel::Edit);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {insert, remove, clear, save, load}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {ok, cancel, help}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  // All rows are redrawn because the highlight has to leave the old row as well as reach the new
  // one. The row is -1 when nothing is current, and then the editors are left alone.
  connect(m_rows, &QListWidget::currentRowChanged, this, [this](int row) {
    showAllRows();
    if (row >= 0) showRow(row + 1);
  });
  // activated fires only on a user's choice, not on setCurrentIndex, so filling the combos in
  // showRow does not write back to the editor. textEdited behaves the same way towards setText.
  connect(m_link, &QComboBox::activated, this, &ConditionsDialog::linkChosen);
  connect(m_field, &QComboBox::activated, this, &ConditionsDialog::fieldChosen);
  connect(m_operator, &QComboBox::activated, this, &ConditionsDialog::operatorChosen);
  connect(m_value, &QLineEdit::textEdited, this, &ConditionsDialog::valueEdited);
  connect(m_fieldNames, &QListWidget::itemDoubleClicked, this, [this] { insertFieldName(); });
  connect(m_functions, &QListWidget::itemDoubleClicked, this, [this] { insertFunction(); });
  // Inserting can change more than the selected row, so all texts are redrawn before the editors
  // are refilled. Delete and Clear follow the same pattern.
  connect(insert, &QPushButton::clicked, this, [this] {
    m_editor.insertRow(selectedRow());
    showAllRows();
    showRow(selectedRow());
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    m_editor.deleteRow(selectedRow());
    showAllRows();
    showRow(selectedRow());
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    m_editor.clear();
    showAllRows();
    showRow(selectedRow());
  });
  connect(save, &QPushButton::clicked, this, &ConditionsDialog::saveFile);
  connect(load, &QPushButton::clicked, this, &ConditionsDialog::loadFile);
  connect(ok, &QPushButton::clicked, this, &ConditionsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &ConditionsDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [] { HelpWindow::shared()->showTopic(dialogHelpTopic("CNDTNS")); });

  selectRow(1);
  showAllRows();
  showRow(1);
}

// With no current row the list reports -1, which becomes row 1, so callers get a number the editor
// can be asked about.
int ConditionsDialog::selectedRow() const { return std::max(0, m_rows->currentRow()) + 1; }

// A number outside 1 to kConditionRows is ignored and the selection stays. Selecting the row that
// is already current emits no signal, so a caller that needs a redraw must ask for it.
void ConditionsDialog::selectRow(int n) {
  if (n >= 1 && n <= kConditionRows) m_rows->setCurrentRow(n - 1);
}

// Searches for the entry with the row's database and field numbers; both must match, since a field
// number alone can recur in another database. The result doubles as the combo position, and -1
// means no entry.
int ConditionsDialog::entryOfRow(int n) const {
  const ConditionRow& r = m_editor.row(n);
  const auto& entries = m_editor.fieldEntries();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].database == r.databaseNumber && entries[i].field == r.fieldNumber)
      return static_cast<int>(i);
  return -1;
}

void ConditionsDialog::showRow(int n) {
  const ConditionRow& r = m_editor.row(n);
  m_showing = true;
  // Index -1 leaves the combo blank for a row with no link. Otherwise link 2 selects position 1.
  m_link->setCurrentIndex(r.link == ConditionRow::kNoLink ? -1 : r.link - 1);
  m_field->setCurrentIndex(r.fieldNumber == 0 ? -1 : entryOfRow(n));
  m_operator->setCurrentIndex(r.operatorNumber == 0 ? -1 : r.operatorNumber - 1);
  // setText moves the cursor to the end, so it is skipped when the text already agrees.
  if (m_value->text() != fromStoredText(r.valueText)) m_value->setText(fromStoredText(r.valueText));
  m_showing = false;
  // The functions on offer depend on the type of the row's field, so they are rebuilt whenever the
  // row is shown.
  fillFunctions(n);
  showRowTexts(n);
}

void ConditionsDialog::showRowTexts(int n) {
  const ConditionRow& r = m_editor.row(n);
  auto& texts = m_texts[static_cast<size_t>(n - 1)];
  const int entry = entryOfRow(n);
  // The index is capped so that an unexpected number stays inside the name table: a link of 5
  // would read entry 2. The operator below is capped at 8 in the same way.
  texts[0]->setText(QString::fromLatin1(kConditionLinkNames[std::min<size_t>(r.link, 2)].data(), 3));
  texts[1]->setText(r.fieldNumber != 0 && entry >= 0
                        ? fromStoredText(m_editor.fieldEntries()[static_cast<size_t>(entry)].name)
                        : QString());
  texts[2]->setText(
      QString::fromLatin1(kConditionOperatorNames[std::min<size_t>(r.operatorNumber, 8)].data(), 2));
  texts[3]->setText(fromStoredText(r.valueText));
  // The selected row stands out, so the texts can be read against the row list.
  const bool selected = n == selectedRow();
  for (QLabel* text : texts) text->setBackgroundRole(selected ? QPalette::AlternateBase : QPalette::Window);
}

void ConditionsDialog::showAllRows() {
  for (int n = 1; n <= kConditionRows; ++n) showRowTexts(n);
}

// The list stays empty when the row has no field, its database is not there, or the field number
// exceeds the field count. The count is tested before the field is read.
void ConditionsDialog::fillFunctions(int n) {
  m_functions->clear();
  const ConditionRow& r = m_editor.row(n);
  if (r.fieldNumber == 0) return;
  const Database* db = m_ws.database(r.databaseNumber);
  if (!db || r.fieldNumber > db->fieldCount()) return;
  for (int f : conditionFunctions(db->field(r.fieldNumber).type)) {
    auto* item = new QListWidgetItem(trimmedName(functionDef(f).name), m_functions);
    // The position in this filtered list is not the function number, so the number travels with
    // the item and insertFunction reads it back.
    item->setData(Qt::UserRole, f);
  }
}

// Position 0 is stored as link 1, leaving 0 for no link.
void ConditionsDialog::linkChosen(int index) {
  const int n = selectedRow();
  m_editor.setLink(n, static_cast<uint8_t>(index + 1));
  showRow(n);
}

void ConditionsDialog::fieldChosen(int index) {
  const int n = selectedRow();
  m_editor.setField(n, index);
  showRow(n);
}

void ConditionsDialog::operatorChosen(int index) {
  const int n = selectedRow();
  m_editor.setOperator(n, static_cast<uint8_t>(index + 1));
  showRow(n);
}

// Only the row's texts are redrawn, as the edit box already holds what was typed.
void ConditionsDialog::valueEdited(const QString& text) {
  if (m_showing) return;
  const int n = selectedRow();
  // A row without an operator keeps an empty value.
  if (!m_editor.setValue(n, toStoredText(text))) m_value->clear();
  showRowTexts(n);
}

// Caret, length and the leading '@' are read first, because the insertion changes the value and
// showRow may move the cursor. In a value starting with '@' the caret ends up behind the inserted
// name: at caret 3 of 6 characters, a growth to 10 puts it at 3 + 4 = 7. In other values it goes
// to the end.
void ConditionsDialog::insertFieldName() {
  const int n = selectedRow();
  const int entry = m_fieldNames->currentRow();
  const size_t caret = static_cast<size_t>(m_value->cursorPosition());
  const size_t before = m_editor.row(n).valueText.size();
  const bool intoFunction = !m_editor.row(n).valueText.empty() && m_editor.row(n).valueText[0] == '@';
  if (!m_editor.insertFieldName(n, entry, caret)) return;
  showRow(n);
  const size_t after = m_editor.row(n).valueText.size();
  m_value->setFocus();
  m_value->setCursorPosition(
      static_cast<int>(intoFunction ? std::min(caret, before) + (after - before) : after));
}

void ConditionsDialog::insertFunction() {
  const int n = selectedRow();
  const QListWidgetItem* item = m_functions->currentItem();
  // Without a current item, or when the editor refuses, the value, focus and cursor stay as they
  // are.
  if (!item || !m_editor.insertFunction(n, item->data(Qt::UserRole).toInt())) return;
  showRow(n);
  m_value->setFocus();
  m_value->setCursorPosition(static_cast<int>(m_editor.row(n).valueText.size()));
}

bool ConditionsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == m_fieldNames || watched == m_functions)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl is tested as a bit because Enter on the keypad also carries a keypad modifier, which an
    // exact comparison would reject. Plain Enter is passed on to QDialog.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & Qt::ControlModifier)) {
      // Ctrl+Enter in an insert list inserts; it does not end the dialog.
      if (watched == m_fieldNames)
        insertFieldName();
      else
        insertFunction();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ConditionsDialog::saveFile() {
  OpenFileDialog::Handlers handlers;
  handlers.onHelp = [](int topic) { HelpWindow::shared()->showTopic(topic); };
  const std::optional<QString> chosen = OpenFileDialog::choose(
      this, QStringLiteral("Save Conditions"), QStringLiteral("*.CND"), true, m_level, handlers);
  if (!chosen) return;
  if (!m_editor.save(chosen->toStdString()))
    DialogRunner::message(this, QString::fromLatin1(kUnableToOpenFile), QStringLiteral("Save Conditions"),
                          PromptIcon::Information);
}

void ConditionsDialog::loadFile() {
  OpenFileDialog::Handlers handlers;
  handlers.onHelp = [](int topic) { HelpWindow::shared()->showTopic(topic); };
  const std::optional<QString> chosen = OpenFileDialog::choose(
      this, QStringLiteral("Load Conditions"), QStringLiteral("*.CND"), true, m_level, handlers);
  if (!chosen || !m_editor.load(chosen->toStdString())) return;
  // If row 1 was already current, selectRow triggers no redraw, so the loaded rows are shown
  // explicitly.
  selectRow(1);
  showAllRows();
  showRow(1);
}

// QDialog sends both accept and reject through here, so Escape arrives as Rejected and skips the
// editor. The rows are processed before the base call, while the dialog is still open for any
// re-entry prompts.
void ConditionsDialog::done(int result) {
  if (result == QDialog::Accepted) m_editor.accept();
  QDialog::done(result);
}

bool runConditionsDialog(Workspace& ws, int active, const QString& caption, AccessLevel level,
                         QWidget* parent) {
  // Checked before the dialog is built, since its editor is constructed on this database. A
  // missing one counts as not accepted.
  if (!ws.database(active)) return false;
  ConditionsDialog dialog(ws, active, caption, level, parent);
  return DialogRunner::run(&dialog) == QDialog::Accepted;
}

}  // namespace qb::ui
