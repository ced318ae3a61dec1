/*
 * Applies the designer's edits to a Layout in memory, using the caret (m_column, m_line) as the
 * place where typing, insertion and deletion act. Items live in numbered slots, and the text
 * beneath an item is kept blank, so text edits and item moves have to stay in step. A new item
 * goes from gapAround, which finds the free columns, through placeItem, which picks its slot, to
 * the attributes callback and storeEdited, which fits the result into that gap. Line edits move
 * text, tails, report types and item line numbers together. Operations that can shrink the layout
 * finish with setCaret to bring the caret back inside it.
 */
#include "core/layout/LayoutEditor.h"

#include <algorithm>
#include <bitset>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Workspace.h"
#include "core/host/Prompter.h"
#include "core/layout/FieldChooser.h"
#include "core/layout/FormLayout.h"

namespace qb {
namespace {

constexpr const char* kInsertFieldCaption = "Insert Field";
constexpr const char* kInsertLineCaption = "Insert Line";
constexpr const char* kLineTypesCaption = "Line Types";
constexpr int kMaxReportLines = kLayoutLines;
// Field numbers of the chooser's codes: Database x 256 + field.
constexpr int kCodeBase = 256;
// A form of fewer fields than this is reset with a blank line between fields.
constexpr int kSpacedFormFields = 13;
// On a reset form a field name ends at column 10, the colon stands in column 11, column 12 stays
// blank and the field starts at column 13.
constexpr int kFormNameEnd = 10;
constexpr int kFormFieldColumn = 13;

bool used(const LayoutItem& item) { return item.code != kFreeItem; }
// The end is exclusive: an item at column 5 with width 3 covers 5, 6 and 7 and ends at 8, where a
// neighbour may start.
int itemEnd(const LayoutItem& item) { return item.column + item.displayWidth; }
bool isLinkedLineType(int type) { return type >= kFirstLinkedLine && type <= kLastLinkedLine; }
bool isFieldCode(int code) { return code >= 1 && code <= kMaxFieldNumber; }

// For text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole string is
// erased.
std::string withoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The columns [left, right) of a line that hold no item around `column`, leaving out slot `skip`:
// from the end of the nearest item on its left (or column 0) to the start of the nearest item on
// its right (or the width).
struct Gap {
  int left = 0;
  int right = 0;
  int size() const { return right - left; }
};

// Pass 0 as `skip` to leave nothing out, since slots start at 1. With width 80 and items over
// columns 0 to 9 and 30 to 39, column 15 gives the gap [10, 30), size 20.
Gap gapAround(const Layout& layout, int line, int column, int skip) {
  Gap gap{0, layout.width};
  for (int s = 1; s <= kLayoutItems; ++s) {
    const LayoutItem& item = layout.item(s);
    if (s == skip || !used(item) || item.line != line) continue;
    // An item that covers `column` itself matches neither branch and does not narrow the gap, so
    // callers check for one first or pass its slot as `skip`.
    if (itemEnd(item) <= column)
      gap.left = std::max(gap.left, itemEnd(item));
    else if (item.column > column)
      gap.right = std::min(gap.right, static_cast<int>(item.column));
  }
  return gap;
}

// Slots in use on `line`, left to right.
std::vector<int> slotsOnLine(const Layout& layout, int line) {
  std::vector<int> slots;
  for (int s = 1; s <= kLayoutItems; ++s)
    if (used(layout.item(s)) && layout.item(s).line == line) slots.push_back(s);
  // Slot order is not enough here: the reading rules keep the order the file had, and that need
  // not run from left to right.
  std::sort(slots.begin(), slots.end(),
            [&](int a, int b) { return layout.item(a).column < layout.item(b).column; });
  return slots;
}

// An item's columns hold blanks in the line text: the item supplies what is printed there.
void blankUnder(Layout& layout, const LayoutItem& item) {
  if (item.line < 1 || item.line > kLayoutLines) return;
  std::string& text = layout.line(item.line);
  // The text may be shorter than the item's end, so the loop stops at whichever comes first.
  for (int c = item.column; c < itemEnd(item) && c < static_cast<int>(text.size()); ++c)
    text[static_cast<size_t>(c)] = ' ';
}

void blankItemsOnLine(Layout& layout, int line) {
  for (int s : slotsOnLine(layout, line)) blankUnder(layout, layout.item(s));
}

// The slot a new item at (column, line) takes so that slots stay in line-then-column order.
int insertionSlot(const Layout& layout, int line, int column) {
  // Stops at the first free slot or at the first item that stands after the new position. Equal
  // positions sort the new item after the old one. 0 means all slots are taken by items that come
  // earlier.
  for (int s = 1; s <= kLayoutItems; ++s) {
    const LayoutItem& item = layout.item(s);
    if (!used(item) || item.line > line || (item.line == line && item.column > column)) return s;
  }
  return 0;
}

// Places `item` in its ordered slot with its columns blanked; the slot, or 0 when all are used.
int placeItem(Layout& layout, LayoutItem item) {
  const int slot = insertionSlot(layout, item.line, item.column);
  // An item in the last slot refuses the placement even if an earlier position was found, because
  // inserting there needs a free slot at the end.
  if (slot == 0 || used(layout.item(kLayoutItems))) return 0;
  blankUnder(layout, item);
  layout.insertItem(slot, std::move(item));
  return slot;
}

// Removes every item for which `drop` holds, the later slots moving down, so that the used slots
// stay packed from slot 1.
template <typename Pred>
void removeItemsWhere(Layout& layout, Pred drop) {
  // After a removal `s` stays put, because the next item has moved into it and must be tested too.
  // The loop ends once no used slot is left at or after `s`.
  for (int s = 1; s <= kLayoutItems;) {
    if (used(layout.item(s)) && drop(layout.item(s))) {
      layout.removeItem(s);
      if (layout.usedSlots() < s) break;
    } else {
      ++s;
    }
  }
}

// The width and position an edited item keeps: no wider than its gap, moved left to end at the
// gap's right side when it would pass it.
void fitInto(LayoutItem& item, const Gap& gap) {
  // The width is settled first because both position steps depend on it. In the gap [10, 30) an
  // item at column 25 with width 12 would end at 37, so it moves to column 18; with width 50 it is
  // cut to 20 and moves to column 10.
  item.displayWidth = static_cast<uint8_t>(std::clamp<int>(item.displayWidth, 1, std::max(gap.size(), 1)));
  if (itemEnd(item) > gap.right) item.column = static_cast<uint8_t>(gap.right - item.displayWidth);
  if (item.column < gap.left) item.column = static_cast<uint8_t>(gap.left);
}

// Brings lines 1..lineCount to exactly `width` characters and clears the lines past the count;
// items past the width are removed and items reaching past it are cut to end at it.
void fitToSize(Layout& layout) {
  const int width = layout.width;
  // Removal comes before cutting: with items at or past the width gone, width - column is at least
  // 1 below. At width 40 an item at column 35 with width 10 is cut to 5.
  removeItemsWhere(
      layout, [&](const LayoutItem& item) { return item.line > layout.lineCount || item.column >= width; });
  for (int s = 1; s <= layout.usedSlots(); ++s) {
    LayoutItem& item = layout.item(s);
    if (itemEnd(item) > width) item.displayWidth = static_cast<uint8_t>(width - item.column);
  }
  for (int n = 1; n <= kLayoutLines; ++n) {
    if (n <= layout.lineCount) {
      layout.line(n).resize(static_cast<size_t>(width), ' ');
    } else {
      layout.line(n).clear();
      layout.lineTails[static_cast<size_t>(n - 1)].clear();
    }
  }
  for (int s = 1; s <= layout.usedSlots(); ++s) blankUnder(layout, layout.item(s));
}

// Stores the copy the attributes dialog returned for slot `slot`: its place and what it shows
// stay those of the item, and it is fitted into `gap`.
void storeEdited(Layout& layout, int slot, LayoutItem edited, const Gap& gap) {
  // `gap` must have been taken around this item's own place, with the item itself left out, or its
  // own columns would count as occupied. The column restored here can still move in fitInto when
  // the new width needs it.
  LayoutItem& item = layout.item(slot);
  edited.databaseRef = item.databaseRef;
  edited.code = item.code;
  edited.column = item.column;
  edited.line = item.line;
  fitInto(edited, gap);
  item = std::move(edited);
  blankUnder(layout, item);
}

// Labels take a numeric range of codes, so this depends on the order of the special item
// constants. Layouts of another kind are offered nothing.
bool specialOffered(LayoutKind kind, int code) {
  switch (kind) {
    case LayoutKind::Label:
      return code >= kCalculatedItem && code <= kNewPageItem;
    case LayoutKind::Report:
      return isSpecialItem(code);
    case LayoutKind::Form:
      return code == kCalculatedItem;
    default:
      return false;
  }
}

}  // namespace

// The workspace, layout and prompter are held by reference and must outlive the editor.
LayoutEditor::LayoutEditor(Workspace& ws, int database, Layout& layout, Prompter& prompter)
    : m_ws(ws), m_database(database), m_layout(layout), m_prompter(prompter) {}

// The inner std::max calls keep the upper bound from falling below the lower one when the width or
// line count is 0, which std::clamp does not allow. At width 80, column 95 becomes 79.
void LayoutEditor::setCaret(int column, int line) {
  m_column = std::clamp(column, 0, std::max(m_layout.width - 1, 0));
  m_line = std::clamp(line, 1, std::max<int>(m_layout.lineCount, 1));
}

int LayoutEditor::itemAt(int column, int line) const {
  for (int s = 1; s <= kLayoutItems; ++s) {
    const LayoutItem& item = m_layout.item(s);
    if (used(item) && item.line == line && column >= item.column && column < itemEnd(item)) return s;
  }
  return 0;
}

int LayoutEditor::itemAtCaret() const { return itemAt(m_column, m_line); }

// At least one visible line is kept so that the page keys still move. The other two lines are
// stored as given, since setCaret clamps them when they are used.
void LayoutEditor::setView(int visibleLines, int firstVisibleLine, int lastVisibleLine) {
  m_visibleLines = std::max(visibleLines, 1);
  m_firstVisibleLine = firstVisibleLine;
  m_lastVisibleLine = lastVisibleLine;
}

// The movement keys set a target in toColumn and toLine without minding the edges; setCaret clamps
// it at the end, and the result tells whether the caret really moved. Insert, Delete and Backspace
// return from inside the switch.
bool LayoutEditor::pressKey(DesignKey key) {
  const int column = m_column;
  const int line = m_line;
  const int lastColumn = m_layout.width - 1;
  const int lastLine = m_layout.lineCount;
  const std::string& text = m_layout.line(m_line);
  int toColumn = column;
  int toLine = line;

  // A word starts at a non-blank character after a blank or an item, and at every item: the
  // word moves never jump over an item.
  const auto wordStart = [&](int c) {
    const int slot = itemAt(c, line);
    // Within an item, its first column counts as a start and its other columns do not, so a word
    // move stops once per item.
    if (slot) return m_layout.item(slot).column == c;
    if (c >= static_cast<int>(text.size()) || text[static_cast<size_t>(c)] == ' ') return false;
    return c == 0 || itemAt(c - 1, line) != 0 || text[static_cast<size_t>(c - 1)] == ' ';
  };
  // The column just after the last character or item of line `n`, held within the width. Text
  // ending at column 4 and an item over 10 to 19 give 20, or 19 when the line is 20 wide.
  const auto contentEnd = [&](int n) {
    const std::string& t = m_layout.line(n);
    const size_t last = t.find_last_not_of(' ');
    int end = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
    for (int s : slotsOnLine(m_layout, n)) end = std::max(end, itemEnd(m_layout.item(s)));
    return std::min(end, lastColumn);
  };
  // Tab order: items by line, then column.
  const auto itemBefore = [](const LayoutItem& a, int l, int c) {
    return a.line < l || (a.line == l && a.column < c);
  };

  switch (key) {
    case DesignKey::Left:
      // At column 0 this gives -1, which is clamped back to 0: the caret does not wrap to the line
      // above and the key reports no change.
      --toColumn;
      break;
    case DesignKey::Right:
      ++toColumn;
      break;
    case DesignKey::Up:
      --toLine;
      break;
    case DesignKey::Down:
      ++toLine;
      break;
    case DesignKey::Home:
      toColumn = 0;
      break;
    case DesignKey::End:
      toColumn = contentEnd(line);
      break;
    case DesignKey::PageUp:
      toLine -= m_visibleLines;
      break;
    case DesignKey::PageDown:
      toLine += m_visibleLines;
      break;
    case DesignKey::Tab:
    case DesignKey::BackTab: {
      // The search goes through the slots without relying on their order. Tab wants the earliest
      // item starting after the caret, BackTab the latest one starting before it, so BackTab from
      // the middle of an item goes to that item's own start.
      const LayoutItem* best = nullptr;
      for (int s = 1; s <= kLayoutItems; ++s) {
        const LayoutItem& item = m_layout.item(s);
        if (!used(item)) continue;
        if (key == DesignKey::Tab) {
          if (!itemBefore(item, line, column + 1) && (!best || itemBefore(item, best->line, best->column)))
            best = &item;
        } else if (itemBefore(item, line, column) && (!best || itemBefore(*best, item.line, item.column))) {
          best = &item;
        }
      }
      // There is no wrapping: past the last item, or before the first, the caret stays where it
      // is.
      if (!best) return false;
      toColumn = best->column;
      toLine = best->line;
      break;
    }
    case DesignKey::Insert:
      // The caret stays put, yet true is returned because the mode shown to the person has
      // changed.
      m_insert = !m_insert;
      return true;
    case DesignKey::Delete: {
      // Items are not deleted by this key; that is left to deleteField.
      if (itemAtCaret() || column >= static_cast<int>(text.size())) return false;
      std::string& edited = m_layout.line(line);
      if (m_insert) {
        // The blank added at the end keeps the line at its length. Items to the right move left
        // with the text, and the first of them has room because the caret's cell holds no item.
        edited.erase(static_cast<size_t>(column), 1);
        edited.push_back(' ');
        for (int s : slotsOnLine(m_layout, line))
          if (m_layout.item(s).column >= column) --m_layout.item(s).column;
      } else {
        edited[static_cast<size_t>(column)] = ' ';
      }
      return true;
    }
    case DesignKey::Backspace:
      // backspace moves the caret itself, so the common ending below is skipped.
      return backspace();
    case DesignKey::Enter:
      // Enter just goes to the start of the next line; adding lines is the work of insertLine.
      if (line >= lastLine) return false;
      toColumn = 0;
      ++toLine;
      break;
    case DesignKey::CtrlPageUp:
      toLine = 1;
      break;
    case DesignKey::CtrlPageDown:
      toLine = lastLine;
      break;
    case DesignKey::CtrlHome:
      toColumn = 0;
      toLine = 1;
      break;
    case DesignKey::CtrlEnd:
      toColumn = lastColumn;
      toLine = lastLine;
      break;
    case DesignKey::CtrlLeft:
      // From column 0 the move goes to the end of the content on the line above. Elsewhere it
      // walks left to a word start, or to column 0 if there is none.
      if (column == 0) {
        if (line == 1) return false;
        toLine = line - 1;
        toColumn = contentEnd(toLine);
      } else {
        toColumn = column - 1;
        while (toColumn > 0 && !wordStart(toColumn)) --toColumn;
      }
      break;
    case DesignKey::CtrlRight:
      // The last column leads to the start of the next line. Elsewhere the walk stops at the last
      // column when no further word starts.
      if (column >= lastColumn) {
        if (line >= lastLine) return false;
        toLine = line + 1;
        toColumn = 0;
      } else {
        toColumn = column + 1;
        while (toColumn < lastColumn && !wordStart(toColumn)) ++toColumn;
      }
      break;
    case DesignKey::CtrlUp:
      toLine = m_firstVisibleLine;
      break;
    case DesignKey::CtrlDown:
      toLine = m_lastVisibleLine;
      break;
  }
  setCaret(toColumn, toLine);
  return m_column != column || m_line != line;
}

bool LayoutEditor::backspace() {
  const int column = m_column;
  if (column < 1) return false;
  const int slot = itemAtCaret();
  // The first column of an item is allowed, because the character removed stands before it; inside
  // an item, or just after one, nothing is removed.
  if (slot && m_layout.item(slot).column != column) return false;
  if (itemAt(column - 1, m_line)) return false;
  std::string& text = m_layout.line(m_line);
  if (column > static_cast<int>(text.size())) return false;
  if (m_insert) {
    // With the caret and an item both at column 6, the character at column 5 goes and the item
    // moves to column 5. The cell being removed was checked to hold no item, so no neighbour is
    // overlapped.
    text.erase(static_cast<size_t>(column - 1), 1);
    text.push_back(' ');
    for (int s : slotsOnLine(m_layout, m_line))
      if (m_layout.item(s).column >= column) --m_layout.item(s).column;
  } else {
    text[static_cast<size_t>(column - 1)] = ' ';
  }
  --m_column;
  return true;
}

bool LayoutEditor::typeCharacter(char c) {
  // Control characters are keys (Tab, Enter, Backspace, ESC) or nothing; a zero would end the
  // stored line.
  if (c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == '\b' || c == '\x1b') return false;
  const int column = m_column;
  const int width = m_layout.width;
  std::string& text = m_layout.line(m_line);
  if (column >= width || column >= static_cast<int>(text.size())) return false;
  const int slot = itemAtCaret();
  // On an item, typing is accepted in insert mode at its first column, where the new character
  // goes in front and the item is pushed right.
  if (slot && (!m_insert || m_layout.item(slot).column != column)) return false;

  // The line keeps its width, so its last character falls off. In the last column there is nothing
  // to push, and the character replaces what was there.
  if (m_insert && column < width - 1) {
    text.insert(text.begin() + column, ' ');
    text.resize(static_cast<size_t>(width));
  }
  text[static_cast<size_t>(column)] = c;
  if (m_insert) {
    // Rightmost first, so that each item knows where its right neighbour ends up.
    const std::vector<int> slots = slotsOnLine(m_layout, m_line);
    // Starts at -1, which no item end can equal, so the rightmost item is held back by the line's
    // edge alone.
    int nextStart = -1;
    for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
      LayoutItem& item = m_layout.item(*it);
      if (item.column < column) break;
      // An item stays when it ends at the width or touches a right neighbour that stayed. At width
      // 20, an item over 10 to 19 cannot move; one over 5 to 7 ends at 8, not 10, and moves to
      // column 6. A neighbour that moved leaves a free column, so touching items move together.
      if (itemEnd(item) < width && nextStart != itemEnd(item)) ++item.column;
      nextStart = item.column;
    }
    // The text was shifted by one column but some items may have stayed, so characters can have
    // landed beneath them.
    blankItemsOnLine(m_layout, m_line);
  }
  if (m_column < width - 1) ++m_column;
  return true;
}

