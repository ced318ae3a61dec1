/*
 * Shows one open database in a sub-window as a table, a form or a summary, and lets the user edit
 * records and table columns in place. The canvas passes its events to the window, which leaves
 * record stepping to TablePage, columns to TableColumns and unsaved values to RecordEditor. Record
 * moves go through applyMove: commit the typed text, move, redraw, let linked windows follow.
 * Commands arrive in childCommand, and leaveState leads from every other state back to View. Code
 * that loads another record into the shared currentValues must load the current one again
 * afterwards.
 */
#include "ui/window/DatabaseWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <bitset>
#include <cmath>
#include <optional>
#include <utility>

#include "core/browse/RecordEditor.h"
#include "core/browse/TableColumns.h"
#include "core/config/AccessLevel.h"
#include "core/config/ProgramSettings.h"
#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Links.h"
#include "core/database/LongText.h"
#include "core/database/SafetyCopy.h"
#include "core/database/Workspace.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/ConditionLayout.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/FrameMetrics.h"
#include "ui/shell/InputDialog.h"
#include "ui/shell/UiPrompter.h"
#include "ui/window/ExtendedDialog.h"
#include "ui/window/FieldEditor.h"
#include "ui/window/FieldsDialog.h"
#include "ui/window/FormView.h"
#include "ui/window/SummaryView.h"
#include "ui/window/ViewAccessibility.h"
#include "ui/window/WindowRegistry.h"

namespace qb::ui {

using Change = TablePage::Change;

// The painted area of the window: it hands its events to the window, which owns all state.
class WindowCanvas : public QWidget {
 public:
  explicit WindowCanvas(DatabaseWindow* window) : QWidget(window), m_window(window) {
    setObjectName(QStringLiteral("canvas"));
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt does not clear the background before a paint event, so paintCanvas
    // has to fill the whole exposed area itself before it returns early or draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    m_window->paintCanvas(p, event->rect());
  }
  void resizeEvent(QResizeEvent*) override { m_window->canvasResized(); }
  void mousePressEvent(QMouseEvent* event) override { m_window->canvasMousePress(event); }
  void mouseMoveEvent(QMouseEvent* event) override { m_window->canvasMouseMove(event); }
  void mouseDoubleClickEvent(QMouseEvent*) override { m_window->canvasDoubleClick(); }
  void wheelEvent(QWheelEvent* event) override { m_window->canvasWheel(event); }
  void keyPressEvent(QKeyEvent* event) override { m_window->handleKey(event->key(), event->modifiers()); }
  bool event(QEvent* event) override {
    // Tab moves the column in table design instead of the focus.
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // QWidget::event turns Tab into a focus change before keyPressEvent would see it, so the key
      // is taken here. Outside table design handleKey does nothing with it, and returning true
      // still keeps the focus where it is.
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        m_window->handleKey(key->key(), key->modifiers());
        return true;
      }
    }
    return QWidget::event(event);
  }

 private:
  DatabaseWindow* m_window;
};

namespace {

// Strips spaces at the end only: leading spaces and other white space stay, and a text of nothing
// but spaces becomes empty.
QString trimmedRight(const QString& s) {
  int n = static_cast<int>(s.size());
  while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
  return s.left(n);
}

}  // namespace

// --- Construction ------------------------------------------------------------------------------

DatabaseWindow::DatabaseWindow(AppFrame& frame, Workspace& ws, const ProgramSettings& settings,
                               const QString& caption, const std::string& directory, const std::string& name,
                               const WindowState& state)
    : QWidget(nullptr),
      m_frame(frame),
      m_ws(ws),
      m_settings(settings),
      m_caption(caption),
      m_directory(directory.substr(0, 66)),
      m_name(name.substr(0, 8)) {
  setWindowTitle(caption);
  const Status opened = openDatabase(ws, directory, name, settings.usDates ? 1 : 0, OpenFailure::Tell);
  // After a failed open m_db stays null, and so do the canvas, the page and the editors. That is
  // why methods that can be called from outside test m_db before they do anything.
  if (!opened.ok()) return;
  // The number is read straight after opening, before another window can become active and change
  // activeDatabase. From here on it identifies this database in the workspace and in the window
  // registry.
  m_number = ws.activeDatabase;
  m_db = ws.database(m_number);
  setWindowOf(m_number, this);

  m_page = std::make_unique<TablePage>(ws, *m_db);
  m_columns = std::make_unique<TableColumns>(*m_db);
  m_editor = std::make_unique<RecordEditor>(ws, *m_db, settings.usDates);
  m_formSize = formSize(*m_db);
  // The metrics must exist before the canvas can receive a resize event, because layoutView
  // divides by the character width and the row heights.
  takeMetrics();

  m_canvas = new WindowCanvas(this);
  m_canvas->setFont(cellFont());
  m_hbar = new QScrollBar(Qt::Horizontal, this);
  m_vbar = new QScrollBar(Qt::Vertical, this);
  m_hbar->setObjectName(QStringLiteral("horizontalBar"));
  m_vbar->setObjectName(QStringLiteral("verticalBar"));
  // A window too low for one row still shows its header: the bar may shrink to nothing.
  m_vbar->setMinimumHeight(1);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(m_canvas, 0, 0);
  grid->addWidget(m_vbar, 0, 1);
  grid->addWidget(m_hbar, 1, 0);
  setFocusProxy(m_canvas);

  m_editorA = new FieldEditor(false, m_canvas);
  m_editorB = new FieldEditor(true, m_canvas);
  for (FieldEditor* e : {m_editorA, m_editorB}) {
    e->setFont(cellFont());
    e->passKey = [this](QKeyEvent* event) {
      // While this window waits for a lookup, the database that answers is the active one, so keys
      // that still reach a field editor here must not move anything.
      if (m_ws.activeDatabase != m_number) return false;
      passedKey(event);
      return true;
    };
    e->doubleClicked = [this] { canvasDoubleClick(); };
  }

  // One bar serves all three views. The setters clamp the value and return at once when nothing
  // changes, and updateScrollBars blocks the bar's signals while it writes the position back, so
  // the two do not call each other endlessly.
  connect(m_hbar, &QScrollBar::valueChanged, this, [this](int value) {
    if (m_view == ViewKind::Summary) {
      setSummaryScroll(value, m_summaryScroll.y);
    } else if (m_view == ViewKind::Form) {
      setFormScroll(value, m_form.y);
    } else {
      setHorizontal(value);
    }
  });
  connect(m_vbar, &QScrollBar::actionTriggered, this, [this](int action) { verticalAction(action); });
  // In the table a drag counts when the thumb is let go: the page moves to the matching place, and
  // the thumb then jumps to the position the page really has.
  connect(m_vbar, &QScrollBar::sliderReleased, this, [this] {
    if (m_view != ViewKind::Table) return;
    const int position = m_vbar->sliderPosition();
    applyMove([this, position] { return m_page->thumbTo(position); });
    QSignalBlocker block(m_vbar);
    m_vbar->setValue(m_page->thumbPosition());
  });
  connect(m_vbar, &QScrollBar::valueChanged, this, [this](int value) {
    if (m_view == ViewKind::Form) setFormScroll(m_form.x, value);
    if (m_view == ViewKind::Summary) setSummaryScroll(m_summaryScroll.x, value);
  });

  // windowState writes a height of at least 1 for an open database, so 0 means that there is no
  // saved state to restore and the database's own index and record are used.
  if (state.height > 0) {
    m_showState = state.showState;
    // A saved view other than Form comes back as the table, since Summary is a state to be entered
    // by command and not a view to start in.
    m_view = state.view == ViewKind::Form ? ViewKind::Form : ViewKind::Table;
    m_column = std::max(1, static_cast<int>(state.currentColumn));
    m_scroll = state.scroll;
    m_db->markers = state.markers;
    m_db->foundRecord = state.foundRecord;
    // The conditions come back with the filter as it was; reload applies it to the order.
    m_db->conditions = decodeConditionSet(state.conditions);
    rebuildConditionLinks(m_ws, m_number);
    m_db->filterActive = state.filterActive && hasConditions(m_db->conditions);
    // The saved index may have been removed since. With 2 indexes left, a saved index 3 falls back
    // to the one the database itself holds as current.
    const int index = state.currentIndex >= 1 && state.currentIndex <= m_db->indexCount()
                          ? state.currentIndex
                          : m_db->currentIndex;
    m_page->reload(index, state.currentRecord);
    m_page->restoreTop(state.topRecord);
  } else {
    m_page->reload(m_db->currentIndex, m_db->currentRecord);
  }
  const int count =
      m_view == ViewKind::Form ? static_cast<int>(m_db->formFields.size()) : m_columns->columnCount();
  // The design may have fewer columns or form fields than when the state was saved; a column
  // beyond the end starts again at the first.
  if (m_column > count) m_column = 1;
  // Slot 0 of m_scroll holds the table's horizontal position, slots 2 and 3 the x and y of the
  // form. The live values are m_hpos and m_form; the slots keep the position of the view that is
  // not shown.
  if (m_view == ViewKind::Form) {
    m_form = {m_scroll[2], m_scroll[3]};
  } else {
    m_hpos = m_scroll[0];
  }
  m_savedView = m_view;
}

DatabaseWindow::~DatabaseWindow() {
  // A window whose database could not be opened, or was lost in databaseReplaced, has nothing left
  // to release here and sends no closed signal from here.
  if (!m_db) return;
  // The sub-window is being destroyed around this widget: closing the linked windows activates
  // another one, and nothing of that may reach this half-destroyed window any more.
  if (m_area) disconnect(m_area.data(), nullptr, this, nullptr);
  // The order matters. Unregistering first keeps linked windows from finding this one; the editor
  // must leave its record while the page and the database still exist; and the three helpers refer
  // to *m_db, so they go before closeDatabase.
  setWindowOf(m_number, nullptr);
  if (m_editor && m_editor->active()) m_editor->leave();
  closeLinkedWindows();
  m_editor.reset();
  m_page.reset();
  m_columns.reset();
  if (m_ws.activeDatabase == m_number) m_ws.activeDatabase = 0;
  closeDatabase(m_ws, m_number);
  m_db = nullptr;
  emit closed(m_number);
}

// Closes the windows of all databases this one links to. It reads m_db->links, so it has to run
// before the database is closed. A link that leads back here finds no window, because the
// destructor has already unregistered this one.
void DatabaseWindow::closeLinkedWindows() {
  if (QCoreApplication::closingDown()) return;
  for (const LinkDef& link : m_db->links) {
    if (link.kind == LinkDef::kUnused || link.database == 0) continue;
    DatabaseWindow* other = windowOf(link.database);
    if (other && other != this && other->m_sub) other->m_sub->close();
  }
}

