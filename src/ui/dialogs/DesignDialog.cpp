/*
 * Lets the user edit a database's field rows and hands them to saveDesign. The DesignEditor holds
 * the rows; m_row says which one the boxes stand for, and the list, the painted grid and the boxes
 * show its contents. A change of row comes through the list's currentRowChanged, which commits the
 * boxes, moves m_row and fills them again with showRow. Input flows the other way through the
 * commit and chosen methods, which give the editor the value and show what it made of it. The
 * boxes must be committed before m_row changes or rows shift, because they carry no row number
 * themselves.
 */
#include "ui/dialogs/DesignDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <array>

#include "core/database/Database.h"
#include "core/database/Workspace.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/ProgressDialog.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {
namespace {

// The grid's columns in characters of the fixed font (text plus a blank on either side).
constexpr std::array<int, 5> kColumnChars = {12, 6, 20, 5, 7};
const std::array<QString, 5>& columnHeadings() {
  static const std::array<QString, 5> headings = {QStringLiteral("Field Name"), QStringLiteral("Type"),
                                                  QStringLiteral("Format"), QStringLiteral("Dec"),
                                                  QStringLiteral("Width")};
  return headings;
}

QFont fixedFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

// List items and grid lines both take their height from here, which keeps a field number level
// with its row in the grid. A font with a line spacing of 15 gives rows of 19 pixels.
int rowHeightOf(const QFont& font) { return QFontMetrics(font).lineSpacing() + 4; }

QPushButton* makeButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QStringLiteral("id%1").arg(id));
  // Push buttons in a QDialog are auto-default; left so, Insert or Delete would answer Return once
  // focused, in place of OK.
  button->setAutoDefault(false);
  return button;
}

QLabel* makeLabel(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  if (buddy) label->setBuddy(buddy);
  return label;
}

}  // namespace

// The 16 rows of the design beside the Field # list, drawn on the fixed font's cells with a
// heading line above them. A click selects the row; the wheel scrolls the list.
class DesignGrid : public QWidget {
 public:
  DesignGrid(DesignDialog& dialog, int listFrame, QWidget* parent)
      : QWidget(parent), m_dialog(dialog), m_listFrame(listFrame) {
    setObjectName(QStringLiteral("id109"));
    setFont(fixedFont());
    const QFontMetrics metrics(font());
    m_char = metrics.horizontalAdvance(QLatin1Char('M'));
    m_row = rowHeightOf(font());
    int chars = 0;
    for (int c : kColumnChars) chars += c;
    // The columns add up to 50 characters, plus one pixel for the right border. In height there
    // are 17 lines, heading included, and the list's frame twice, so that the grid ends level with
    // the list.
    setFixedSize(chars * m_char + 1, m_row * (DesignDialog::kGridRows + 1) + 2 * m_listFrame);
    // A click here leaves the focus where it was, so no editingFinished fires and the row change
    // itself has to commit the boxes.
    setFocusPolicy(Qt::NoFocus);
  }

  int rowHeight() const { return m_row; }
  // The list row shown on the grid's line at `y`, or -1.
  int lineAt(int y) const {
    const int line = (y - m_row - m_listFrame) / m_row;
    return y >= m_row + m_listFrame && line < DesignDialog::kGridRows ? line : -1;
  }
  std::function<void(int)> onLineClicked;
  std::function<void(int)> onWheel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.base());
    p.fillRect(QRect(0, 0, width(), m_row), pal.window());
    p.setPen(pal.text().color());
    int x = 0;
    for (size_t c = 0; c < kColumnChars.size(); ++c) {
      const int w = kColumnChars[c] * m_char;
      p.drawText(QRect(x + m_char, 0, w - m_char, m_row), Qt::AlignLeft | Qt::AlignVCenter,
                 columnHeadings()[c]);
      x += w;
    }
    // Rows are read from the dialog at every paint, so no copy is kept here that could fall out of
    // step; a change needs only an update().
    const int first = m_dialog.firstVisibleRow();
    for (int line = 0; line < DesignDialog::kGridRows; ++line) {
      const int top = m_row + m_listFrame + line * m_row;
      const bool selected = first + line == m_dialog.selectedRow();
      if (selected) p.fillRect(QRect(0, top, width(), m_row), pal.highlight());
      p.setPen(selected ? pal.highlightedText().color() : pal.text().color());
      x = 0;
      for (size_t c = 0; c < kColumnChars.size(); ++c) {
        const int w = kColumnChars[c] * m_char;
        // Numbers stand right-aligned, texts left-aligned.
        const Qt::Alignment align = (c >= 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        // One character stays free at both ends of a cell: the 12 characters of the name column
        // leave 10 for text.
        p.drawText(QRect(x + m_char, top, w - 2 * m_char, m_row), align,
                   m_dialog.gridText(line, static_cast<int>(c)));
        x += w;
      }
    }
    p.setPen(pal.mid().color());
    // One line more than there are rows: the first closes the heading, the last the bottom row.
    for (int line = 0; line <= DesignDialog::kGridRows; ++line) {
      const int y = m_row + m_listFrame + line * m_row - 1;
      p.drawLine(0, y, width(), y);
    }
    x = 0;
    for (size_t c = 0; c + 1 < kColumnChars.size(); ++c) {
      x += kColumnChars[c] * m_char;
      p.drawLine(x, 0, x, height());
    }
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mousePressEvent(QMouseEvent* event) override {
    const int line = lineAt(static_cast<int>(event->position().y()));
    if (line >= 0 && onLineClicked) onLineClicked(line);
  }
  void wheelEvent(QWheelEvent* event) override {
    if (onWheel) onWheel(event->angleDelta().y());
  }

 private:
  DesignDialog& m_dialog;
  int m_listFrame;
  int m_char = 8;
  int m_row = 16;
};

