/*
 * Shows a form, report or label layout as a grid of character cells and lets the user edit it with
 * keys, mouse and menu commands. Edits go through the LayoutEditor, which is built over m_layout
 * and holds the caret; this window turns events into editor calls and paints m_layout. After an
 * edit, changed() refreshes the scroll ranges, brings the caret into view, repaints and updates
 * the frame's menus and status. Columns count from 0, while lines and item slots count from 1,
 * with slot 0 meaning no item. The window refuses to close until finish() permits it, which
 * happens on Abort or a successful save.
 */
#include "ui/layout/DesignWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "core/config/ProgramMode.h"
#include "core/config/ProgramSettings.h"
#include "core/database/Database.h"
#include "core/database/Workspace.h"
#include "core/layout/FormLayout.h"
#include "core/layout/LayoutFile.h"
#include "core/layout/PrintJob.h"
#include "ui/dialogs/AttributesDialog.h"
#include "ui/dialogs/ConditionsDialog.h"
#include "ui/layout/LinesDialog.h"
#include "ui/printing/PrintOptionsDialog.h"
#include "ui/settings/LabelOptionsDialog.h"
#include "ui/settings/ReportOptionsDialog.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/UiPrompter.h"
#include "ui/window/DatabaseWindow.h"
#include "ui/window/FieldsDialog.h"
#include "ui/window/PrintCommands.h"
#include "ui/window/TableView.h"
#include "ui/window/WindowRegistry.h"

namespace qb::ui {

namespace {

constexpr int kLineTypeColumn = 17;  // characters of a report's line-type names
constexpr int kCaretWidth = 2;
constexpr int kFrameGap = 4;  // pixels between the frame and the text

void showHelp(int topic) { HelpWindow::shared()->showTopic(topic); }

// The key table of the designer; nothing for a key that types a character (or is no key of it).
std::optional<DesignKey> designKey(int key, Qt::KeyboardModifiers modifiers) {
  // Ctrl matters only for the movement keys: Insert, Delete, Backspace and Enter give the same
  // DesignKey with or without it.
  const bool ctrl = modifiers & Qt::ControlModifier;
  switch (key) {
    case Qt::Key_Left:
      return ctrl ? DesignKey::CtrlLeft : DesignKey::Left;
    case Qt::Key_Right:
      return ctrl ? DesignKey::CtrlRight : DesignKey::Right;
    case Qt::Key_Up:
      return ctrl ? DesignKey::CtrlUp : DesignKey::Up;
    case Qt::Key_Down:
      return ctrl ? DesignKey::CtrlDown : DesignKey::Down;
    case Qt::Key_Home:
      return ctrl ? DesignKey::CtrlHome : DesignKey::Home;
    case Qt::Key_End:
      return ctrl ? DesignKey::CtrlEnd : DesignKey::End;
    case Qt::Key_PageUp:
      return ctrl ? DesignKey::CtrlPageUp : DesignKey::PageUp;
    case Qt::Key_PageDown:
      return ctrl ? DesignKey::CtrlPageDown : DesignKey::PageDown;
    // Shift+Tab may arrive as Key_Tab with Shift or as Key_Backtab, so both lead to BackTab.
    case Qt::Key_Tab:
      return (modifiers & Qt::ShiftModifier) ? DesignKey::BackTab : DesignKey::Tab;
    case Qt::Key_Backtab:
      return DesignKey::BackTab;
    case Qt::Key_Insert:
      return DesignKey::Insert;
    case Qt::Key_Delete:
      return DesignKey::Delete;
    case Qt::Key_Backspace:
      return DesignKey::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return DesignKey::Enter;
    default:
      return std::nullopt;
  }
}

}  // namespace

// The editor is created before the scroll bars are touched, because updateScrollBars() and
// scrollContentsBy() both call it. The cell sizes must also be set before the final
// updateScrollBars(), which divides by them.
DesignWindow::DesignWindow(AppFrame& frame, Workspace& ws, const ProgramSettings& settings, int database,
                           const Layout& layout, const QString& path)
    : m_frame(frame), m_ws(ws), m_settings(settings), m_database(database), m_layout(layout), m_path(path) {
  m_editor = std::make_unique<LayoutEditor>(ws, database, m_layout, ws.prompter());
  setObjectName(QStringLiteral("dsnwnd"));
  // Typing is read from key events, so input method composition is switched off for this widget.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends move events only while a button is down, and showHover() would
  // never run for a plain hover.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  setFont(cellFont());
  viewport()->setFont(cellFont());
  const QFontMetrics fm(cellFont());
  // The width is averaged over ten letters so that a fractional advance is rounded once: 84 pixels
  // for ten gives 8.4, so a cell is 8 wide. The minimum of 1 keeps the later divisions valid.
  m_cellWidth =
      std::max(1, qRound(QFontMetricsF(cellFont()).horizontalAdvance(QString(10, QLatin1Char('M'))) / 10));
  // The three extra pixels leave room around the glyphs: text starts one pixel below the top of
  // the cell, and an item's box ends one pixel short of the next line.
  m_cellHeight = fm.height() + 3;
  m_ascent = fm.ascent();
  // These two remember what the menus were last built for, so changed() rebuilds them only when
  // the item at the caret or the number of lines differs.
  m_lastItemAtCaret = m_editor->itemAtCaret();
  m_lastLineCount = m_layout.lineCount;
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
  updateScrollBars();
}

DesignWindow::~DesignWindow() = default;

void DesignWindow::showAsSubWindow(QMdiSubWindow* window) {
  m_sub = window;
  if (!window) return;
  // The designer fills the client area until Save or Abort: a restore or minimize from its
  // buttons or system menu is undone, so it is never moved or sized either.
  connect(window, &QMdiSubWindow::windowStateChanged, this, [window](Qt::WindowStates, Qt::WindowStates now) {
    // The zero timer waits until Qt has finished the current state change before maximizing again.
    // Passing the window as context drops the call if the window is destroyed first.
    if (!(now & Qt::WindowMaximized)) QTimer::singleShot(0, window, [window] { window->showMaximized(); });
  });
  if (QMdiArea* area = window->mdiArea()) {
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
      if (active == m_sub) activated();
    });
    // If the window was already active before the connection was made, no signal will follow, so
    // the activation is done here.
    if (area->activeSubWindow() == window) activated();
  }
  setFocus();
}