void DatabaseWindow::takeMetrics() {
  const QFontMetrics fm(cellFont());
  // Measured over a run of characters, so that the letter spacing of cellFont() counts.
  m_m.charWidth =
      std::max(1, qRound(QFontMetricsF(cellFont()).horizontalAdvance(QString(10, QLatin1Char('M'))) / 10));
  m_m.lineHeight = fm.height();
  m_m.ascent = fm.ascent();
  m_m.rowHeight = m_m.lineHeight + 2;
  m_m.formRowHeight = m_m.lineHeight + 3;
  m_m.margin = m_m.charWidth / 2;
}

void DatabaseWindow::showAsSubWindow(QMdiSubWindow* window) {
  m_sub = window;
  if (!window || !m_db) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const FrameMetrics fm = FrameMetrics::current(this);
  // The least width is 4/25 of the screen, so 307 pixels on a screen 1920 wide. The least height
  // below leaves room for the caption, both frame edges, the horizontal bar and four table rows.
  const int minWidth = screen ? screen->size().width() * 4 / 25 : 100;
  window->setMinimumSize(minWidth,
                         fm.captionHeight + 2 * fm.frameHeight + fm.hScrollHeight + 4 * m_m.rowHeight);
  if (QMdiArea* area = window->mdiArea()) {
    m_area = area;
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
      if (!m_db) return;
      if (active == m_sub) {
        activated();
      } else if (active && m_ws.activeDatabase == m_number) {
        m_ws.activeDatabase = 0;
      }
    });
    // If the window was activated before the connection above was made, its signal has been
    // missed, so the activation is caught up here.
    if (area->activeSubWindow() == window) activated();
  }
  switch (m_showState) {
    case WindowShow::Minimized:
      window->showMinimized();
      break;
    case WindowShow::Maximized:
      window->showMaximized();
      break;
    case WindowShow::Normal:
      break;
  }
  // The saved show state applies once; a later call must not minimize or maximize the window
  // again.
  m_showState = WindowShow::Normal;
  takeFrameState();
}

WindowState DatabaseWindow::windowState() const {
  WindowState s;
  if (!m_db) return s;
  s.directory = m_directory;
  s.name = m_name;
  if (m_sub) {
    // For a maximized or minimized window the geometry it returns to is saved, not the one it has
    // now; the show state is stored separately.
    const QRect r = m_sub->normalGeometry().isValid() ? m_sub->normalGeometry() : m_sub->geometry();
    s.left = static_cast<int16_t>(r.left());
    s.top = static_cast<int16_t>(r.top());
    s.width = static_cast<int16_t>(r.width());
    // The height must not be 0, because the constructor takes 0 as "no saved state".
    s.height = static_cast<int16_t>(std::max(1, r.height()));
    s.showState = m_sub->isMinimized()   ? WindowShow::Minimized
                  : m_sub->isMaximized() ? WindowShow::Maximized
                                         : WindowShow::Normal;
  } else {
    s.height = 1;
    s.showState = WindowShow::Normal;
  }
  // In Summary and TableDesign m_view is temporary, and the view to come back to is in
  // m_savedView. This test, like others in this file, relies on Summary and TableDesign being the
  // last values of the state enumeration.
  const ViewKind view = m_state >= Summary ? m_savedView : m_view;
  s.view = view;
  s.currentColumn = static_cast<uint8_t>(m_column);
  s.currentIndex = static_cast<uint8_t>(m_db->currentIndex);
  s.scroll = m_scroll;
  // m_scroll may be out of date for the view on screen, so its slots are overwritten in the copy
  // with the live position.
  if (m_view == ViewKind::Form) {
    s.scroll[2] = m_form.x;
    s.scroll[3] = m_form.y;
  } else {
    s.scroll[0] = m_hpos;
  }
  s.topRecord = m_db->topRecord;
  s.currentRecord = m_db->currentRecord;
  s.markers = m_db->markers;
  s.foundRecord = m_db->foundRecord;
  s.conditions = encodeConditionSet(m_db->conditions);
  s.filterActive = m_db->filterActive;
  return s;
}

QWidget* DatabaseWindow::canvas() const { return m_canvas; }

bool DatabaseWindow::minimized() const { return m_sub && m_sub->isMinimized(); }

ProgramMode DatabaseWindow::programMode() const {
  switch (m_state) {
    case Edit:
      return ProgramMode::Edit;
    case Summary:
      return ProgramMode::Summary;
    case TableDesign:
      return ProgramMode::TableDesign;
    case View:
      break;
  }
  return ProgramMode::View;
}

// The window became the active one: its Database is the one the user works in.
void DatabaseWindow::activated() {
  // A click that made this window active only activates it: it selects no row. The click is
  // delivered right after the activation, in the same turn of the event loop.
  m_activationClick = true;
  // If the window was activated without a click, say from the keyboard, nobody uses up the flag.
  // Clearing it on the next turn of the event loop keeps the first real click from being
  // swallowed.
  QTimer::singleShot(0, this, [this] { m_activationClick = false; });
  m_ws.activeDatabase = m_number;
  takeFrameState();
  if (m_current && m_current->isVisible()) m_current->setFocus();
}

void DatabaseWindow::takeFrameState() {
  // Windows also change while they are in the background, for instance when they follow a link.
  // Only the active one may set the mode and menus of the frame.
  if (m_frame.activeChild() != this) return;
  m_frame.takeChildState(programMode(), m_view);
  updateEditMenus();
}

// --- Layout and drawing -------------------------------------------------------------------------

TableGeometry DatabaseWindow::tableGeometry() const {
  return TableGeometry{m_m, *m_columns, m_hpos, m_canvas->width(), m_canvas->height()};
}

FormGeometryPx DatabaseWindow::formGeometry() const { return FormGeometryPx{m_m, m_form.x, m_form.y}; }

int DatabaseWindow::horizontalPosition() const { return m_view == ViewKind::Form ? m_form.x : m_hpos; }

int DatabaseWindow::verticalThumb() const { return m_page ? m_page->thumbPosition() : 0; }

void DatabaseWindow::layoutView() {
  if (!m_db || !m_canvas) return;
  const int width = m_canvas->width();
  const int height = m_canvas->height();
  // Worked example: a canvas 801 by 400 pixels with characters 8 wide and rows 18 high holds 800 /
  // 8 = 100 characters and (400 - 36 + 1) / 18 = 20 rows. Two row heights are kept back, and a
  // page has at most 50 rows; a canvas too low for one row gives 0.
  m_charsPerRow = std::max(0, (width - 1) / m_m.charWidth);
  const int rowHeight = m_view == ViewKind::Form ? m_m.formRowHeight : m_m.rowHeight;
  m_rowsPerPage = std::clamp((height - 2 * rowHeight + 1) / rowHeight, 0, 50);
  // A form shows one record at a time, so its page is one row however many lines fit;
  // m_rowsPerPage then counts the lines visible for scrolling.
  const int pageRows = m_view == ViewKind::Form ? 1 : m_rowsPerPage;
  if (m_page->rowsPerPage() != pageRows) {
    m_page->setRowsPerPage(pageRows);
    m_needBuild = true;
  }
  updateScrollBars();
}

// The form and the summary scroll freely within their ranges, in both directions.
void DatabaseWindow::showScrollRanges(const FormRanges& r, FormScroll& at) {
  // `at` is the caller's live position and is clamped in place, so a view that has grown does not
  // stay scrolled past its end. The caller must have blocked the signals of both bars, or setRange
  // and setValue would start a scroll halfway through.
  at.x = std::clamp(at.x, 0, r.horizontalRange);
  at.y = std::clamp(at.y, 0, r.verticalRange);
  m_hbar->setRange(0, r.horizontalRange);
  m_hbar->setPageStep(std::max(1, r.horizontalPage));
  m_hbar->setValue(at.x);
  m_vbar->setRange(0, r.verticalRange);
  m_vbar->setPageStep(std::max(1, r.verticalPage));
  m_vbar->setValue(at.y);
  m_hbar->setVisible(r.horizontalRange > 0);
  m_vbar->setVisible(r.verticalRange > 0);
}

void DatabaseWindow::updateScrollBars() {
  if (!m_db) return;
  QSignalBlocker blockH(m_hbar);
  QSignalBlocker blockV(m_vbar);
  if (m_view == ViewKind::Form)
    return showScrollRanges(formRanges(m_formSize, m_charsPerRow, m_rowsPerPage), m_form);
  if (m_view == ViewKind::Summary) return showScrollRanges(summaryRanges(), m_summaryScroll);
  const int range = m_columns->horizontalRange(m_charsPerRow);
  m_hpos = std::clamp(m_hpos, 0, range);
  m_hbar->setRange(0, range);
  m_hbar->setPageStep(std::max(1, m_columns->horizontalPage(m_charsPerRow)));
  m_hbar->setValue(m_hpos);
  m_hbar->setVisible(range > 0);
  // The table's thumb does not count records. It has three places: 0 for the start, 2 for the end
  // and 1 for anywhere between, which is why First and Last use thumbTo(0) and thumbTo(2).
  m_vbar->setRange(0, 2);
  m_vbar->setPageStep(1);
  m_vbar->setValue(m_page->thumbPosition());
  m_vbar->setVisible(true);
}

void DatabaseWindow::canvasResized() {
  commitEditor();
  layoutView();
  m_canvas->update();
  placeEditor();
}

void DatabaseWindow::rebuildPage() {
  m_needBuild = false;
  // With no visible row there is nothing to build. When the window grows again, layoutView sees
  // the changed row count and asks for a new build.
  if (m_page->rowsPerPage() == 0) return;
  if (!m_page->build()) {
    // The filter found nothing and was switched off while stepping: start again without it.
    m_page->reload(m_db->currentIndex, m_db->currentRecord);
    m_page->build();
  }
}

void DatabaseWindow::repaintAll() {
  if (m_canvas) m_canvas->update();
}