// The slot must hold a Database, as it is dereferenced for the editor and the caption;
// runDesignDialog checks this beforehand. The first row is shown at the very end, when all the
// boxes that showRow fills exist.
DesignDialog::DesignDialog(Workspace& ws, int slot, bool usDates, QWidget* parent)
    : QDialog(parent), m_ws(ws), m_slot(slot), m_editor(*ws.database(slot), usDates, ws.prompter()) {
  setObjectName(QStringLiteral("DSNBASE"));
  setWindowTitle(QString::fromLatin1(kDesigningDatabaseCaption) + fromStoredText(ws.database(slot)->name));

  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("id101"));
  m_list->setFont(fixedFont());
  m_list->setUniformItemSizes(true);
  m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Scrolling by item makes the scroll bar's value a count of rows, which the wheel handler and
  // firstVisibleRow rely on.
  m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  const int rowHeight = rowHeightOf(fixedFont());
  for (int n = 1; n <= kDesignRows; ++n) {
    auto* item = new QListWidgetItem(QStringLiteral("%1").arg(n, 3), m_list);
    item->setSizeHint(QSize(QFontMetrics(fixedFont()).horizontalAdvance(QStringLiteral("000")), rowHeight));
  }
  const int frame = m_list->frameWidth();
  m_list->setFixedHeight(rowHeight * kGridRows + 2 * frame);
  m_list->setFixedWidth(QFontMetrics(fixedFont()).horizontalAdvance(QStringLiteral("0000")) + 2 * frame +
                        m_list->verticalScrollBar()->sizeHint().width() + 8);

  m_grid = new DesignGrid(*this, frame, this);
  m_grid->onLineClicked = [this](int line) { selectRow(firstVisibleRow() + line); };
  m_grid->onWheel = [this](int delta) {
    QScrollBar* bar = m_list->verticalScrollBar();
    // A wheel notch of 120 moves three rows; a positive delta scrolls toward row 1, and the bar
    // keeps the value within its range.
    bar->setValue(bar->value() - delta / 40);
  };
  connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refreshGrid(); });
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0 || row + 1 == m_row) return;
    // The boxes still hold the old row's input here, so it must reach the editor before m_row
    // moves on.
    commitAll();
    m_row = row + 1;
    showRow();
  });

  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("id102"));
  m_name->setMaxLength(FieldDef::kNameCapacity);
  m_type = new QComboBox(this);
  m_type->setObjectName(QStringLiteral("id103"));
  // Type numbers count from 1 and the box from 0: showRow selects r.type - 1 and typeChosen passes
  // index + 1, so the entries have to stand in the order of the type numbers.
  for (FieldType type : kDesignTypes) m_type->addItem(fromStoredText(typeName(type)));
  m_format = new QComboBox(this);
  m_format->setObjectName(QStringLiteral("id104"));
  m_format->setMinimumContentsLength(18);
  m_decimals = new QLineEdit(this);
  m_decimals->setObjectName(QStringLiteral("id105"));
  m_width = new QLineEdit(this);
  m_width->setObjectName(QStringLiteral("id106"));
  for (QLineEdit* box : {m_decimals, m_width}) {
    box->setMaxLength(2);
    box->setValidator(new QIntValidator(0, 99, box));
    box->setFixedWidth(QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("0000")) + 12);
  }
  m_name->setMinimumWidth(QFontMetrics(m_name->font()).horizontalAdvance(QStringLiteral("MMMMMMMMMM")) / 2 +
                          40);
  m_validDecimals = new QLabel(this);
  m_validDecimals->setObjectName(QStringLiteral("id107"));
  m_validWidths = new QLabel(this);
  m_validWidths->setObjectName(QStringLiteral("id108"));
  for (QLabel* label : {m_validDecimals, m_validWidths}) {
    label->setFont(fixedFont());
    label->setMinimumWidth(QFontMetrics(fixedFont()).horizontalAdvance(QStringLiteral(" 1-76 ")));
  }
  connect(m_name, &QLineEdit::editingFinished, this, &DesignDialog::commitName);
  connect(m_decimals, &QLineEdit::editingFinished, this, &DesignDialog::commitNumbers);
  connect(m_width, &QLineEdit::editingFinished, this, &DesignDialog::commitNumbers);
  // The activated signal fires for the user's choices only, not for setCurrentIndex or clear, so
  // showRow can refill both boxes without writing back to the editor.
  connect(m_type, &QComboBox::activated, this, &DesignDialog::typeChosen);
  connect(m_format, &QComboBox::activated, this, &DesignDialog::formatChosen);
  // The combo boxes are left out: there Up and Down go on changing the choice.
  for (QWidget* box :
       {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_decimals), static_cast<QWidget*>(m_width)})
    box->installEventFilter(this);

  auto* insert = makeButton(QStringLiteral("&Insert"), 322, this);
  auto* remove = makeButton(QStringLiteral("&Delete"), 323, this);
  auto* ok = makeButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = makeButton(QStringLiteral("Cancel"), 2, this);
  auto* help = makeButton(QStringLiteral("&Help..."), 1000, this);
  connect(insert, &QPushButton::clicked, this, &DesignDialog::insertRow);
  connect(remove, &QPushButton::clicked, this, &DesignDialog::deleteRow);
  connect(ok, &QPushButton::clicked, this, &DesignDialog::okPressed);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });

  // Field # list and grid side by side under their headings; the row's boxes below; the buttons
  // on the right.
  auto* listColumn = new QVBoxLayout;
  listColumn->setSpacing(0);
  auto* listHeading = new QLabel(QStringLiteral("Field #"), this);
  // As high as the grid's own heading line; with the spacing of 0, list and grid begin their rows
  // at the same height.
  listHeading->setFixedHeight(m_grid->rowHeight());
  listHeading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  listColumn->addWidget(listHeading);
  listColumn->addWidget(m_list);
  listColumn->addStretch();
  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  top->addLayout(listColumn);
  top->addWidget(m_grid, 0, Qt::AlignTop);

  auto* boxes = new QGridLayout;
  boxes->addWidget(makeLabel(QStringLiteral("Field &Name:"), m_name, this), 0, 0);
  boxes->addWidget(m_name, 1, 0);
  boxes->addWidget(makeLabel(QStringLiteral("&Type:"), m_type, this), 0, 1);
  boxes->addWidget(m_type, 1, 1);
  boxes->addWidget(makeLabel(QStringLiteral("&Format:"), m_format, this), 0, 2);
  boxes->addWidget(m_format, 1, 2);
  boxes->addWidget(makeLabel(QStringLiteral("De&cimals:"), m_decimals, this), 0, 3);
  boxes->addWidget(m_decimals, 1, 3);
  boxes->addWidget(makeLabel(QStringLiteral("&Width:"), m_width, this), 0, 4);
  boxes->addWidget(m_width, 1, 4);
  auto* valid = new QHBoxLayout;
  valid->addWidget(new QLabel(QStringLiteral("Valid Decimals:"), this));
  valid->addWidget(m_validDecimals);
  valid->addSpacing(16);
  valid->addWidget(new QLabel(QStringLiteral("Valid Widths:"), this));
  valid->addWidget(m_validWidths);
  valid->addStretch();
  boxes->addLayout(valid, 2, 0, 1, 5);

  auto* left = new QVBoxLayout;
  left->addLayout(top);
  left->addLayout(boxes);
  auto* buttons = new QVBoxLayout;
  buttons->addSpacing(m_grid->rowHeight());
  for (QPushButton* b : {insert, remove}) buttons->addWidget(b);
  buttons->addSpacing(16);
  for (QPushButton* b : {ok, cancel, help}) buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // m_row is 1 already, so the row handler returns at once and showRow has to be called directly.
  m_list->setCurrentRow(0);
  showRow();
  m_list->setFocus();
}