bool LayoutEditor::insertField(int choiceCode, const AttributesRunner& attributes) {
  // Both refusals come before any prompt or dialog: no slot is left, or the caret's cell is taken.
  if (used(m_layout.item(kLayoutItems)) || itemAtCaret()) return false;
  const LayoutKind kind = m_layout.kind;
  const Gap gap = gapAround(m_layout, m_line, m_column, 0);
  const int roomRight = gap.right - m_column;

  LayoutItem item;
  const bool field = choiceCode >= kCodeBase;
  if (field) {
    // The code 775 is 3 x 256 + 7: field 7 of Database reference 3. The reference is then turned
    // into the workspace slot that holds the open Database.
    const int ref = choiceCode / kCodeBase;
    const int number = choiceCode % kCodeBase;
    const int slot = m_layout.refs.database(ref);
    Database* db = slot ? m_ws.database(slot) : nullptr;
    if (!db || !isFieldCode(number) || number > db->fieldCount()) return false;
    if (kind == LayoutKind::Form) {
      // A form holds each of its own fields once.
      if (ref != kOwnDatabaseRef) return false;
      for (int s = 1; s <= m_layout.usedSlots(); ++s)
        if (m_layout.item(s).code == number && m_layout.item(s).databaseRef == ref) return false;
    }
    const FieldDef& def = db->field(number);
    const int fieldWidth = displayWidthOf(def);
    // A form needs the field's whole width, so a gap that is too small is refused with a message.
    // Other layouts narrow the item to the gap.
    if (kind == LayoutKind::Form && gap.size() < fieldWidth) {
      m_prompter.message(kNoRoomForField, kInsertFieldCaption, PromptIcon::Information);
      return false;
    }
    item = placedFieldItem(def, number, ref, std::min(gap.size(), fieldWidth));
    // The field starts at the caret if it fits to the right, and otherwise ends at the gap's right
    // side. In the gap [10, 30) with the caret at 25, a width of 12 exceeds the 5 columns left and
    // starts at 18.
    item.column =
        static_cast<uint8_t>(roomRight < item.displayWidth ? gap.right - item.displayWidth : m_column);
  } else {
    if (!specialOffered(kind, choiceCode)) return false;
    // A special item starts at the caret, so it is given the room to the right and not the whole
    // gap.
    item = placedSpecialItem(choiceCode, roomRight);
    item.column = static_cast<uint8_t>(m_column);
  }
  item.line = static_cast<uint8_t>(m_line);

  const bool askAttributes = !(field && kind == LayoutKind::Form) && choiceCode != kNewPageItem;
  // The item is in the layout while the dialog runs; the slot number is kept so that Cancel can
  // take it out again.
  const int slot = placeItem(m_layout, item);
  if (slot == 0) return false;
  if (!askAttributes) return true;
  // A missing callback counts as Cancel, so the item is removed.
  std::optional<LayoutItem> edited = attributes ? attributes(item, gap.size()) : std::nullopt;
  if (!edited) {
    m_layout.removeItem(slot);
    return false;
  }
  storeEdited(m_layout, slot, *edited, gap);
  return true;
}