void DesignWindow::activated() {
  // The designed Database is the active one while the designer is; the frame shows the design
  // mode of the kind with its menu.
  m_ws.activeDatabase = m_database;
  m_frame.takeChildState(designModeOf(m_layout.kind), m_frame.viewKind());
  setFocus();
}

bool DesignWindow::isActiveChild() const { return m_frame.activeChild() == this; }

// --- Geometry ---------------------------------------------------------------------------------------

int DesignWindow::textLeft() const {
  // Left margin of one and a half cells, plus the line-type column in a report. With 8-pixel cells
  // this is 12 for a form or label and 12 + 17 * 8 = 148 for a report.
  return m_cellWidth * 3 / 2 + (m_layout.kind == LayoutKind::Report ? kLineTypeColumn * m_cellWidth : 0);
}

int DesignWindow::firstColumn() const { return horizontalScrollBar()->value(); }

int DesignWindow::firstLine() const { return verticalScrollBar()->value() + 1; }

int DesignWindow::visibleColumns() const {
  // Counts whole columns and keeps one cell free at the right: a viewport 800 wide with text at 12
  // and 8-pixel cells holds (800 - 12 - 8) / 8 = 97. The result is at least 1, even in a tiny
  // window.
  return std::max(1, (viewport()->width() - textLeft() - m_cellWidth) / m_cellWidth);
}

int DesignWindow::visibleLines() const {
  // Nearly one cell of height is set aside: 400 pixels with 18-pixel cells give 383 / 18 = 21
  // lines.
  return std::max(1, (viewport()->height() - m_cellHeight + 1) / m_cellHeight);
}