void DatabaseWindow::paintCanvas(QPainter& p, const QRect& area) {
  const QPalette& pal = palette();
  // This comes before the early return below, since Qt leaves the old pixels standing in an opaque
  // canvas.
  p.fillRect(area, pal.color(QPalette::Base));
  if (!m_db || minimized()) return;
  p.setFont(cellFont());
  p.setPen(QPen(pal.color(QPalette::Text), 0));
  p.setBackground(pal.color(QPalette::Base));
  if (m_view == ViewKind::Summary) {
    drawSummary(p, m_m, *m_db, m_summaryScroll.x, m_summaryScroll.y + 1, m_rowsPerPage, m_canvas->width(),
                m_canvas->height());
  } else if (m_view == ViewKind::Form) {
    paintForm(p, area);
  } else {
    paintTable(p, area);
  }
  // A screen reader hears of a new current cell or field once it is drawn.
  const std::tuple<int32_t, int, ViewKind> current{m_db->currentRecord, m_column, m_view};
  // Compares record, column and view with those last announced, so that repainting the same cell
  // stays silent. The announcement is queued to run after the paint event, because reading a
  // cell's text loads records into the buffer that painting uses.
  if (current != m_announced) {
    m_announced = current;
    QTimer::singleShot(0, this, [this] { announceCurrentPart(this); });
  }
}

void DatabaseWindow::paintTable(QPainter& p, const QRect& area) {
  // The page is read lazily: changes merely set m_needBuild, and several of them before the next
  // paint cost one build.
  if (m_needBuild) rebuildPage();
  const TableGeometry g = tableGeometry();
  drawTableHeader(p, g, fromStoredText(m_columns->headerText(m_hpos, m_charsPerRow)));
  const int filled = std::min(m_page->filledRows(), m_rowsPerPage);
  for (int r = 1; r <= filled; ++r) {
    // The rectangle is widened by the canvas width, so that an exposed strip to the right of the
    // last column also counts as part of the row.
    const QRect rect = g.rowRect(r).adjusted(0, 0, m_canvas->width(), 1);
    if (!rect.intersects(area)) continue;
    const int32_t record = m_page->rowRecord(r);
    if (record == 0) continue;
    // The record being edited has its newest values in editValues, not in the data file, so its
    // row is drawn from there and the record is not loaded.
    const bool edited = m_state == Edit && m_editor->active() && m_editor->editedRecord() == record;
    if (!edited) loadRecord(*m_db, record);
    const ValueArray& values = edited ? m_db->editValues : m_db->currentValues;
    const bool highlighted = m_state != TableDesign && r == m_db->currentRow && m_db->currentRecord != 0;
    drawTableRow(p, g, r, fromStoredText(m_columns->rowText(values, m_hpos, m_charsPerRow)), highlighted);
  }
  if (m_state == TableDesign) drawColumnHighlight(p, g, m_column);
  // The loop leaves currentValues with the last row drawn. Other code expects the current record
  // in it, so that record is loaded again.
  if (m_db->currentRecord != 0) loadRecord(*m_db, m_db->currentRecord);
  QSignalBlocker block(m_vbar);
  m_vbar->setValue(m_page->thumbPosition());
}

void DatabaseWindow::paintForm(QPainter& p, const QRect&) {
  if (m_needBuild) rebuildPage();
  const FormGeometryPx g = formGeometry();
  for (const FormLabel& label : m_db->formLabels) {
    drawFormLabel(p, g, label.row,
                  fromStoredText(formLabelLine(label.text, label.column, m_form.x, m_charsPerRow)));
  }
  // While a record is edited, fields and formulas are both drawn from the unsaved values. Without
  // a record the boxes are still drawn, but empty.
  const bool editing = m_state == Edit && m_editor->active();
  const bool hasRecord = m_db->currentRecord != 0;
  if (hasRecord && !editing) loadRecord(*m_db, m_db->currentRecord);
  for (const FormField& ff : m_db->formFields) {
    // Field numbers count from 1 and displayWidths from 0, hence the -1; formulas are likewise
    // passed to formulaText by a number from 1.
    const int width = m_db->displayWidths[static_cast<size_t>(ff.field - 1)];
    QString text;
    if (hasRecord || editing) {
      text = fromStoredText(displayValue(*m_db, editing ? m_db->editValues : m_db->currentValues, ff.field));
    }
    drawFormValue(p, g, ff.column, ff.row, width, text);
  }
  for (int i = 1; i <= static_cast<int>(m_db->formulas.size()); ++i) {
    const FormFormula& f = m_db->formulas[static_cast<size_t>(i - 1)];
    const QString text = hasRecord || editing ? fromStoredText(formulaText(*m_db, i, editing)) : QString();
    drawFormValue(p, g, f.column, f.row, f.width, text);
  }
}

// --- Vertical and horizontal moves ----------------------------------------------------------

void DatabaseWindow::applyMove(const std::function<Change()>& move) {
  // All vertical moves pass through here. A pending build is done first so that the move starts
  // from the rows really on the page, and the typed text is committed while the record it belongs
  // to is still the current one.
  if (!m_db || m_page->rowsPerPage() == 0) return;
  if (m_needBuild) rebuildPage();
  commitEditor();
  const int32_t before = m_db->currentRecord;
  const int oldRow = m_db->currentRow;
  const int32_t liveBefore = m_db->dataFile.liveRecordCount();
  // The move itself changes the current record, row and top in the Database. The value it returns
  // only tells how much has to be redrawn, so a change of record is found by comparing with
  // `before`.
  Change change = move();
  if (change == Change::None) {
    placeEditor();
    return;
  }
  if (m_db->currentRecord != before) {
    if (m_state == Edit && m_editor->active()) {
      m_editor->changeRecord();
      if (m_db->dataFile.liveRecordCount() != liveBefore) {
        // A blank record was deleted as the user moved away: the page holds it no more.
        if (!isLiveRecord(*m_db, m_db->topRecord)) {
          // The next build starts from the top record, so a deleted one is replaced by the current
          // record, which then stands in row 1.
          m_db->topRecord = m_db->currentRecord;
          m_db->topKey = m_db->currentKey;
          m_db->currentRow = 1;
        }
        m_needBuild = true;
        change = Change::Page;
      }
    }
    afterRecordChange();
  }
  showChange(change, oldRow);
  placeEditor();
}

void DatabaseWindow::showChange(Change change, int oldRow) {
  if (m_view == ViewKind::Form) {
    repaintAll();
    return;
  }
  const TableGeometry g = tableGeometry();
  const int width = m_canvas->width();
  // Each area begins one pixel above its row and is one pixel higher than it, in step with the
  // block of rows scrolled below.
  auto rowArea = [&](int row) { return QRect(0, g.rowTop(row) - 1, width, m_m.rowHeight + 1); };
  switch (change) {
    case Change::None:
      return;
    case Change::Row:
      m_canvas->update(rowArea(oldRow));
      m_canvas->update(rowArea(m_db->currentRow));
      break;
    case Change::ScrolledDown:
    case Change::ScrolledUp: {
      // One row: the pixels move and only the row brought in is read and drawn.
      const int dy = change == Change::ScrolledDown ? -m_m.rowHeight : m_m.rowHeight;
      const QRect rows(0, g.rowTop(1) - 1, width, m_m.rowHeight * m_rowsPerPage + 1);
      m_canvas->scroll(0, dy, rows);
      // The old highlight has moved along with the pixels. With 20 rows, line down from row 20
      // shifts everything up by one row: row 19 now shows the old highlight and must be redrawn,
      // and row 20 is the record brought in.
      const int shiftedOld = change == Change::ScrolledDown ? oldRow - 1 : oldRow + 1;
      m_canvas->update(rowArea(shiftedOld));
      m_canvas->update(rowArea(change == Change::ScrolledDown ? m_rowsPerPage : 1));
      m_canvas->update(rowArea(m_db->currentRow));
      break;
    }
    case Change::Page:
      repaintAll();
      break;
  }
  QSignalBlocker block(m_vbar);
  m_vbar->setValue(m_page->thumbPosition());
}

void DatabaseWindow::verticalAction(int action) {
  // The form and the summary scroll through valueChanged.
  if (m_view == ViewKind::Form || m_view == ViewKind::Summary) return;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      applyMove([this] { return m_page->lineDown(); });
      break;
    case QAbstractSlider::SliderSingleStepSub:
      applyMove([this] { return m_page->lineUp(); });
      break;
    case QAbstractSlider::SliderPageStepAdd:
      applyMove([this] { return m_page->pageDown(m_state == Edit); });
      break;
    case QAbstractSlider::SliderPageStepSub:
      applyMove([this] { return m_page->pageUp(); });
      break;
    case QAbstractSlider::SliderToMinimum:
      applyMove([this] { return m_page->thumbTo(0); });
      break;
    case QAbstractSlider::SliderToMaximum:
      applyMove([this] { return m_page->thumbTo(2); });
      break;
    default:
      return;  // a drag is taken when the thumb is let go
  }
  // Qt has already advanced the slider position when it sends actionTriggered, but has not yet
  // taken it as the value. Setting the position here replaces Qt's step with the place the page
  // reports: a line down in the middle stays at 1 and does not go to 2.
  m_vbar->setSliderPosition(m_page->thumbPosition());
}

void DatabaseWindow::setHorizontal(int position) {
  // Positions are counted in characters. Left at position 0 asks for -1, which is clamped to 0 and
  // ends at the next line, without committing or repainting anything.
  position = std::clamp(position, 0, m_columns->horizontalRange(m_charsPerRow));
  if (position == m_hpos) return;
  commitEditor();
  m_hpos = position;
  updateScrollBars();
  repaintAll();
  placeEditor();
}

// The summary view scrolls by characters and by field lines, like a form as wide as its lines and
// as high as the fields.
FormRanges DatabaseWindow::summaryRanges() const {
  return formRanges(FormSize{m_db->summary.summaryWidth + 1, m_db->fieldCount()}, m_charsPerRow,
                    m_rowsPerPage);
}

void DatabaseWindow::setSummaryScroll(int x, int y) {
  const FormRanges r = summaryRanges();
  x = std::clamp(x, 0, r.horizontalRange);
  y = std::clamp(y, 0, r.verticalRange);
  // Unlike the form, the summary has no field editor to commit or move, since enterSummary leaves
  // Edit first.
  if (x == m_summaryScroll.x && y == m_summaryScroll.y) return;
  m_summaryScroll = {x, y};
  updateScrollBars();
  repaintAll();
}