std::vector<std::pair<int, std::string>> LayoutEditor::entriesForInsert() const {
  std::vector<std::pair<int, std::string>> entries;
  if (used(m_layout.item(kLayoutItems))) return entries;
  std::bitset<kMaxFieldNumber + 1> offered;
  // All field numbers start as offered; a form then strikes out those it already holds, matching
  // the check in insertField.
  offered.set();
  if (m_layout.kind == LayoutKind::Form) {
    for (int s = 1; s <= m_layout.usedSlots(); ++s) {
      const LayoutItem& item = m_layout.item(s);
      if (item.databaseRef == kOwnDatabaseRef && isFieldCode(item.code)) offered.reset(item.code);
    }
  }
  // The chooser's field codes carry workspace slots, while layouts store references, so the upper
  // part is translated before the code is handed out. Special codes lie below 256 and pass
  // unchanged, and fields of a Database without a reference are left out.
  for (FieldChoice& choice : chooseFieldEntries(m_ws, m_database, m_layout.kind, offered)) {
    if (choice.code < kCodeBase) {
      entries.emplace_back(choice.code, std::move(choice.text));
      continue;
    }
    const int ref = m_layout.refs.ref(choice.code / kCodeBase);
    if (ref != 0) entries.emplace_back(ref * kCodeBase + choice.code % kCodeBase, std::move(choice.text));
  }
  return entries;
}

