/*
 * Shows the state of an AttributesEditor as a modal dialog and passes the user's input on to it;
 * the rules and the formula text stay with the editor. The constructor builds the controls, hides
 * those the item does not have, connects them and fills them. After a new type, format, number or
 * summarized field, refresh() reads back what the editor made of it, with m_refreshing set so that
 * the controls' own signals do not return as input. Check boxes and formula typing go to the
 * editor without a refresh.
 */
#include "ui/dialogs/AttributesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/database/Workspace.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {
namespace {

using namespace qb::attrctl;

// The constructor reads the number back out of this name to ask the editor about the control, so
// the "id" prefix must stay the same in both places.
QString idName(int id) { return QStringLiteral("id%1").arg(id); }

template <typename W>
W* numbered(W* widget, int id) {
  widget->setObjectName(idName(id));
  return widget;
}

void fill(QComboBox* box, const std::vector<std::string>& texts, int current) {
  // Clearing and refilling changes the current index on the way; no listener hears of it until the
  // wanted entry is set.
  const QSignalBlocker block(box);
  box->clear();
  for (const std::string& t : texts) box->addItem(fromStoredText(t));
  box->setCurrentIndex(current);
}

// Parallel to kBoxTexts and m_boxes: one index stands for the same box in all three, so a
// reordering has to touch both tables.
constexpr int kBoxIds[] = {kTrimBox, kAbsoluteBox, kOnlyWhenChangedBox, kCumulativeBox};
constexpr const char* kBoxTexts[] = {"T&rim Field", "Print at &Absolute Location", "Print &Only when Changed",
                                     "&Cumulative Summary"};

}  // namespace