void DatabaseWindow::setFormScroll(int x, int y) {
  const FormRanges r = formRanges(m_formSize, m_charsPerRow, m_rowsPerPage);
  x = std::clamp(x, 0, r.horizontalRange);
  y = std::clamp(y, 0, r.verticalRange);
  if (x == m_form.x && y == m_form.y) return;
  // The commit comes before the scroll, and placeEditor at the end moves the field editor along
  // with its box; it may scroll again to keep the current field in view.
  commitEditor();
  m_form = {x, y};
  updateScrollBars();
  repaintAll();
  placeEditor();
}

void DatabaseWindow::navigationRequest(NavigationStep step) {
  if (!m_db) return;
  switch (step) {
    case NavigationStep::First:
      applyMove([this] { return m_page->thumbTo(0); });
      break;
    case NavigationStep::Previous:
      applyMove([this] { return m_page->lineUp(); });
      break;
    case NavigationStep::Next:
      applyMove([this] { return m_page->lineDown(); });
      break;
    case NavigationStep::Last:
      applyMove([this] { return m_page->thumbTo(2); });
      break;
  }
}

namespace {

// Where a key scrolls a view of character columns and lines (the form and the summary): Home and
// End to the ends of the line (with Ctrl also of the lines), Up and Down a line, Page Up and Page
// Down a page, Left and Right a character (with Ctrl a page). Nothing for other keys.
std::optional<FormScroll> scrolledByKey(int key, bool ctrl, const FormRanges& r, FormScroll at) {
  // The result is not clamped: Up on the first line gives y = -1. The callers pass it to
  // setSummaryScroll or setFormScroll, which bring it into range and do nothing if it then equals
  // the old position.
  const int hstep = ctrl ? std::max(1, r.horizontalPage) : 1;
  const int vpage = std::max(1, r.verticalPage);
  switch (key) {
    case Qt::Key_Home:
      return FormScroll{0, ctrl ? 0 : at.y};
    case Qt::Key_End:
      return FormScroll{r.horizontalRange, ctrl ? r.verticalRange : at.y};
    case Qt::Key_Up:
      return FormScroll{at.x, at.y - 1};
    case Qt::Key_Down:
      return FormScroll{at.x, at.y + 1};
    case Qt::Key_PageUp:
      return FormScroll{at.x, at.y - vpage};
    case Qt::Key_PageDown:
      return FormScroll{at.x, at.y + vpage};
    case Qt::Key_Left:
      return FormScroll{at.x - hstep, at.y};
    case Qt::Key_Right:
      return FormScroll{at.x + hstep, at.y};
    default:
      return std::nullopt;
  }
}

}  // namespace

void DatabaseWindow::handleKey(int key, Qt::KeyboardModifiers modifiers) {
  if (!m_db) return;
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  if (m_view == ViewKind::Summary) {
    // In the summary keys do nothing but scroll; the current record stays as it is.
    if (const auto to = scrolledByKey(key, ctrl, summaryRanges(), m_summaryScroll))
      setSummaryScroll(to->x, to->y);
    return;
  }
  if (m_view == ViewKind::Form) {
    // Ctrl with Home, End, Up and Down steps through the records; the other keys scroll the form.
    if (ctrl) {
      switch (key) {
        case Qt::Key_Home:
          return navigationRequest(NavigationStep::First);
        case Qt::Key_End:
          return navigationRequest(NavigationStep::Last);
        case Qt::Key_Up:
          return navigationRequest(NavigationStep::Previous);
        case Qt::Key_Down:
          return navigationRequest(NavigationStep::Next);
        default:
          break;
      }
    }
    const FormRanges r = formRanges(m_formSize, m_charsPerRow, m_rowsPerPage);
    if (const auto to = scrolledByKey(key, ctrl, r, m_form)) setFormScroll(to->x, to->y);
    return;
  }
  const int hpage = std::max(1, m_columns->horizontalPage(m_charsPerRow));
  const int hrange = m_columns->horizontalRange(m_charsPerRow);
  switch (key) {
    case Qt::Key_Up:
      applyMove([this, ctrl] { return ctrl ? m_page->topOfPage() : m_page->lineUp(); });
      break;
    case Qt::Key_Down:
      applyMove([this, ctrl] { return ctrl ? m_page->bottomOfPage() : m_page->lineDown(); });
      break;
    case Qt::Key_PageUp:
      applyMove([this, ctrl] { return ctrl ? m_page->thumbTo(0) : m_page->pageUp(); });
      break;
    case Qt::Key_PageDown:
      applyMove([this, ctrl] { return ctrl ? m_page->thumbTo(2) : m_page->pageDown(m_state == Edit); });
      break;
    case Qt::Key_Left:
      setHorizontal(m_hpos - (ctrl ? hpage : 1));
      break;
    case Qt::Key_Right:
      setHorizontal(m_hpos + (ctrl ? hpage : 1));
      break;
    case Qt::Key_Home:
      // Home and End first go to the end of the line; with Ctrl they also go to the first or last
      // record. Each part commits and places the editor itself.
      setHorizontal(0);
      if (ctrl) applyMove([this] { return m_page->thumbTo(0); });
      break;
    case Qt::Key_End:
      setHorizontal(hrange);
      if (ctrl) applyMove([this] { return m_page->thumbTo(2); });
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (m_state == TableDesign) {
        const int count = m_columns->columnCount();
        // Both ways in which Shift+Tab can arrive count as backward: Backtab, or Tab with Shift
        // held. The column wraps round: with 5 columns, Tab on column 5 gives 6 and so 1, and
        // Backtab on column 1 gives 0 and so 5.
        m_column += (key == Qt::Key_Backtab || shift) ? -1 : 1;
        if (m_column < 1) m_column = count;
        if (m_column > count) m_column = 1;
        placeEditor();
        repaintAll();
      }
      break;
    default:
      break;
  }
}

// --- Mouse -------------------------------------------------------------------------------------

void DatabaseWindow::canvasMousePress(QMouseEvent* event) {
  if (!m_db || event->button() != Qt::LeftButton) return;
  // The flag is read and cleared before the view is tested, so an activating click on the summary
  // uses it up as well.
  if (std::exchange(m_activationClick, false) || m_view == ViewKind::Summary) return;
  const QPoint pos = event->position().toPoint();
  if (m_view == ViewKind::Form) {
    if (m_state != Edit) return;
    // Turns pixels into the column and row numbers of the form design. With characters 8 wide,
    // form rows 19 high and no scrolling, a click at (40, 37) gives column 40 / 8 + 2 = 7 and row
    // 38 / 19 = 2.
    const int column = pos.x() / m_m.charWidth + m_form.x + 2;
    const int row = (pos.y() + 1) / m_m.formRowHeight + m_form.y;
    const int formField = formFieldAt(*m_db, column, row);
    // A click beside the fields leaves the editor where it is.
    if (formField == 0) return;
    commitEditor();
    m_column = formField;
    placeEditor();
    return;
  }
  const TableGeometry g = tableGeometry();
  const int row = g.rowAtPixel(pos.y(), m_rowsPerPage);
  if (row == 0) return;
  commitEditor();
  // A single column matters just in these two states; elsewhere a click selects the whole row.
  if (m_state == Edit || m_state == TableDesign) {
    const int column = g.columnAtPixel(pos.x());
    if (column != 0 && column != m_column) {
      m_column = column;
      repaintAll();
    }
  }
  // An empty row below the last record cannot be selected, but the column may have changed, so the
  // editor still has to be placed anew.
  if (m_page->rowRecord(row) != 0) {
    applyMove([this, row] { return m_page->selectRow(row); });
  } else {
    placeEditor();
  }
}

void DatabaseWindow::canvasMouseMove(QMouseEvent* event) {
  if (!m_db || m_view == ViewKind::Form || m_state == Edit || !(event->buttons() & Qt::LeftButton)) return;
  const int row = tableGeometry().rowAtPixel(event->position().toPoint().y(), m_rowsPerPage);
  // Move events come for nearly every pixel of a drag; a move is made when the pointer reaches
  // another row that holds a record.
  if (row != 0 && m_page->rowRecord(row) != 0 && row != m_db->currentRow) {
    applyMove([this, row] { return m_page->selectRow(row); });
  }
}

void DatabaseWindow::canvasDoubleClick() {
  if (m_state < Summary) childCommand(cmd::SwitchView);
}

void DatabaseWindow::canvasWheel(QWheelEvent* event) {
  if (!m_db) return;
  // Qt reports 120 units for one notch of an ordinary wheel. A delta of 240 gives 2 notches and so
  // 6 lines; a smaller delta such as 90 gives 0 and does nothing.
  const int notches = event->angleDelta().y() / 120;
  if (notches == 0) return;
  if (m_view == ViewKind::Form) {
    setFormScroll(m_form.x, m_form.y - 3 * notches);
    return;
  }
  if (m_view == ViewKind::Summary) {
    setSummaryScroll(m_summaryScroll.x, m_summaryScroll.y - 3 * notches);
    return;
  }
  // The table goes record by record through applyMove, so each step commits, follows links and
  // redraws like a press of the arrow key.
  for (int i = 0; i < 3 * std::abs(notches); ++i) {
    applyMove([this, notches] { return notches > 0 ? m_page->lineUp() : m_page->lineDown(); });
  }
}

// --- Links, reload, markers ----------------------------------------------------------------------

void DatabaseWindow::afterRecordChange() {
  followLinks();
  if (m_frame.activeChild() == this) {
    m_frame.updateMenus();
    m_frame.redrawStatus();
  }
}

void DatabaseWindow::followLinks() {
  // m_following stops a window that is being moved by a link from following links itself. The test
  // below adds that only the active database leads the others.
  if (!m_db || m_following || !m_settings.followLinksOption || inLookup()) return;
  if (m_ws.activeDatabase != m_number) return;
  const bool hasSlave = std::any_of(m_db->links.begin(), m_db->links.end(), [](const LinkDef& l) {
    return l.kind == LinkDef::kLinkedIsSlave && l.database != 0;
  });
  if (!hasSlave) return;
  m_following = true;
  const bool editing = m_state == Edit && m_editor->active();
  // Makes sure that currentValues holds this record before the links are followed. While a record
  // is edited nothing is loaded, and `editing` is passed on to qb::followLinks.
  if (!editing && m_db->currentRecord != 0) loadRecord(*m_db, m_db->currentRecord);
  qb::followLinks(m_ws, m_number, editing);
  for (int d = 1; d <= Workspace::kMaxOpen; ++d) {
    // The search marks every database it reached, also those reached through another one, so this
    // window moves them all and the slaves need not search on.
    if (d == m_number || !m_ws.linkState.reached.test(static_cast<size_t>(d))) continue;
    DatabaseWindow* slave = windowOf(d);
    if (!slave) continue;
    const int32_t record = linkedRecord(m_ws, d);
    const int parent = m_ws.linkState.linkParent[static_cast<size_t>(d)];
    const int via = m_ws.linkState.linkVia[static_cast<size_t>(d)];
    Database* parentDb = m_ws.database(parent);
    // linkVia is the number, counted from 1, of the link in the parent's list: 2 means links[1].
    // Without a linked record or a valid link the slave keeps its current record and is just
    // repainted.
    if (record == 0 || !parentDb || via < 1 || via > static_cast<int>(parentDb->links.size())) {
      slave->repaintAll();
      continue;
    }
    slave->showLinkedRecord(record, parentDb->links[static_cast<size_t>(via - 1)].slaveIndex);
  }
  m_following = false;
}