bool LayoutEditor::deleteField() {
  const int slot = itemAtCaret();
  if (!slot) return false;
  m_layout.removeItem(slot);
  return true;
}

bool LayoutEditor::editAttributes(const AttributesRunner& attributes) {
  const int slot = itemAtCaret();
  if (!slot || !attributes) return false;
  const LayoutItem& item = m_layout.item(slot);
  // A form keeps only the place of its own fields; their attributes are the field's.
  if (item.code == kNewPageItem || (m_layout.kind == LayoutKind::Form && isFieldCode(item.code)))
    return false;
  // Leaving out the item's own slot makes its present columns part of the gap, so it can keep its
  // width or grow into free cells beside it.
  const Gap gap = gapAround(m_layout, item.line, item.column, slot);
  std::optional<LayoutItem> edited = attributes(item, gap.size());
  if (!edited) return false;
  storeEdited(m_layout, slot, std::move(*edited), gap);
  return true;
}

bool LayoutEditor::moveItem(int slot, int column, int line) {
  if (slot < 1 || slot > kLayoutItems || !used(m_layout.item(slot))) return false;
  LayoutItem item = m_layout.item(slot);
  // Dropping an item where it already stands is no change.
  if (item.column == column && item.line == line) return false;
  if (line < 1 || line > m_layout.lineCount || column < 0 || column + item.displayWidth > m_layout.width)
    return false;
  for (int s : slotsOnLine(m_layout, line)) {
    const LayoutItem& other = m_layout.item(s);
    // Half-open ranges may touch: an item of width 5 moved to column 10 fits beside one starting
    // at 15. The item skips itself, so it can move by less than its own width.
    if (s != slot && other.column < column + item.displayWidth && itemEnd(other) > column) return false;
  }
  // Removing before placing finds a slot that suits the new position, and frees one so that the
  // move works even with all slots in use.
  m_layout.removeItem(slot);
  item.column = static_cast<uint8_t>(column);
  item.line = static_cast<uint8_t>(line);
  placeItem(m_layout, std::move(item));
  setCaret(column, line);
  return true;
}