QPoint DesignWindow::cellPosition(int column, int line) const {
  // The result is relative to the scrolled view, so a cell left of or above it gets a position
  // before the text origin. Painting relies on this for items that begin outside the view.
  return {textLeft() + (column - firstColumn()) * m_cellWidth,
          topMargin() + (line - firstLine()) * m_cellHeight};
}

QPoint DesignWindow::cellAt(const QPoint& pos) const {
  // Integer division rounds toward zero, so a point just left of the text would otherwise count as
  // the first visible column. With text at 12 and 8-pixel cells, x = 10 gives -2 / 8 = 0, and the
  // extra 1 makes it the column before. Lines work the same way.
  const int column = firstColumn() + (pos.x() - textLeft()) / m_cellWidth - (pos.x() < textLeft() ? 1 : 0);
  const int line = firstLine() + (pos.y() - topMargin()) / m_cellHeight - (pos.y() < topMargin() ? 1 : 0);
  // Clamping keeps a drag or click outside the design on its nearest edge. The inner max calls
  // keep the upper bound from falling below the lower one when the layout has no width or lines.
  return {std::clamp(column, 0, std::max(0, m_layout.width - 1)),
          std::clamp(line, 1, std::max(1, int(m_layout.lineCount)))};
}

void DesignWindow::updateScrollBars() {
  horizontalScrollBar()->setRange(0, std::max(0, m_layout.width - visibleColumns()));
  horizontalScrollBar()->setPageStep(visibleColumns());
  verticalScrollBar()->setRange(0, std::max(0, m_layout.lineCount - visibleLines()));
  verticalScrollBar()->setPageStep(visibleLines());
  const int first = firstLine();
  m_editor->setView(visibleLines(), first, std::min<int>(m_layout.lineCount, first + visibleLines() - 1));
}

// Scrolls just far enough to show the caret: column 100 with 80 visible sets the bar to 21, so
// columns 21 to 100 show. The ranges must be current, since setValue() limits the value to them;
// changed() therefore calls updateScrollBars() first.
void DesignWindow::ensureCaretVisible() {
  const int column = m_editor->caretColumn();
  const int line = m_editor->caretLine();
  QScrollBar* h = horizontalScrollBar();
  if (column < h->value()) h->setValue(column);
  if (column >= h->value() + visibleColumns()) h->setValue(column - visibleColumns() + 1);
  QScrollBar* v = verticalScrollBar();
  if (line < firstLine()) v->setValue(line - 1);
  if (line >= firstLine() + visibleLines()) v->setValue(line - visibleLines());
}

void DesignWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

// Runs when a scroll bar moves. The editor is told the new range of lines here, as a scroll need
// not pass through updateScrollBars(), and the whole viewport is repainted rather than shifted.
void DesignWindow::scrollContentsBy(int, int) {
  const int first = firstLine();
  m_editor->setView(visibleLines(), first, std::min<int>(m_layout.lineCount, first + visibleLines() - 1));
  viewport()->update();
}

// --- Painting ---------------------------------------------------------------------------------------