void DatabaseWindow::showLinkedRecord(int32_t record, int slaveIndex) {
  // The slave's own flag is set for the whole move, because applyMove and reload would otherwise
  // lead back into followLinks.
  m_following = true;
  m_db->foundRecord = record;
  // In the right index order it is enough to go to the record, which goToMarker(10) takes from
  // foundRecord. In another order the whole page changes, so it is reloaded in the link's index.
  if (m_db->currentIndex == slaveIndex) {
    goToMarker(10);
  } else {
    reload(slaveIndex, record);
  }
  m_following = false;
}

void DatabaseWindow::reload(int index, int32_t record) {
  if (!m_db) return;
  commitEditor();
  // After the commit no text may still count as changed, or it could be written later into the
  // record that is loaded now.
  if (m_current) m_current->setChanged(false);
  const int32_t before = m_db->currentRecord;
  const bool changed = m_page->reload(index, record);
  m_needBuild = true;
  layoutView();
  // In Edit the record editor has to be told of a new current record before the field editor is
  // filled from it at the end.
  if (m_state == Edit && m_editor->active() && m_db->currentRecord != before) m_editor->changeRecord();
  repaintAll();
  if (changed || m_db->currentRecord != before) followLinks();
  if (m_frame.activeChild() == this) m_frame.updateMenus();
  placeEditor();
}

void DatabaseWindow::goToMarker(int n) {
  if (!m_db || n < 0 || n > 10) return;
  // Numbers 0 to 9 are the user's markers and 10 is the record found last; a record number of 0
  // means that the marker is not set.
  const int32_t target = n == 10 ? m_db->foundRecord : m_db->markers[static_cast<size_t>(n)];
  if (target == 0 || target == m_db->currentRecord) return;
  // Without visible rows applyMove would do nothing, so the page is reloaded at the target
  // directly and built when there is room again.
  if (m_page->rowsPerPage() == 0) {
    m_page->reload(m_db->currentIndex, target);
    m_needBuild = true;
    repaintAll();
    return;
  }
  applyMove([this, target] { return m_page->goToRecord(target); });
}

void DatabaseWindow::refreshAfterLinks() {
  if (!m_db) return;
  if (linkedRecord(m_ws, m_number) == m_db->currentRecord) repaintAll();
}

void DatabaseWindow::designChanged() {
  if (!m_db) return;
  // The column positions and the form size are derived from the design, and layoutView computes
  // the scroll ranges from both, so they are renewed first.
  m_columns->rebuild();
  m_formSize = formSize(*m_db);
  m_needBuild = true;
  layoutView();
  repaintAll();
}

void DatabaseWindow::databaseReplaced() {
  if (!m_db) return;
  // Called when the Database behind the same number has been exchanged. The typed text is dropped,
  // not committed, because its record belonged to the old Database; the helpers that refer to it
  // go before the new pointer is fetched.
  hideEditor();
  m_editor.reset();
  m_page.reset();
  m_columns.reset();
  m_db = m_ws.database(m_number);
  if (!m_db) {
    // No database came back. With m_db null the close below is not refused by closeEvent, and the
    // destructor returns early, so closed is sent here and not a second time.
    setWindowOf(m_number, nullptr);
    emit closed(m_number);
    if (m_sub) m_sub->close();
    return;
  }
  m_page = std::make_unique<TablePage>(m_ws, *m_db);
  m_columns = std::make_unique<TableColumns>(*m_db);
  m_editor = std::make_unique<RecordEditor>(m_ws, *m_db, m_settings.usDates);
  m_formSize = formSize(*m_db);
  // The new record editor is not active, so Edit ends without leaveState, which would try to
  // commit and save. The column and scroll positions are reset because the new design may not have
  // them.
  if (m_state == Edit) m_state = View;
  m_column = 1;
  m_hpos = 0;
  m_scroll = {};
  m_form = {};
  m_needBuild = true;
  const int32_t record = m_db->currentRecord;
  m_page->reload(m_db->currentIndex, record);
  layoutView();
  repaintAll();
  followLinks();
  if (m_frame.activeChild() == this) {
    m_frame.takeChildState(programMode(), m_view);
    m_frame.updateMenus();
  }
}

// --- Edit mode -----------------------------------------------------------------------------------

int DatabaseWindow::fieldOfColumn(int column) const {
  // m_column means different things by view: the number of a form field in the form, of a table
  // column elsewhere. This turns it into the field number of the database, or 0 when there is no
  // such column.
  if (m_view == ViewKind::Form) {
    if (column < 1 || column > static_cast<int>(m_db->formFields.size())) return 0;
    return m_db->formFields[static_cast<size_t>(column - 1)].field;
  }
  if (column < 1 || column > m_columns->columnCount()) return 0;
  return m_columns->fieldOf(column);
}

int DatabaseWindow::editedField() const { return fieldOfColumn(m_column); }

void DatabaseWindow::resumeEdit() {
  // childCommand sets the flag when a command had to end Edit first. Reading and clearing it in
  // one step makes Edit resume once.
  if (std::exchange(m_resumeEdit, false) && m_db) enterEdit();
}

void DatabaseWindow::enterEdit() {
  if (minimized() || m_state != View || inLookup()) return;
  if (!canEdit(m_frame.accessLevel())) return;
  m_state = Edit;
  const int32_t live = m_db->dataFile.liveRecordCount();
  m_editor->enter();
  // Entering can change the number of records. The page is then read again at the current record,
  // and editing starts in the first column.
  if (m_db->dataFile.liveRecordCount() != live) {
    m_column = 1;
    m_page->reload(m_db->currentIndex, m_db->currentRecord);
  }
  m_needBuild = true;
  takeFrameState();
  repaintAll();
  placeEditor();
  m_frame.redrawStatus();
}

void DatabaseWindow::hideEditor() {
  for (FieldEditor* e : {m_editorA, m_editorB}) {
    if (e) e->hide();
  }
  // Nothing is committed here: once m_current is null, commitEditor finds no text. Callers that
  // want to keep the text must commit before hiding.
  m_current = nullptr;
  // The canvas takes the focus only if it was inside this window or nowhere, so a window in the
  // background does not take it from the active one.
  if (m_canvas && (QApplication::focusWidget() == nullptr || isAncestorOf(QApplication::focusWidget())))
    m_canvas->setFocus();
}

void DatabaseWindow::commitEditor() {
  if (!m_current || !m_editor || !m_editor->active() || m_state != Edit) return;
  if (!m_current->changed()) return;
  // Cleared before the commit, so that a nested call started by the steps below finds nothing to
  // write a second time.
  m_current->setChanged(false);
  // The text belongs to the field the editor was placed on, not to m_column, which may have moved
  // already: on Tab, passedKey goes from column 2 to 3 first and commits the text of column 2
  // afterwards.
  const int field = m_editorPlacedField;
  const std::string text = toStoredText(m_current->text());
  m_editor->commit(field, text);
  followLinks();
  repaintAll();
}

void DatabaseWindow::placeEditor() {
  if (!m_db || !m_canvas) return;
  if (m_state == TableDesign) {
    // The current column is scrolled into view and highlighted.
    const int start = m_columns->columnStart(m_column) - 1;
    const int end = m_columns->columnStart(m_column + 1) - 1;
    int position = m_hpos;
    // With 100 characters visible from 0, a column from 90 to 110 moves the view to 10. The start
    // is tested last, so a column wider than the window shows its beginning.
    if (end > m_hpos + m_charsPerRow) position = end - m_charsPerRow;
    if (start < position) position = start;
    // setHorizontal calls placeEditor again. That ends because the column then fits, or because
    // the clamped position no longer changes.
    if (position != m_hpos) setHorizontal(position);
    repaintAll();
    return;
  }
  if (m_state != Edit || !m_editor->active()) return;
  // showText below replaces whatever is in the editor, so typed text has to be in the record
  // before that.
  commitEditor();
  const int field = editedField();
  if (field == 0 || m_rowsPerPage == 0) {
    hideEditor();
    return;
  }
  QRect rect;
  if (m_view == ViewKind::Form) {
    const FormScroll s = scrollFormFieldIntoView(*m_db, m_column, m_form, m_charsPerRow, m_rowsPerPage);
    if (s.x != m_form.x || s.y != m_form.y) {
      // Set directly and not through setFormScroll, which would call this method again. The table
      // branch below sets m_hpos directly for the same reason.
      m_form = s;
      updateScrollBars();
      repaintAll();
    }
    const FormField& ff = m_db->formFields[static_cast<size_t>(m_column - 1)];
    rect =
        formGeometry().editorRect(ff.column, ff.row, m_db->displayWidths[static_cast<size_t>(ff.field - 1)]);
  } else {
    // The current record can lie outside the visible rows, for instance in a window that has
    // become too low; the editor would then cover the wrong place.
    if (m_db->currentRow < 1 || m_db->currentRow > m_rowsPerPage) {
      hideEditor();
      return;
    }
    const int start = m_columns->columnStart(m_column) - 1;
    const int end = m_columns->columnStart(m_column + 1) - 1;
    int position = m_hpos;
    if (end > position + m_charsPerRow) position = end - m_charsPerRow;
    if (start < position) position = start;
    position = std::clamp(position, 0, m_columns->horizontalRange(m_charsPerRow));
    if (position != m_hpos) {
      m_hpos = position;
      updateScrollBars();
      repaintAll();
    }
    rect = tableGeometry().editorRect(m_db->currentRow, m_column);
  }
  const FieldDef& def = m_db->field(field);
  // Two editors exist, and the one created with `true` serves Character fields with the format
  // letter C. The other is hidden first, so that one at most is visible.
  const bool capitals = def.type == FieldType::Character && def.formatLetter() == 'C';
  FieldEditor* editor = capitals ? m_editorB : m_editorA;
  FieldEditor* other = capitals ? m_editorA : m_editorB;
  other->hide();
  editor->setMaxLength(def.type == FieldType::Extended ? 1260 : def.width);
  editor->showText(fromStoredText(m_editor->editorText(field)));
  editor->setGeometry(rect);
  editor->show();
  editor->raise();
  editor->setFocus();
  m_current = editor;
  // commitEditor depends on this number to write the text into the right field after m_column has
  // changed.
  m_editorPlacedField = field;
  m_editorPlacedColumn = m_column;
  updateEditMenus();
}