bool LayoutEditor::insertLine(const LineTypeChooser& choose) {
  const int count = m_layout.lineCount;
  if (m_layout.kind == LayoutKind::Report) {
    if (count >= kMaxReportLines) return false;
    int at = m_line;
    // Insertion normally goes above the caret line, which cannot add a line at the bottom, so on
    // the last line the person is asked whether to append.
    if (m_line == count &&
        m_prompter.ask(kInsertAtEndOfReport, kInsertLineCaption, PromptIcon::Question, false))
      at = count + 1;
    // The new line's type must lie between those of its neighbours, which keeps report lines in
    // type order. The top and bottom of the report stand in for a missing neighbour.
    const int low = at == 1 ? int{kReportHead} : m_layout.lineType(at - 1);
    const int high = at > count ? int{kReportFoot} : m_layout.lineType(at);
    const std::vector<LineTypeChoice> choices = lineTypeChoices(low, high);
    if (choices.empty() || !choose) return false;
    const std::optional<int> type = choose(kInsertLineCaption, choices);
    if (!type) return false;
    // Runs from the bottom up so that no line is overwritten before it has moved. line() counts
    // from 1 and the arrays from 0, so index n belongs to line n + 1.
    for (int n = count; n >= at; --n) {
      m_layout.line(n + 1) = std::move(m_layout.line(n));
      m_layout.lineTails[static_cast<size_t>(n)] = std::move(m_layout.lineTails[static_cast<size_t>(n - 1)]);
      m_layout.lineTypes[static_cast<size_t>(n)] = m_layout.lineTypes[static_cast<size_t>(n - 1)];
    }
    m_layout.line(at).assign(m_layout.width, ' ');
    m_layout.lineTails[static_cast<size_t>(at - 1)].clear();
    m_layout.lineTypes[static_cast<size_t>(at - 1)] = static_cast<uint8_t>(*type);
    for (int s = 1; s <= m_layout.usedSlots(); ++s)
      if (m_layout.item(s).line >= at) ++m_layout.item(s).line;
    ++m_layout.lineCount;
    return true;
  }
  // Labels and forms keep their line count: the last line is pushed off with its items.
  removeItemsWhere(m_layout, [&](const LayoutItem& item) { return item.line == count; });
  for (int n = count - 1; n >= m_line; --n) {
    m_layout.line(n + 1) = std::move(m_layout.line(n));
    m_layout.lineTails[static_cast<size_t>(n)] = std::move(m_layout.lineTails[static_cast<size_t>(n - 1)]);
  }
  m_layout.line(m_line).assign(m_layout.width, ' ');
  m_layout.lineTails[static_cast<size_t>(m_line - 1)].clear();
  for (int s = 1; s <= m_layout.usedSlots(); ++s)
    if (m_layout.item(s).line >= m_line) ++m_layout.item(s).line;
  return true;
}