void DesignWindow::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setFont(cellFont());
  const QPalette& pal = palette();
  p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
  const int first = firstLine();
  // One line and one column more than the fully visible ones are painted, so that cells cut off by
  // the edge are not left blank.
  const int last = std::min<int>(m_layout.lineCount, first + visibleLines());
  const int left = firstColumn();
  const int columns = std::min<int>(m_layout.width - left, visibleColumns() + 1);
  const int x0 = textLeft();
  auto lineTop = [&](int line) { return topMargin() + (line - first) * m_cellHeight; };

  // The frame around the design area (the lines in view, the width to its end), clear of the
  // text by a few pixels.
  p.setPen(pal.color(QPalette::Text));
  const int right = x0 + (m_layout.width - left) * m_cellWidth;
  const int frameTop = lineTop(first) - kFrameGap;
  p.drawRect(QRect(x0 - kFrameGap, frameTop, right - x0 + 2 * kFrameGap,
                   (last - first + 1) * m_cellHeight + 2 * kFrameGap - 1)
                 .adjusted(0, 0, -1, -1));

  for (int line = first; line <= last; ++line) {
    const int top = lineTop(line);
    const int baseline = top + 1 + m_ascent;
    if (m_layout.kind == LayoutKind::Report) {
      const std::string name = lineTypeName(m_ws, m_layout.refs, m_layout.lineType(line));
      p.setPen(pal.color(QPalette::Text));
      p.drawText(m_cellWidth / 2, baseline, fromStoredText(name.substr(0, kLineTypeColumn)));
    }
    const std::string& text = m_layout.line(line);
    // A line's text may be shorter than the horizontal scroll position, and substr() throws when
    // it starts beyond the end.
    if (left < static_cast<int>(text.size())) {
      p.setPen(pal.color(QPalette::Text));
      p.drawText(
          x0, baseline,
          fromStoredText(text.substr(static_cast<size_t>(left), static_cast<size_t>(std::max(0, columns)))));
    }
  }

  // The items: their names in inverted boxes as wide as they print; the one at the caret in the
  // selection colour.
  const int selected = m_editor->itemAtCaret();
  // Items partly scrolled off to the left begin before x0, and the clip keeps their boxes off the
  // line-type names. An item at column 2 with column 5 first starts three cells too far left. The
  // clip stays in force for the caret below.
  p.setClipRect(QRect(x0, 0, viewport()->width() - x0, viewport()->height()));
  for (int s = 1; s <= m_layout.usedSlots(); ++s) {
    const LayoutItem& item = m_layout.item(s);
    // Code 0 marks an empty slot.
    if (item.code == 0 || item.line < first || item.line > last) continue;
    const QPoint at = cellPosition(item.column, item.line);
    const QRect box(at.x(), at.y(), item.displayWidth * m_cellWidth, m_cellHeight - 1);
    const bool isSelected = s == selected;
    p.fillRect(box, pal.color(isSelected ? QPalette::Highlight : QPalette::Text));
    p.setPen(pal.color(isSelected ? QPalette::HighlightedText : QPalette::Base));
    // The name is cut or padded to the printed width: "Amount" becomes "Amou" at width 4 and gains
    // four spaces at width 10.
    std::string name = item.name.substr(0, item.displayWidth);
    name.resize(item.displayWidth, ' ');
    p.drawText(at.x(), at.y() + 1 + m_ascent, fromStoredText(name));
  }

  // The caret: two pixels wide and one character high, inverting what it stands on.
  if (hasFocus() || isActiveChild()) {
    const QPoint at = cellPosition(m_editor->caretColumn(), m_editor->caretLine());
    // XOR with white inverts the colours beneath, so the caret shows on plain text, on item boxes
    // and on the selected item alike.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(at.x(), at.y() + 1, kCaretWidth, m_cellHeight - 3), Qt::white);
  }
}

// --- Keys and mouse ----------------------------------------------------------------------------

bool DesignWindow::focusNextPrevChild(bool) { return false; }  // Tab moves between items

void DesignWindow::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // Editing keys are tried before the Ctrl and Alt test below, so that combinations such as
  // Ctrl+Left reach the editor.
  if (const std::optional<DesignKey> key = designKey(event->key(), modifiers)) {
    m_editor->pressKey(*key);
    changed();
    return;
  }
  // Characters only: not with Ctrl or Alt (those are the frame's accelerators), nor Esc.
  const QString text = event->text();
  if (text.isEmpty() || (modifiers & (Qt::ControlModifier | Qt::AltModifier)) ||
      event->key() == Qt::Key_Escape) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  bool any = false;
  for (char c : toStoredText(text)) {
    // The cast matters where char is signed: a stored byte such as 0xE9 would be negative and be
    // dropped as a control character.
    if (static_cast<unsigned char>(c) < 32) continue;
    // The call stands left of the || so that each character is typed; the other way round, typing
    // would stop after the first one accepted.
    any = m_editor->typeCharacter(c) || any;
  }
  changed();
  // If the editor took none of the characters, the event is left for the parent widget.
  if (!any) event->ignore();
}