DesignDialog::~DesignDialog() = default;

int DesignDialog::firstVisibleRow() const {
  // The item at the top of the viewport, counted from 1. Where no item is found there, the scroll
  // bar's value serves: a value of 5 means row 6 is first.
  const QModelIndex index = m_list->indexAt(QPoint(1, 1));
  return index.isValid() ? index.row() + 1 : m_list->verticalScrollBar()->value() + 1;
}

QString DesignDialog::gridText(int line, int column) const {
  const int n = firstVisibleRow() + line;
  if (n < 1 || n > kDesignRows) return {};
  const DesignRowText text = m_editor.rowText(n);
  const std::array<const std::string*, 5> texts = {&text.name, &text.type, &text.format, &text.decimals,
                                                   &text.width};
  return column >= 0 && column < 5 ? fromStoredText(*texts[static_cast<size_t>(column)]) : QString();
}

void DesignDialog::selectRow(int row) {
  if (row < 1 || row > kDesignRows) return;
  // Goes through the list, whose currentRowChanged does the committing and showing; m_row isn't
  // set here.
  m_list->setCurrentRow(row - 1);
}

// Shows the selected row in the boxes: a row not in use offers only its name.
void DesignDialog::showRow() {
  const DesignEditorRow& r = m_editor.row(m_row);
  m_name->setText(fromStoredText(r.name));
  m_type->setEnabled(r.inUse());
  m_type->setCurrentIndex(r.inUse() ? r.type - 1 : -1);
  m_format->clear();
  for (const std::string& name : m_editor.formatNames(m_row)) m_format->addItem(fromStoredText(name));
  m_format->setEnabled(r.inUse());
  m_format->setCurrentIndex(r.inUse() ? r.format - 1 : -1);
  const bool decimals = m_editor.decimalsEditable(m_row);
  m_decimals->setEnabled(decimals);
  // Depends on the row being in use, not on the box being enabled: decimals that can't be edited
  // are still shown.
  m_decimals->setText(r.inUse() ? QString::number(r.decimals) : QString());
  m_width->setEnabled(m_editor.widthEditable(m_row));
  m_width->setText(r.inUse() ? QString::number(r.width) : QString());
  m_validDecimals->setText(fromStoredText(m_editor.validDecimalsText(m_row)));
  m_validWidths->setText(fromStoredText(m_editor.validWidthsText(m_row)));
  refreshGrid();
}