void DatabaseWindow::updateEditMenus() {
  // The two flags are kept so that describe can report them to the menus; outside Edit the field
  // is 0 and both become false.
  const int field = m_state == Edit ? editedField() : 0;
  m_editorOnExtended = field != 0 && m_db->field(field).type == FieldType::Extended;
  m_editorOnLookup = false;
  for (const LinkDef& link : m_db->links) {
    if (link.kind == LinkDef::kLinkedIsSlave && field != 0 && link.masterField == field)
      m_editorOnLookup = true;
  }
  if (m_frame.activeChild() == this) m_frame.updateMenus();
}

void DatabaseWindow::passedKey(QKeyEvent* event) {
  const int key = event->key();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const int count =
      m_view == ViewKind::Form ? static_cast<int>(m_db->formFields.size()) : m_columns->columnCount();
  bool place = false;
  switch (key) {
    case Qt::Key_Tab:
      m_column += shift ? -1 : 1;
      place = true;
      break;
    case Qt::Key_Backtab:
      m_column -= 1;
      place = true;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      m_column += 1;
      place = true;
      break;
    case Qt::Key_Escape:
      // Escape restores the field as it was and stays on it, so neither the commit nor the move
      // below may run.
      editCommand(cmd::RestoreField);
      return;
    case Qt::Key_End:
      // Ctrl+End and Ctrl+Home in the table change the column here and the record in handleKey
      // below, so they lead to the last or first cell of the whole table.
      if (ctrl && m_view == ViewKind::Table) m_column = count;
      break;
    case Qt::Key_Home:
      if (ctrl && m_view == ViewKind::Table) m_column = 1;
      break;
    default:
      break;
  }
  // Tab, Backtab and Enter stay in the same record and wrap round: with 5 fields, 6 becomes 1 and
  // 0 becomes 5.
  if (m_column < 1) m_column = count;
  if (m_column > count) m_column = 1;
  commitEditor();
  if (place) {
    placeEditor();
    return;
  }
  handleKey(key, event->modifiers());
  // handleKey may find nothing to scroll or move and then leaves the editor alone, although
  // m_column has changed. This puts it on the new column in that case too.
  if (key == Qt::Key_Home || key == Qt::Key_End) placeEditor();
}

void DatabaseWindow::editCommand(int id) {
  if (m_state != Edit || !m_editor->active()) return;
  const int field = editedField();
  const bool extended = field != 0 && m_db->field(field).type == FieldType::Extended;
  // Text put in by a command must be marked as changed, or commitEditor would skip it.
  auto showChanged = [this](const std::string& text) {
    if (!m_current) return;
    m_current->setText(fromStoredText(text));
    m_current->setChanged(true);
  };
  switch (id) {
    case cmd::SaveRecord:
      leaveState();
      break;
    case cmd::AbortRecord:
      // The flag is cleared and the editor hidden before the abort, so that leaveState has no text
      // left to write into the record just given up.
      if (m_current) m_current->setChanged(false);
      hideEditor();
      m_editor->abort();
      leaveState();
      break;
    case cmd::InsertRecord:
      commitEditor();
      // The new record changes the order of the page, so the page is read again around it and
      // entry starts in the first column.
      if (m_editor->insert()) {
        m_column = 1;
        m_page->reload(m_db->currentIndex, m_db->currentRecord);
        m_needBuild = true;
        repaintAll();
        afterRecordChange();
      }
      placeEditor();
      break;
    case cmd::DeleteRecord:
      deleteRecordAsked();
      break;
    case cmd::CopyRecord:
      // Copying takes its values from the record edited before, so without one there is nothing to
      // copy.
      if (inLookup() || m_editor->previousRecord() == 0 || field == 0) break;
      showChanged(m_editor->copyRecord(field));
      repaintAll();
      break;
    case cmd::CopyField:
      if (inLookup() || m_editor->previousRecord() == 0 || field == 0) break;
      showChanged(m_editor->copyField(field));
      break;
    case cmd::InsertDate:
    case cmd::InsertTime: {
      if (inLookup() || field == 0 || !m_current) break;
      const std::string text = id == cmd::InsertDate ? m_editor->dateText(field) : m_editor->timeText(field);
      // In an Extended field the date or time is added at the cursor, between the existing text;
      // in other fields it replaces the whole value.
      if (extended) {
        m_current->insert(fromStoredText(text));
        m_current->setChanged(true);
      } else {
        showChanged(text);
      }
      break;
    }
    case cmd::RestoreField:
      if (field == 0 || !m_current) break;
      m_current->showText(fromStoredText(m_editor->restore(field)));
      // For an Extended field the restored text is marked as changed and written at the next
      // commit; for other fields that commit passes over it.
      m_current->setChanged(extended);
      break;
    case cmd::ExtendedEdit:
      extendedEdit();
      break;
    case cmd::LookupField:
      lookup();
      break;
    case cmd::Undo:
    case cmd::Cut:
    case cmd::Copy:
    case cmd::Paste:
    case cmd::Clear: {
      if (!m_current) break;
      const QString before = m_current->text();
      if (id == cmd::Undo) m_current->undo();
      if (id == cmd::Cut) m_current->cut();
      if (id == cmd::Copy) m_current->copy();
      if (id == cmd::Paste) m_current->paste();
      // del() without a selection would delete the character after the cursor, so Clear acts on
      // selected text alone.
      if (id == cmd::Clear && m_current->hasSelectedText()) m_current->del();
      // Comparing the text tells whether it really changed: Copy, or an Undo with nothing to undo,
      // does not mark the field.
      if (m_current->text() != before) m_current->setChanged(true);
      break;
    }
    default:
      break;
  }
}

void DatabaseWindow::deleteRecordAsked() {
  commitEditor();
  if (!DialogRunner::ask(this, QStringLiteral("Delete highlighted Record?"), m_caption.left(8),
                         PromptIcon::Question, false)) {
    placeEditor();
    return;
  }
  // Hiding also lets go of the editor's text, so placeEditor cannot commit anything from the
  // deleted record into the one that takes its place.
  hideEditor();
  if (!m_editor->removeEdited()) {
    leaveState();
    return;
  }
  // The deleted record may have been the first on the page, and the next build needs a live record
  // to start from.
  if (!isLiveRecord(*m_db, m_db->topRecord)) {
    m_db->topRecord = m_db->currentRecord;
    m_db->topKey = m_db->currentKey;
    m_db->currentRow = 1;
  }
  m_needBuild = true;
  repaintAll();
  afterRecordChange();
  placeEditor();
}

void DatabaseWindow::extendedEdit() {
  const int field = editedField();
  if (inLookup() || field == 0 || m_db->field(field).type != FieldType::Extended) return;
  commitEditor();
  const std::string stored = m_editor->editorText(field);
  std::optional<std::string> previous;
  // The text of the previous record is offered in the dialog. To find it, that record is loaded
  // into currentValues, and the current one is loaded again right after.
  if (const int32_t record = m_editor->previousRecord(); record != 0 && loadRecord(*m_db, record)) {
    const int32_t block = extendedBlockOf(m_db->currentValues[static_cast<size_t>(field - 1)]);
    // Block 0 means that the previous record has an empty text; nullopt is kept for the case that
    // there is no previous record at all.
    previous = block == 0 ? std::string() : readExtendedText(*m_db, block);
    loadRecord(*m_db, m_db->currentRecord);
  }
  const std::optional<std::string> text = runExtendedDialog(
      this, fromStoredText(m_db->field(field).trimmedName()), stored, previous, stored, !m_settings.usDates);
  if (text) {
    m_editor->writeExtendedText(field, *text);
    repaintAll();
  }
  placeEditor();
}

void DatabaseWindow::lookup() {
  const int field = editedField();
  if (field == 0 || inLookup()) return;
  for (size_t i = 0; i < m_db->links.size(); ++i) {
    const LinkDef& link = m_db->links[i];
    if (link.kind != LinkDef::kLinkedIsSlave || link.masterField != field) continue;
    DatabaseWindow* slave = windowOf(link.database);
    if (!slave) return;
    commitEditor();
    // Stored counting from 1, so that 0 can mean "no lookup": the first link is kept as 1.
    // lookupResult uses it to find the link again.
    m_lookupLink = static_cast<int>(i) + 1;
    // This window stays in Edit while the slave's window answers. Whether it was maximized is
    // remembered, since the slave is about to be maximized in its place.
    m_askingWasMaximized = m_sub && m_sub->isMaximized();
    if (m_askingWasMaximized) m_sub->showNormal();
    slave->startLookup(m_number);
    return;
  }
}

void DatabaseWindow::startLookup(int askingDatabase) {
  if (!m_db) return;
  m_lookupWasMinimized = minimized();
  // The window has to be restored first, because switchView refuses to work while it is minimized.
  if (m_lookupWasMinimized) m_sub->showNormal();
  if (m_state != View) leaveState();
  if (m_view != ViewKind::Table) switchView(ViewKind::Table);
  m_lookupRequester = askingDatabase;
  if (m_sub) {
    if (QMdiArea* area = m_sub->mdiArea()) area->setActiveSubWindow(m_sub);
    m_sub->showMaximized();
  }
  m_ws.activeDatabase = m_number;
  takeFrameState();
  m_frame.updateMenus();
  m_frame.redrawStatus();
  m_canvas->setFocus();
}

void DatabaseWindow::endLookup(bool select) {
  // Record 0 tells the asking window that the lookup was aborted; it then takes back the focus but
  // changes no field.
  const int32_t record = select ? m_db->currentRecord : 0;
  // Copied before the member is cleared, because the asking window is called last, when this one
  // has already ended its part of the lookup.
  const int asking = m_lookupRequester;
  m_lookupRequester = 0;
  if (m_sub) {
    if (m_lookupWasMinimized) {
      m_sub->showMinimized();
    } else {
      m_sub->showNormal();
    }
  }
  m_frame.updateMenus();
  if (DatabaseWindow* w = windowOf(asking)) w->lookupResult(record);
}