void DesignWindow::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() != Qt::LeftButton) return;
  const QPoint cell = cellAt(event->position().toPoint());
  // The caret is moved first because the item to drag is whatever then lies at the caret.
  m_editor->setCaret(cell.x(), cell.y());
  m_dragSlot = m_editor->itemAtCaret();
  // Remembers where the item was grabbed so it does not jump under the pointer: an item at column
  // 10 pressed at 13 has offset 3, and dragging to 20 moves it to 17.
  m_dragOffset = m_dragSlot ? cell.x() - m_layout.item(m_dragSlot).column : 0;
  changed();
}

void DesignWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (!(event->buttons() & Qt::LeftButton) || m_dragSlot == 0) {
    showHover(pos);
    return;
  }
  const QPoint cell = cellAt(pos);
  const LayoutItem& item = m_layout.item(m_dragSlot);
  const int column = std::max(0, cell.x() - m_dragOffset);
  // Many mouse moves stay within one cell; these need no call to the editor and no repaint.
  if (column == item.column && cell.y() == item.line) return;
  if (m_editor->moveItem(m_dragSlot, column, cell.y())) {
    // The slots stay in line-then-column order, so the item may have another slot now; the
    // caret went with it.
    m_dragSlot = m_editor->itemAtCaret();
    changed();
  }
}

void DesignWindow::mouseReleaseEvent(QMouseEvent*) { m_dragSlot = 0; }

void DesignWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint cell = cellAt(event->position().toPoint());
  m_editor->setCaret(cell.x(), cell.y());
  // Ends any drag before the modal dialog opens, so that later mouse moves cannot shift the item.
  m_dragSlot = 0;
  if (attributesOffered())
    m_editor->editAttributes([this](const LayoutItem& i, int room) { return runAttributes(i, room); });
  changed();
}

void DesignWindow::showHover(const QPoint& pos) {
  const QPoint cell = cellAt(pos);
  // cellAt() clamps to the design, so a point in the margin would otherwise describe an item at
  // its edge.
  const bool inside = pos.x() >= textLeft() && pos.y() >= topMargin();
  const int slot = inside ? m_editor->itemAt(cell.x(), cell.y()) : 0;
  // The status text is touched only when the pointer reaches another item, and only while this
  // window is the active child.
  if (slot == m_hoverSlot || !isActiveChild()) return;
  m_hoverSlot = slot;
  if (slot)
    m_frame.showStatusText(fromStoredText(m_editor->itemDescription(slot)));
  else
    m_frame.redrawStatus();
}

void DesignWindow::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  if (m_hoverSlot && isActiveChild()) m_frame.redrawStatus();
  m_hoverSlot = 0;
}

// The order counts: the scroll ranges follow the layout's new size before the caret is scrolled
// into view. An inactive designer stops after the repaint and leaves the menus and status to the
// active child.
void DesignWindow::changed() {
  updateScrollBars();
  ensureCaretVisible();
  viewport()->update();
  if (!isActiveChild()) return;
  const int atCaret = m_editor->itemAtCaret();
  if (atCaret != m_lastItemAtCaret || m_layout.lineCount != m_lastLineCount) {
    m_lastItemAtCaret = atCaret;
    m_lastLineCount = m_layout.lineCount;
    m_frame.updateMenus();
  }
  // The status line is about to be redrawn, so the hovered item is forgotten and the next mouse
  // move over it shows its description again.
  m_hoverSlot = 0;
  m_frame.redrawStatus();
}

// --- The frame --------------------------------------------------------------------------------------

// As the menu offers Attributes: for an item at the caret other than a page break, and in a form
// only for calculated items (a form's fields take their attributes from the Database's design).
bool DesignWindow::attributesOffered() const {
  const int slot = m_editor->itemAtCaret();
  if (slot == 0) return false;
  const int code = m_layout.item(slot).code;
  return code != kNewPageItem && (m_layout.kind != LayoutKind::Form || code >= kFirstSpecialItem);
}

