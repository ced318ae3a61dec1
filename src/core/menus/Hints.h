#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/config/ProgramMode.h"
#include "core/layout/LayoutKind.h"

namespace qb {

// The commands of a window's system menu, under the numbers the hint table knows them by.
namespace syscmd {
inline constexpr int Size = 0xF000;
inline constexpr int Move = 0xF010;
inline constexpr int Minimize = 0xF020;
inline constexpr int Maximize = 0xF030;
inline constexpr int NextWindow = 0xF040;
inline constexpr int Close = 0xF060;
inline constexpr int Restore = 0xF120;
inline constexpr int SwitchTo = 0xF130;
}  // namespace syscmd

// Longest text the status strip shows.
inline constexpr std::size_t kStatusTextLimit = 140;

// The text shown while a condition search runs.
inline constexpr const char* kSearchingText = "Searching...  Press ESC to cancel";

// What the default text of the status strip is made of. Text fields are stored text (code page
// 437); so is the result.
struct StatusState {
  bool databaseActive = false;
  bool inLookup = false;
  ProgramMode mode = ProgramMode::View;
  // The DesignWindow (label, report and form design).
  LayoutKind layoutKind = LayoutKind::None;
  int caretLine = 0;
  int caretColumn = 0;  // 0-based; shown one higher
  bool insertMode = true;
  // The active Database.
  int currentIndex = 0;
  std::string indexName;
  bool filterActive = false;
  std::int32_t liveRecordCount = 0;
  std::string directory;
};

// The status strip's default text: empty without an active Database, the designer's caret position,
// "Summary", "Table Design", "Lookup", or the index, the record count (or "Filtered") and the folder.
// At most kStatusTextLimit characters.
std::string defaultStatusText(const StatusState& state);

// The record count as the status strip writes it: thousands separated by ",", no leading blanks.
std::string groupedCount(std::int64_t count);

// Where a highlighted entry of a menu lies, as far as its hint depends on it.
struct HintContext {
  ProgramMode mode = ProgramMode::View;
  bool mainSystemMenu = false;  // the entry belongs to the main window's own system menu
};

// The hint for a highlighted enabled item (a command id or a syscmd). Entries with an id above 0
// that the table does not know (the window list) get "Activate this Database"; 0 gets "".
std::string itemHint(int id, const HintContext& context);

// The hint for a highlighted popup, chosen by the id of its first item (syscmd::Restore for a
// system menu); "" for a popup the table does not list.
std::string popupHint(int firstItemId, const HintContext& context);

// The help viewer's requests.
enum class HelpCommand { None, Index, Context, HelpOnHelp };
struct HelpRequest {
  HelpCommand command = HelpCommand::None;
  int topic = 0;
};

// The help that a Help menu command asks for (601 depends on the mode and the lookup); None for any
// other command.
HelpRequest helpForCommand(int id, ProgramMode mode, bool inLookup);

// Whether a command chosen while F1 was held opens its own help topic (the topic number is the id).
bool isContextHelpTopic(int id);

// The topic of the "&Help..." button of a dialog, by the dialog's resource name; 0 for a dialog
// without one.
int dialogHelpTopic(std::string_view resourceName);

// Topics beyond the command and dialog topics.
inline constexpr int kTopicOverview = 1;
inline constexpr int kTopicReference = 2;
inline constexpr int kTopicLookup = 3065;

}  // namespace qb