void DatabaseWindow::lookupResult(int32_t record) {
  if (!m_db) return;
  const int linkNumber = m_lookupLink;
  m_lookupLink = 0;
  if (m_sub) {
    if (m_askingWasMaximized) m_sub->showMaximized();
    if (QMdiArea* area = m_sub->mdiArea()) area->setActiveSubWindow(m_sub);
  }
  m_ws.activeDatabase = m_number;
  takeFrameState();
  // The field is filled only if a record was chosen, the link number still fits the list and the
  // record is still being edited.
  if (record != 0 && linkNumber >= 1 && linkNumber <= static_cast<int>(m_db->links.size()) &&
      m_state == Edit) {
    const LinkDef& link = m_db->links[static_cast<size_t>(linkNumber - 1)];
    Database* slave = m_ws.database(link.database);
    if (slave) {
      const std::string text = m_editor->takeLookup(*slave, record, link.slaveField, link.masterField);
      // takeLookup changes the record's values; if the editor shows the same field, its text has
      // to be renewed as well, or the next commit could put the old text back.
      if (m_current && m_editorPlacedField == link.masterField) {
        m_current->setText(fromStoredText(text));
        m_current->setChanged(true);
      }
      repaintAll();
    }
  }
  if (m_current) m_current->setFocus();
}

// --- States ----------------------------------------------------------------------------------

void DatabaseWindow::leaveState() {
  if (m_state == View) return;
  if (m_state == Edit) {
    // The commit has to come before hideEditor, which lets go of the text, and both before
    // leave(), which ends the work on the record.
    commitEditor();
    hideEditor();
    if (m_editor->active()) m_editor->leave();
  }
  if (m_state == TableDesign || m_state == Summary) {
    if (m_sub) m_sub->showNormal();
    if (m_state == TableDesign) {
      // The columns may have been inserted, removed or resized, so the old scroll positions no
      // longer fit and all views start at the beginning.
      m_scroll = {};
      m_hpos = 0;
      m_form = {};
    }
    m_view = m_savedView;
    if (m_view == ViewKind::Form) {
      m_form = {m_scroll[2], m_scroll[3]};
      const int count = static_cast<int>(m_db->formFields.size());
      if (m_column > count) m_column = count > 0 ? 1 : 0;
    } else {
      m_hpos = m_scroll[0];
    }
    // Entering Summary or TableDesign maximized the window; it was set to normal above and is
    // maximized again if it was so before.
    if (m_wasMaximized && m_sub) m_sub->showMaximized();
  }
  m_state = View;
  takeFrameState();
  // The reload comes after the state is View, so that nothing in it treats the record as still
  // being edited. It also lays out and repaints the restored view.
  reload(m_db->currentIndex, m_db->currentRecord);
}

void DatabaseWindow::switchView(ViewKind view) {
  if (!m_db || minimized() || view == m_view || m_state >= Summary) return;
  commitEditor();
  // The field is looked up while m_view is still the old view, since the meaning of m_column
  // depends on it. The new view then opens on the same field; a field the table does not show
  // leads to column 1.
  const int field = fieldOfColumn(m_column);
  if (view == ViewKind::Table) {
    m_scroll[2] = m_form.x;
    m_scroll[3] = m_form.y;
    m_view = ViewKind::Table;
    m_hpos = m_scroll[0];
    const int column = field != 0 ? m_columns->columnOfField(field) : 0;
    m_column = column != 0 ? column : 1;
  } else {
    m_scroll[0] = m_hpos;
    m_view = ViewKind::Form;
    m_form = {m_scroll[2], m_scroll[3]};
    m_column = formFieldOfField(*m_db, field);
  }
  // The current record becomes the top record of the view now shown.
  m_db->topRecord = m_db->currentRecord;
  m_db->topKey = m_db->currentKey;
  m_db->currentRow = 1;
  m_needBuild = true;
  layoutView();
  takeFrameState();
  repaintAll();
  placeEditor();
}

bool DatabaseWindow::enterSummary() {
  // Returns true when the view was entered. childCommand hands the opposite to the frame, which
  // then goes on with the calculation; a refusal counts as a command already dealt with.
  if (m_state > Edit || m_db->firstRecord == m_db->lastRecord) return false;
  if (m_state == Edit) leaveState();
  if (m_view == ViewKind::Form) {
    m_scroll[2] = m_form.x;
    m_scroll[3] = m_form.y;
  } else {
    m_scroll[0] = m_hpos;
  }
  // Must be taken before m_view is overwritten, because leaveState returns to this view.
  m_savedView = m_view;
  m_view = ViewKind::Summary;
  m_summaryScroll = {};
  m_wasMaximized = m_sub && m_sub->isMaximized();
  if (m_wasMaximized) m_sub->showNormal();
  m_state = Summary;
  takeFrameState();
  if (m_sub) m_sub->showMaximized();
  layoutView();
  repaintAll();
  return true;
}

void DatabaseWindow::summaryCalculated() {
  if (m_view != ViewKind::Summary) return;
  layoutView();
  repaintAll();
}

void DatabaseWindow::enterTableDesign() {
  if (m_state > Edit) return;
  if (m_state == Edit) leaveState();
  if (m_view == ViewKind::Form) {
    m_scroll[2] = m_form.x;
    m_scroll[3] = m_form.y;
  } else {
    m_scroll[0] = m_hpos;
  }
  m_savedView = m_view;
  m_view = ViewKind::Table;
  m_hpos = m_scroll[0];
  // TableColumns changes m_db->columns directly, so this copy is what TableAbort restores.
  m_designColumns = m_db->columns;
  m_wasMaximized = m_sub && m_sub->isMaximized();
  if (m_wasMaximized) m_sub->showNormal();
  m_state = TableDesign;
  if (m_column < 1 || m_column > m_columns->columnCount()) m_column = 1;
  m_needBuild = true;
  takeFrameState();
  if (m_sub) m_sub->showMaximized();
  layoutView();
  repaintAll();
}

void DatabaseWindow::tableDesignCommand(int id) {
  switch (id) {
    case cmd::TableSave:
      // A failed write is reported, and design mode ends all the same; the new columns stay in use
      // in memory.
      if (!writeDesign(*m_db)) {
        m_ws.prompter().message(writeProblem(*m_db), "Error", PromptIcon::Stop);
      }
      leaveState();
      return;
    case cmd::TableAbort:
      m_db->columns = m_designColumns;
      // The column positions are derived from m_db->columns and have to be computed again after
      // the copy is put back.
      m_columns->rebuild();
      leaveState();
      return;
    case cmd::InsertField: {
      if (!m_columns->canInsert()) return;
      // One bit for each field number, up to 120. Only fields the table does not show yet are
      // offered.
      std::bitset<121> offered;
      for (int f : m_columns->fieldsNotShown()) offered.set(static_cast<size_t>(f));
      FieldsDialog dialog(m_ws, m_number, offered, QStringLiteral("Insert Column"), this);
      if (DialogRunner::run(&dialog) != QDialog::Accepted) return;
      const int field = dialog.chosenField();
      if (field == 0) return;
      // A new column goes before the current one, which would never reach the end. So on the last
      // column the user is asked: with 5 columns, Yes gives 6, behind column 5.
      int before = m_column;
      if (m_column == m_columns->columnCount()) {
        const bool atEnd = DialogRunner::ask(this, QStringLiteral("Insert at end of Table?"),
                                             QStringLiteral("Insert Column"), PromptIcon::Question, false);
        if (atEnd) before = m_columns->columnCount() + 1;
      }
      m_columns->insertColumn(before, field);
      break;
    }
    case cmd::DeleteField:
      if (!m_columns->canDelete()) return;
      // deleteColumn returns the column to stand on next, as the current one is gone and may have
      // been the last.
      m_column = m_columns->deleteColumn(m_column);
      break;
    case cmd::ColumnWidth: {
      const int field = m_columns->fieldOf(m_column);
      const int largest = m_columns->maxWidth(m_column);
      InputDialog dialog(fromStoredText(m_db->field(field).trimmedName()),
                         QStringLiteral("New Column Width:  (1-%1)").arg(largest),
                         QString::number(m_columns->widthOf(m_column)), 2, false, this);
      if (DialogRunner::run(&dialog) != QDialog::Accepted) return;
      m_columns->setWidth(m_column, dialog.text().trimmed().toInt());
      break;
    }
    case cmd::TableReset:
      m_columns->reset();
      if (m_column > m_columns->columnCount()) m_column = 1;
      break;
    default:
      return;
  }
  layoutView();
  m_frame.updateMenus();
  placeEditor();
  repaintAll();
}

// --- Commands --------------------------------------------------------------------------------

