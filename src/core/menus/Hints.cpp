/*
 * Turns command ids and program state into what the user reads or is sent to: menu hints, the
 * status strip's default text and help topics. An item's hint comes first from a switch over ids
 * that have their own case, then from a constant table, then from a fallback; a popup's hint is
 * looked up by its first item's id. The help functions map commands, modes and dialog names to
 * topic numbers. Nothing is kept between calls, so each result depends on the arguments alone and
 * the functions can be called in any order.
 */
#include "core/menus/Hints.h"

#include <algorithm>

#include "core/menus/MenuRules.h"

namespace qb {
namespace {

// The separator of the status strip's parts: two blanks, a middle dot (code page 437), two blanks.
constexpr std::string_view kDot = "  \xFA  ";

// One row of a hint table. The text points at a string literal, so a pointer handed out by find
// stays valid for the whole run.
struct Hint {
  int id;
  const char* text;
};

// Hints that do not depend on where they are shown.
constexpr Hint kItemHints[] = {
    {syscmd::Restore, "Restore Window to normal size"},
    {syscmd::Move, "Change Window's position"},
    {syscmd::Size, "Change Window's size"},
    {syscmd::Minimize, "Reduce Window to icon"},
    {syscmd::Maximize, "Enlarge Window to full size"},
    {syscmd::NextWindow, "Make next Window active"},
    {syscmd::SwitchTo, "Change current Application"},
    {cmd::OpenDatabase, "Open or create a Database"},
    {cmd::SelectIndex, "Change current Index for Database"},
    {cmd::Reindex, "Rebuild active Database's Indices"},
    {cmd::UndoBulkChange, "Restore Database as before its last bulk change"},
    {cmd::PrintDesign, "Print Design of active Database"},
    {cmd::PrintSummary, "Print Summary of active Database"},
    {cmd::PrintLabels, "Print Labels from active Database"},
    {cmd::PrintReport, "Print Report from active Database"},
    {cmd::PrintTable, "Print active Database's table"},
    {cmd::PrintForm, "Print Form for current Record"},
    {cmd::PrinterSetup, "Change Printer/printing options"},
    {cmd::ProgramSetup, "Change Quillbase options"},
    {cmd::ViewMode, "View Database Records"},
    {cmd::EditMode, "Add, modify, or delete Records"},
    {cmd::SummaryMode, "View Summary of Database Records"},
    {cmd::DesignDatabase, "Modify Design of active Database"},
    {cmd::DesignIndex, "Create/modify Index for Database"},
    {cmd::DesignLabels, "Create/modify a Label description"},
    {cmd::DesignReport, "Create/modify a Report description"},
    {cmd::DesignTable, "Modify Table for active Database"},
    {cmd::DesignForm, "Modify Form for active Database"},
    {cmd::DesignLinks, "Modify Links between Databases"},
    {cmd::TableView, "View Table for active Database"},
    {cmd::FormView, "View Form for current Record"},
    {cmd::SaveRecord, "Save changes, end Edit Mode"},
    {cmd::AbortRecord, "Abandon changes to this Record"},
    {cmd::Undo, "Undo last change to Field"},
    {cmd::Cut, "Delete text to Clipboard"},
    {cmd::Copy, "Copy text to Clipboard"},
    {cmd::Paste, "Paste text from Clipboard"},
    {cmd::Clear, "Delete highlighted text"},
    {cmd::CopyRecord, "Copy all of previous Record"},
    {cmd::CopyField, "Copy Field from previous Record"},
    {cmd::InsertDate, "Copy today's date into Field"},
    {cmd::InsertTime, "Copy current time into Field"},
    {cmd::LookupField, "Copy data from a Linked Database"},
    {cmd::RestoreField, "Restore Field to previous state"},
    {cmd::ExtendedEdit, "View whole Extended Field"},
    {cmd::GlobalUpdate, "Modify/remove multiple Records"},
    {cmd::TransferData, "Copy data to/from active Database"},
    {cmd::VoidDatabase, "Remove all Records from Database"},
    {cmd::SaveKey, "Save Design and return"},
    {cmd::AbortKey, "Return without saving Design"},
    {cmd::QuickSearch, "Find a Record using Index"},
    {cmd::ConditionalSearch, "Find a Record by conditions"},
    {cmd::SearchNext, "Find next search Record"},
    {cmd::SearchPrevious, "Find previous search Record"},
    {cmd::SetFilter, "View Records by conditions"},
    {cmd::UnsetFilter, "View all Records in Database"},
    {cmd::MarkRecord, "Remember this Record"},
    {cmd::GoToMarker, "Find a remembered Record"},
    {cmd::Cascade, "Cascade all Database Windows"},
    {cmd::Tile, "Tile all Database Windows"},
    {cmd::ArrangeIcons, "Arrange all iconized Windows"},
    {cmd::CloseAll, "Close all open Windows"},
    {cmd::HelpIndex, "Display list of help topics"},
    {cmd::HelpOverview, "Display introductory help topics"},
    {cmd::HelpReference, "Display detailed help topics"},
    {cmd::HelpUsingHelp, "Display instructions on using help"},
    {cmd::About, "Display Quillbase information"},
    {cmd::HelpLookup, "Display help information"},
    {cmd::HelpSummary, "Display help information"},
    {cmd::HelpLayout, "Display help information"},
    {cmd::HelpTableDesign, "Display help information"},
    {cmd::HelpFormDesign, "Display help information"},
    {cmd::LookupSelect, "Return and insert data"},
    {cmd::LookupAbort, "Return without inserting data"},
    {cmd::SummaryConditions, "Set conditions for Summary"},
    {cmd::TableSave, "Save current Table Design"},
    {cmd::TableAbort, "Restore former Table Design"},
    {cmd::ColumnWidth, "Change width of current Column"},
    {cmd::TableReset, "Place Columns in original order"},
    {cmd::FieldAttributes, "Change characteristics of Field"},
    {cmd::LayoutReset, "Place Fields in original order"},
    // Report lines have a type (header, body, footer …) that "Change Line" sets; "Options" opens the
    // label or report options with the margins and page sizes.
    {cmd::ChangeLine, "Change the type of this Line"},
    {cmd::LayoutOptions, "Set margins and printing options"},
};

// Keyed by the id of the popup's first item, not by the popup's own id: the row for SaveRecord
// describes the Edit popup because Save is its first entry. Putting another entry first in a popup
// in MenuRules.cpp therefore needs a new key here, or the popup loses its hint. Some ids, such as
// OpenDatabase, also stand in kItemHints with the text for the item itself.
constexpr Hint kPopupHints[] = {
    {cmd::OpenDatabase, "Use Databases, print, set options"},
    {cmd::PrintDesign, "Print from active Database"},
    {cmd::ViewMode, "Change Mode of active Database"},
    {cmd::DesignDatabase, "Create/modify file Designs"},
    {cmd::SaveRecord, "Change data in active Database"},
    {cmd::Undo, "Copy data to/from Clipboard"},
    {cmd::CopyRecord, "Copy data into current Field"},
    {cmd::QuickSearch, "Find data in active Database"},
    {cmd::Cascade, "Rearrange or activate Windows"},
    {cmd::HelpIndex, "Display help information"},
    {cmd::InsertField, "Insert/delete/reformat a Field"},
    {cmd::InsertRecord, "Change Lines/set Design options"},
};

// Linear search in which the first row with the id wins, so a second row for the same id would
// never show. A null result means "not listed" and leaves the fallback to the caller.
const char* find(const Hint* begin, const Hint* end, int id) {
  const Hint* h = std::find_if(begin, end, [id](const Hint& x) { return x.id == id; });
  return h == end ? nullptr : h->text;
}

// Upper-cases the first character and lower-cases the rest, so "CUSTNAME" becomes "Custname" and
// "MY KEY" becomes "My key". Only the ASCII letters are touched, whatever the locale; accented
// code page 437 letters pass through unchanged. An empty name stays empty.
std::string capitalised(const std::string& name) {
  std::string out = name;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (i == 0 && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
    if (i > 0 && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// LayoutKind::None also falls into the default and reads "Form".
const char* layoutKindName(LayoutKind kind) {
  switch (kind) {
    case LayoutKind::Label:
      return "Label";
    case LayoutKind::Report:
      return "Report";
    default:
      return "Form";
  }
}

// The help topic of a mode from Summary on is the mode's own number.
int modeTopic(ProgramMode mode) { return static_cast<int>(mode); }

}  // namespace

// A comma goes in front of a digit when the number of digits from there to the end is a multiple
// of three. For 1234567 that holds at i = 1 (six left) and i = 4 (three left), giving "1,234,567".
// The test i > 0 keeps 123456 from starting with a comma. The sign is taken off first because it
// would count as a digit: "-123" would otherwise come out as "-,123".
std::string groupedCount(std::int64_t count) {
  const bool negative = count < 0;
  std::string digits = std::to_string(negative ? -count : count);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

// The tests run from the strongest state to the weakest and the first match decides. Without an
// active Database the other fields are not looked at, and a lookup shows only when no summary or
// design mode is on.
std::string defaultStatusText(const StatusState& s) {
  std::string text;
  if (!s.databaseActive) {
    text.clear();
  } else if (s.mode == ProgramMode::Summary) {
    text = "Summary";
  } else if (s.mode == ProgramMode::TableDesign) {
    text = "Table Design";
  } else if (isLayoutDesign(s.mode)) {
    text = std::string(layoutKindName(s.layoutKind)) + " Design" + std::string(kDot) +
           "Line: " + std::to_string(s.caretLine) + std::string(kDot) +
           "Col: " + std::to_string(s.caretColumn + 1) + std::string(kDot) + (s.insertMode ? "Ins" : "Ovr");
  } else if (s.inLookup) {
    text = "Lookup";
  } else {
    text = "Index: ";
    // With index number 0 the label "Index: " stays and the name is left out, so the parts after
    // it keep their order.
    if (s.currentIndex != 0) text += capitalised(s.indexName);
    text += kDot;
    // The addition binds tighter than the conditional, so " Records" belongs to the count alone:
    // the strip reads "Filtered" or, for 1234 records, "1,234 Records".
    text += s.filterActive ? std::string("Filtered") : groupedCount(s.liveRecordCount) + " Records";
    text += kDot;
    text += "Dir: " + s.directory;
  }
  // The cut comes after the text is complete, so a long directory loses its end and the index and
  // count survive. The length test is needed because resize would pad a shorter text with null
  // characters.
  if (text.size() > kStatusTextLimit) text.resize(kStatusTextLimit);
  return text;
}

// The ids in the switch are absent from kItemHints, and a case here would hide a row there. A hint
// that depends on the mode or on the kind of system menu belongs in the switch, the others in the
// table.
std::string itemHint(int id, const HintContext& context) {
  switch (id) {
    case 0:
      return "";
    case syscmd::Close:
      return context.mainSystemMenu ? "End this Quillbase session" : "Close the active Database";
    case cmd::Exit:
      return "End this Quillbase session";
    case cmd::CloseDatabase:
      return "Close the active Database";
    case cmd::TestPrint:
      return context.mode == ProgramMode::LabelDesign ? "Test print Labels" : "Test print Report";
    // The record and field commands are shared with the designers. InsertRecord adds a record in
    // Edit mode and a line of the design in any other mode; InsertField adds a column in table
    // design and a field elsewhere.
    case cmd::InsertRecord:
      return context.mode == ProgramMode::Edit ? "Add a new Record to Database"
                                               : "Add a new Line to the Design";
    case cmd::DeleteRecord:
      return context.mode == ProgramMode::Edit ? "Remove this Record from Database"
                                               : "Remove this Line from the Design";
    case cmd::InsertField:
      return context.mode == ProgramMode::TableDesign ? "Add a Column to the Table"
                                                      : "Add a Field to the Design";
    case cmd::DeleteField:
      return context.mode == ProgramMode::TableDesign ? "Remove this Column from the Table"
                                                      : "Remove this Field from the Design";
    default:
      break;
  }
  if (const char* text = find(std::begin(kItemHints), std::end(kItemHints), id)) return text;
  // A new command needs a row in the table or a case above, because any unlisted positive id is
  // taken for an entry of the window list. Negative ids that are not listed get no hint.
  return id > 0 ? "Activate this Database" : "";
}

// A system menu is recognised by Restore as its first item and is answered before the search,
// because its text depends on whose menu it is.
std::string popupHint(int firstItemId, const HintContext& context) {
  if (firstItemId == syscmd::Restore) {
    return context.mainSystemMenu ? "Rearrange/close Quillbase Window" : "Rearrange/close active Database";
  }
  const char* text = find(std::begin(kPopupHints), std::end(kPopupHints), firstItemId);
  // The null must be replaced here, since a std::string may not be built from a null pointer.
  return text ? text : "";
}

// HelpIndex is the one command whose answer depends on both the lookup and the mode; the others
// name a fixed topic, apart from HelpLayout, which tells reports from labels.
HelpRequest helpForCommand(int id, ProgramMode mode, bool inLookup) {
  switch (id) {
    case cmd::HelpIndex:
      // The lookup is tested before the mode, so its topic wins whatever mode lies underneath. The
      // general index opens only when neither a lookup nor a mode outside browsing claims the
      // request.
      if (inLookup) return {HelpCommand::Context, kTopicLookup};
      if (!isBrowsing(mode)) return {HelpCommand::Context, modeTopic(mode)};
      return {HelpCommand::Index, 0};
    case cmd::HelpLookup:
      return {HelpCommand::Context, kTopicLookup};
    case cmd::HelpSummary:
      return {HelpCommand::Context, modeTopic(ProgramMode::Summary)};
    case cmd::HelpLayout:
      // The label and report designers share one menu and so one help command. Any mode other than
      // ReportDesign gets the label topic.
      return {HelpCommand::Context, modeTopic(mode == ProgramMode::ReportDesign ? ProgramMode::ReportDesign
                                                                                : ProgramMode::LabelDesign)};
    case cmd::HelpTableDesign:
      return {HelpCommand::Context, modeTopic(ProgramMode::TableDesign)};
    case cmd::HelpFormDesign:
      return {HelpCommand::Context, modeTopic(ProgramMode::FormDesign)};
    case cmd::HelpOverview:
      return {HelpCommand::Context, kTopicOverview};
    case cmd::HelpReference:
      return {HelpCommand::Context, kTopicReference};
    case cmd::HelpUsingHelp:
      return {HelpCommand::HelpOnHelp, 0};
    default:
      // The empty braces yield the defaults of HelpRequest: command None and topic 0.
      return {};
  }
}

// Both ends of a range count, so 101 and 104 are topics, while 105 and 204 fall into gaps and are
// not. Since the id is used as the topic number, a command that gains a help topic must be added
// here.
bool isContextHelpTopic(int id) {
  auto in = [id](int lo, int hi) { return id >= lo && id <= hi; };
  return in(101, 104) || in(106, 109) || in(201, 203) || id == 205 || id == 206 || in(301, 304) ||
         in(307, 310) || in(401, 408) || in(1051, 1056) || in(2041, 2047) || in(3061, 3066) ||
         in(24320, 24322) || id == 24324 || in(24335, 24338);
}

// Names are compared by content, in full and with regard to case: "LINKS" gives 14, "links" gives
// 0. The topics in the table start at 8, so 0 is free to mean that there is none.
int dialogHelpTopic(std::string_view name) {
  struct Topic {
    std::string_view dialog;
    int topic;
  };
  static constexpr Topic kTopics[] = {
      {"CNDTNS", 8},   {"DSNBASE", 9},   {"EXTENDED", 10}, {"DSNFLD", 11}, {"DSNINDX", 12}, {"LBLOPT", 13},
      {"LINKS", 14},   {"OPENFILE", 15}, {"PRNOPT", 16},   {"QUICK", 17},  {"RPTOPT", 18},  {"INDEX", 19},
      {"PRINTER", 20}, {"TRANSFER", 21}, {"UPDATE", 22},   {"SETUP", 23},
  };
  for (const Topic& t : kTopics) {
    if (t.dialog == name) return t.topic;
  }
  return 0;
}

}  // namespace qb
