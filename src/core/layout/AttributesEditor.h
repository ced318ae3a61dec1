#pragma once

// The rules of the field attributes dialog (DSNFLD): it edits a working copy of one item of a
// label, report or form layout (type, format, decimals, width, print options, the field a
// summary summarizes and the formula of a calculated item) and hands the copy back on OK.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/host/Prompter.h"
#include "core/layout/DatabaseRef.h"
#include "core/layout/LayoutItem.h"
#include "core/layout/LayoutKind.h"
#include "core/values/FieldType.h"

namespace qb {

class Workspace;

// The dialog's numbered controls. The rules of which are shown are stated by these numbers.
namespace attrctl {
inline constexpr int kTypeList = 101;
inline constexpr int kFormatList = 102;
inline constexpr int kDecimalsBox = 103;
inline constexpr int kWidthBox = 104;
inline constexpr int kValidDecimals = 105;  // "0-18", or "0" while decimals cannot be set
inline constexpr int kValidWidths = 106;    // "1-" and the room on the line
inline constexpr int kTrimBox = 117;
inline constexpr int kAbsoluteBox = 118;
inline constexpr int kOnlyWhenChangedBox = 119;
inline constexpr int kCumulativeBox = 120;
inline constexpr int kSummaryLabel = 121;
inline constexpr int kSummaryList = 122;
inline constexpr int kFormulaLabel = 123;
inline constexpr int kFormulaBox = 124;
inline constexpr int kFieldNameLabel = 125;
inline constexpr int kFieldNameList = 126;
inline constexpr int kFunctionLabel = 127;
inline constexpr int kFunctionList = 128;
inline constexpr int kInsertHint = 129;
}  // namespace attrctl

inline constexpr std::string_view kAttributesCaption = "Attributes of Field:  ";
inline constexpr std::size_t kMaxAttributesCaption = 50;
inline constexpr int kMaxItemDecimals = 18;

// One entry of the "Summarize Field" list: the Database reference and field number it stands
// for (0 and kCalculatedValue for "<Calcultd>") and the text shown.
struct SummaryChoice {
  uint8_t ref = 0;
  uint8_t field = kCalculatedValue;
  std::string text;
};

class AttributesEditor {
 public:
  // Opens on a copy of `item` of a layout of `kind` belonging to Database `layoutDatabase` (the
  // active one), whose linked Databases are numbered by `refs`. `room` is the widest the item
  // may be on its line. `usDates` is the program's date setting (the name of the first date
  // format, the date re-entry prompt).
  AttributesEditor(const LayoutItem& item, LayoutKind kind, int room, Workspace& ws, int layoutDatabase,
                   const DatabaseRefs& refs, bool usDates);

  // The working copy as edited so far.
  const LayoutItem& item() const { return m_item; }

  // "Attributes of Field:  " and the item's name, preceded by its Database's name and "~" when
  // the item belongs to another Database; at most 50 characters.
  std::string caption() const;

  // Whether the numbered control `control` is shown (controls without a rule always are).
  bool controlShown(int control) const;
  // Items without a formula get a dialog of half the height: the formula part is left off.
  bool halfHeight() const { return !hasFormula(m_item.code); }

  // Types, in list order.
  const std::vector<FieldType>& offeredTypes() const { return m_types; }
  std::vector<std::string> typeNames() const;
  int typeIndex() const;
  // The type list can be changed only when it offers more than one type; otherwise the focus
  // starts in the format list.
  bool typeListEnabled() const { return m_types.size() > 1; }
  // Chooses offered type `index`: the format starts again at the first, without decimals.
  void chooseType(int index);

  std::vector<std::string> formatNames() const;
  int formatIndex() const { return m_item.format - 1; }
  void chooseFormat(int index);

  // Decimals can be set for Numeric items in a format other than General.
  bool decimalsEnabled() const;
  std::string validDecimalsText() const;
  // A typed decimal count, brought into 0..18.
  void setDecimals(int typed);

  // "1-" and the room in three characters.
  std::string validWidthsText() const;
  int width() const { return m_item.displayWidth; }
  // A typed width, brought into 1..room; it sets both the value width and the display width.
  void setWidth(int typed);

  // The check boxes (kTrimBox, kAbsoluteBox, kOnlyWhenChangedBox, kCumulativeBox).
  bool checked(int box) const;
  void setChecked(int box, bool on);

  // Summaries: "<Calcultd>", then the fields of the layout's Database and of every Database its
  // links reach (either kind, depth first, each once) of the types the summary takes.
  const std::vector<SummaryChoice>& summaryChoices() const { return m_summaryChoices; }
  int summaryIndex() const;
  // Choosing a field other than "<Calcultd>" clears the formula.
  void chooseSummary(int index);

  // The formula controls can be used: the item has a formula and, for a summary, summarizes it.
  bool formulaEnabled() const;
  const std::string& formula() const { return m_item.formula; }
  // Sets the formula, cut to 255 characters.
  void setFormula(std::string_view text);

  // The Field name list: the fields a formula of the layout's Database may name (its own, then
  // "Database~Field" for the Databases reached through links to slaves).
  const std::vector<std::string>& fieldNames() const { return m_fieldNames; }
  // The 41 function names in table order.
  static std::vector<std::string> functionNames();
  // What choosing an entry inserts: the field name in braces; "@", the function name and "(".
  std::string fieldInsertion(int index) const;
  static std::string functionInsertion(int index);
  // Inserts `text` into the formula before position `caret` (0-based, clamped to its length)
  // and returns the position after it; nothing is inserted (and `caret` returned) when the
  // formula would grow beyond 255 characters.
  std::size_t insert(std::size_t caret, std::string_view text);

  // OK: an item with a formula has it checked for its type, format, decimals, picture and
  // width, and a refused formula asked for again through `prompter` until it is accepted or
  // the prompt is cancelled (which empties it); other items leave with an empty formula.
  // Returns the edited copy.
  const LayoutItem& accept(Prompter& prompter);

 private:
  bool summaryOfFormula() const;

  LayoutItem m_item;
  LayoutKind m_kind;
  int m_room;
  Workspace& m_ws;
  int m_database;
  DatabaseRefs m_refs;
  bool m_usDates;
  std::vector<FieldType> m_types;
  std::vector<SummaryChoice> m_summaryChoices;
  std::vector<std::string> m_fieldNames;
};

}  // namespace qb