bool DatabaseWindow::childCommand(int id) {
  // True means the command is finished here; false passes it on to the frame. Several cases only
  // prepare the window, by leaving Edit for example, and return false so that the frame does the
  // actual work.
  if (!m_db) return false;
  switch (id) {
    case cmd::ViewMode:
      leaveState();
      return true;
    case cmd::EditMode:
      enterEdit();
      return true;
    case cmd::SummaryMode:
      // The frame asks whether to recalculate and runs the calculation.
      return !enterSummary();
    case cmd::DesignTable:
      enterTableDesign();
      return true;
    case cmd::TableView:
      switchView(ViewKind::Table);
      return true;
    case cmd::FormView:
      switchView(ViewKind::Form);
      return true;
    case cmd::SwitchView:
      if (m_state >= Summary) return true;
      switchView(m_view == ViewKind::Table ? ViewKind::Form : ViewKind::Table);
      return true;
    case cmd::SaveKey:
      // One key serves three situations: in a lookup it selects the record, in Edit it saves, and
      // otherwise it goes back to View. AbortKey works the same way.
      return childCommand(inLookup() ? cmd::LookupSelect : m_state == Edit ? cmd::SaveRecord : cmd::ViewMode);
    case cmd::AbortKey:
      return childCommand(inLookup() ? cmd::LookupAbort : m_state == Edit ? cmd::AbortRecord : cmd::ViewMode);
    case cmd::Reindex:
    case cmd::UndoBulkChange:
      leaveState();
      return false;
    case cmd::TestPrint:
    case cmd::PrintDesign:
    case cmd::PrintSummary:
    case cmd::PrintLabels:
    case cmd::PrintReport:
    case cmd::PrintTable:
    case cmd::PrintForm:
      // Printing is possible from the summary but not from table design, where the command is
      // swallowed. The design commands below are swallowed in both.
      if (m_state > Summary) return true;
      if (m_state == Edit) leaveState();
      return false;
    case cmd::DesignDatabase:
    case cmd::DesignIndex:
    case cmd::DesignLabels:
    case cmd::DesignReport:
    case cmd::DesignForm:
    case cmd::DesignLinks:
      if (m_state > Edit) return true;
      if (m_state == Edit) leaveState();
      return false;
    case cmd::GlobalUpdate:
    case cmd::TransferData:
      // Noted before leaveState changes the state, so that resumeEdit can return to Edit once the
      // command is done.
      m_resumeEdit = m_state == Edit;
      leaveState();
      return false;
    case cmd::TableSave:
    case cmd::TableAbort:
    case cmd::InsertField:
    case cmd::DeleteField:
    case cmd::ColumnWidth:
    case cmd::TableReset:
      if (m_state == TableDesign) tableDesignCommand(id);
      return true;
    case cmd::LookupSelect:
    case cmd::LookupAbort:
      if (inLookup()) endLookup(id == cmd::LookupSelect);
      return true;
    case cmd::SaveRecord:
    case cmd::AbortRecord:
    case cmd::InsertRecord:
    case cmd::DeleteRecord:
    case cmd::CopyRecord:
    case cmd::CopyField:
    case cmd::InsertDate:
    case cmd::InsertTime:
    case cmd::LookupField:
    case cmd::RestoreField:
    case cmd::ExtendedEdit:
    case cmd::Undo:
    case cmd::Cut:
    case cmd::Copy:
    case cmd::Paste:
    case cmd::Clear:
      editCommand(id);
      return true;
    default:
      return false;
  }
}

void DatabaseWindow::describe(MenuState& menu, StatusState& status) const {
  if (!m_db) return;
  const Database& db = *m_db;
  menu.inLookup = inLookup();
  status.inLookup = inLookup();
  menu.indexCount = db.indexCount();
  // Indexes count from 1, and the current one may be none of them, so the range is tested before
  // the index is read.
  menu.currentIndexHasKeyFields = db.currentIndex >= 1 && db.currentIndex <= db.indexCount() &&
                                  db.index(db.currentIndex).keyFieldCount > 0;
  menu.markerSet = std::any_of(db.markers.begin(), db.markers.end(), [](int32_t m) { return m != 0; });
  menu.liveRecordCount = db.dataFile.liveRecordCount();
  menu.firstRecord = db.firstRecord;
  menu.lastRecord = db.lastRecord;
  // m_editor exists also in View; it has a previous record to offer only while it is active.
  menu.hasPreviousRecord = m_editor && m_editor->active() && m_editor->previousRecord() != 0;
  menu.editorOnExtendedField = m_state == Edit && m_editorOnExtended;
  menu.editorOnLookupField = m_state == Edit && m_editorOnLookup;
  menu.filterActive = db.filterActive;
  menu.linkInUse = std::any_of(db.links.begin(), db.links.end(),
                               [](const LinkDef& l) { return l.kind != LinkDef::kUnused; });
  menu.hasSafetyCopy = hasSafetyCopy(db.directory, db.name, m_ws.fileSystem());
  menu.columnCount = m_columns->columnCount();
  menu.fieldCount = db.fieldCount();
  status.currentIndex = db.currentIndex;
  if (db.currentIndex >= 1 && db.currentIndex <= db.indexCount())
    status.indexName = db.index(db.currentIndex).name;
  status.filterActive = db.filterActive;
  status.liveRecordCount = db.dataFile.liveRecordCount();
  status.directory = m_directory;
}

// Before Close All and program end: a lookup ends without a result, any other state is left
// through View (a record being edited is saved).
bool DatabaseWindow::queryClose() {
  if (!m_db) return true;
  if (inLookup()) {
    endLookup(false);
  } else if (m_state != View) {
    leaveState();
  }
  return true;
}

// The window's own close (its system menu, Close Database) is refused while it answers a lookup
// or is in Summary or Table design; those end through their own menus.
void DatabaseWindow::closeEvent(QCloseEvent* event) {
  if (m_db && (inLookup() || m_state > Edit)) {
    event->ignore();
    return;
  }
  // Only View and Edit get this far, or a window without a database; queryClose leaves Edit, so
  // the record is saved before the window goes.
  queryClose();
  event->accept();
}

void DatabaseWindow::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // When the window itself gets the focus back, typing goes on in the open field editor.
  if (m_current && m_current->isVisible()) m_current->setFocus();
}

// --- What the window shows, for assistive technology ------------------------------------------

int DatabaseWindow::rowCount() const {
  // Rows are counted as they are visible: the page may still hold more rows than fit until it is
  // built again.
  return m_db && m_view != ViewKind::Form ? std::min(m_page->filledRows(), m_rowsPerPage) : 0;
}

int DatabaseWindow::columnCount() const { return m_db ? m_columns->columnCount() : 0; }

QString DatabaseWindow::columnName(int c) const {
  if (!m_db || c < 1 || c > m_columns->columnCount()) return {};
  return fromStoredText(m_db->field(m_columns->fieldOf(c)).trimmedName());
}

QString DatabaseWindow::cellText(int row, int c) const {
  if (!m_db || row < 1 || row > rowCount() || c < 1 || c > m_columns->columnCount()) return {};
  const int32_t record = m_page->rowRecord(row);
  if (record == 0) return {};
  // As in painting, the edited row is read from the unsaved values. For other rows the record is
  // loaded into the shared buffer, and the current one is put back below, although this method is
  // const.
  const bool edited = m_state == Edit && m_editor->active() && m_editor->editedRecord() == record;
  if (!edited) loadRecord(*m_db, record);
  const QString text = fromStoredText(
      displayValue(*m_db, edited ? m_db->editValues : m_db->currentValues, m_columns->fieldOf(c)));
  if (!edited && m_db->currentRecord != 0) loadRecord(*m_db, m_db->currentRecord);
  return trimmedRight(text).trimmed();
}

QRect DatabaseWindow::cellRect(int row, int c) const {
  if (!m_db || c < 1 || c > m_columns->columnCount()) return {};
  const TableGeometry g = tableGeometry();
  // The cell lies between two separators, without either of them: separators at 80 and 160 give a
  // left edge of 81 and a width of 79.
  const int left = g.separatorX(c) + 1;
  return QRect(left, g.rowTop(row), g.separatorX(c + 1) - left, m_m.rowHeight);
}

int DatabaseWindow::currentRow() const { return m_db && m_view != ViewKind::Form ? m_db->currentRow : 0; }

int DatabaseWindow::formItemCount() const {
  // The parts of a form are numbered from 1 in one run: labels, then fields, then formulas. With 4
  // labels, 3 fields and 2 formulas, items 1 to 4 are labels, 5 to 7 fields, and 8 and 9 formulas.
  if (!m_db) return 0;
  return static_cast<int>(m_db->formLabels.size() + m_db->formFields.size() + m_db->formulas.size());
}

QString DatabaseWindow::formItemName(int i) const {
  if (!m_db || i < 1 || i > formItemCount()) return {};
  const int labels = static_cast<int>(m_db->formLabels.size());
  const int fields = static_cast<int>(m_db->formFields.size());
  if (i <= labels) return trimmedRight(fromStoredText(m_db->formLabels[static_cast<size_t>(i - 1)].text));
  // With 4 labels, item 6 is formFields[6 - 4 - 1], the second field.
  if (i <= labels + fields)
    return fromStoredText(
        m_db->field(m_db->formFields[static_cast<size_t>(i - labels - 1)].field).trimmedName());
  return fromStoredText(m_db->formulas[static_cast<size_t>(i - labels - fields - 1)].formula);
}

QString DatabaseWindow::formItemText(int i) const {
  if (!m_db || i < 1 || i > formItemCount()) return {};
  const int labels = static_cast<int>(m_db->formLabels.size());
  const int fields = static_cast<int>(m_db->formFields.size());
  if (i <= labels) return formItemName(i);
  const bool editing = m_state == Edit && m_editor->active();
  // Without a record the values are blank, as in paintForm; labels have been answered above, since
  // they do not depend on a record.
  if (m_db->currentRecord == 0 && !editing) return {};
  if (i <= labels + fields) {
    const int field = m_db->formFields[static_cast<size_t>(i - labels - 1)].field;
    return fromStoredText(displayValue(*m_db, editing ? m_db->editValues : m_db->currentValues, field))
        .trimmed();
  }
  // formulaText counts formulas from 1, so no further 1 is taken off here: with 4 labels and 3
  // fields, item 8 is formula 1.
  return fromStoredText(formulaText(*m_db, i - labels - fields, editing)).trimmed();
}

QRect DatabaseWindow::formItemRect(int i) const {
  if (!m_db || i < 1 || i > formItemCount()) return {};
  const FormGeometryPx g = formGeometry();
  const int labels = static_cast<int>(m_db->formLabels.size());
  const int fields = static_cast<int>(m_db->formFields.size());
  if (i <= labels) {
    const FormLabel& l = m_db->formLabels[static_cast<size_t>(i - 1)];
    const int length = static_cast<int>(trimmedRight(fromStoredText(l.text)).size());
    // Design column 3 stands at the left edge of an unscrolled form. With characters 8 wide, a
    // label in column 5 begins at 16 pixels, and at 0 when the form is scrolled by 2. Trailing
    // spaces do not count in its width.
    return QRect(m_m.charWidth * (l.column - 3 - m_form.x), g.rowY(l.row), m_m.charWidth * length,
                 m_m.rowHeight);
  }
  if (i <= labels + fields) {
    const FormField& f = m_db->formFields[static_cast<size_t>(i - labels - 1)];
    return g.valueBox(f.column, f.row, m_db->displayWidths[static_cast<size_t>(f.field - 1)]);
  }
  const FormFormula& f = m_db->formulas[static_cast<size_t>(i - labels - fields - 1)];
  return g.valueBox(f.column, f.row, f.width);
}

int DatabaseWindow::currentFormItem() const {
  if (!m_db || m_view != ViewKind::Form || m_column < 1) return 0;
  // In the form m_column is the number of the field, so adding the labels gives its place in the
  // run: with 4 labels, field 2 is item 6.
  return static_cast<int>(m_db->formLabels.size()) + m_column;
}

}  // namespace qb::ui
