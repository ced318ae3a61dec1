#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "core/browse/FormGeometry.h"
#include "core/browse/TablePage.h"
#include "core/config/ConfigFile.h"
#include "core/config/ProgramMode.h"
#include "core/database/DesignRecords.h"
#include "ui/shell/FrameChild.h"
#include "ui/window/FormView.h"
#include "ui/window/TableView.h"
#include "ui/window/ViewContent.h"

class QMdiSubWindow;
class QScrollBar;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace qb {
struct Database;
struct ProgramSettings;
class RecordEditor;
class TableColumns;
class Workspace;
}  // namespace qb

namespace qb::ui {

class AppFrame;
class FieldEditor;
class WindowCanvas;

// One open Database in a child window of the frame: the table view (rows and columns of the
// records), the form view (one record laid out by the form design), Edit mode with a field
// editor over the current cell, and table design. The window opens its Database when it is made
// and closes it when it goes; all drawing is done on the fixed font's character cells.
class DatabaseWindow : public QWidget, public FrameChild, public ViewContent {
  Q_OBJECT
 public:
  enum State { View = 1, Edit = 2, Summary = 3, TableDesign = 6 };

  // Opens the Database `name` of `directory` (a failure is told through the Workspace's
  // Prompter; opened() is then false and the widget should be deleted). A WindowState with a
  // height above 0 gives the view, the column, the index, the positions and the records.
  DatabaseWindow(AppFrame& frame, Workspace& ws, const ProgramSettings& settings, const QString& caption,
                 const std::string& directory, const std::string& name, const WindowState& state);
  ~DatabaseWindow() override;

  bool opened() const { return m_db != nullptr; }
  int databaseNumber() const { return m_number; }
  const std::string& directory() const { return m_directory; }
  const std::string& name() const { return m_name; }
  WindowState windowState() const;

  void reload(int index, int32_t record);
  void goToMarker(int n);
  void refreshAfterLinks();
  void designChanged();
  // The Database in this window's slot was closed and opened again (a redesign, an undo of a
  // bulk change): the window takes the new Database record, builds its page, columns and editor
  // anew and shows the current record of the current index. When the slot is empty (it could not
  // be opened again; the message was shown) the window closes.
  void databaseReplaced();
  // Global Update and Transfer leave Edit mode for their dialogs; afterwards the window goes
  // back to Edit mode when it was in it as the command began.
  void resumeEdit();
  void startLookup(int askingDatabase);
  void lookupResult(int32_t record);
  void showAsSubWindow(QMdiSubWindow* window);
  QMdiSubWindow* subWindow() const { return m_sub; }

  // --- FrameChild ----------------------------------------------------------------------------
  bool childCommand(int id) override;
  void navigationRequest(NavigationStep step) override;
  void describe(MenuState& menu, StatusState& status) const override;
  bool queryClose() override;

  // --- ViewContent ---------------------------------------------------------------------------
  bool isFormView() const override { return m_view == ViewKind::Form; }
  int rowCount() const override;
  int columnCount() const override;
  QString columnName(int c) const override;
  QString cellText(int row, int c) const override;
  QRect cellRect(int row, int c) const override;
  int currentRow() const override;
  int currentColumn() const override { return m_column; }
  int formItemCount() const override;
  QString formItemName(int i) const override;
  QString formItemText(int i) const override;
  QRect formItemRect(int i) const override;
  int currentFormItem() const override;

  // --- For tests and the frame ----------------------------------------------------------------
  State state() const { return m_state; }
  ViewKind viewKind() const { return m_view; }
  bool inLookup() const { return m_lookupRequester != 0; }
  int horizontalPosition() const;
  int rowsPerPage() const { return m_rowsPerPage; }
  int charsPerRow() const { return m_charsPerRow; }
  int verticalThumb() const;
  QScrollBar* horizontalBar() const { return m_hbar; }
  QScrollBar* verticalBar() const { return m_vbar; }
  QWidget* canvas() const;
  FieldEditor* fieldEditor() const { return m_current; }
  const CellMetrics& metrics() const { return m_m; }
  Database& database() const { return *m_db; }
  // The summary view shows the figures of a calculation that just ended.
  void summaryCalculated();
  RecordEditor* recordEditor() const { return m_editor.get(); }
  TableColumns& columns() const { return *m_columns; }
  // A key as the window's canvas receives it.
  void handleKey(int key, Qt::KeyboardModifiers modifiers);