bool LayoutEditor::deleteLine() {
  const bool report = m_layout.kind == LayoutKind::Report;
  // A report must keep at least one line.
  if (report && m_layout.lineCount <= 1) return false;
  m_layout.removeLine(m_line);
  if (!report) {
    // Labels and forms keep their line count: a blank line comes in at the bottom.
    ++m_layout.lineCount;
    m_layout.line(m_layout.lineCount).assign(m_layout.width, ' ');
  }
  // Deleting the last line of a report leaves the caret below the new end, so it is clamped again.
  setCaret(m_column, m_line);
  return true;
}

bool LayoutEditor::changeLine(const LineTypeChooser& choose) {
  if (m_layout.kind != LayoutKind::Report || !choose) return false;
  // The neighbours above and below set the bounds, not the line's own type, so the order of types
  // holds whatever is chosen.
  const int low = m_line == 1 ? int{kReportHead} : m_layout.lineType(m_line - 1);
  const int high = m_line == m_layout.lineCount ? int{kReportFoot} : m_layout.lineType(m_line + 1);
  const std::vector<LineTypeChoice> choices = lineTypeChoices(low, high);
  if (choices.empty()) return false;
  const std::optional<int> type = choose(kLineTypesCaption, choices);
  if (!type || *type == m_layout.lineType(m_line)) return false;
  m_layout.lineTypes[static_cast<size_t>(m_line - 1)] = static_cast<uint8_t>(*type);
  return true;
}