AttributesDialog::AttributesDialog(AttributesEditor& editor, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_editor(editor), m_prompter(prompter) {
  setObjectName(QStringLiteral("DSNFLD"));
  setWindowTitle(fromStoredText(m_editor.caption()));

  // Upper half: type, format, decimals, width, the print options and the summarized field.
  auto* grid = new QGridLayout;
  m_types = numbered(new QComboBox(this), kTypeList);
  m_formats = numbered(new QComboBox(this), kFormatList);
  m_decimals = numbered(new QLineEdit(this), kDecimalsBox);
  m_decimals->setMaxLength(2);
  // Besides limiting what can be typed, the validator holds back editingFinished while the text is
  // not a complete number, so leaving an emptied box commits nothing by itself.
  m_decimals->setValidator(new QIntValidator(0, 99, m_decimals));
  m_width = numbered(new QLineEdit(this), kWidthBox);
  m_width->setMaxLength(3);
  m_width->setValidator(new QIntValidator(0, 999, m_width));
  const int digits = m_width->fontMetrics().horizontalAdvance(QStringLiteral("0000"));
  m_decimals->setFixedWidth(digits + 12);
  m_width->setFixedWidth(digits + 12);
  m_validDecimals = numbered(new QLabel(this), kValidDecimals);
  auto* validWidths = numbered(new QLabel(fromStoredText(m_editor.validWidthsText()), this), kValidWidths);
  validWidths->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_validDecimals->setFont(validWidths->font());
  // Room for the longest text from the start, so that the text can change without a new layout.
  m_validDecimals->setMinimumWidth(
      QFontMetrics(validWidths->font()).horizontalAdvance(QStringLiteral("0-18")));

  auto* typeLabel = new QLabel(QStringLiteral("&Type:"), this);
  typeLabel->setBuddy(m_types);
  auto* formatLabel = new QLabel(QStringLiteral("&Format:"), this);
  formatLabel->setBuddy(m_formats);
  auto* decimalsLabel = new QLabel(QStringLiteral("&Decimals:"), this);
  decimalsLabel->setBuddy(m_decimals);
  auto* widthLabel = new QLabel(QStringLiteral("&Width:"), this);
  widthLabel->setBuddy(m_width);
  grid->addWidget(typeLabel, 0, 0);
  grid->addWidget(m_types, 0, 1, 1, 2);
  grid->addWidget(formatLabel, 1, 0);
  grid->addWidget(m_formats, 1, 1, 1, 2);
  grid->addWidget(decimalsLabel, 2, 0);
  grid->addWidget(m_decimals, 2, 1);
  auto* validDecimalsRow = new QHBoxLayout;
  validDecimalsRow->addWidget(new QLabel(QStringLiteral("Valid Decimals:"), this));
  validDecimalsRow->addWidget(m_validDecimals);
  validDecimalsRow->addStretch();
  grid->addLayout(validDecimalsRow, 2, 2);
  grid->addWidget(widthLabel, 3, 0);
  grid->addWidget(m_width, 3, 1);
  auto* validWidthsRow = new QHBoxLayout;
  validWidthsRow->addWidget(new QLabel(QStringLiteral("Valid Widths:"), this));
  validWidthsRow->addWidget(validWidths);
  validWidthsRow->addStretch();
  grid->addLayout(validWidthsRow, 3, 2);

  auto* options = new QVBoxLayout;
  for (int i = 0; i < 4; ++i) {
    m_boxes[i] = numbered(new QCheckBox(QString::fromLatin1(kBoxTexts[i]), this), kBoxIds[i]);
    const int id = kBoxIds[i];
    // `id` is captured by value, since the loop variable is gone when the box is clicked. The test
    // of m_refreshing is needed because setChecked() in refresh() also emits toggled.
    connect(m_boxes[i], &QCheckBox::toggled, this, [this, id](bool on) {
      if (!m_refreshing) m_editor.setChecked(id, on);
    });
    options->addWidget(m_boxes[i]);
  }
  auto* summaryLabel = numbered(new QLabel(QStringLiteral("&Summarize Field:"), this), kSummaryLabel);
  m_summary = numbered(new QListWidget(this), kSummaryList);
  summaryLabel->setBuddy(m_summary);
  m_summary->setFixedHeight(m_summary->fontMetrics().lineSpacing() * 5 + 8);
  // Row numbers are later handed to chooseSummary() as they are, so the list must keep the order
  // of summaryChoices(). Filling it before currentRowChanged is connected keeps it from choosing
  // anything.
  for (const SummaryChoice& choice : m_editor.summaryChoices())
    m_summary->addItem(fromStoredText(choice.text));
  options->addWidget(summaryLabel);
  options->addWidget(m_summary);
  options->addStretch();

  auto* upper = new QHBoxLayout;
  upper->addLayout(grid);
  upper->addSpacing(16);
  upper->addLayout(options);

  // Lower half: the formula and the lists of names to insert into it.
  auto* lower = new QGridLayout;
  auto* formulaLabel =
      numbered(new QLabel(QStringLiteral("&Value of Calculated Field:"), this), kFormulaLabel);
  m_formula = numbered(new QLineEdit(this), kFormulaBox);
  m_formula->setMaxLength(kItemFormulaCapacity);
  formulaLabel->setBuddy(m_formula);
  auto* fieldsLabel = numbered(new QLabel(QStringLiteral("Field &Name"), this), kFieldNameLabel);
  m_fields = numbered(new QListWidget(this), kFieldNameList);
  fieldsLabel->setBuddy(m_fields);
  for (const std::string& name : m_editor.fieldNames()) m_fields->addItem(fromStoredText(name));
  auto* functionsLabel = numbered(new QLabel(QStringLiteral("F&unction"), this), kFunctionLabel);
  m_functions = numbered(new QListWidget(this), kFunctionList);
  functionsLabel->setBuddy(m_functions);
  for (const std::string& name : AttributesEditor::functionNames())
    m_functions->addItem(fromStoredText(name));
  const int listHeight = m_fields->fontMetrics().lineSpacing() * 7 + 8;
  m_fields->setFixedHeight(listHeight);
  m_functions->setFixedHeight(listHeight);
  auto* hint = numbered(
      new QLabel(QStringLiteral("Double-click a name, or press Ctrl+Enter, to insert it at the cursor."),
                 this),
      kInsertHint);
  lower->addWidget(formulaLabel, 0, 0, 1, 2);
  lower->addWidget(m_formula, 1, 0, 1, 2);
  lower->addWidget(fieldsLabel, 2, 0);
  lower->addWidget(functionsLabel, 2, 1);
  lower->addWidget(m_fields, 3, 0);
  lower->addWidget(m_functions, 3, 1);
  lower->addWidget(hint, 4, 0, 1, 2);

  auto* ok = numbered(new QPushButton(QStringLiteral("OK"), this), 1);
  ok->setDefault(true);
  auto* cancel = numbered(new QPushButton(QStringLiteral("Cancel"), this), 2);
  auto* help = numbered(new QPushButton(QStringLiteral("&Help..."), this), 1000);
  // Otherwise Help would become the default button on getting the focus, and Enter would open the
  // help instead of pressing OK.
  help->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &AttributesDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &AttributesDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  buttons->addStretch();

  auto* body = new QVBoxLayout;
  body->addLayout(upper);
  body->addSpacing(8);
  body->addLayout(lower);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(body);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  // The dialog keeps to the size its layout asks for, so it takes less room when controls are
  // hidden, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Which controls exist for this item: the rules are the editor's, stated by control number.
  for (QWidget* w : findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.startsWith(QLatin1String("id"))) {
      bool isNumber = false;
      const int id = name.mid(2).toInt(&isNumber);
      if (isNumber && !m_editor.controlShown(id)) w->hide();
    }
  }

  // `activated` comes from a choice by the user and not from setCurrentIndex(), so refresh() can
  // set the lists without being called again from here.
  connect(m_types, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    m_editor.chooseType(index);
    refresh();
  });
  connect(m_formats, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    m_editor.chooseFormat(index);
    refresh();
  });
  // Sent on Enter or on leaving the box and not at each key, so that the "1" of a "12" being typed
  // does not reach the editor as a width.
  connect(m_decimals, &QLineEdit::editingFinished, this, &AttributesDialog::commitNumbers);
  connect(m_width, &QLineEdit::editingFinished, this, &AttributesDialog::commitNumbers);
  connect(m_summary, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means that no entry is current, which is no choice to pass on.
    if (m_refreshing || row < 0) return;
    m_editor.chooseSummary(row);
    refresh();
  });
  // textEdited is not emitted for setText(), so a formula written by refresh() or insertFromList()
  // does not come back as typing.
  connect(m_formula, &QLineEdit::textEdited, this,
          [this](const QString& text) { m_editor.setFormula(toStoredText(text)); });
  connect(m_fields, &QListWidget::itemDoubleClicked, this, [this] { insertFromList(m_fields); });
  connect(m_functions, &QListWidget::itemDoubleClicked, this, [this] { insertFromList(m_functions); });
  m_fields->installEventFilter(this);
  m_functions->installEventFilter(this);

  refresh();
  // With one type there is nothing to choose in the type list: start in the formats.
  (m_editor.typeListEnabled() ? static_cast<QWidget*>(m_types) : m_formats)->setFocus();
}

