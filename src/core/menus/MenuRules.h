#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/config/AccessLevel.h"
#include "core/config/ProgramMode.h"
#include "core/layout/LayoutKind.h"

namespace qb {

// Command numbers of the menus and the accelerator table. They are also the help topic numbers of
// the context help on menu items, so they are part of the program's outside face.
namespace cmd {
inline constexpr int OpenDatabase = 101;
inline constexpr int CloseDatabase = 102;
inline constexpr int SelectIndex = 103;
inline constexpr int Reindex = 104;
inline constexpr int TestPrint = 105;
inline constexpr int PrinterSetup = 106;
inline constexpr int ProgramSetup = 107;
inline constexpr int Exit = 108;
// Puts back the files of the active Database as they were before its last bulk change (the
// safety copy); this program's own addition to File.
inline constexpr int UndoBulkChange = 109;
inline constexpr int PrintDesign = 1051;
inline constexpr int PrintSummary = 1052;
inline constexpr int PrintLabels = 1053;
inline constexpr int PrintReport = 1054;
inline constexpr int PrintTable = 1055;
inline constexpr int PrintForm = 1056;

inline constexpr int ViewMode = 201;
inline constexpr int EditMode = 202;
inline constexpr int SummaryMode = 203;
inline constexpr int DesignDatabase = 2041;
inline constexpr int DesignIndex = 2042;
inline constexpr int DesignLabels = 2043;
inline constexpr int DesignReport = 2044;
inline constexpr int DesignTable = 2045;
inline constexpr int DesignForm = 2046;
inline constexpr int DesignLinks = 2047;
inline constexpr int TableView = 205;
inline constexpr int FormView = 206;
inline constexpr int SwitchView = 211;

inline constexpr int SaveRecord = 301;
inline constexpr int AbortRecord = 302;
inline constexpr int InsertRecord = 303;  // also "Insert Line" in the designers
inline constexpr int DeleteRecord = 304;  // also "Delete Line" in the designers
inline constexpr int Undo = 24325;
inline constexpr int Cut = 24320;
inline constexpr int Copy = 24321;
inline constexpr int Paste = 24322;
inline constexpr int Clear = 24324;
inline constexpr int CopyRecord = 3061;
inline constexpr int CopyField = 3062;
inline constexpr int InsertDate = 3063;
inline constexpr int InsertTime = 3064;
inline constexpr int LookupField = 3065;
inline constexpr int RestoreField = 3066;
inline constexpr int ExtendedEdit = 307;
inline constexpr int GlobalUpdate = 308;
inline constexpr int TransferData = 309;
inline constexpr int VoidDatabase = 310;
inline constexpr int SaveKey = 398;   // F2: the active window turns it into its own save command
inline constexpr int AbortKey = 399;  // Alt+F2

inline constexpr int QuickSearch = 401;
inline constexpr int ConditionalSearch = 402;
inline constexpr int SearchNext = 403;
inline constexpr int SearchPrevious = 404;
inline constexpr int SetFilter = 405;
inline constexpr int UnsetFilter = 406;
inline constexpr int MarkRecord = 407;
inline constexpr int GoToMarker = 408;

inline constexpr int Cascade = 24337;
inline constexpr int Tile = 24336;
inline constexpr int ArrangeIcons = 24335;
inline constexpr int CloseAll = 24338;

inline constexpr int HelpIndex = 601;
inline constexpr int HelpOverview = 602;
inline constexpr int HelpReference = 603;
inline constexpr int HelpUsingHelp = 604;
inline constexpr int About = 605;
inline constexpr int HelpLookup = 606;
inline constexpr int HelpSummary = 607;
inline constexpr int HelpLayout = 608;
inline constexpr int HelpTableDesign = 609;
inline constexpr int HelpFormDesign = 610;

inline constexpr int LookupSelect = 701;
inline constexpr int LookupAbort = 702;
inline constexpr int SummaryConditions = 703;

inline constexpr int TableSave = 801;
inline constexpr int TableAbort = 802;
inline constexpr int InsertField = 803;  // Insert column (table design) / Insert field (designers)
inline constexpr int DeleteField = 804;  // Delete column / Delete field
inline constexpr int ColumnWidth = 805;
inline constexpr int TableReset = 806;
inline constexpr int FieldAttributes = 901;
inline constexpr int LayoutReset = 902;
inline constexpr int ChangeLine = 903;
inline constexpr int LayoutOptions = 904;
}  // namespace cmd

// Popups are addressed by identity, not by position. Their ids lie above every command number.
namespace popup {
inline constexpr int File = 30001;
inline constexpr int Print = 30002;
inline constexpr int Mode = 30003;
inline constexpr int Design = 30004;
inline constexpr int Edit = 30005;
inline constexpr int Clipboard = 30006;
inline constexpr int FillField = 30007;
inline constexpr int Locate = 30008;
inline constexpr int Window = 30009;
inline constexpr int Help = 30010;
inline constexpr int Field = 30011;         // the designers' Field popup
inline constexpr int LayoutDesign = 30012;  // the designers' Design popup
}  // namespace popup

// The seven menus; the frame shows exactly one of them at a time.
enum class MenuId { Long, Short, Lookup, Sum, Table, Form, LblRpt };

// One entry of a menu, in order. A Popup entry opens a submenu that runs up to its matching End.
// Texts keep their "&" (mnemonic) and "\t" (key shown at the right) parts.
enum class EntryKind { Item, Popup, End, Separator };
struct MenuEntry {
  EntryKind kind;
  int id;  // command id of an Item, popup id of a Popup, 0 otherwise
  const char* text;
};

struct MenuDef {
  MenuId id;
  const char* name;  // the resource name: LONG, SHORT, LOOKUP, SUM, TABLE, FORM, LBLRPT
  std::span<const MenuEntry> entries;
};

// One row of the accelerator table KEYS. The key is written in the portable form
// "Ctrl+Ins", "Shift+F4", "Alt+Backspace".
struct AcceleratorDef {
  const char* key;
  int command;
};

// The menu table: all seven menus, in the order of MenuId.
std::span<const MenuDef> menuTable();
const MenuDef& menuDef(MenuId id);
// The accelerator table KEYS.
std::span<const AcceleratorDef> acceleratorTable();

// The ids, outermost first, of the popups that hold the item or popup `id` on menu `menu`; empty
// when it is at the top level. `found` tells whether the menu holds it at all.
std::vector<int> enclosingPopups(MenuId menu, int id, bool* found = nullptr);
// The id of the first item of a popup on a menu (the popup hints are keyed by it); 0 if none.
int firstItemOfPopup(MenuId menu, int popupId);

// A snapshot of everything the menu choice depends on. The frame fills the general part, the active
// window the part about its Database or its design.
struct MenuState {
  AccessLevel accessLevel = AccessLevel::Security;
  ProgramMode mode = ProgramMode::View;
  ViewKind viewKind = ViewKind::Table;
  bool databaseActive = false;
  bool inLookup = false;         // the active Database is the slave of a lookup
  bool windowMinimized = false;  // the active DatabaseWindow is minimized
  int openDatabaseCount = 0;

