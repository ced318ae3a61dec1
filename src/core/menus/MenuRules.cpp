/*
 * Holds the program's menus and shortcut keys as constant tables and works out which menu a given
 * state gets and which entries are greyed or ticked. Each menu is one flat list in which a popup
 * entry opens a level and an end entry closes it, so nesting is recovered by walking the list in
 * order. chooseMenu picks the menu and collects the ids to grey and tick; acceleratorAllowed then
 * tests a shortcut's command against that choice and the popups around it. Popups and commands
 * share the same id lists, so their ids must not overlap. No state is kept between calls.
 */
#include "core/menus/MenuRules.h"

#include <algorithm>
#include <array>

namespace qb {
namespace {

constexpr MenuEntry item(int id, const char* text) { return {EntryKind::Item, id, text}; }
// Every popup opened in a table needs its own end entry. enclosingPopups drops a level at each
// end, so a surplus one would pop an empty vector and a lacking one would make later entries seem
// nested too deep.
constexpr MenuEntry open(int id, const char* text) { return {EntryKind::Popup, id, text}; }
// End entries and separators carry id 0; the searches below test the kind of an entry as well, so
// these never match as commands.
constexpr MenuEntry end() { return {EntryKind::End, 0, ""}; }
constexpr MenuEntry sep() { return {EntryKind::Separator, 0, ""}; }

// clang-format off
// Print is the eighth entry of File (position 7, separators counted), Design the fourth of Mode.
constexpr MenuEntry kFileLong[] = {
    open(popup::File, "&File"),
    item(cmd::OpenDatabase, "&Open Database..."),
    item(cmd::CloseDatabase, "&Close Database\tCtrl+F4"),
    sep(),
    item(cmd::SelectIndex, "Select &Index..."),
    item(cmd::Reindex, "&Reindex..."),
    item(cmd::UndoBulkChange, "U&ndo Last Bulk Change..."),
    sep(),
    open(popup::Print, "&Print"),
    item(cmd::PrintDesign, "&Design"),
    item(cmd::PrintSummary, "&Summary"),
    item(cmd::PrintLabels, "&Labels"),
    item(cmd::PrintReport, "&Report"),
    item(cmd::PrintTable, "&Table"),
    item(cmd::PrintForm, "&Form"),
    end(),
    item(cmd::PrinterSetup, "Printer &Setup..."),
    sep(),
    item(cmd::ProgramSetup, "&Quillbase Setup..."),
    sep(),
    item(cmd::Exit, "E&xit Quillbase\tAlt+F4"),
    end(),
};

// Shared by the long and the short menu and joined last in both, so a change here shows in each.
constexpr MenuEntry kHelpPopup[] = {
    open(popup::Help, "&Help"),
    item(cmd::HelpIndex, "&Index\tF1"),
    sep(),
    item(cmd::HelpOverview, "&Overview"),
    item(cmd::HelpReference, "&Reference"),
    item(cmd::HelpUsingHelp, "&Using Help"),
    sep(),
    item(cmd::About, "&About Quillbase..."),
    end(),
};

// Concatenates tables at compile time into one array as long as all parts together. The fold over
// the comma operator runs left to right, copying a part and then advancing the position: for the
// short menu the nine File entries go to 0 and the nine Help entries start at 9. The order of the
// arguments is therefore the order on the menu bar.
template <std::size_t... N>
constexpr auto join(const MenuEntry (&... parts)[N]) {
  std::array<MenuEntry, (N + ...)> out{};
  std::size_t at = 0;
  ((std::copy(std::begin(parts), std::end(parts), out.begin() + at), at += N), ...);
  return out;
}

// The text after a tab only shows a shortcut; the binding itself stands in kKeys, so the two must
// be changed together. They need not name the same command: View and Save both show F2 here, while
// kKeys binds F2 to SaveKey.
constexpr MenuEntry kModeEditLocateWindow[] = {
    open(popup::Mode, "&Mode"),
    item(cmd::ViewMode, "&View\tF2"),
    item(cmd::EditMode, "&Edit\tF3"),
    item(cmd::SummaryMode, "&Summary"),
    open(popup::Design, "&Design"),
    item(cmd::DesignDatabase, "&Database"),
    item(cmd::DesignIndex, "&Index"),
    item(cmd::DesignLabels, "&Labels"),
    item(cmd::DesignReport, "&Report"),
    item(cmd::DesignTable, "&Table"),
    item(cmd::DesignForm, "&Form"),
    item(cmd::DesignLinks, "Lin&ks"),
    end(),
    sep(),
    item(cmd::TableView, "&Table\t(F4)"),
    item(cmd::FormView, "&Form\t(F4)"),
    end(),

    open(popup::Edit, "&Edit"),
    item(cmd::SaveRecord, "&Save\tF2"),
    item(cmd::AbortRecord, "&Abort\tAlt+F2"),
    sep(),
    item(cmd::InsertRecord, "&Insert Record\tF5"),
    item(cmd::DeleteRecord, "&Delete Record\tF6"),
    sep(),
    open(popup::Clipboard, "&Clipboard"),
    item(cmd::Undo, "&Undo\tAlt+BkSp"),
    sep(),
    item(cmd::Cut, "Cu&t\tShift+Del"),
    item(cmd::Copy, "&Copy\tCtrl+Ins"),
    item(cmd::Paste, "&Paste\tShift+Ins"),
    item(cmd::Clear, "C&lear\tCtrl+Del"),
    end(),
    open(popup::FillField, "&Fill Field"),
    item(cmd::CopyRecord, "Copy &Record\tCtrl+R"),
    item(cmd::CopyField, "Copy &Field\tCtrl+F"),
    item(cmd::InsertDate, "Insert &Date\tCtrl+D"),
    item(cmd::InsertTime, "Insert &Time\tCtrl+T"),
    item(cmd::LookupField, "&Lookup\tCtrl+L"),
    item(cmd::RestoreField, "Re&store\tEsc"),
    end(),
    item(cmd::ExtendedEdit, "&Extended Edit\tCtrl+E"),
    sep(),
    item(cmd::GlobalUpdate, "&Global Update..."),
    item(cmd::TransferData, "&Transfer Data..."),
    item(cmd::VoidDatabase, "&Void Database..."),
    end(),

    open(popup::Locate, "&Locate"),
    item(cmd::QuickSearch, "&Quick Search...\tCtrl+Q"),
    item(cmd::ConditionalSearch, "&Conditional Search...\tCtrl+C"),
    item(cmd::SearchNext, "&Next\tCtrl+N"),
    item(cmd::SearchPrevious, "&Previous\tCtrl+P"),
    sep(),
    item(cmd::SetFilter, "&Set Filter...\tCtrl+S"),
    item(cmd::UnsetFilter, "&Unset Filter\tCtrl+U"),
    sep(),
    item(cmd::MarkRecord, "&Mark Record...\tCtrl+M"),
    item(cmd::GoToMarker, "&Go to Marker...\tCtrl+G"),
    end(),

    // The fifth top-level popup; the frame appends the list of open windows below these.
    open(popup::Window, "&Window"),
    item(cmd::Cascade, "&Cascade\tShift+F4"),
    item(cmd::Tile, "&Tile\tShift+F5"),
    item(cmd::ArrangeIcons, "Arrange &Icons"),
    item(cmd::CloseAll, "Close &All"),
    end(),
};

// This order puts Window fifth on the bar, after File, Mode, Edit and Locate. A new top-level
// popup in front of it would move it.
constexpr auto kLong = join(kFileLong, kModeEditLocateWindow, kHelpPopup);

constexpr MenuEntry kFileShort[] = {
    open(popup::File, "&File"),
    item(cmd::OpenDatabase, "&Open Database..."),
    sep(),
    item(cmd::PrinterSetup, "Printer &Setup..."),
    sep(),
    item(cmd::ProgramSetup, "&Quillbase Setup..."),
    sep(),
    item(cmd::Exit, "E&xit Quillbase\tAlt+F4"),
    end(),
};
constexpr auto kShort = join(kFileShort, kHelpPopup);

// Entries outside any popup sit directly on the menu bar. Locate reuses the popup id of the long
// menu with fewer entries, so searches by popup id must also be told which menu is meant.
constexpr MenuEntry kLookup[] = {
    item(cmd::LookupSelect, "&Select (F2)"),
    item(cmd::LookupAbort, "&Abort (Alt+F2)"),
    item(cmd::SelectIndex, "&Index"),
    open(popup::Locate, "&Locate"),
    item(cmd::QuickSearch, "&Quick Search...\tCtrl+Q"),
    item(cmd::ConditionalSearch, "&Conditional Search...\tCtrl+C"),
    item(cmd::SearchNext, "&Next\tCtrl+N"),
    item(cmd::SearchPrevious, "&Previous\tCtrl+P"),
    sep(),
    item(cmd::GoToMarker, "&Go to Marker...\tCtrl+G"),
    end(),
    item(cmd::HelpLookup, "&Help (F1)"),
};

constexpr MenuEntry kSum[] = {
    item(cmd::ViewMode, "&View Mode (F2)"),
    item(cmd::SummaryConditions, "Set &Conditions"),
    item(cmd::PrintSummary, "&Print"),
    item(cmd::HelpSummary, "&Help (F1)"),
};

// InsertField and DeleteField stand for columns here; chooseMenu greys them by the column count,
// not by the item selection used in the layout designers.
constexpr MenuEntry kTable[] = {
    item(cmd::TableSave, "&Save (F2)"),
    item(cmd::TableAbort, "&Abort (Alt+F2)"),
    item(cmd::InsertField, "&Insert (F7)"),
    item(cmd::DeleteField, "&Delete (F8)"),
    item(cmd::ColumnWidth, "&Width"),
    item(cmd::TableReset, "&Reset"),
    item(cmd::HelpTableDesign, "&Help (F1)"),
};

// Used by the form menu and by the label and report menu, so greyDesigners can grey its entries
// without asking which of the two is shown.
constexpr MenuEntry kFieldPopup[] = {
    open(popup::Field, "&Field"),
    item(cmd::InsertField, "&Insert\tF7"),
    item(cmd::DeleteField, "&Delete\tF8"),
    item(cmd::FieldAttributes, "&Attributes"),
    end(),
};
constexpr MenuEntry kDesignKeys[] = {
    item(cmd::SaveKey, "&Save (F2)"),
    item(cmd::AbortKey, "&Abort (Alt+F2)"),
};

constexpr MenuEntry kFormDesign[] = {
    open(popup::LayoutDesign, "&Design"),
    item(cmd::InsertRecord, "&Insert Line\tF5"),
    item(cmd::DeleteRecord, "&Delete Line\tF6"),
    sep(),
    item(cmd::LayoutReset, "&Reset"),
    end(),
    item(cmd::HelpFormDesign, "&Help (F1)"),
};
constexpr auto kForm = join(kDesignKeys, kFieldPopup, kFormDesign);

constexpr MenuEntry kLblRptDesign[] = {
    open(popup::LayoutDesign, "&Design"),
    item(cmd::InsertRecord, "&Insert Line\tF5"),
    item(cmd::DeleteRecord, "&Delete Line\tF6"),
    sep(),
    item(cmd::ChangeLine, "&Change Line"),
    item(cmd::LayoutOptions, "&Options"),
    end(),
    item(cmd::TestPrint, "&Print"),
    item(cmd::HelpLayout, "&Help (F1)"),
};
constexpr auto kLblRpt = join(kDesignKeys, kFieldPopup, kLblRptDesign);

// The rows must stand in the order of the MenuId values, because menuDef uses the id as an index.
// A row out of place would silently return another menu.
const MenuDef kMenus[] = {
    {MenuId::Long, "LONG", kLong},       {MenuId::Short, "SHORT", kShort},
    {MenuId::Lookup, "LOOKUP", kLookup}, {MenuId::Sum, "SUM", kSum},
    {MenuId::Table, "TABLE", kTable},    {MenuId::Form, "FORM", kForm},
    {MenuId::LblRpt, "LBLRPT", kLblRpt},
};

// A key may send a command that the current menu does not contain, such as SwitchView for F4 or
// SaveKey while the long menu is up; acceleratorAllowed lets those through.
constexpr AcceleratorDef kKeys[] = {
    {"F1", cmd::HelpIndex},
    {"F2", cmd::SaveKey},
    {"Alt+F2", cmd::AbortKey},
    {"F3", cmd::EditMode},
    {"F4", cmd::SwitchView},
    {"Shift+F4", cmd::Cascade},
    {"Shift+F5", cmd::Tile},
    {"F5", cmd::InsertRecord},
    {"F6", cmd::DeleteRecord},
    {"F7", cmd::InsertField},
    {"F8", cmd::DeleteField},
    {"Shift+Del", cmd::Cut},
    {"Ctrl+Ins", cmd::Copy},
    {"Shift+Ins", cmd::Paste},
    {"Ctrl+Del", cmd::Clear},
    {"Ctrl+C", cmd::ConditionalSearch},
    {"Ctrl+N", cmd::SearchNext},
    {"Ctrl+P", cmd::SearchPrevious},
    {"Ctrl+S", cmd::SetFilter},
    {"Ctrl+U", cmd::UnsetFilter},
    {"Ctrl+M", cmd::MarkRecord},
    {"Ctrl+G", cmd::GoToMarker},
    {"Ctrl+R", cmd::CopyRecord},
    {"Ctrl+F", cmd::CopyField},
    {"Ctrl+D", cmd::InsertDate},
    {"Ctrl+T", cmd::InsertTime},
    {"Ctrl+L", cmd::LookupField},
    {"Ctrl+E", cmd::ExtendedEdit},
    {"Ctrl+Q", cmd::QuickSearch},
    {"Alt+Backspace", cmd::Undo},
};

// clang-format on

void add(std::vector<int>& ids, int id) {
  // Several conditions may grey the same entry, for instance Locate through equal record bounds
  // and through a minimised window; the check keeps each id in the list once.
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

void greyDesigners(const MenuState& s, std::vector<int>& grey) {
  // Inserting needs both no selected item and a free last slot, while deleting needs a selection,
  // so these two are never enabled together.
  if (s.itemSelected || s.lastItemSlotUsed) add(grey, cmd::InsertField);
  if (!s.itemSelected) add(grey, cmd::DeleteField);
  // Codes 1 to 120, both included, lock the attributes in a form only, and code 250 locks them in
  // every layout. Code 120 is thus greyed in a form but not in a report, and 121 in neither.
  const bool fieldInForm =
      s.layoutKind == LayoutKind::Form && s.selectedItemCode >= 1 && s.selectedItemCode <= 120;
  if (!s.itemSelected || s.selectedItemCode == 250 || fieldInForm) add(grey, cmd::FieldAttributes);
  // InsertRecord and DeleteRecord are the line commands in the designers. A report of 199 lines
  // may still grow to 200, and its last remaining line cannot be deleted. Forms and labels are not
  // limited here.
  if (s.layoutKind == LayoutKind::Report && s.layoutLineCount >= 200) add(grey, cmd::InsertRecord);
  if (s.layoutKind == LayoutKind::Report && s.layoutLineCount <= 1) add(grey, cmd::DeleteRecord);
  if (s.layoutKind == LayoutKind::Label) add(grey, cmd::ChangeLine);
}

// The tests are independent and only ever add ids, so their order does not affect which entries
// end up grey; one reason is enough to grey an entry.
void greyLong(const MenuState& s, std::vector<int>& grey, std::vector<int>& checked) {
  if (s.indexCount == 1 || s.windowMinimized) add(grey, cmd::SelectIndex);
  // Without live records there is nothing to print or delete. PrintDesign is left out of the list,
  // since a design can be printed from an empty Database.
  if (s.liveRecordCount == 0) {
    for (int id : {cmd::PrintSummary, cmd::PrintLabels, cmd::PrintReport, cmd::PrintTable, cmd::PrintForm,
                   cmd::DeleteRecord})
      add(grey, id);
  }
  // This looks at the record bounds, not at the live count above. Greying Locate as a popup also
  // stops the shortcuts of everything in it.
  if (s.firstRecord == s.lastRecord) {
    for (int id : {cmd::SummaryMode, cmd::GlobalUpdate, cmd::VoidDatabase, popup::Locate}) add(grey, id);
  }
  if (!s.hasPreviousRecord) {
    add(grey, cmd::CopyRecord);
    add(grey, cmd::CopyField);
  }
  if (!s.editorOnExtendedField) add(grey, cmd::ExtendedEdit);
  if (!s.editorOnLookupField) add(grey, cmd::LookupField);
  // The condition searches and Unset Filter exclude each other. SetFilter is not greyed in either
  // case, so an active filter can be replaced without removing it first.
  if (s.filterActive) {
    for (int id : {cmd::ConditionalSearch, cmd::SearchNext, cmd::SearchPrevious}) add(grey, id);
  } else {
    add(grey, cmd::UnsetFilter);
  }
  if (!s.markerSet) add(grey, cmd::GoToMarker);
  // Greying the popup is enough to block Cut, Paste, Fill Field and the rest outside Edit mode,
  // because acceleratorAllowed checks the enclosing popups too.
  if (s.mode != ProgramMode::Edit || s.windowMinimized) add(grey, popup::Edit);
  // Print is greyed inside File, so File itself stays usable for a minimised window. Greying Mode
  // takes the nested Design popup with it.
  if (s.windowMinimized) {
    for (int id : {cmd::Reindex, popup::Mode, popup::Print, popup::Locate}) add(grey, id);
  }
  if (!isGranted(s.accessLevel, Privilege::EditMode)) add(grey, cmd::EditMode);
  if (!s.currentIndexHasKeyFields) add(grey, cmd::QuickSearch);
  if (s.linkInUse) {
    add(grey, cmd::DesignDatabase);
    add(grey, cmd::DesignIndex);
  }
  if (s.openDatabaseCount < 2) add(grey, cmd::DesignLinks);
  if (!s.hasSafetyCopy) add(grey, cmd::UndoBulkChange);
  // Mode and view kind are ticked separately, so one tick can stand in each group, for instance
  // Edit together with Form.
  if (s.mode == ProgramMode::View) add(checked, cmd::ViewMode);
  if (s.mode == ProgramMode::Edit) add(checked, cmd::EditMode);
  if (s.viewKind == ViewKind::Table) add(checked, cmd::TableView);
  if (s.viewKind == ViewKind::Form) add(checked, cmd::FormView);
}

bool contains(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::span<const MenuDef> menuTable() { return kMenus; }

const MenuDef& menuDef(MenuId id) { return kMenus[static_cast<int>(id)]; }

std::span<const AcceleratorDef> acceleratorTable() { return kKeys; }

// Walks the menu with a stack of the popups open at that point and returns them from the outside
// in. In the long menu Cut gives Edit, Clipboard, and PrintDesign gives File, Print. An entry
// directly on the bar and an id that is missing both give an empty list; found tells them apart
// and may be null. If an id occurs twice, the first place counts.
std::vector<int> enclosingPopups(MenuId menu, int id, bool* found) {
  std::vector<int> open;
  for (const MenuEntry& e : menuDef(menu).entries) {
    if (e.kind == EntryKind::Popup) {
      // The comparison comes before the push, so a popup is not listed as enclosing itself: Print
      // gives File alone.
      if (e.id == id) {
        if (found) *found = true;
        return open;
      }
      open.push_back(e.id);
    } else if (e.kind == EntryKind::End) {
      open.pop_back();
    } else if (e.kind == EntryKind::Item && e.id == id) {
      if (found) *found = true;
      return open;
    }
  }
  if (found) *found = false;
  return {};
}

// Returns at the first item, nested popup or end after the popup opens, so no depth has to be
// tracked; separators are skipped. Edit in the long menu gives SaveRecord, the kind of key
// popupHint expects. An empty popup or one the menu lacks gives 0.
int firstItemOfPopup(MenuId menu, int popupId) {
  bool inside = false;
  for (const MenuEntry& e : menuDef(menu).entries) {
    if (e.kind == EntryKind::Popup && e.id == popupId) {
      inside = true;
    } else if (inside && (e.kind == EntryKind::Item || e.kind == EntryKind::Popup)) {
      return e.id;
    } else if (inside && e.kind == EntryKind::End) {
      return 0;
    }
  }
  return 0;
}

bool MenuChoice::isGreyed(int id) const { return contains(greyed, id); }
bool MenuChoice::isChecked(int id) const { return contains(checked, id); }

// The states can overlap, so the order of the tests decides: a lookup takes precedence over the
// modes, and without an active Database nothing but the access level matters.
MenuChoice chooseMenu(const MenuState& s) {
  MenuChoice c;
  if (!s.databaseActive) {
    c.menu = MenuId::Short;
  } else if (s.inLookup) {
    c.menu = MenuId::Lookup;
    if (s.indexCount == 1) add(c.greyed, cmd::SelectIndex);
    if (!s.currentIndexHasKeyFields) add(c.greyed, cmd::QuickSearch);
    if (!s.markerSet) add(c.greyed, cmd::GoToMarker);
  } else if (s.mode == ProgramMode::Summary) {
    c.menu = MenuId::Sum;
  } else if (isLayoutDesign(s.mode)) {
    // The layout kind chooses the menu, not the mode: everything but a form gets the shared label
    // and report menu.
    c.menu = s.layoutKind == LayoutKind::Form ? MenuId::Form : MenuId::LblRpt;
    greyDesigners(s, c.greyed);
  } else if (s.mode == ProgramMode::TableDesign) {
    c.menu = MenuId::Table;
    // A table shows at most as many columns as there are fields and keeps at least one: with five
    // fields, a fifth column can be added but no sixth.
    if (s.columnCount >= s.fieldCount) add(c.greyed, cmd::InsertField);
    if (s.columnCount <= 1) add(c.greyed, cmd::DeleteField);
  } else {
    c.menu = MenuId::Long;
    greyLong(s, c.greyed, c.checked);
  }
  // The access rights apply to whichever menu was chosen. An id that this menu lacks does no harm,
  // since acceleratorAllowed first looks for the command in the menu.
  if (!isGranted(s.accessLevel, Privilege::OpenDatabase)) add(c.greyed, cmd::OpenDatabase);
  if (!isGranted(s.accessLevel, Privilege::PrinterSetup)) add(c.greyed, cmd::PrinterSetup);
  if (!isGranted(s.accessLevel, Privilege::ProgramSetup)) add(c.greyed, cmd::ProgramSetup);
  // Only the long menu has this popup; greying it blocks all the design commands inside it at
  // once.
  if (c.menu == MenuId::Long && !isGranted(s.accessLevel, Privilege::DesignMenu))
    add(c.greyed, popup::Design);
  return c;
}

// A shortcut is refused when its command or any popup around it is greyed. With the long menu in
// View mode, Shift+Del is refused although Cut itself is not in the list, because the Edit popup
// is.
bool acceleratorAllowed(const MenuChoice& choice, int command) {
  bool found = false;
  const std::vector<int> popups = enclosingPopups(choice.menu, command, &found);
  // The menu has no say over a command it does not contain, so an empty popup list alone must not
  // be read as permission or refusal; found decides.
  if (!found) return true;
  if (choice.isGreyed(command)) return false;
  return std::none_of(popups.begin(), popups.end(), [&](int p) { return choice.isGreyed(p); });
}

}  // namespace qb