void LayoutEditor::resetForm() {
  if (m_layout.kind != LayoutKind::Form) return;
  m_layout.width = kFormLayoutWidth;
  m_layout.lineCount = kLayoutLines;
  for (int n = 1; n <= kLayoutLines; ++n) {
    m_layout.line(n).assign(kFormLayoutWidth, ' ');
    m_layout.lineTails[static_cast<size_t>(n - 1)].clear();
  }
  m_layout.items.fill(LayoutItem{});
  Database* db = m_ws.database(m_database);
  // Fields beyond the number of slots are left off, and without an open Database the form stays
  // blank.
  const int fields = db ? std::min(db->fieldCount(), kLayoutItems) : 0;
  for (int i = 1; i <= fields; ++i) {
    const FieldDef& def = db->field(i);
    const int line = fields < kSpacedFormFields ? 2 * i - 1 : i;
    std::string name = def.trimmedName();
    // A name longer than 11 characters loses its beginning and keeps its last 11. Shorter ones are
    // right-aligned: a four-letter name fills columns 7 to 10.
    if (name.size() > kFormNameEnd + 1) name.erase(0, name.size() - (kFormNameEnd + 1));
    m_layout.line(line).replace(static_cast<size_t>(kFormNameEnd + 1) - name.size(), name.size(), name);
    m_layout.line(line)[kFormNameEnd + 1] = ':';
    LayoutItem item = placedFieldItem(def, i, kOwnDatabaseRef,
                                      std::min(displayWidthOf(def), kFormLayoutWidth - kFormFieldColumn));
    item.column = kFormFieldColumn;
    item.line = static_cast<uint8_t>(line);
    // Field i can go straight into slot i because the lines rise with i, so the slots are already
    // in order.
    m_layout.item(i) = std::move(item);
  }
  setCaret(0, 1);
}