void DesignDialog::refreshGrid() { m_grid->update(); }

// The name box lost the focus: the editor applies the name rules (which may ask for another
// name, clear the row or move a field here). A prompt taking the focus does not commit again.
void DesignDialog::commitName() {
  if (m_committing) return;
  const std::string typed = toStoredText(m_name->text());
  // An unchanged name ends here, so leaving the box, a row change and OK can all call this without
  // running the name rules or refilling the boxes again.
  if (typed == m_editor.row(m_row).name) return;
  m_committing = true;
  const int row = m_editor.setName(m_row, typed);
  m_committing = false;
  if (row != m_row) {
    // m_row moves first and the list follows with its signals blocked, so the row handler doesn't
    // take this for a selection by the user and commit the boxes, which still show the old row.
    m_row = row;
    const QSignalBlocker block(m_list);
    m_list->setCurrentRow(row - 1);
  }
  showRow();
}

void DesignDialog::commitNumbers() {
  // setName may be waiting on a prompt; the row these numbers belong to isn't settled until it
  // returns.
  if (m_committing) return;
  const DesignEditorRow& r = m_editor.row(m_row);
  if (!r.inUse()) return;
  // Disabled, empty or unchanged boxes are skipped: with 2 in both the box and the row,
  // setDecimals isn't called.
  if (m_decimals->isEnabled() && !m_decimals->text().isEmpty() && m_decimals->text().toInt() != r.decimals)
    m_editor.setDecimals(m_row, m_decimals->text().toInt());
  if (m_width->isEnabled() && !m_width->text().isEmpty() && m_width->text().toInt() != r.width)
    m_editor.setWidth(m_row, m_width->text().toInt());
  // A box left empty shows the row's value again; a refused value shows what the row took.
  showRow();
}