  // Called by the canvas.
  void paintCanvas(QPainter& p, const QRect& area);
  void canvasResized();
  void canvasMousePress(QMouseEvent* event);
  void canvasMouseMove(QMouseEvent* event);
  void canvasDoubleClick();
  void canvasWheel(QWheelEvent* event);

 signals:
  void closed(int databaseNumber);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Layout and drawing.
  void takeMetrics();
  void layoutView();
  void updateScrollBars();
  TableGeometry tableGeometry() const;
  FormGeometryPx formGeometry() const;
  void paintTable(QPainter& p, const QRect& area);
  void paintForm(QPainter& p, const QRect& area);
  void repaintAll();
  void rebuildPage();
  void showChange(TablePage::Change change, int oldRow);

  // Moves.
  void applyMove(const std::function<TablePage::Change()>& move);
  void formRecordStep(NavigationStep step);
  void setHorizontal(int position);
  void setFormScroll(int x, int y);
  void setSummaryScroll(int x, int y);
  void showScrollRanges(const FormRanges& r, FormScroll& at);
  FormRanges summaryRanges() const;
  void verticalAction(int action);
  void afterRecordChange();
  void followLinks();
  void showLinkedRecord(int32_t record, int slaveIndex);

  // Edit mode.
  void enterEdit();
  void commitEditor();
  void placeEditor();
  void hideEditor();
  int editedField() const;
  int fieldOfColumn(int column) const;
  void passedKey(QKeyEvent* event);
  void editCommand(int id);
  void insertRecord();
  void deleteRecordAsked();
  void extendedEdit();
  void lookup();
  void updateEditMenus();

  // States.
  void leaveState();
  void enterTableDesign();
  // Summary (203): false when the window stays as it is (not browsing, or one record at most).
  bool enterSummary();
  void switchView(ViewKind view);
  void tableDesignCommand(int id);
  void endLookup(bool select);
  void activated();
  void takeFrameState();
  ProgramMode programMode() const;
  bool minimized() const;
  void closeLinkedWindows();

  AppFrame& m_frame;
  Workspace& m_ws;
  const ProgramSettings& m_settings;
  QString m_caption;
  std::string m_directory;
  std::string m_name;
  int m_number = 0;
  Database* m_db = nullptr;
  std::unique_ptr<TablePage> m_page;
  std::unique_ptr<TableColumns> m_columns;
  std::unique_ptr<RecordEditor> m_editor;

  State m_state = View;
  ViewKind m_view = ViewKind::Table;
  ViewKind m_savedView = ViewKind::Table;
  bool m_editorOnExtended = false;  // where the editor was last placed (menu items 307, 3065)
  bool m_editorOnLookup = false;
  bool m_activationClick = false;  // the window was activated in this turn of the event loop
  std::tuple<int32_t, int, ViewKind> m_announced{};  // the current cell assistive technology was told of
  int m_column = 1;                                  // table column or form field
  std::array<int32_t, 4> m_scroll{};  // table horizontal, table vertical, form horizontal, form vertical
  FormScroll m_form;
  FormScroll m_summaryScroll;  // the summary view: characters and field lines
  FormSize m_formSize;
  int m_hpos = 0;
  WindowShow m_showState = WindowShow::Normal;
  bool m_firstPaintDone = false;
  bool m_wasMaximized = false;
  int m_lookupRequester = 0;  // on the slave: the asking database number
  int m_lookupLink = 0;       // on the master: the LinkDef (1-based) of the running lookup
  bool m_lookupWasMinimized = false;
  bool m_askingWasMaximized = false;
  bool m_needBuild = true;
  bool m_resumeEdit = false;  // in Edit mode when Global Update or Transfer began
  bool m_following = false;
  std::vector<TableColumn> m_designColumns;  // the columns as they were when table design began

  CellMetrics m_m;
  int m_charsPerRow = 0;
  int m_rowsPerPage = 0;

  QPointer<QMdiSubWindow> m_sub;
  // The frame's client area, whose activations this window follows; held as a QObject, since it
  // may be part-way through its destruction when this window goes.
  QPointer<QObject> m_area;
  WindowCanvas* m_canvas = nullptr;
  QScrollBar* m_hbar = nullptr;
  QScrollBar* m_vbar = nullptr;
  FieldEditor* m_editorA = nullptr;
  FieldEditor* m_editorB = nullptr;
  FieldEditor* m_current = nullptr;
  int m_editorPlacedField = 0;
  int m_editorPlacedColumn = 0;
};

}  // namespace qb::ui
