/*
 * Drives the layout editor over an in-memory Layout and checks what it does to the caret, the line
 * text and the item slots. A typical test builds a Layout, writes text and item boxes into it,
 * constructs an editor on it, sets the caret and calls one action. The editor works on the
 * caller's Layout in place, so results are read from that same object, with the caret asked of the
 * editor. Questions to the user arrive through the fixture's prompter and through lambdas, which
 * record what was offered and supply the answer. Lines and slots count from 1, columns from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/DatabaseFixture.h"
#include "core/layout/FormLayout.h"
#include "core/layout/LayoutEditor.h"
#include "core/layout/LayoutFile.h"

namespace qb::test {
namespace {

// Orders (its own fields) linked to Clients, which a report reaches as reference 15.
struct EditorFixture : DatabaseFixture {
  // Database numbers, known only after both designs are open; the constructor fills them in.
  int orders = 0, clients = 0;

  // Both databases must be open before they can be linked, because the link is made by their
  // numbers. The order of the fields fixes their codes in Orders: Customer 1, Amount 2, Notes 3.
  // The last argument of a field comes back as its item width, for example 20 for Notes.
  EditorFixture() {
    makeDesign("Clients", {makeField("Name", FieldType::Character, "Genera", 12)});
    makeDesign("Orders", {makeField("Customer", FieldType::Character, "Genera", 12),
                          makeField("Amount", FieldType::Numeric, "Fix. 2", 9),
                          makeField("Notes", FieldType::Character, "Genera", 20)});
    clients = open("Clients")->databaseNumber;
    orders = open("Orders")->databaseNumber;
    linkSlave(orders, clients, "CLIENTS");
  }

  // A blank layout of Orders; a report's lines are Record lines.
  Layout blank(LayoutKind kind, int width, int lines) const {
    Layout layout;
    layout.kind = kind;
    layout.database = static_cast<uint8_t>(orders);
    layout.width = static_cast<uint16_t>(width);
    layout.lineCount = static_cast<uint16_t>(lines);
    // Without these references an item or line type could not be resolved to Clients as 15. The
    // cast is needed because this method is const while the numbering takes a mutable Workspace.
    layout.refs = numberDatabaseRefs(const_cast<Workspace&>(ws), orders);
    for (int n = 1; n <= lines; ++n) {
      // Lines are filled to the full width, so tests can call replace() at a column inside the
      // line without running past the string's end.
      layout.line(n).assign(static_cast<size_t>(width), ' ');
      // lineTypes counts from 0 while line() counts from 1, hence n - 1.
      if (kind == LayoutKind::Report) layout.lineTypes[static_cast<size_t>(n - 1)] = kRecordLine;
    }
    return layout;
  }
};

// A special item box of `width` columns; the slots are filled in the order given.
void put(Layout& layout, const std::vector<std::array<int, 3>>& boxes) {  // {column, line, width}
  // Boxes must be listed in line, then column order if the test relies on the editor's slot order,
  // since nothing here sorts them.
  int slot = 1;
  for (const auto& [column, line, width] : boxes) {
    LayoutItem item = placedSpecialItem(kDateItem, width);
    item.column = static_cast<uint8_t>(column);
    item.line = static_cast<uint8_t>(line);
    layout.item(slot++) = item;
  }
}

// Comparing with this list checks three things at once: where the items stand, how many slots are
// in use and in which order the slots run.
std::vector<std::array<int, 2>> positions(const Layout& layout) {  // {column, line} by slot
  std::vector<std::array<int, 2>> result;
  for (int s = 1; s <= layout.usedSlots(); ++s)
    result.push_back({layout.item(s).column, layout.item(s).line});
  return result;
}

// Answers the attributes question as OK without edits. Returning nullopt instead means Cancel, and
// the second argument is the room in columns that the item may take.
const AttributesRunner kAcceptAttributes = [](const LayoutItem& item, int) { return item; };

// Runs one key per row from a known cell. The rows share one Layout, which the tested keys leave
// alone, but a fresh editor is made for each row so that no caret or mode carries over.
TEST(LayoutEditorCaret, KeysMoveTheCaretAsTheTableSays) {
  EditorFixture f;
  Layout layout = f.blank(LayoutKind::Label, 30, 6);
  layout.line(2).replace(0, 5, "ab cd");
  layout.line(2).replace(20, 2, "xy");
  put(layout, {{10, 2, 5}, {3, 4, 4}});  // 10..14 on line 2, 3..6 on line 4

  // A start cell, the key, and the cell where the caret must end.
  struct Case {
    int column, line;
    DesignKey key;
    int toColumn, toLine;
  };
  const Case cases[] = {
      {0, 1, DesignKey::Left, 0, 1},  // clamped
      {29, 1, DesignKey::Right, 29, 1},
      {5, 2, DesignKey::Home, 0, 2},
      {0, 2, DesignKey::End, 22, 2},  // after "xy", beyond the item's end
      {0, 4, DesignKey::End, 7, 4},   // the item's end
      {9, 1, DesignKey::End, 0, 1},   // a blank line
      {0, 1, DesignKey::Tab, 10, 2},
      {10, 2, DesignKey::Tab, 3, 4},
      {3, 4, DesignKey::Tab, 3, 4},  // no item after the last
      {12, 2, DesignKey::BackTab, 10, 2},
      {0, 5, DesignKey::BackTab, 3, 4},
      {0, 2, DesignKey::CtrlRight, 3, 2},
      {3, 2, DesignKey::CtrlRight, 10, 2},  // stops at the item
      {10, 2, DesignKey::CtrlRight, 20, 2},
      {20, 2, DesignKey::CtrlRight, 29, 2},
      {29, 2, DesignKey::CtrlRight, 0, 3},
      {20, 2, DesignKey::CtrlLeft, 10, 2},
      {10, 2, DesignKey::CtrlLeft, 3, 2},
      {0, 3, DesignKey::CtrlLeft, 22, 2},  // the end of the previous line
      {5, 3, DesignKey::PageDown, 5, 6},
      {5, 3, DesignKey::PageUp, 5, 1},
      {5, 3, DesignKey::CtrlHome, 0, 1},
      {5, 3, DesignKey::CtrlEnd, 29, 6},
      {5, 3, DesignKey::CtrlPageUp, 5, 1},
      {5, 3, DesignKey::CtrlPageDown, 5, 6},
      {5, 1, DesignKey::CtrlUp, 5, 2},
      {5, 1, DesignKey::CtrlDown, 5, 5},
      {5, 2, DesignKey::Enter, 0, 3},
      {5, 6, DesignKey::Enter, 5, 6},  // not past the last line
  };
  for (const Case& c : cases) {
    LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
    editor.setView(3, 2, 5);
    editor.setCaret(c.column, c.line);
    const bool changed = editor.pressKey(c.key);
    SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key) << " at " << c.column << ","
                                    << c.line);
    EXPECT_EQ(editor.caretColumn(), c.toColumn);
    EXPECT_EQ(editor.caretLine(), c.toLine);
    // The return value must say whether the caret moved. Left at column 0 is clamped and so has to
    // report false.
    EXPECT_EQ(changed, c.toColumn != c.column || c.toLine != c.line);
  }
  LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
  editor.setCaret(99, 99);
  EXPECT_EQ(editor.caretColumn(), 29);
  EXPECT_EQ(editor.caretLine(), 6);
  // The item covers columns 10 to 14, so 14 is its last cell and 15 is already free; slot 0 means
  // no item there.
  EXPECT_EQ(editor.itemAt(14, 2), 1);
  EXPECT_EQ(editor.itemAt(15, 2), 0);
}

// A typed character pushes the text right by one and each item with it where there is room. Going
// from the right matters: in the first case the item at 18..25 moves to 19..26 and so frees column
// 18, which the item at 10..17 needs to become 11..18. Handled from the left, the first item would
// find its neighbour in the way.
TEST(LayoutEditorTyping, InsertModeMovesItemsFromTheRightmostLeftwards) {
  EditorFixture f;
  // Width of the line, the boxes before typing, and the positions and text expected afterwards.
  struct Case {
    int width;
    std::vector<std::array<int, 3>> boxes;
    std::vector<std::array<int, 2>> after;
    std::string text;  // the line's first 12 characters after typing
  };
  const Case cases[] = {
      // Both move: the second has room before the line end.
      {30, {{10, 1, 8}, {18, 1, 8}}, {{11, 1}, {19, 1}}, "01234X56789 "},
      // The second ends at the line end and stays; the first ends where it begins and stays too.
      // What was pushed under the first item is covered by it.
      {26, {{10, 1, 8}, {18, 1, 8}}, {{10, 1}, {18, 1}}, "01234X5678  "},
      // The second cannot move, but the first has a gap to move into.
      {30, {{10, 1, 8}, {22, 1, 8}}, {{11, 1}, {22, 1}}, "01234X56789 "},
  };
  for (const Case& c : cases) {
    Layout layout = f.blank(LayoutKind::Label, c.width, 2);
    layout.line(1).replace(0, 10, "0123456789");
    put(layout, c.boxes);
    LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
    // X lands at column 5, so the old digits 5 to 9 shift to columns 6 to 10. When the first item
    // stays at 10, the 9 falls under it and is blanked.
    editor.setCaret(5, 1);
    ASSERT_TRUE(editor.typeCharacter('X'));
    SCOPED_TRACE(c.width);
    EXPECT_EQ(positions(layout), c.after);
    EXPECT_EQ(layout.line(1).substr(0, 12), c.text);
    // The line never grows: what is pushed past the last column is lost, so its length stays equal
    // to the layout width.
    EXPECT_EQ(layout.line(1).size(), static_cast<size_t>(c.width));
    EXPECT_EQ(editor.caretColumn(), 6);
  }
}

// Covers where a character may be typed. Overwrite mode leaves items where they are and refuses
// their cells, while insert mode accepts an item's first column because the item can be pushed
// aside.
TEST(LayoutEditorTyping, OverwriteModeAndTheCellsOfAnItem) {
  EditorFixture f;
  Layout layout = f.blank(LayoutKind::Label, 10, 2);
  layout.line(1).replace(0, 3, "abc");
  put(layout, {{5, 1, 3}});
  LayoutEditor editor(f.ws, f.orders, layout, f.prompter);

  editor.setCaret(6, 1);  // inside the item, not its first column
  EXPECT_FALSE(editor.typeCharacter('Z'));
  // Editors start in insert mode. Insert toggles it and reports a change although neither caret
  // nor text moves.
  EXPECT_TRUE(editor.pressKey(DesignKey::Insert));
  EXPECT_FALSE(editor.insertMode());
  editor.setCaret(5, 1);  // on the item: overwriting does nothing
  EXPECT_FALSE(editor.typeCharacter('Z'));
  editor.setCaret(1, 1);
  EXPECT_TRUE(editor.typeCharacter('Z'));
  // Control characters are refused; the text checked below would show a tab had one been stored at
  // column 2.
  EXPECT_FALSE(editor.typeCharacter('\t'));
  editor.setCaret(9, 1);  // the last column: the caret stays
  EXPECT_TRUE(editor.typeCharacter('!'));
  EXPECT_EQ(editor.caretColumn(), 9);
  EXPECT_EQ(layout.line(1), "aZc      !");
  EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{5, 1}}));

  // In insert mode, typing on the item's first column pushes the item along.
  editor.pressKey(DesignKey::Insert);
  editor.setCaret(5, 1);
  EXPECT_TRUE(editor.typeCharacter('Q'));
  // Q takes column 5 and the item goes from 5..7 to 6..8. The exclamation mark in the last column
  // is pushed off the line, which leaves blanks to the end.
  EXPECT_EQ(layout.line(1), "aZc  Q    ");
  EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{6, 1}}));
}

// In insert mode both keys close the gap, pulling the rest of the line and the item left by one;
// in overwrite mode they only blank the cell. Backspace acts on the column before the caret and
// moves the caret there, Delete acts on the caret's own column and leaves it.
TEST(LayoutEditorTyping, BackspaceAndDelete) {
  EditorFixture f;
  // The mode, key and caret column to start from, then the expected return value, text, item
  // column and caret column.
  struct Case {
    bool insert;
    DesignKey key;
    int column;
    bool changed;
    std::string text;
    int itemColumn, caret;
  };
  // Line "abcdef", an item at 8..9 on a 12-wide line.
  const Case cases[] = {
      {true, DesignKey::Backspace, 2, true, "acdef       ", 7, 1},
      {false, DesignKey::Backspace, 2, true, "a cdef      ", 8, 1},
      {true, DesignKey::Backspace, 10, false, "abcdef      ", 8, 10},  // directly behind the item
      {true, DesignKey::Backspace, 0, false, "abcdef      ", 8, 0},
      {true, DesignKey::Delete, 2, true, "abdef       ", 7, 2},
      {false, DesignKey::Delete, 2, true, "ab def      ", 8, 2},
      {true, DesignKey::Delete, 8, false, "abcdef      ", 8, 8},  // on the item
  };
  for (const Case& c : cases) {
    Layout layout = f.blank(LayoutKind::Label, 12, 1);
    layout.line(1).replace(0, 6, "abcdef");
    put(layout, {{8, 1, 2}});
    LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
    // One press is enough to reach overwrite mode, since a new editor is in insert mode.
    if (!c.insert) editor.pressKey(DesignKey::Insert);
    editor.setCaret(c.column, 1);
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.key) << " at " << c.column << " insert "
                                    << c.insert);
    // A refused key must return false and also leave text, item and caret as they were. At column
    // 2 in insert mode, Backspace removes the b, so the item goes from 8 to 7 and the caret to 1.
    EXPECT_EQ(editor.pressKey(c.key), c.changed);
    EXPECT_EQ(layout.line(1), c.text);
    EXPECT_EQ(layout.item(1).column, c.itemColumn);
    EXPECT_EQ(editor.caretColumn(), c.caret);
  }
}

// A 20-column field meets a gap of 12 columns. A report item may show less than its value and is
// cut to the gap, while a form refuses the field with a message before any attributes are asked
// for.
TEST(LayoutEditorInsertField, AWideFieldInANarrowGapIsCutInAReportAndRefusedInAForm) {
  EditorFixture f;
  // An item to insert is passed as one number: database reference times 256 plus the field's code.
  // The editor splits it again into databaseRef and code, which the report branch checks.
  const int notes = kOwnDatabaseRef * 256 + 3;  // display width 20
  for (LayoutKind kind : {LayoutKind::Report, LayoutKind::Form}) {
    Layout layout = f.blank(kind, kind == LayoutKind::Form ? 90 : 40, kind == LayoutKind::Form ? 200 : 2);
    put(layout, {{2, 1, 8}, {22, 1, 4}});  // a gap of 12 columns, 10..21
    // Both rounds share the prompter, so messages of an earlier round must go before this one is
    // judged.
    f.prompter.messages.clear();
    LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
    editor.setCaret(14, 1);  // 8 columns to the next item: the field ends where it begins
    // Stays -1 unless the runner is called, which lets the form branch prove that no question was
    // asked.
    int roomOffered = -1;
    const bool placed = editor.insertField(notes, [&](const LayoutItem& item, int room) {
      roomOffered = room;
      return std::optional<LayoutItem>(item);
    });
    SCOPED_TRACE(static_cast<int>(kind));
    if (kind == LayoutKind::Report) {
      ASSERT_TRUE(placed);
      // The room is the whole gap, 10 to 21, not just the 8 columns from the caret on.
      EXPECT_EQ(roomOffered, 12);
      ASSERT_EQ(layout.usedSlots(), 3);
      // The new item stands between the two boxes by column, so it takes slot 2 and the box at 22
      // moves to slot 3.
      const LayoutItem& item = layout.item(2);
      EXPECT_EQ(item.code, 3);
      EXPECT_EQ(item.databaseRef, kOwnDatabaseRef);
      EXPECT_EQ(item.displayWidth, 12);
      // Cutting affects the display width alone: the value keeps its 20 columns while 12 are
      // shown, starting at the left edge of the gap.
      EXPECT_EQ(item.valueWidth, 20);
      EXPECT_EQ(item.column, 10);
      EXPECT_EQ(item.name, "Notes");
      EXPECT_TRUE(f.prompter.messages.empty());
    } else {
      EXPECT_FALSE(placed);
      EXPECT_EQ(roomOffered, -1);
      EXPECT_EQ(layout.usedSlots(), 2);
      EXPECT_EQ(f.prompter.messages, std::vector<std::string>{"Insert Field: No room for this Field here."});
    }
  }
}

// Follows one report through a series of inserts and deletes. The steps build on each other, so a
// changed caret or item early on alters the positions expected later. Slots are kept sorted by
// line, then column, whatever the order of insertion.
TEST(LayoutEditorInsertField, SlotsStayInLineThenColumnOrder) {
  EditorFixture f;
  Layout layout = f.blank(LayoutKind::Report, 40, 3);
  layout.line(2).replace(0, 10, "Total here");
  put(layout, {{0, 1, 4}, {20, 2, 4}, {5, 3, 4}});
  LayoutEditor editor(f.ws, f.orders, layout, f.prompter);

  // A special item takes the room up to the next item; the text under it is blanked.
  editor.setCaret(6, 2);
  int roomOffered = 0;
  ASSERT_TRUE(editor.insertField(kSumItem, [&](const LayoutItem& item, int room) {
    roomOffered = room;
    return std::optional<LayoutItem>(item);
  }));
  EXPECT_EQ(roomOffered, 20);
  EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{0, 1}, {6, 2}, {20, 2}, {5, 3}}));
  EXPECT_EQ(layout.item(2).displayWidth, 14);
  EXPECT_EQ(layout.item(2).summaryField, kCalculatedValue);
  // The item covers the word "here" at columns 6 to 9, and text under an item is blanked.
  EXPECT_EQ(layout.line(2), "Total " + std::string(34, ' '));

  // OK with a wider item moves it left to end before the next item.
  editor.setCaret(30, 1);
  ASSERT_TRUE(editor.insertField(kCalculatedItem, [](const LayoutItem& item, int room) {
    LayoutItem wider = item;
    EXPECT_EQ(room, 36);
    wider.displayWidth = wider.valueWidth = 20;
    return std::optional<LayoutItem>(wider);
  }));
  // From column 30, a width of 20 would end at column 49 on a 40-column line. With no item to the
  // right the line end is the limit, so the item starts at 40 - 20 = 20.
  EXPECT_EQ(layout.item(2).column, 20);
  EXPECT_EQ(layout.item(2).line, 1);

  // Cancel takes the new item out again; {New Page} asks nothing.
  editor.setCaret(30, 3);
  // The next insert uses the same caret cell and succeeds, which also shows that the cancelled
  // item no longer occupies it.
  EXPECT_FALSE(editor.insertField(kCalculatedItem, [](const LayoutItem&, int) { return std::nullopt; }));
  bool asked = false;
  ASSERT_TRUE(editor.insertField(kNewPageItem, [&](const LayoutItem&, int) {
    asked = true;
    // This answer would cancel the insert if the runner were called, so success also depends on it
    // not being asked.
    return std::nullopt;
  }));
  EXPECT_FALSE(asked);
  EXPECT_EQ(positions(layout),
            (std::vector<std::array<int, 2>>{{0, 1}, {20, 1}, {6, 2}, {20, 2}, {5, 3}, {30, 3}}));

  // Delete Field: the slots after the item move down one.
  editor.setCaret(8, 2);
  // Column 8 lies inside the item at 6..19, so any cell of an item selects it. The repeated delete
  // below finds nothing there and returns false.
  EXPECT_TRUE(editor.deleteField());
  EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{0, 1}, {20, 1}, {20, 2}, {5, 3}, {30, 3}}));
  editor.setCaret(8, 2);
  EXPECT_FALSE(editor.deleteField());
  // Nothing is placed on an item, nor into a full layout.
  editor.setCaret(21, 2);
  EXPECT_FALSE(editor.insertField(kDateItem, kAcceptAttributes));
  // Fills the remaining slots directly, bypassing the editor, until the layout holds kLayoutItems
  // items.
  for (int s = layout.usedSlots() + 1; s <= kLayoutItems; ++s)
    layout.item(s) = placedSpecialItem(kDateItem, 1);
  // This cell became free with the delete above, so the refusal comes from the full layout and not
  // from an item in the way.
  editor.setCaret(10, 2);
  EXPECT_FALSE(editor.insertField(kDateItem, kAcceptAttributes));
  EXPECT_TRUE(editor.entriesForInsert().empty());
}

// The list offered for inserting runs in order: special items, the database's own fields, then
// linked fields. Its first member is the same number that insertField takes, so an entry can be
// passed straight back.
TEST(LayoutEditorInsertField, EntriesAndLinkedFields) {
  EditorFixture f;
  Layout report = f.blank(LayoutKind::Report, 40, 1);
  LayoutEditor editor(f.ws, f.orders, report, f.prompter);
  const auto entries = editor.entriesForInsert();
  ASSERT_EQ(entries.size(), 14u);  // 10 specials, 3 own fields, 1 linked
  EXPECT_EQ(entries[0], (std::pair<int, std::string>{kCalculatedItem, "<Calcultd>"}));
  EXPECT_EQ(entries[10], (std::pair<int, std::string>{kOwnDatabaseRef * 256 + 1, "Customer"}));
  // Linked fields carry their database's name before the tilde; 15 * 256 + 1 is field 1 of
  // Clients.
  EXPECT_EQ(entries[13], (std::pair<int, std::string>{15 * 256 + 1, "Clients~Name"}));
  ASSERT_TRUE(editor.insertField(entries[13].first, kAcceptAttributes));
  EXPECT_EQ(report.item(1).databaseRef, 15);
  EXPECT_EQ(editor.itemDescription(1), "Clients~Name");

  // A form offers the calculated item and the fields not yet placed.
  Layout form = f.blank(LayoutKind::Form, 90, 200);
  LayoutEditor formEditor(f.ws, f.orders, form, f.prompter);
  formEditor.setCaret(13, 2);
  ASSERT_TRUE(formEditor.insertField(kOwnDatabaseRef * 256 + 2, nullptr));  // form fields ask nothing
  EXPECT_EQ(formEditor.itemDescription(1), "Amount");
  // Amount has left the list because a form holds a field at most once. Linked fields and the
  // other special items are not offered.
  EXPECT_EQ(formEditor.entriesForInsert(),
            (std::vector<std::pair<int, std::string>>{{kCalculatedItem, "<Calcultd>"},
                                                      {kOwnDatabaseRef * 256 + 1, "Customer"},
                                                      {kOwnDatabaseRef * 256 + 3, "Notes"}}));
  // Amount covers 13 to 21, so column 40 is free and the refusal is due to the field being placed
  // already.
  formEditor.setCaret(40, 2);
  EXPECT_FALSE(formEditor.insertField(kOwnDatabaseRef * 256 + 2, nullptr));
  formEditor.setCaret(14, 2);
  EXPECT_FALSE(formEditor.editAttributes(kAcceptAttributes));  // a form field's attributes are the field's
}

// A move has to stay inside the layout and clear of other items; a refused one changes nothing. An
// accepted move re-sorts the slots, blanks the text under the new place and takes the caret along,
// so slot numbers held from before a move may be stale.
TEST(LayoutEditorItems, MoveKeepsTheRoomRulesAndTheSlotOrder) {
  EditorFixture f;
  Layout layout = f.blank(LayoutKind::Label, 20, 3);
  layout.line(3).assign("abcdefghijklmnopqrst");
  put(layout, {{0, 1, 5}, {10, 1, 5}, {0, 2, 5}});
  LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
  // The item is 5 wide and would cover 7 to 11.
  EXPECT_FALSE(editor.moveItem(1, 7, 1));   // overlaps 10..14
  // Columns 16 to 20 would be needed, but the last one is 19. Starting at 15 just fits, directly
  // after the item at 10..14.
  EXPECT_FALSE(editor.moveItem(3, 16, 1));  // passes the width
  EXPECT_FALSE(editor.moveItem(3, 0, 4));   // no such line
  ASSERT_TRUE(editor.moveItem(3, 15, 1));
  EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{0, 1}, {10, 1}, {15, 1}}));
  ASSERT_TRUE(editor.moveItem(1, 2, 3));
  // The item from slot 1 is now on the lowest line and becomes slot 3, while the other two each
  // move down one slot.
  EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{10, 1}, {15, 1}, {2, 3}}));
  // Columns 2 to 6 are blanked, which removes the letters c to g.
  EXPECT_EQ(layout.line(3), "ab     hijklmnopqrst");
  EXPECT_EQ(editor.caretColumn(), 2);
  EXPECT_EQ(editor.caretLine(), 3);
  EXPECT_EQ(editor.itemAtCaret(), 3);
}

// The types a report line may take between two neighbours: the linked Database's line stands
// where the Sub-Record line would.
TEST(LayoutEditorLines, LineTypeChoicesBetweenBounds) {
  EditorFixture f;
  Layout layout = f.blank(LayoutKind::Report, 40, 1);
  LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
  struct Case {
    int low, high;
    std::vector<int> types;
  };
  // Line types are ordered by number except for linked databases: 15 ranks between Record (7) and
  // 9. So 7..14 gives 7, 15, 9 and on, and as a lower bound 15 still lets 9 follow. A range whose
  // low end ranks above its high end is empty.
  const Case cases[] = {
      {1, 7, {1, 2, 3, 4, 5, 6, 7}},
      {7, 14, {7, 15, 9, 10, 11, 12, 13, 14}},
      {15, 15, {15}},
      {15, 9, {15, 9}},
      {16, 14, {9, 10, 11, 12, 13, 14}},  // ref 16 names no Database; 15 lies below the bound
      {9, 7, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> types;
    for (const LineTypeChoice& choice : editor.lineTypeChoices(c.low, c.high)) types.push_back(choice.type);
    EXPECT_EQ(types, c.types) << c.low << ".." << c.high;
  }
  // An upper bound of 8 includes the linked line, although 8 itself is not among the results. The
  // names keep their leading blanks.
  const auto choices = editor.lineTypeChoices(7, 8);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].name, "      Record");
  EXPECT_EQ(choices[1].name, "       Clients");
}

// With the caret on the last line of a report the editor asks whether to insert below it. The
// answer decides both the place of the new line and the neighbours that limit its type.
TEST(LayoutEditorLines, InsertLineInAReportAtItsEnd) {
  EditorFixture f;
  for (const bool yes : {false, true}) {
    Layout layout = f.blank(LayoutKind::Report, 20, 2);
    layout.lineTypes[0] = kPageHead;
    layout.line(2).replace(0, 4, "line");
    put(layout, {{0, 1, 4}, {10, 2, 4}});
    // The prompter is shared by both rounds; its answer has to be set before insertLine asks.
    f.prompter.questions.clear();
    f.prompter.answer = yes;
    LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
    editor.setCaret(3, 2);
    std::string caption;
    std::vector<int> offered;
    ASSERT_TRUE(editor.insertLine([&](const std::string& title, const std::vector<LineTypeChoice>& choices) {
      caption = title;
      for (const LineTypeChoice& choice : choices) offered.push_back(choice.type);
      // The picker returns a type, not an index. The second choice is 15 when inserting below and
      // 3, Group 1 Head, when inserting above.
      return std::optional<int>(choices[1].type);
    }));
    SCOPED_TRACE(yes);
    EXPECT_EQ(f.prompter.questions, std::vector<std::string>{"Insert at end of Report?"});
    EXPECT_EQ(caption, "Insert Line");
    EXPECT_EQ(layout.lineCount, 3);
    if (yes) {  // below the last line: from Record to Report Foot
      EXPECT_EQ(offered, (std::vector<int>{7, 15, 9, 10, 11, 12, 13, 14}));
      EXPECT_EQ(layout.line(2), "line" + std::string(16, ' '));
      EXPECT_EQ(layout.line(3), std::string(20, ' '));
      EXPECT_EQ((std::vector<int>{layout.lineType(1), layout.lineType(2), layout.lineType(3)}),
                (std::vector<int>{kPageHead, kRecordLine, 15}));
      EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{0, 1}, {10, 2}}));
    } else {  // above it: between Page Head and Record
      EXPECT_EQ(offered, (std::vector<int>{2, 3, 4, 5, 6, 7}));
      EXPECT_EQ(layout.line(2), std::string(20, ' '));
      EXPECT_EQ(layout.line(3), "line" + std::string(16, ' '));
      EXPECT_EQ((std::vector<int>{layout.lineType(1), layout.lineType(2), layout.lineType(3)}),
                (std::vector<int>{kPageHead, kGroup1Head, kRecordLine}));
      EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{0, 1}, {10, 3}}));
    }
  }

  // Cancel in the Line Types choice changes nothing; a report of 200 lines takes no more.
  Layout layout = f.blank(LayoutKind::Report, 20, 2);
  LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
  EXPECT_FALSE(
      editor.insertLine([](const std::string&, const std::vector<LineTypeChoice>&) { return std::nullopt; }));
  EXPECT_EQ(layout.lineCount, 2);
  Layout full = f.blank(LayoutKind::Report, 20, 200);
  LayoutEditor fullEditor(f.ws, f.orders, full, f.prompter);
  // This picker would accept the first type, so the refusal can only come from the line limit.
  EXPECT_FALSE(fullEditor.insertLine([](const std::string&, const std::vector<LineTypeChoice>& c) {
    return std::optional<int>(c.front().type);
  }));
}

// Deleting a report line shortens the report: items on the line go, and later lines move up with
// their types, text and items. The steps run on one Layout, so the later ones start from two
// lines.
TEST(LayoutEditorLines, DeleteAndChangeLineInAReport) {
  EditorFixture f;
  Layout layout = f.blank(LayoutKind::Report, 10, 3);
  layout.lineTypes[0] = kPageHead;
  layout.lineTypes[2] = kReportFoot;
  layout.line(3).replace(0, 3, "end");
  put(layout, {{0, 2, 4}, {5, 3, 4}});
  LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
  editor.setCaret(0, 2);
  ASSERT_TRUE(editor.deleteLine());
  EXPECT_EQ(layout.lineCount, 2);
  EXPECT_EQ((std::vector<int>{layout.lineType(1), layout.lineType(2), layout.lineType(3)}),
            (std::vector<int>{kPageHead, kReportFoot, kNoLineType}));
  EXPECT_EQ(layout.line(2), "end       ");
  EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{5, 2}}));

  // Change Line offers the types between the neighbours.
  editor.setCaret(0, 2);
  std::vector<int> offered;
  std::string caption;
  ASSERT_TRUE(editor.changeLine([&](const std::string& title, const std::vector<LineTypeChoice>& choices) {
    caption = title;
    for (const LineTypeChoice& choice : choices) offered.push_back(choice.type);
    return std::optional<int>(kPageFoot);
  }));
  EXPECT_EQ(caption, "Line Types");
  // Page Head above sets the lower bound of 2. Nothing follows the line, so the range reaches 14;
  // the line's present type does not narrow it.
  EXPECT_EQ(offered, (std::vector<int>{2, 3, 4, 5, 6, 7, 15, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(layout.lineType(2), kPageFoot);

  // The caret follows the last line away; one line is left alone.
  ASSERT_TRUE(editor.deleteLine());
  EXPECT_EQ(editor.caretLine(), 1);
  EXPECT_FALSE(editor.deleteLine());
  EXPECT_EQ(layout.lineCount, 1);
}

// A label's height is fixed, so inserting pushes the last line out and deleting adds a blank one
// at the bottom. Items travel with their lines and vanish with a line that is lost.
TEST(LayoutEditorLines, LabelLinesKeepTheirCount) {
  EditorFixture f;
  Layout layout = f.blank(LayoutKind::Label, 6, 3);
  for (int n = 1; n <= 3; ++n) layout.line(n).assign("line " + std::to_string(n));
  put(layout, {{5, 1, 1}, {5, 2, 1}, {5, 3, 1}});
  // The items stand at column 5, so the digit there is blanked to match the rule that no text lies
  // under an item.
  for (int n = 1; n <= 3; ++n) layout.line(n)[5] = ' ';
  LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
  editor.setCaret(0, 2);
  ASSERT_TRUE(editor.insertLine(nullptr));
  EXPECT_EQ(layout.lineCount, 3);
  EXPECT_EQ((std::vector<std::string>{layout.line(1), layout.line(2), layout.line(3)}),
            (std::vector<std::string>{"line  ", "      ", "line  "}));
  EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{5, 1}, {5, 3}}));  // line 3's went

  editor.setCaret(0, 1);
  ASSERT_TRUE(editor.deleteLine());
  EXPECT_EQ(layout.lineCount, 3);
  EXPECT_EQ(layout.line(3), "      ");
  EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{5, 2}}));
}

// New options resize the Layout at once. Items on lost lines or starting past the new width go,
// those crossing the new edge are cut, and the caret returns to the top left.
TEST(LayoutEditorOptions, SmallerLabelsDropLinesAndCutItems) {
  EditorFixture f;
  Layout layout = f.blank(LayoutKind::Label, 30, 6);
  // The blank Layout carries just width and line count, so the options are set to agree with them
  // before they are changed.
  layout.labelOptions.labelWidth = 30;
  layout.labelOptions.labelHeight = 6;
  for (int n = 1; n <= 6; ++n) layout.line(n).replace(0, 2, std::to_string(n) + ".");
  layout.line(1).replace(29, 1, "x");
  put(layout, {{3, 1, 5}, {15, 1, 8}, {24, 1, 4}, {3, 4, 4}, {3, 5, 4}, {3, 6, 4}});
  LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
  editor.setCaret(10, 6);
  LabelOptions options = layout.labelOptions;
  options.labelHeight = 4;
  options.labelWidth = 20;
  editor.applyLabelOptions(options);

  EXPECT_EQ(layout.labelOptions, options);
  EXPECT_EQ(layout.width, 20);
  EXPECT_EQ(layout.lineCount, 4);
  EXPECT_EQ(layout.line(1), "1." + std::string(18, ' '));
  EXPECT_EQ(layout.line(4), "4." + std::string(18, ' '));
  EXPECT_TRUE(layout.line(5).empty());
  EXPECT_EQ(positions(layout), (std::vector<std::array<int, 2>>{{3, 1}, {15, 1}, {3, 4}}));
  // The item at 15 was 8 wide and keeps columns 15 to 19. The one at 24 starts beyond the new
  // width and is gone.
  EXPECT_EQ(layout.item(2).displayWidth, 5);
  // Column 10 would still fit in 20 columns, so the caret is reset here and not merely clamped.
  EXPECT_EQ(editor.caretColumn(), 0);
  EXPECT_EQ(editor.caretLine(), 1);

  // Growing again pads with blanks.
  options.labelHeight = 5;
  options.labelWidth = 22;
  editor.applyLabelOptions(options);
  EXPECT_EQ(layout.line(1), "1." + std::string(20, ' '));
  EXPECT_EQ(layout.line(5), std::string(22, ' '));

  Layout report = f.blank(LayoutKind::Report, 30, 2);
  put(report, {{25, 2, 5}});
  LayoutEditor reportEditor(f.ws, f.orders, report, f.prompter);
  ReportOptions reportOptions;
  // Report options hold a width but the line count is left alone. The item at 25 keeps columns 25
  // and 26, hence 2.
  reportOptions.reportWidth = 27;
  reportEditor.applyReportOptions(reportOptions);
  EXPECT_EQ(report.width, 27);
  EXPECT_EQ(report.lineCount, 2);
  EXPECT_EQ(report.line(2).size(), 27u);
  EXPECT_EQ(report.item(1).displayWidth, 2);
}

// A reset throws away the form's text and places all fields anew, names right-aligned before a
// colon and items at column 13. Five fields get every second line; thirteen stand on consecutive
// lines.
TEST(LayoutEditorForm, ResetPlacesEveryField) {
  EditorFixture f;
  f.makeDesign("Five", {makeField("A", FieldType::Character, "Genera", 4),
                        makeField("Bb", FieldType::Character, "Genera", 5),
                        makeField("Ccc", FieldType::Numeric, "Fix. 2", 6),
                        makeField("Dddd", FieldType::Character, "Genera", 7),
                        makeField("Eeeeeeeeee", FieldType::Character, "Genera", 8)});
  Database* five = f.open("Five");
  ASSERT_NE(five, nullptr);
  Layout layout = formLayout(f.ws, *five);
  // Old text and a caret far from the start make it visible that the reset clears both.
  layout.line(2).replace(0, 3, "old");
  LayoutEditor editor(f.ws, five->databaseNumber, layout, f.prompter);
  editor.setCaret(40, 30);
  editor.resetForm();

  const std::string names[] = {"A", "Bb", "Ccc", "Dddd", "Eeeeeeeeee"};
  for (int i = 1; i <= 5; ++i) {
    const std::string& name = names[i - 1];
    // The name ends at column 10 and the colon stands at 11, followed by 78 blanks to fill 90
    // columns. For "Bb" that is 9 blanks, the name and the colon.
    const std::string expected = std::string(11 - name.size(), ' ') + name + ":" + std::string(78, ' ');
    EXPECT_EQ(layout.line(2 * i - 1), expected);
    EXPECT_EQ(layout.line(2 * i), std::string(90, ' '));
    const LayoutItem& item = layout.item(i);
    EXPECT_EQ(item.code, i);
    EXPECT_EQ(item.line, 2 * i - 1);
    EXPECT_EQ(item.column, 13);
    EXPECT_EQ(item.displayWidth, displayWidthOf(five->field(i)));
  }
  EXPECT_EQ(layout.usedSlots(), 5);
  EXPECT_EQ(editor.caretColumn(), 0);
  EXPECT_EQ(editor.caretLine(), 1);

  std::vector<FieldDef> many;
  for (int i = 1; i <= 13; ++i)
    many.push_back(makeField("F" + std::to_string(i), FieldType::Character, "Genera", 3));
  f.makeDesign("Many", many);
  Database* manyDb = f.open("Many");
  ASSERT_NE(manyDb, nullptr);
  Layout manyLayout = formLayout(f.ws, *manyDb);
  LayoutEditor manyEditor(f.ws, manyDb->databaseNumber, manyLayout, f.prompter);
  manyEditor.resetForm();
  EXPECT_EQ(manyLayout.item(13).line, 13);
  EXPECT_EQ(manyLayout.line(13).substr(8, 4), "F13:");
}

// A new label edited and encoded: the bytes of the typed line and of the placed item, checked at
// offsets the test counts itself.
TEST(LayoutEditorRoundTrip, AnEditedLabelEncodesItsLineAndItem) {
  EditorFixture f;
  LabelOptions defaults;
  defaults.labelWidth = 20;
  defaults.labelHeight = 3;
  Layout layout;
  // No such file exists yet, so the Layout starts from the defaults: 3 blank lines of 20 columns.
  ASSERT_TRUE(
      readLayoutForDesign(f.ws, f.orders, f.folder() + "new.lbl", LayoutKind::Label, defaults, {}, layout));
  LayoutEditor editor(f.ws, f.orders, layout, f.prompter);
  for (char c : std::string("Hi there")) editor.typeCharacter(c);
  editor.setCaret(2, 2);
  ASSERT_TRUE(editor.insertField(kOwnDatabaseRef * 256 + 2, kAcceptAttributes));  // Amount, Fix. 2
  // Column 3 holds the t of "there"; deleting it leaves "Hi here".
  editor.setCaret(3, 1);
  editor.pressKey(DesignKey::Delete);

  const std::string bytes = encodeLayoutFile(layout);
  // Line text starts after 1 format byte and 9 option bytes. Three lines of 256 bytes put the item
  // count at 778 and the first item at 779, so the file has 779 + 291 = 1070 bytes.
  const size_t lines = 10, itemsCount = lines + 3 * 256, item = itemsCount + 1;
  ASSERT_EQ(bytes.size(), item + 291);
  // A line is stored in 256 bytes: its 20 columns, then zeros.
  std::string line1(256, '\0');
  line1.replace(0, 20, "Hi here" + std::string(13, ' '));
  EXPECT_EQ(bytes.substr(lines, 256), line1);
  std::string line2(256, '\0');
  line2.replace(0, 20, std::string(20, ' '));
  EXPECT_EQ(bytes.substr(lines + 256, 256), line2);
  EXPECT_EQ(bytes[itemsCount], '\1');

  std::string record(291, '\0');
  const unsigned char head[] = {
      kOwnDatabaseRef, 2, 2, 2, 2, 9, 9, 2, 2};  // ref code type format dec widths col line
  for (size_t i = 0; i < sizeof head; ++i) record[i] = static_cast<char>(head[i]);
  // The name begins at offset 15 of the record. The bytes between and after stay zero because a
  // plain field sets none of them.
  record.replace(15, 6, std::string("Amount"));
  EXPECT_EQ(bytes.substr(item, 291), record);
}

}  // namespace
}  // namespace qb::test
