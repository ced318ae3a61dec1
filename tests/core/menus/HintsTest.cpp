// The status strip's texts, the hint tables and the help topics chosen for commands.
#include <gtest/gtest.h>

#include "core/menus/Hints.h"
#include "core/menus/MenuRules.h"

namespace qb {
namespace {

// The common starting point for the status tests. Members not set here keep the defaults of
// StatusState, and the cases rely on them: the view case never sets a mode, and the label case
// expects "Ins" without touching insertMode.
StatusState database() {
  StatusState s;
  s.databaseActive = true;
  s.currentIndex = 1;
  s.indexName = "LASTNAME";
  s.liveRecordCount = 1234567;
  s.directory = "/home/ann/quillcor/";
  return s;
}

TEST(StatusText, DefaultTexts) {
  // A case changes the common state through a plain function pointer, which works because the
  // lambdas capture nothing. A lambda with a capture would not convert.
  struct Case {
    const char* name;
    void (*change)(StatusState&);
    std::string expected;
  };
  // A hex escape takes in all hex digits that follow it, so the blank after FA is what ends it. A
  // letter from a to f or a digit there would become part of the same character.
  const std::string dot = "  \xFA  ";
  const Case cases[] = {
      {"none", [](StatusState& s) { s = StatusState{}; }, ""},
      {"view", [](StatusState&) {},
       "Index: Lastname" + dot + "1,234,567 Records" + dot + "Dir: /home/ann/quillcor/"},
      {"filtered", [](StatusState& s) { s.filterActive = true; },
       "Index: Lastname" + dot + "Filtered" + dot + "Dir: /home/ann/quillcor/"},
      {"empty",
       [](StatusState& s) {
         // A count of zero is still shown, and a name of one letter is capitalised like a longer
         // one. A filter, in contrast, replaces the count with a word.
         s.liveRecordCount = 0;
         s.indexName = "z";
       },
       "Index: Z" + dot + "0 Records" + dot + "Dir: /home/ann/quillcor/"},
      {"noIndex",
       [](StatusState& s) {
         // Index number 0 leaves the name blank even though indexName still holds "LASTNAME", so
         // the number decides and not the text.
         s.currentIndex = 0;
         s.liveRecordCount = 999;
       },
       "Index: " + dot + "999 Records" + dot + "Dir: /home/ann/quillcor/"},
      {"summary", [](StatusState& s) { s.mode = ProgramMode::Summary; }, "Summary"},
      {"tableDesign", [](StatusState& s) { s.mode = ProgramMode::TableDesign; }, "Table Design"},
      {"lookup", [](StatusState& s) { s.inLookup = true; }, "Lookup"},
      {"label",
       [](StatusState& s) {
         s.mode = ProgramMode::LabelDesign;
         s.layoutKind = LayoutKind::Label;
         // The line is shown as stored, but the column is stored from 0 and shown from 1: 0 gives
         // "Col: 1" here, and 79 gives "Col: 80" in the report case.
         s.caretLine = 3;
         s.caretColumn = 0;
       },
       "Label Design" + dot + "Line: 3" + dot + "Col: 1" + dot + "Ins"},
      {"report",
       [](StatusState& s) {
         s.mode = ProgramMode::ReportDesign;
         s.layoutKind = LayoutKind::Report;
         s.caretLine = 120;
         s.caretColumn = 79;
         s.insertMode = false;
       },
       "Report Design" + dot + "Line: 120" + dot + "Col: 80" + dot + "Ovr"},
      {"form",
       [](StatusState& s) {
         s.mode = ProgramMode::FormDesign;
         s.layoutKind = LayoutKind::Form;
         s.caretLine = 1;
         s.caretColumn = 9;
       },
       "Form Design" + dot + "Line: 1" + dot + "Col: 10" + dot + "Ins"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so a change such as the filter cannot leak into the cases after
    // it.
    StatusState s = database();
    c.change(s);
    EXPECT_EQ(defaultStatusText(s), c.expected) << c.name;
  }
}

TEST(StatusText, LongDirectoryIsCutAt140) {
  StatusState s = database();
  // The directory has 202 characters and the text before it 47, so the full 249 would run well
  // past the limit. Just the length is checked, not which part remains.
  s.directory = "/" + std::string(200, 'd') + "/";
  EXPECT_EQ(defaultStatusText(s).size(), kStatusTextLimit);
}

TEST(StatusText, GroupedCounts) {
  EXPECT_EQ(groupedCount(0), "0");
  EXPECT_EQ(groupedCount(999), "999");
  // The first count that needs a comma. 999 just below it has none, and 12345678 shows that the
  // groups are formed from the right.
  EXPECT_EQ(groupedCount(1000), "1,000");
  EXPECT_EQ(groupedCount(9999999), "9,999,999");
  EXPECT_EQ(groupedCount(12345678), "12,345,678");
}

// The Window menu speaks of windows (never of anything else) wherever its items are hinted.
TEST(Hints, WindowMenuHints) {
  const HintContext view{ProgramMode::View, false};
  EXPECT_EQ(itemHint(cmd::Cascade, view), "Cascade all Database Windows");
  EXPECT_EQ(itemHint(cmd::Tile, view), "Tile all Database Windows");
  EXPECT_EQ(itemHint(cmd::ArrangeIcons, view), "Arrange all iconized Windows");
  EXPECT_EQ(itemHint(cmd::CloseAll, view), "Close all open Windows");
  EXPECT_EQ(itemHint(syscmd::NextWindow, view), "Make next Window active");
}

// The same command id can need different words, so the context carries the mode and a flag for the
// main window's menu. InsertRecord speaks of a Record in Edit but of a Line in a report design.
TEST(Hints, ItemHintsDependingOnPlaceAndMode) {
  using M = ProgramMode;
  const HintContext view{M::View, false}, edit{M::Edit, false}, label{M::LabelDesign, false},
      report{M::ReportDesign, false}, table{M::TableDesign, false};
  const HintContext mainMenu{M::View, true};
  EXPECT_EQ(itemHint(cmd::OpenDatabase, view), "Open or create a Database");
  EXPECT_EQ(itemHint(cmd::GlobalUpdate, edit), "Modify/remove multiple Records");
  EXPECT_EQ(itemHint(cmd::Exit, view), "End this Quillbase session");
  EXPECT_EQ(itemHint(cmd::UndoBulkChange, view), "Restore Database as before its last bulk change");
  EXPECT_EQ(itemHint(cmd::CloseDatabase, view), "Close the active Database");
  // Close is the id where the flag matters: in the main window's menu it ends the session, and
  // otherwise it closes the active database, although both contexts are in View mode.
  EXPECT_EQ(itemHint(syscmd::Close, mainMenu), "End this Quillbase session");
  EXPECT_EQ(itemHint(syscmd::Close, view), "Close the active Database");
  EXPECT_EQ(itemHint(syscmd::Restore, view), "Restore Window to normal size");
  EXPECT_EQ(itemHint(syscmd::SwitchTo, view), "Change current Application");
  EXPECT_EQ(itemHint(cmd::TestPrint, label), "Test print Labels");
  EXPECT_EQ(itemHint(cmd::TestPrint, report), "Test print Report");
  EXPECT_EQ(itemHint(cmd::InsertRecord, edit), "Add a new Record to Database");
  EXPECT_EQ(itemHint(cmd::InsertRecord, report), "Add a new Line to the Design");
  EXPECT_EQ(itemHint(cmd::DeleteRecord, edit), "Remove this Record from Database");
  EXPECT_EQ(itemHint(cmd::DeleteRecord, label), "Remove this Line from the Design");
  EXPECT_EQ(itemHint(cmd::InsertField, table), "Add a Column to the Table");
  EXPECT_EQ(itemHint(cmd::InsertField, report), "Add a Field to the Design");
  EXPECT_EQ(itemHint(cmd::DeleteField, table), "Remove this Column from the Table");
  EXPECT_EQ(itemHint(cmd::DeleteField, report), "Remove this Field from the Design");
  EXPECT_EQ(itemHint(cmd::HelpFormDesign, view), "Display help information");
  EXPECT_EQ(itemHint(cmd::LayoutOptions, report), "Set margins and printing options");
  EXPECT_EQ(itemHint(7, view), "Activate this Database");  // a window-list entry
  // Id 0 gives an empty text and does not fall through to the window-list hint as 7 does.
  EXPECT_EQ(itemHint(0, view), "");
}

// Every item of every menu has a hint of its own (none falls to the window-list text).
TEST(Hints, EveryMenuItemHasAHint) {
  for (const MenuDef& m : menuTable()) {
    for (const MenuEntry& e : m.entries) {
      // Entries of other kinds are passed over, since itemHint is asked about item ids.
      if (e.kind != EntryKind::Item) continue;
      // The modes are written out by hand because C++ cannot loop over an enum. A new mode with
      // its own menu items has to be added here to be covered.
      for (ProgramMode mode :
           {ProgramMode::View, ProgramMode::Edit, ProgramMode::LabelDesign, ProgramMode::ReportDesign,
            ProgramMode::TableDesign, ProgramMode::FormDesign}) {
        const std::string hint = itemHint(e.id, {mode, false});
        EXPECT_FALSE(hint.empty()) << m.name << " " << e.id;
        // An unknown id can get the window-list text instead of an empty one, so the check above
        // would not notice a new menu item whose hint was forgotten. This one does.
        EXPECT_NE(hint, "Activate this Database") << m.name << " " << e.id;
      }
    }
  }
}

TEST(Hints, PopupHintsByFirstItem) {
  struct Case {
    MenuId menu;
    int popup;
    const char* hint;
  };
  const Case cases[] = {
      {MenuId::Long, popup::File, "Use Databases, print, set options"},
      {MenuId::Short, popup::File, "Use Databases, print, set options"},
      {MenuId::Long, popup::Print, "Print from active Database"},
      {MenuId::Long, popup::Mode, "Change Mode of active Database"},
      {MenuId::Long, popup::Design, "Create/modify file Designs"},
      {MenuId::Long, popup::Edit, "Change data in active Database"},
      {MenuId::Long, popup::Clipboard, "Copy data to/from Clipboard"},
      {MenuId::Long, popup::FillField, "Copy data into current Field"},
      {MenuId::Long, popup::Locate, "Find data in active Database"},
      {MenuId::Lookup, popup::Locate, "Find data in active Database"},
      {MenuId::Long, popup::Window, "Rearrange or activate Windows"},
      {MenuId::Long, popup::Help, "Display help information"},
      {MenuId::Form, popup::Field, "Insert/delete/reformat a Field"},
      {MenuId::LblRpt, popup::LayoutDesign, "Change Lines/set Design options"},
      {MenuId::Form, popup::LayoutDesign, "Change Lines/set Design options"},
  };
  for (const Case& c : cases) {
    // A popup is known by its first item, so putting another item first in a menu can change or
    // lose its hint. Popups that start with the same item share one text, as File does in the long
    // and short menus.
    EXPECT_EQ(popupHint(firstItemOfPopup(c.menu, c.popup), {}), c.hint) << c.popup;
  }
  // Restore heads the system menu of both the main window and a database window, so here too the
  // flag has to tell them apart.
  EXPECT_EQ(popupHint(syscmd::Restore, {ProgramMode::View, true}), "Rearrange/close Quillbase Window");
  EXPECT_EQ(popupHint(syscmd::Restore, {ProgramMode::View, false}), "Rearrange/close active Database");
  // An id that does not open a popup gives an empty hint.
  EXPECT_EQ(popupHint(cmd::ViewMode + 1, {}), "");
}

TEST(Help, TopicsForHelpCommands) {
  using M = ProgramMode;
  struct Case {
    int id;
    ProgramMode mode;
    bool lookup;
    HelpCommand command;
    int topic;
  };
  // 601 picks its topic from the situation: a lookup goes before the mode, View and Edit open the
  // index, and the other modes go to their own topic. 608 serves both label and report design, so
  // the mode decides between 4 and 5. Commands that ask for no help give None with topic 0.
  const Case cases[] = {
      {601, M::View, false, HelpCommand::Index, 0},
      {601, M::Edit, false, HelpCommand::Index, 0},
      {601, M::View, true, HelpCommand::Context, 3065},
      {601, M::Summary, false, HelpCommand::Context, 3},
      {601, M::LabelDesign, false, HelpCommand::Context, 4},
      {601, M::ReportDesign, false, HelpCommand::Context, 5},
      {601, M::TableDesign, false, HelpCommand::Context, 6},
      {601, M::FormDesign, false, HelpCommand::Context, 7},
      {606, M::View, true, HelpCommand::Context, 3065},
      {607, M::Summary, false, HelpCommand::Context, 3},
      {608, M::LabelDesign, false, HelpCommand::Context, 4},
      {608, M::ReportDesign, false, HelpCommand::Context, 5},
      {609, M::TableDesign, false, HelpCommand::Context, 6},
      {610, M::FormDesign, false, HelpCommand::Context, 7},
      {602, M::View, false, HelpCommand::Context, 1},
      {603, M::Edit, false, HelpCommand::Context, 2},
      {604, M::View, false, HelpCommand::HelpOnHelp, 0},
      {605, M::View, false, HelpCommand::None, 0},
      {308, M::Edit, false, HelpCommand::None, 0},
  };
  for (const Case& c : cases) {
    const HelpRequest r = helpForCommand(c.id, c.mode, c.lookup);
    // Ids repeat in the table, so the mode is added to the message to tell which row failed.
    EXPECT_EQ(r.command, c.command) << c.id << " mode " << static_cast<int>(c.mode);
    EXPECT_EQ(r.topic, c.topic) << c.id << " mode " << static_cast<int>(c.mode);
  }
}

TEST(Help, ContextHelpTopicsOnMenuItems) {
  // The ids here and in the next loop meet at the edges of the accepted runs: 1051 and 1056 are
  // topics while 1050 and 1057 are not, and the same holds around 2041 to 2047 and 3061 to 3066.
  // Moving an edge by one makes a check fail.
  for (int id : {101, 104, 106,  108,  109,  201,  203,  205,  206,   301,   304,   307,   310,
                 401, 408, 1051, 1056, 2041, 2047, 3061, 3066, 24320, 24322, 24324, 24335, 24338})
    EXPECT_TRUE(isContextHelpTopic(id)) << id;
  for (int id : {0,   100, 105, 110,  204,  207,  211,  305,  306,  311,   398,   409,   601,   605,
                 701, 803, 901, 1050, 1057, 2040, 2048, 3060, 3067, 24319, 24323, 24325, 24334, 24339})
    EXPECT_FALSE(isContextHelpTopic(id)) << id;
}

TEST(Help, DialogTopics) {
  EXPECT_EQ(dialogHelpTopic("CNDTNS"), 8);
  EXPECT_EQ(dialogHelpTopic("INDEX"), 19);
  EXPECT_EQ(dialogHelpTopic("SETUP"), 23);
  // Zero means that the dialog has no topic, so 0 must not be given to a real one.
  EXPECT_EQ(dialogHelpTopic("ABOUT"), 0);
}

}  // namespace
}  // namespace qb