void DesignDialog::commitAll() {
  // The name goes first: it can move the field to another row, and commitNumbers must work on the
  // m_row that results.
  commitName();
  commitNumbers();
}

void DesignDialog::typeChosen(int index) {
  // The first entry, index 0, is type 1. The formats and valid ranges are refilled to suit, but
  // only when setType reports true.
  if (m_editor.setType(m_row, index + 1)) showRow();
}

void DesignDialog::formatChosen(int index) {
  if (m_editor.setFormat(m_row, index + 1)) showRow();
}

void DesignDialog::insertRow() {
  // Pending input is committed before the editor changes its rows, as afterwards m_row may stand
  // for a different field.
  commitAll();
  m_editor.insertRow(m_row);
  showRow();
}

void DesignDialog::deleteRow() {
  commitAll();
  m_editor.deleteRow(m_row);
  showRow();
}

void DesignDialog::okPressed() {
  commitAll();
  // Passed to saveDesign to run its jobs. Slot 0 tells the two kinds apart, and only the
  // conversion touches m_reopened.
  const JobRunner runJob = [this](const std::string& title, const std::function<JobResult(JobHost&)>& job) {
    // While the temporary Database stands in slot 0 the records are being converted; after the
    // swap the reopened Database's indexes are rebuilt.
    JobOpening opening{JobKind::Redesign, 0, m_slot, {}};
    if (m_ws.database(0)) {
      // Once the conversion has ended, saveDesign puts the new files in place and reopens.
      m_reopened = true;
    } else {
      // The slot may be empty here, and indexes count from 1; without an index the name stays
      // empty.
      const Database* db = m_ws.database(m_slot);
      const int indexes = db ? db->indexCount() : 0;
      opening = JobOpening{JobKind::Reindex, 1, indexes,
                           indexes > 0 ? fromStoredText(db->index(1).name) : QString()};
    }
    const int result = ProgressDialog::runJob(
        opening, fromStoredText(title), [&job](ProgressDialog& host) { return job(host); }, this);
    // m_reopened was set before the job ran, so a conversion that didn't complete takes it back; a
    // cancelled rebuild leaves it alone, the records having been converted by then.
    if (opening.kind == JobKind::Redesign && result != static_cast<int>(JobResult::Completed))
      m_reopened = false;
    return result == static_cast<int>(JobResult::Completed) ? JobResult::Completed : JobResult::Cancelled;
  };
  switch (saveDesign(m_ws, m_slot, m_editor.designRows(), runJob)) {
    case SaveResult::Ok:
      accept();
      break;
    case SaveResult::Cancel:
      reject();
      break;
    case SaveResult::Stay:
      m_list->setFocus();
      break;
  }
}

// Return in a box commits it and moves on instead of pressing OK; Up and Down commit it and go
// to the row above or below, staying in the same box, so a design can be typed row after row
// without leaving the keyboard.
bool DesignDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier) {
      // On the first or last row selectRow may do nothing, so this is then the only commit;
      // otherwise the row handler commits once more and finds nothing changed.
      commitAll();
      selectRow(m_row + (key->key() == Qt::Key_Down ? 1 : -1));
      // The same box may be disabled in the new row, as decimals can be; the name box is the
      // fallback because showRow never disables it.
      if (auto* box = qobject_cast<QLineEdit*>(watched); box && box->isEnabled()) {
        box->setFocus();
        box->selectAll();
      } else {
        m_name->setFocus();
        m_name->selectAll();
      }
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (watched == m_name)
        commitName();
      else
        commitNumbers();
      // Comes after the commit: a first name can put the row in use and enable the type box, which
      // focusNextChild would otherwise skip.
      focusNextChild();
      // Consumed, or the dialog would go on to press its default button, OK.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

DesignOutcome runDesignDialog(Workspace& ws, int slot, bool usDates, QWidget* parent) {
  // The constructor dereferences the slot's Database, so an empty slot has to end here.
  if (!ws.database(slot)) return DesignOutcome::Cancelled;
  DesignDialog dialog(ws, slot, usDates, parent);
  QObject::connect(&dialog, &DesignDialog::helpRequested,
                   [](int topic) { HelpWindow::shared()->showTopic(topic); });
  if (DialogRunner::run(&dialog) != QDialog::Accepted) return DesignOutcome::Cancelled;
  return dialog.reopened() ? DesignOutcome::Reopened : DesignOutcome::Saved;
}

}  // namespace qb::ui