void AttributesDialog::refresh() {
  // Stays set until the last control is filled: setting the boxes and the current row emits
  // signals, and disabling the decimals box while it has the focus can end its editing and call
  // commitNumbers().
  m_refreshing = true;
  m_types->setEnabled(m_editor.typeListEnabled());
  fill(m_types, m_editor.typeNames(), m_editor.typeIndex());
  fill(m_formats, m_editor.formatNames(), m_editor.formatIndex());
  m_decimals->setEnabled(m_editor.decimalsEnabled());
  m_decimals->setText(QString::number(m_editor.item().decimals));
  m_validDecimals->setText(QString::fromStdString(m_editor.validDecimalsText()));
  m_width->setText(QString::number(m_editor.width()));
  for (int i = 0; i < 4; ++i) m_boxes[i]->setChecked(m_editor.checked(kBoxIds[i]));
  if (m_summary->count() > 0) m_summary->setCurrentRow(m_editor.summaryIndex());
  const bool formula = m_editor.formulaEnabled();
  // Written only when it differs, because setText() moves the cursor to the end and clears the
  // undo history, which would disturb a formula in the middle of editing.
  if (toStoredText(m_formula->text()) != m_editor.formula())
    m_formula->setText(fromStoredText(m_editor.formula()));
  for (QWidget* w : {static_cast<QWidget*>(m_formula), static_cast<QWidget*>(m_fields),
                     static_cast<QWidget*>(m_functions)})
    w->setEnabled(formula);
  m_refreshing = false;
}

// Sends both numbers, whichever of them was edited, and then shows what the editor kept. A
// disabled decimals box is not sent, so its text cannot change the item. An empty box counts as 0,
// because toInt() gives 0 for it.
void AttributesDialog::commitNumbers() {
  if (m_refreshing) return;
  if (m_decimals->isEnabled()) m_editor.setDecimals(m_decimals->text().toInt());
  m_editor.setWidth(m_width->text().toInt());
  refresh();
}

// The row number is the index of the name in the editor, so both lists must stay in the order they
// were filled in. Nothing happens without a current row or while the formula is disabled.
void AttributesDialog::insertFromList(QListWidget* list) {
  const int row = list->currentRow();
  if (row < 0 || !m_formula->isEnabled()) return;
  const std::string text =
      list == m_fields ? m_editor.fieldInsertion(row) : AttributesEditor::functionInsertion(row);
  const size_t caret = m_editor.insert(static_cast<size_t>(m_formula->cursorPosition()), text);
  m_formula->setText(fromStoredText(m_editor.formula()));
  // Set after the text, since setText() leaves the cursor at the end; the next name then goes in
  // where the editor says this one stopped.
  m_formula->setCursorPosition(static_cast<int>(caret));
  m_formula->setFocus();
}

bool AttributesDialog::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_fields || watched == m_functions) && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers are tested by bit and not for equality, because Enter on the number pad brings
    // a keypad modifier along with Ctrl.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & Qt::ControlModifier)) {
      insertFromList(static_cast<QListWidget*>(watched));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void AttributesDialog::accept() {
  // Repeated here because a box left empty has not been committed. It comes before the editor's
  // own accept(), which then works with the final numbers and formula.
  commitNumbers();
  if (m_formula->isEnabled()) m_editor.setFormula(toStoredText(m_formula->text()));
  m_editor.accept(m_prompter);
  QDialog::accept();
}

// The edits are made in a local editor and `item` is not touched, so a cancelled dialog needs no
// undoing. The editor is declared before the dialog that works on it and is therefore destroyed
// after it.
std::optional<LayoutItem> runAttributesDialog(const LayoutItem& item, LayoutKind kind, int room,
                                              Workspace& ws, int layoutDatabase, const DatabaseRefs& refs,
                                              bool usDates, QWidget* parent) {
  AttributesEditor editor(item, kind, room, ws, layoutDatabase, refs, usDates);
  AttributesDialog dialog(editor, ws.prompter(), parent);
  QObject::connect(&dialog, &AttributesDialog::helpRequested, &dialog,
                   [](int topic) { HelpWindow::shared()->showTopic(topic); });
  if (DialogRunner::run(&dialog) != QDialog::Accepted) return std::nullopt;
  return editor.item();
}

}  // namespace qb::ui