std::vector<LineTypeChoice> LayoutEditor::lineTypeChoices(int low, int high) const {
  // The linked sub-record types stand where type 8 is: they count as 8 against the fixed types
  // and by their own numbers against each other.
  const auto rank = [](int type) { return isLinkedLineType(type) ? static_cast<int>(kSubRecordLine) : type; };
  std::vector<LineTypeChoice> choices;
  // With low 17 and high 10 the loop runs over 8, 9 and 10, and 8 is replaced by the named linked
  // types from 17 up.
  for (int type = std::max(rank(low), 1); type <= std::min(rank(high), 14); ++type) {
    if (type != kSubRecordLine) {
      choices.push_back({type, std::string(lineTypeName(type))});
      continue;
    }
    for (int linked = kFirstLinkedLine; linked <= kLastLinkedLine; ++linked) {
      // A linked bound limits the linked types by number; a bound among the fixed types leaves
      // that side open.
      if ((isLinkedLineType(low) && linked < low) || (isLinkedLineType(high) && linked > high)) continue;
      std::string name = lineTypeName(m_ws, m_layout.refs, linked);
      if (!name.empty()) choices.push_back({linked, std::move(name)});
    }
  }
  return choices;
}

void LayoutEditor::applyLabelOptions(const LabelOptions& options) {
  if (m_layout.kind != LayoutKind::Label) return;
  // The size is taken from the corrected options, so an unusable value from the dialog does not
  // reach the layout. fitToSize must follow, since items and text still have the old size.
  m_layout.labelOptions = corrected(options);
  m_layout.width = m_layout.labelOptions.labelWidth;
  m_layout.lineCount = m_layout.labelOptions.labelHeight;
  fitToSize(m_layout);
  setCaret(0, 1);
}

void LayoutEditor::applyReportOptions(const ReportOptions& options) {
  if (m_layout.kind != LayoutKind::Report) return;
  m_layout.reportOptions = corrected(options);
  // A report's line count stays as it is, so just the width can cut or remove items.
  m_layout.width = m_layout.reportOptions.reportWidth;
  fitToSize(m_layout);
  setCaret(0, 1);
}

std::string LayoutEditor::itemDescription(int slot) const {
  if (slot < 1 || slot > kLayoutItems || !used(m_layout.item(slot))) return {};
  const LayoutItem& item = m_layout.item(slot);
  // Items without a Database and fields of the layout's own Database show their bare name. The
  // same applies when the other Database is no longer open.
  if (item.databaseRef == 0 || item.databaseRef == kOwnDatabaseRef) return item.name;
  const int database = m_layout.refs.database(item.databaseRef);
  const Database* db = database ? m_ws.database(database) : nullptr;
  return db ? withoutTrailingBlanks(db->name) + "~" + item.name : item.name;
}

}  // namespace qb