void DesignWindow::describe(MenuState& menu, StatusState& status) const {
  const int atCaret = m_editor->itemAtCaret();
  menu.layoutKind = m_layout.kind;
  menu.itemSelected = atCaret != 0;
  menu.selectedItemCode = atCaret ? m_layout.item(atCaret).code : 0;
  // Slot kLayoutItems is the last one, so this tells the menu whether the final slot is occupied.
  menu.lastItemSlotUsed = m_layout.item(kLayoutItems).code != 0;
  menu.layoutLineCount = m_layout.lineCount;
  status.layoutKind = m_layout.kind;
  status.caretLine = m_editor->caretLine();
  status.caretColumn = m_editor->caretColumn();
  status.insertMode = m_editor->insertMode();
}

// Returns true for a command that belongs to the designer, even if the layout's kind makes it do
// nothing, and false to leave it to the frame.
bool DesignWindow::childCommand(int id) {
  const auto attributes = [this](const LayoutItem& item, int room) { return runAttributes(item, room); };
  const auto lines = [this](const std::string& caption, const std::vector<LineTypeChoice>& choices) {
    return chooseLineType(caption, choices);
  };
  const bool form = m_layout.kind == LayoutKind::Form;
  switch (id) {
    case cmd::SaveKey:
      // Save and Abort return without calling changed(), because finish() may have closed this
      // window by then.
      save();
      return true;
    case cmd::AbortKey:
      abort();
      return true;
    case cmd::InsertField:
      insertField();
      break;
    case cmd::DeleteField:
      m_editor->deleteField();
      break;
    case cmd::FieldAttributes:
      if (attributesOffered()) m_editor->editAttributes(attributes);
      break;
    case cmd::InsertRecord:
      m_editor->insertLine(lines);
      break;
    case cmd::DeleteRecord:
      m_editor->deleteLine();
      break;
    case cmd::LayoutReset:
      if (form) m_editor->resetForm();
      break;
    case cmd::ChangeLine:
      if (m_layout.kind == LayoutKind::Report) m_editor->changeLine(lines);
      break;
    case cmd::LayoutOptions:
      if (!form) options();
      break;
    case cmd::TestPrint:
      if (!form) testPrint();
      break;
    default:
      return false;  // help and the frame's own commands
  }
  changed();
  return true;
}

std::optional<LayoutItem> DesignWindow::runAttributes(const LayoutItem& item, int room) {
  return runAttributesDialog(item, m_layout.kind, room, m_ws, m_database, m_layout.refs, m_settings.usDates,
                             this);
}

std::optional<int> DesignWindow::chooseLineType(const std::string& caption,
                                                const std::vector<LineTypeChoice>& choices) {
  return ui::chooseLineType(caption, choices, this);
}

void DesignWindow::insertField() {
  const std::vector<std::pair<int, std::string>> entries = m_editor->entriesForInsert();
  if (entries.empty()) return;
  FieldsDialog dialog(entries, QStringLiteral("Insert Field"), this);
  // Field 0 means that nothing was chosen, even if the dialog was accepted.
  if (DialogRunner::run(&dialog) != QDialog::Accepted || dialog.chosenField() == 0) return;
  m_editor->insertField(dialog.chosenField(),
                        [this](const LayoutItem& item, int room) { return runAttributes(item, room); });
}

void DesignWindow::options() {
  if (m_layout.kind == LayoutKind::Label) {
    LabelOptionsDialog dialog(m_layout.labelOptions, QStringLiteral("Label Options"), this);
    connect(&dialog, &LabelOptionsDialog::helpRequested, this, &showHelp);
    if (DialogRunner::run(&dialog) == QDialog::Accepted) m_editor->applyLabelOptions(dialog.options());
    return;
  }
  // Only reports get here: labels returned above, and childCommand() does not call this for forms.
  // Without a Database the list of group fields stays empty.
  std::vector<GroupFieldCandidate> fields;
  if (const Database* db = m_ws.database(m_database))
    for (int f = 1; f <= db->fieldCount(); ++f)
      fields.push_back({db->field(f).name, db->field(f).type == FieldType::Extended});
  ReportOptionsDialog dialog(m_layout.reportOptions, ReportOptionsDialog::Purpose::Design, fields, this);
  dialog.setWindowTitle(QStringLiteral("Report Options"));
  connect(&dialog, &ReportOptionsDialog::helpRequested, this, &showHelp);
  if (DialogRunner::run(&dialog) == QDialog::Accepted) m_editor->applyReportOptions(dialog.options());
}

