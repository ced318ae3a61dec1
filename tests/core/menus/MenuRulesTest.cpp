// The menu rules as a table of states: which menu is shown and what it greys and checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "core/menus/MenuRules.h"

namespace qb {
namespace {

// A Database in View mode with three records, two indexes, nothing special: everything enabled
// except what the state itself withholds.
MenuState browsing() {
  // Fields not set here keep the defaults of MenuState. Mode, view kind and access level are among
  // them: the View row changes nothing and still expects ViewMode and TableView checked, so a
  // changed default shows up in that row first.
  MenuState s;
  s.databaseActive = true;
  // With linkInUse set, a count of 1 makes the LinkInUseOneDatabase row expect three design
  // commands greyed. The count of 2 and the unset link leave them enabled here.
  s.openDatabaseCount = 2;
  s.indexCount = 2;
  // The live count and the first and last record describe the same three records. A row that
  // changes the count has to move both bounds with it, as OneRecord and NoRecords do.
  s.liveRecordCount = 3;
  s.firstRecord = 1;
  s.lastRecord = 3;
  // From here to the safety copy each flag holds back a greying, so a row can clear one and see
  // its effect. Clearing hasPreviousRecord, for example, greys CopyRecord and CopyField, and
  // clearing markerSet greys GoToMarker.
  s.hasPreviousRecord = true;
  s.markerSet = true;
  s.editorOnExtendedField = true;
  s.editorOnLookupField = true;
  s.hasSafetyCopy = true;
  return s;
}

// One case of the table. The change is applied to a fresh browsing() state, so a row names only
// what differs from it and cannot affect the rows after it.
struct Row {
  const char* name;
  std::function<void(MenuState&)> change;
  MenuId menu;
  std::set<int> greyed;  // exactly these, no more
  // Compared as a whole, like the greyed ids: a missing check mark and an extra one both fail the
  // row.
  std::set<int> checked;
};

// What LONG greys for browsing() in View mode: Edit popup (not Edit mode) and Unset Filter.
const std::set<int> kViewGrey = {popup::Edit, cmd::UnsetFilter};

// The base is taken by value, so the shared constants stay as they are. An id that is already in
// the base is dropped without notice, since the result is a set.
std::set<int> with(std::set<int> base, std::initializer_list<int> more) {
  base.insert(more);
  return base;
}

// Holds no state of its own. It only ties the Row type to the test, which then runs once for each
// row.
class MenuRuleTable : public ::testing::TestWithParam<Row> {};

TEST_P(MenuRuleTable, MenuGreyedAndChecked) {
  const Row& row = GetParam();
  MenuState s = browsing();
  // The change may also replace the whole state: the NoDatabase rows assign MenuState{} and so
  // lose all that browsing() set.
  row.change(s);
  const MenuChoice c = chooseMenu(s);
  EXPECT_EQ(c.menu, row.menu);
  // Going through a set makes the order of the ids irrelevant and hides duplicates, so only the
  // membership of the list is tested, not how chooseMenu builds it.
  EXPECT_EQ(std::set<int>(c.greyed.begin(), c.greyed.end()), row.greyed);
  EXPECT_EQ(std::set<int>(c.checked.begin(), c.checked.end()), row.checked);
}

// Used by LONG rows that leave the mode at View and the view at Table. Rows that switch to Edit
// mode or Form view write out their own pair.
const std::set<int> kViewChecks = {cmd::ViewMode, cmd::TableView};

// The last argument turns the name of each row into the suffix of its test name. Names must
// therefore be unique and hold only letters, digits and underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(
    States, MenuRuleTable,
    ::testing::Values(
        Row{"NoDatabase", [](MenuState& s) { s = MenuState{}; }, MenuId::Short, {}, {}},
        Row{"NoDatabaseLevel0", [](MenuState& s) { s = MenuState{}; s.accessLevel = AccessLevel::None; }, MenuId::Short,
            {cmd::OpenDatabase, cmd::PrinterSetup, cmd::ProgramSetup}, {}},
        Row{"View", [](MenuState&) {}, MenuId::Long, kViewGrey, kViewChecks},
        Row{"EditFormView", [](MenuState& s) { s.mode = ProgramMode::Edit; s.viewKind = ViewKind::Form; }, MenuId::Long,
            {cmd::UnsetFilter}, {cmd::EditMode, cmd::FormView}},
        Row{"OneRecord", [](MenuState& s) { s.liveRecordCount = 1; s.firstRecord = s.lastRecord = 1; },
            MenuId::Long,
            with(kViewGrey, {cmd::SummaryMode, cmd::GlobalUpdate, cmd::VoidDatabase, popup::Locate}),
            kViewChecks},
        // No records: Print Summary … Form and Delete Record are greyed as well, Print Design not.
        Row{"NoRecords", [](MenuState& s) { s.liveRecordCount = 0; s.firstRecord = s.lastRecord = 0; },
            MenuId::Long,
            with(kViewGrey, {cmd::SummaryMode, cmd::GlobalUpdate, cmd::VoidDatabase, popup::Locate,
                             cmd::PrintSummary, cmd::PrintLabels, cmd::PrintReport, cmd::PrintTable,
                             cmd::PrintForm, cmd::DeleteRecord}),
            kViewChecks},
        Row{"Filtered", [](MenuState& s) { s.filterActive = true; }, MenuId::Long,
            {popup::Edit, cmd::ConditionalSearch, cmd::SearchNext, cmd::SearchPrevious}, kViewChecks},
        Row{"OneIndexNoKeysNoMarkersNoPrevious",
            [](MenuState& s) {
              // Four changes give five greyed ids: one index greys SelectIndex, missing key fields
              // grey QuickSearch, a missing marker greys GoToMarker, and the missing previous
              // record greys both copy commands.
              s.indexCount = 1;
              s.currentIndexHasKeyFields = false;
              s.markerSet = false;
              s.hasPreviousRecord = false;
            },
            MenuId::Long,
            with(kViewGrey, {cmd::SelectIndex, cmd::QuickSearch, cmd::GoToMarker, cmd::CopyRecord,
                             cmd::CopyField}),
            kViewChecks},
        Row{"EditorOnAPlainField",
            [](MenuState& s) {
              // Edit mode takes popup::Edit out of the greyed set, so this row lists its ids in
              // full instead of building on kViewGrey. UnsetFilter stays in because no filter is
              // active.
              s.mode = ProgramMode::Edit;
              s.editorOnExtendedField = false;
              s.editorOnLookupField = false;
            },
            MenuId::Long, {cmd::UnsetFilter, cmd::ExtendedEdit, cmd::LookupField}, {cmd::EditMode, cmd::TableView}},
        Row{"Minimized", [](MenuState& s) { s.mode = ProgramMode::Edit; s.windowMinimized = true; }, MenuId::Long,
            {cmd::UnsetFilter, cmd::SelectIndex, cmd::Reindex, popup::Mode, popup::Print, popup::Locate,
             popup::Edit},
            {cmd::EditMode, cmd::TableView}},
        Row{"LinkInUseOneDatabase", [](MenuState& s) { s.linkInUse = true; s.openDatabaseCount = 1; },
            MenuId::Long, with(kViewGrey, {cmd::DesignDatabase, cmd::DesignIndex, cmd::DesignLinks}),
            kViewChecks},
        Row{"NoSafetyCopy", [](MenuState& s) { s.hasSafetyCopy = false; }, MenuId::Long,
            with(kViewGrey, {cmd::UndoBulkChange}), kViewChecks},
        Row{"LevelDesign", [](MenuState& s) { s.accessLevel = AccessLevel::Design; }, MenuId::Long, kViewGrey, kViewChecks},
        Row{"LevelEdit", [](MenuState& s) { s.accessLevel = AccessLevel::Edit; }, MenuId::Long,
            with(kViewGrey, {popup::Design}), kViewChecks},
        Row{"LevelView", [](MenuState& s) { s.accessLevel = AccessLevel::View; }, MenuId::Long,
            with(kViewGrey, {popup::Design, cmd::EditMode}), kViewChecks},
        Row{"Summary", [](MenuState& s) { s.mode = ProgramMode::Summary; s.viewKind = ViewKind::Summary; }, MenuId::Sum, {}, {}},
        Row{"SummaryLevel0", [](MenuState& s) { s.mode = ProgramMode::Summary; s.accessLevel = AccessLevel::None; }, MenuId::Sum,
            {cmd::OpenDatabase, cmd::PrinterSetup, cmd::ProgramSetup}, {}},
        Row{"Lookup",
            [](MenuState& s) {
              // The last three values are those of the one-index row above and grey the same three
              // commands on this menu. Nothing is checked, although Edit mode would check two
              // items on LONG.
              s.inLookup = true;
              s.mode = ProgramMode::Edit;  // the lookup wins over every mode
              s.indexCount = 1;
              s.currentIndexHasKeyFields = false;
              s.markerSet = false;
            },
            MenuId::Lookup, {cmd::SelectIndex, cmd::QuickSearch, cmd::GoToMarker}, {}},
        Row{"LookupPlain", [](MenuState& s) { s.inLookup = true; s.filterActive = true; }, MenuId::Lookup,
            {}, {}},
        Row{"TableDesignAllColumns", [](MenuState& s) { s.mode = ProgramMode::TableDesign; s.columnCount = s.fieldCount = 4; },
            MenuId::Table, {cmd::InsertField}, {}},
        Row{"TableDesignOneColumn", [](MenuState& s) { s.mode = ProgramMode::TableDesign; s.columnCount = 1; s.fieldCount = 4; },
            MenuId::Table, {cmd::DeleteField}, {}},
        Row{"LabelNothingSelected", [](MenuState& s) { s.mode = ProgramMode::LabelDesign; s.layoutKind = LayoutKind::Label; s.layoutLineCount = 5; },
            MenuId::LblRpt, {cmd::DeleteField, cmd::FieldAttributes, cmd::ChangeLine}, {}},
        Row{"ReportFieldSelected200Lines",
            [](MenuState& s) {
              // Two rules meet here: the selected item greys InsertField and the 200 lines grey
              // InsertRecord. Item code 3 leaves FieldAttributes enabled, unlike code 250 in the
              // next row.
              s.mode = ProgramMode::ReportDesign;
              s.layoutKind = LayoutKind::Report;
              s.layoutLineCount = 200;
              s.itemSelected = true;
              s.selectedItemCode = 3;
            },
            MenuId::LblRpt, {cmd::InsertField, cmd::InsertRecord}, {}},
        Row{"ReportPageBreakOneLine",
            [](MenuState& s) {
              // The opposite end of the line count: with a single line DeleteRecord is greyed and
              // InsertRecord is free again. Selecting code 250 greys FieldAttributes but not
              // DeleteField.
              s.mode = ProgramMode::ReportDesign;
              s.layoutKind = LayoutKind::Report;
              s.layoutLineCount = 1;
              s.itemSelected = true;
              s.selectedItemCode = 250;
            },
            MenuId::LblRpt, {cmd::InsertField, cmd::FieldAttributes, cmd::DeleteRecord}, {}},
        Row{"ReportSlotsFull",
            [](MenuState& s) { s.mode = ProgramMode::ReportDesign; s.layoutKind = LayoutKind::Report; s.layoutLineCount = 10; s.lastItemSlotUsed = true; },
            MenuId::LblRpt, {cmd::InsertField, cmd::DeleteField, cmd::FieldAttributes}, {}},
        Row{"FormFieldSelected",
            [](MenuState& s) {
              // Code 120 greys FieldAttributes on the Form menu and code 121 in the next row does
              // not, so the two rows pin the border between them. The 200 lines do not grey
              // InsertRecord here, as they do for a report.
              s.mode = ProgramMode::FormDesign;
              s.layoutKind = LayoutKind::Form;
              s.layoutLineCount = 200;
              s.itemSelected = true;
              s.selectedItemCode = 120;
            },
            MenuId::Form, {cmd::InsertField, cmd::FieldAttributes}, {}},
        Row{"FormTextSelected",
            [](MenuState& s) {
              // Only InsertField is expected, because an item is selected. The line count is left
              // at its default, which must not grey a line command on this menu.
              s.mode = ProgramMode::FormDesign;
              s.layoutKind = LayoutKind::Form;
              s.itemSelected = true;
              s.selectedItemCode = 121;
            },
            MenuId::Form, {cmd::InsertField}, {}}),
    [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// Every greyed id must exist on the menu chosen, or greying would silently miss.
TEST(MenuRules, GreyedIdsExistOnTheChosenMenu) {
  using M = ProgramMode;
  for (M mode :
       {M::View, M::Edit, M::Summary, M::LabelDesign, M::ReportDesign, M::TableDesign, M::FormDesign}) {
    // Starts from a bare MenuState and not from browsing(), so index count, marker and the other
    // flags stay at their defaults while the lines below add further reasons to grey.
    MenuState s;
    s.databaseActive = true;
    s.mode = mode;
    // The layout kind must agree with the design mode. Modes without a layout of their own fall
    // through to Label.
    s.layoutKind = mode == M::FormDesign ? LayoutKind::Form
                                         : (mode == M::ReportDesign ? LayoutKind::Report : LayoutKind::Label);
    s.windowMinimized = isBrowsing(mode);
    // The filter is on in Edit mode and off in the others, so both sides of its rule are passed:
    // off greys UnsetFilter, on greys the search commands.
    s.filterActive = mode == M::Edit;
    s.linkInUse = true;
    s.accessLevel = AccessLevel::None;
    const MenuChoice c = chooseMenu(s);
    for (int id : c.greyed) {
      // SUM, for instance, gets these three ids at access level None, as the SummaryLevel0 row
      // shows. On LONG they are still looked up like any other id.
      if ((id == cmd::OpenDatabase || id == cmd::PrinterSetup || id == cmd::ProgramSetup) &&
          c.menu != MenuId::Long)
        continue;  // only LONG and SHORT carry them
      bool found = false;
      // Only the found flag matters here. The list of popups that the call returns is left unused.
      enclosingPopups(c.menu, id, &found);
      EXPECT_TRUE(found) << "mode " << static_cast<int>(mode) << " greys " << id << " which "
                         << menuDef(c.menu).name << " does not hold";
    }
  }
}

TEST(MenuTable, MenusHoldTheirItemsWithTextsAndPopups) {
  // Has to be an ASSERT: the loop below asks for the menus 0 to 6 and must not run on a shorter
  // table.
  ASSERT_EQ(menuTable().size(), 7u);
  // The names stand in the order of the MenuId values, because the loop casts its counter to
  // MenuId. Reordering the enum or the table breaks this test.
  const char* names[] = {"LONG", "SHORT", "LOOKUP", "SUM", "TABLE", "FORM", "LBLRPT"};
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(menuDef(static_cast<MenuId>(i)).name, names[i]);

  // Finds the first item or popup with the id on one menu. End entries are passed over, so an id
  // stored on a closing entry cannot answer for the item.
  auto textOf = [](MenuId m, int id) -> std::string {
    for (const MenuEntry& e : menuDef(m).entries)
      if (e.id == id && e.kind != EntryKind::End) return e.text;
    // A marker text instead of a failure, so the checks below can also assert that a menu does not
    // hold a command.
    return "<missing>";
  };
  // The whole text is compared, with the & before the access letter and the tab before the
  // shortcut. The same command may read differently on another menu: SelectIndex is "Select
  // &Index..." on LONG and "&Index" on LOOKUP.
  EXPECT_EQ(textOf(MenuId::Long, cmd::CloseDatabase), "&Close Database\tCtrl+F4");
  EXPECT_EQ(textOf(MenuId::Long, cmd::Exit), "E&xit Quillbase\tAlt+F4");
  EXPECT_EQ(textOf(MenuId::Long, cmd::SelectIndex), "Select &Index...");
  EXPECT_EQ(textOf(MenuId::Lookup, cmd::SelectIndex), "&Index");
  EXPECT_EQ(textOf(MenuId::Long, cmd::ViewMode), "&View\tF2");
  EXPECT_EQ(textOf(MenuId::Sum, cmd::ViewMode), "&View Mode (F2)");
  EXPECT_EQ(textOf(MenuId::Long, cmd::TableView), "&Table\t(F4)");
  EXPECT_EQ(textOf(MenuId::Long, cmd::Undo), "&Undo\tAlt+BkSp");
  EXPECT_EQ(textOf(MenuId::Long, cmd::RestoreField), "Re&store\tEsc");
  EXPECT_EQ(textOf(MenuId::Form, cmd::InsertRecord), "&Insert Line\tF5");
  EXPECT_EQ(textOf(MenuId::Long, cmd::InsertRecord), "&Insert Record\tF5");
  EXPECT_EQ(textOf(MenuId::Table, cmd::InsertField), "&Insert (F7)");
  EXPECT_EQ(textOf(MenuId::LblRpt, cmd::InsertField), "&Insert\tF7");
  EXPECT_EQ(textOf(MenuId::LblRpt, cmd::TestPrint), "&Print");
  EXPECT_EQ(textOf(MenuId::Form, cmd::TestPrint), "<missing>");
  EXPECT_EQ(textOf(MenuId::Form, cmd::ChangeLine), "<missing>");
  EXPECT_EQ(textOf(MenuId::Form, cmd::LayoutReset), "&Reset");
  EXPECT_EQ(textOf(MenuId::Long, popup::Window), "&Window");

  // The top level of LONG: File, Mode, Edit, Locate, Windows (the fifth), Help.
  std::vector<int> top;
  // Counts the popups open at the current entry. Mode opens at depth 0, is noted and raises the
  // depth to 1; Design inside it opens at 1, is not noted and raises it to 2.
  int depth = 0;
  for (const MenuEntry& e : menuDef(MenuId::Long).entries) {
    // The kind is tested first, so plain items leave the depth alone. The post-increment compares
    // the depth before this popup was opened.
    if (e.kind == EntryKind::Popup && depth++ == 0) top.push_back(e.id);
    if (e.kind == EntryKind::End) --depth;
  }
  EXPECT_EQ(top, (std::vector<int>{popup::File, popup::Mode, popup::Edit, popup::Locate, popup::Window,
                                   popup::Help}));
  // The path runs from the outermost popup to the innermost, and the order is part of the check.
  EXPECT_EQ(enclosingPopups(MenuId::Long, cmd::DesignLinks), (std::vector<int>{popup::Mode, popup::Design}));
  EXPECT_EQ(enclosingPopups(MenuId::Long, cmd::Paste), (std::vector<int>{popup::Edit, popup::Clipboard}));
  EXPECT_EQ(firstItemOfPopup(MenuId::Long, popup::Print), cmd::PrintDesign);
  EXPECT_EQ(firstItemOfPopup(MenuId::LblRpt, popup::LayoutDesign), cmd::InsertRecord);

  // Popups and ends balance in every menu.
  for (const MenuDef& m : menuTable()) {
    // The count must be back at 0 after the last entry and must not fall below it on the way. An
    // End before its Popup would sum to 0 as well, but it gives -1 first and fails at once.
    int d = 0;
    for (const MenuEntry& e : m.entries) {
      d += e.kind == EntryKind::Popup ? 1 : e.kind == EntryKind::End ? -1 : 0;
      ASSERT_GE(d, 0) << m.name;
    }
    EXPECT_EQ(d, 0) << m.name;
  }
}

TEST(MenuTable, AcceleratorTableKeys) {
  // The commands are written as numbers and not as cmd names, so a renumbered constant fails here
  // instead of passing unseen.
  const std::vector<std::pair<std::string, int>> expected = {
      {"F1", 601},         {"F2", 398},          {"Alt+F2", 399},
      {"F3", 202},         {"F4", 211},          {"Shift+F4", 24337},
      {"Shift+F5", 24336}, {"F5", 303},          {"F6", 304},
      {"F7", 803},         {"F8", 804},          {"Shift+Del", 24320},
      {"Ctrl+Ins", 24321}, {"Shift+Ins", 24322}, {"Ctrl+Del", 24324},
      {"Ctrl+C", 402},     {"Ctrl+N", 403},      {"Ctrl+P", 404},
      {"Ctrl+S", 405},     {"Ctrl+U", 406},      {"Ctrl+M", 407},
      {"Ctrl+G", 408},     {"Ctrl+R", 3061},     {"Ctrl+F", 3062},
      {"Ctrl+D", 3063},    {"Ctrl+T", 3064},     {"Ctrl+L", 3065},
      {"Ctrl+E", 307},     {"Ctrl+Q", 401},      {"Alt+Backspace", 24325},
  };
  std::vector<std::pair<std::string, int>> actual;
  for (const AcceleratorDef& a : acceleratorTable()) actual.emplace_back(a.key, a.command);
  // Both lists are sorted by key and then by command, so the order of the table is free. As
  // vectors they still count duplicates: a key entered twice fails the test.
  std::sort(actual.begin(), actual.end());
  auto sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(actual, sorted);
}

TEST(MenuRules, AcceleratorsOfGreyedItemsDoNothing) {
  MenuState s = browsing();
  // acceleratorAllowed judges by the MenuChoice and not by the state, so each change to s below is
  // followed by a new chooseMenu.
  s.accessLevel = AccessLevel::View;
  MenuChoice c = chooseMenu(s);
  EXPECT_FALSE(acceleratorAllowed(c, cmd::EditMode));      // F3 at the View level
  EXPECT_FALSE(acceleratorAllowed(c, cmd::InsertRecord));  // F5: the Edit popup is greyed in View mode
  EXPECT_TRUE(acceleratorAllowed(c, cmd::QuickSearch));
  EXPECT_TRUE(acceleratorAllowed(c, cmd::SwitchView));  // F4 is on no menu
  EXPECT_TRUE(acceleratorAllowed(c, cmd::SaveKey));     // F2 is on no Database menu

  // The live count stays at 3: equal record bounds are enough to grey Locate. QuickSearch is
  // refused through its popup, since its own conditions still hold.
  s.firstRecord = s.lastRecord = 1;  // the whole Locate popup is greyed
  c = chooseMenu(s);
  EXPECT_FALSE(acceleratorAllowed(c, cmd::QuickSearch));
  EXPECT_FALSE(acceleratorAllowed(c, cmd::GoToMarker));

  // The equal record bounds carry over from above. The access level is raised again so that only
  // the mode and the filter decide the next two checks.
  s.mode = ProgramMode::Edit;
  s.accessLevel = AccessLevel::Security;
  c = chooseMenu(s);
  EXPECT_TRUE(acceleratorAllowed(c, cmd::Paste));  // Edit > Clipboard in Edit mode
  EXPECT_FALSE(acceleratorAllowed(c, cmd::UnsetFilter));

  // No item was selected at any point in this test, so DeleteField is greyed on the design menu by
  // its own id.
  s.mode = ProgramMode::LabelDesign;
  s.layoutKind = LayoutKind::Label;
  c = chooseMenu(s);
  EXPECT_FALSE(acceleratorAllowed(c, cmd::DeleteField));  // F8 with nothing selected
  EXPECT_TRUE(acceleratorAllowed(c, cmd::SaveKey));
}

}  // namespace
}  // namespace qb