  // The active Database.
  int indexCount = 0;
  bool currentIndexHasKeyFields = true;
  bool markerSet = false;
  std::int32_t liveRecordCount = 0;
  std::int32_t firstRecord = 0;  // of the browsing order
  std::int32_t lastRecord = 0;
  bool hasPreviousRecord = false;  // the window edited another record before this one
  // Where the field editor stands (Edit mode): on an Extended field (Extended Edit possible) and
  // on the master field of a link to a slave (Lookup possible). The window sets them when it
  // places the editor; they hold through every later menu update until it moves.
  bool editorOnExtendedField = false;
  bool editorOnLookupField = false;
  bool filterActive = false;
  bool linkInUse = false;      // some LinkDef of the Database has a master field
  bool hasSafetyCopy = false;  // a copy from before its last bulk change can be put back

  // Table design.
  int columnCount = 0;
  int fieldCount = 0;

  // The DesignWindow (label, report and form design).
  LayoutKind layoutKind = LayoutKind::None;
  bool itemSelected = false;
  int selectedItemCode = 0;       // 1 … 120 a database field, 250 a page break
  bool lastItemSlotUsed = false;  // the last of the 200 item slots is in use
  int layoutLineCount = 0;
};

// What the frame shows: which menu, and which of its items and popups are greyed or checked.
struct MenuChoice {
  MenuId menu = MenuId::Short;
  std::vector<int> greyed;   // command ids and popup ids
  std::vector<int> checked;  // command ids

  bool isGreyed(int id) const;
  bool isChecked(int id) const;
};

// The menu rules: the menu for a state and its greying. Pure; the frame applies the result.
MenuChoice chooseMenu(const MenuState& state);

// Whether an accelerator for `command` may act under `choice`: not when its item, or a popup that
// holds it, is greyed on the menu now shown. A command that is not on that menu passes (F4's 211,
// F2's 398 on the Database menus).
bool acceleratorAllowed(const MenuChoice& choice, int command);

}  // namespace qb
