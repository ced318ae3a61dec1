#pragma once

// What the layout designer does to the Layout it edits, without any window: the caret, typing
// into the lines in insert and overwrite mode, items placed, moved, resized and removed, lines
// inserted, deleted and given types, the options applied, a form reset. The designer window
// paints the result and turns keys and mouse actions into these calls; everything that asks the
// person something goes through the callbacks and the Prompter, so tests drive it directly.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database/Restructure.h"  // kUnableToSaveDesign
#include "core/layout/Layout.h"

namespace qb {

class Prompter;
class Workspace;

inline constexpr const char* kNoRoomForField = "No room for this Field here.";
inline constexpr const char* kInsertAtEndOfReport = "Insert at end of Report?";

// The keys the designer handles itself (characters go to typeCharacter).
enum class DesignKey {
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  Tab,
  BackTab,
  Insert,
  Delete,
  Backspace,
  Enter,
  CtrlPageUp,
  CtrlPageDown,
  CtrlHome,
  CtrlEnd,
  CtrlLeft,
  CtrlRight,
  CtrlUp,
  CtrlDown,
};

// The Line Types choice: the types offered from `low` to `high` (a bound of 15..33 counts as
// 8; the linked types 15..33 with a name stand where 8 would), as the LINES dialog lists them.
struct LineTypeChoice {
  int type = 0;
  std::string name;
};

// Asks for a line type among `choices` (caption "Insert Line" or "Line Types"); nothing on Cancel.
using LineTypeChooser =
    std::function<std::optional<int>(const std::string& caption, const std::vector<LineTypeChoice>& choices)>;
// Runs the attributes dialog on a copy of `item` with `room` as the widest width allowed; the
// edited copy after OK, nothing after Cancel.
using AttributesRunner = std::function<std::optional<LayoutItem>(const LayoutItem& item, int room)>;

class LayoutEditor {
 public:
  // Edits `layout` (already read: LayoutFile's readLayoutForDesign, or formLayout for a form) of
  // Database `database` of `ws`. The caret starts at column 0, line 1, in insert mode.
  LayoutEditor(Workspace& ws, int database, Layout& layout, Prompter& prompter);

  Layout& layout() { return m_layout; }
  const Layout& layout() const { return m_layout; }
  int database() const { return m_database; }

  // Caret: column 0 .. width - 1, line 1 .. lineCount.
  int caretColumn() const { return m_column; }
  int caretLine() const { return m_line; }
  // Puts the caret on a cell (a mouse click), clamped to the layout.
  void setCaret(int column, int line);
  bool insertMode() const { return m_insert; }
  // The slot (1..200) of the item whose columns hold the caret on the caret line; 0 when none.
  int itemAtCaret() const;
  // The slot of the item covering cell (column, line); 0 when none (the status strip names the
  // item under the pointer).
  int itemAt(int column, int line) const;

  // `visibleLines` is what PgUp/PgDn move by; `firstVisibleLine`/`lastVisibleLine` are the lines
  // Ctrl+Up/Ctrl+Down go to. The window sets them whenever its size or scroll position changes.
  void setView(int visibleLines, int firstVisibleLine, int lastVisibleLine);

  // A key of the table; returns whether anything (caret, text or items) changed.
  bool pressKey(DesignKey key);
  // A typed character (stored text, code page 437), with the insert/overwrite and item-moving
  // rules; returns whether anything changed.
  bool typeCharacter(char c);

  // Insert Field with the chooser's code (a special item's code 246..255, or Database reference
  // x 256 + field number for a field; see entriesForInsert). Form fields that do not fit give
  // "No room for this Field here."; other items open `attributes` (Cancel removes the new item
  // again). Returns whether an item was placed.
  bool insertField(int choiceCode, const AttributesRunner& attributes);
  // What the Insert Field chooser lists for this layout, in order, with the codes insertField
  // takes (the form omits fields already placed). Empty when slot 200 is in use.
  std::vector<std::pair<int, std::string>> entriesForInsert() const;
  // Delete Field: the item at the caret; returns whether one was removed.
  bool deleteField();
  // Attributes of the item at the caret (not {New Page}); OK stores it with the fitting rule.
  bool editAttributes(const AttributesRunner& attributes);
  // Moves item `slot` to start at (column, line) when it fits there without overlapping another
  // item or passing the width (a mouse drag); the caret follows. Returns whether it moved.
  bool moveItem(int slot, int column, int line);

  // Insert Line / Delete Line / Change Line (report only) / Reset (form only).
  bool insertLine(const LineTypeChooser& choose);
  bool deleteLine();
  bool changeLine(const LineTypeChooser& choose);
  void resetForm();
  // The line types offered between two bounds, as the LINES dialog lists them.
  std::vector<LineTypeChoice> lineTypeChoices(int low, int high) const;

  // Applies edited options (Label: width and height; Report: width) with the cutting rules; the
  // caret goes to column 0, line 1.
  void applyLabelOptions(const LabelOptions& options);
  void applyReportOptions(const ReportOptions& options);

  // (The status strip's caret text is made by defaultStatusText of core/menus/Hints.h from the
  // caret and insertMode.)
  // The name the status strip shows for item `slot` ("Database~Field" for another Database).
  std::string itemDescription(int slot) const;

 private:
  bool backspace();

  Workspace& m_ws;
  int m_database;
  Layout& m_layout;
  Prompter& m_prompter;
  int m_column = 0;
  int m_line = 1;
  bool m_insert = true;
  int m_visibleLines = 20;
  int m_firstVisibleLine = 1;
  int m_lastVisibleLine = 20;
};

}  // namespace qb