void DesignWindow::testPrint() {
  Database* db = m_ws.database(m_database);
  if (!db) return;
  // The run prints a copy with its formulas in stored form; the design keeps the typed ones.
  Layout printed = m_layout;
  storeFormulasForPrinting(*db, printed);
  // The position is noted before anything can run, for the reload at the end, which also happens
  // when a dialog is cancelled.
  const int index = db->currentIndex;
  const int32_t record = db->currentRecord;
  PrintOptionsModel model(QFile::encodeName(m_path).toStdString(), db->filterActive,
                          PrintDestination::Screen);
  PrintOptionsDialog dialog(model, this);
  // The conditions dialog opens only when the print options ask for it, and cancelling either one
  // prints nothing.
  const bool chosen =
      DialogRunner::run(&dialog) == QDialog::Accepted &&
      (!model.conditionsMarked || runConditionsDialog(m_ws, m_database, QStringLiteral("Print Conditions"),
                                                      m_frame.accessLevel(), this));
  if (chosen) {
    if (const std::optional<PrintOutput> output = PrintCommands::chooseOutput(model.destination, this)) {
      PrintRequest request = model.request();
      request.listingOptions = m_settings.reportDefaults;
      // The request holds only a pointer, so the copy must live until runPrint() returns.
      request.layout = &printed;
      PrintCommands::runPrint(m_ws, m_database, request, *output, this);
    }
  }
  // The record walk moved the Database; its window goes back to the record it showed.
  if (DatabaseWindow* window = windowOf(m_database)) window->reload(index, record);
  setFocus();
}

// --- Save and Abort ---------------------------------------------------------------------------------

bool DesignWindow::save() {
  // A form is saved into the design of its Database, while reports and labels are written to the
  // file at m_path. Both finish only on success.
  if (m_layout.kind == LayoutKind::Form) {
    if (!saveFormLayout(m_ws, m_database, m_layout)) {
      // The Database kept its design as the file holds it; the designer stays open.
      DialogRunner::message(this, QString::fromLatin1(kUnableToSaveDesign), QString(),
                            PromptIcon::Information);
      return false;
    }
    finish(true);
    return true;
  }
  if (!writeLayoutFile(m_ws.fileSystem(), QFile::encodeName(m_path).toStdString(), m_layout)) {
    // The file was written beside the old one, which stays as it was; the design stays open
    // so that nothing is lost.
    DialogRunner::message(this, QString::fromLatin1(kUnableToSaveDesign), QString(), PromptIcon::Information);
    return false;
  }
  finish(false);
  return true;
}

void DesignWindow::abort() { finish(false); }

// Closes the designer and returns to the Database window. After m_sub->close() only the locals are
// used, not members, so the rest still works if closing destroys this object.
void DesignWindow::finish(bool formSaved) {
  // Must be set before close(), or closeEvent() would refuse it.
  m_closeAllowed = true;
  AppFrame& frame = m_frame;
  DatabaseWindow* window = windowOf(m_database);
  // Only a saved form alters the Database's own design, so only then is its window told, before it
  // comes to the front.
  if (formSaved && window) window->designChanged();
  if (m_sub) m_sub->close();
  // The Database window comes forward in the mode it had before, maximized again if it was.
  if (window && window->subWindow()) {
    if (QMdiArea* area = window->subWindow()->mdiArea()) area->setActiveSubWindow(window->subWindow());
    window->setFocus();  // the keys go to it again, not to the designer that had them
  }
  // Sent last, once the Database window has been made active.
  frame.command(cmd::ViewMode);
}

// Refuses a close that does not come through finish(), such as one from the window's system menu,
// so a design is not dropped without Save or Abort.
void DesignWindow::closeEvent(QCloseEvent* event) {
  if (!m_closeAllowed) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace qb::ui
