#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QString>
#include <memory>
#include <optional>

#include "core/layout/Layout.h"
#include "core/layout/LayoutEditor.h"
#include "ui/shell/FrameChild.h"

class QMdiSubWindow;

namespace qb {
class Workspace;
struct ProgramSettings;
}  // namespace qb

namespace qb::ui {

class AppFrame;

// The layout designer's window: a label, a report or the form of a Database drawn on the fixed
// font's character cells, the lines' text with the items as inverted boxes, a report's line types
// in a column on the left. Keys, typing and the mouse become calls of the LayoutEditor, which
// holds every rule; the window paints its Layout, keeps the caret in view, runs the dialogs the
// commands need and writes the design on Save. It cannot be closed except through Save and Abort.
class DesignWindow : public QAbstractScrollArea, public FrameChild {
  Q_OBJECT
 public:
  // Designs `layout` (read for designing, or a form's) of Database `database`; `path` is the
  // layout file (labels and reports).
  DesignWindow(AppFrame& frame, Workspace& ws, const ProgramSettings& settings, int database,
               const Layout& layout, const QString& path);
  ~DesignWindow() override;

  // Called once the frame has put the window into its sub-window.
  void showAsSubWindow(QMdiSubWindow* window);

  LayoutEditor& editor() { return *m_editor; }
  const Layout& layout() const { return m_layout; }
  LayoutKind kind() const { return m_layout.kind; }
  int databaseNumber() const { return m_database; }
  const QString& path() const { return m_path; }
  bool closeAllowed() const { return m_closeAllowed; }

  // --- FrameChild ----------------------------------------------------------------------------
  bool childCommand(int id) override;
  void navigationRequest(NavigationStep) override {}
  void describe(MenuState& menu, StatusState& status) const override;
  bool queryClose() override { return m_closeAllowed; }
  bool isDesignWindow() const override { return true; }

  // --- The commands ----------------------------------------------------------------------------
  // Writes the design (the layout file, or the form into the Database's design) and closes;
  // false, with the window left open, when it could not be written.
  bool save();
  void abort();
  void insertField();
  void testPrint();
  void options();

  // --- Geometry, for tests --------------------------------------------------------------------
  int cellWidth() const { return m_cellWidth; }
  int cellHeight() const { return m_cellHeight; }
  // The top-left corner of cell (column, line) in the viewport; the cell must be in view for a
  // click there to reach it.
  QPoint cellPosition(int column, int line) const;
  int firstColumn() const;
  int firstLine() const;
  int visibleColumns() const;
  int visibleLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void closeEvent(QCloseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // The cell under a point of the viewport, clamped to the layout.
  QPoint cellAt(const QPoint& pos) const;
  int textLeft() const;
  int topMargin() const { return m_cellHeight / 2; }
  std::optional<LayoutItem> runAttributes(const LayoutItem& item, int room);
  std::optional<int> chooseLineType(const std::string& caption, const std::vector<LineTypeChoice>& choices);
  // After every call of the editor: the scroll ranges, the caret in view, the repaint, the
  // menus (when the item at the caret or the lines changed) and the status strip.
  void changed();
  void updateScrollBars();
  void ensureCaretVisible();
  bool isActiveChild() const;
  bool attributesOffered() const;
  void activated();
  void finish(bool formSaved);
  void showHover(const QPoint& pos);

  AppFrame& m_frame;
  Workspace& m_ws;
  const ProgramSettings& m_settings;
  int m_database;
  Layout m_layout;
  std::unique_ptr<LayoutEditor> m_editor;
  QString m_path;
  QMdiSubWindow* m_sub = nullptr;
  bool m_closeAllowed = false;
  int m_cellWidth = 8;
  int m_cellHeight = 19;
  int m_ascent = 12;
  int m_lastItemAtCaret = 0;
  int m_lastLineCount = 0;
  int m_dragSlot = 0;    // the item the left button holds
  int m_dragOffset = 0;  // the held cell's distance from the item's first column
  int m_hoverSlot = 0;   // the item the status strip names
};

}  // namespace qb::ui
