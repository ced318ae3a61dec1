/*
 * Edits a private copy of one layout item's attributes and hands that copy back through accept.
 * The constructor cuts the copy to its capacities and builds the lists on offer: types, summary
 * choices and field names. The choosing and setting methods take list positions or typed values,
 * ignore or clamp what is out of range, and keep dependent attributes in step, such as format with
 * type and formula with summary. The queries read the same copy, so their answers can change after
 * an edit. The formula is checked only in accept.
 */
#include "core/layout/AttributesEditor.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/database/Links.h"
#include "core/database/Workspace.h"
#include "core/formulas/Formula.h"
#include "core/formulas/FunctionTable.h"
#include "core/values/FieldFormats.h"
#include "core/values/Picture.h"
#include "core/values/ValueText.h"

namespace qb {

namespace {

using T = FieldType;

// The types an item may be given: a field keeps its own; each special item has its set.
std::vector<FieldType> typesFor(const LayoutItem& item) {
  // A type number that stands for no field type falls back to Character in the default case, so
  // the list is never empty.
  const std::optional<FieldType> own = itemFieldType(item.type);
  switch (item.code) {
    case kCalculatedItem:
      return {T::Character, T::Numeric, T::Date, T::Time};
    case kDateItem:
      return {T::Date};
    case kTimeItem:
      return {T::Time};
    case kPageNumberItem:
    case kCountItem:
      return {T::Numeric};
    case kMinimumItem:
    case kAverageItem:
    case kMaximumItem:
      return {T::Numeric, T::Date, T::Time};
    case kSumItem:
      return {T::Numeric, T::Time};
    default:
      return {own.value_or(T::Character)};
  }
}

// Whether a summary of `code` can summarize a field of `type`.
bool summarizes(int code, FieldType type) {
  switch (code) {
    case kCountItem:
      return true;
    case kSumItem:
      return type == T::Numeric || type == T::Time;
    // Minimum, average and maximum land here; unlike a sum they also accept a Date.
    default:
      return type == T::Numeric || type == T::Date || type == T::Time;
  }
}

std::string trimmedText(std::string_view s) { return std::string(valuetext::trimmed(s)); }

// A field as a formula or a list names it: its name, after the Database's name and "~" for
// another Database than the layout's.
std::string qualifiedName(const Database& db, int field, bool own) {
  // A field City gives "City" in the layout's own Database and "Cards~City" in another one named
  // Cards.
  const std::string name = db.field(field).trimmedName();
  return own ? name : trimmedText(db.name) + "~" + name;
}

}  // namespace

// The room is held to 1..255 so that a width clamped to it fits the one-byte width members.
AttributesEditor::AttributesEditor(const LayoutItem& item, LayoutKind kind, int room, Workspace& ws,
                                   int layoutDatabase, const DatabaseRefs& refs, bool usDates)
    : m_item(item),
      m_kind(kind),
      m_room(std::clamp(room, 1, 255)),
      m_ws(ws),
      m_database(layoutDatabase),
      m_refs(refs),
      m_usDates(usDates),
      m_types(typesFor(item)) {
  if (m_item.name.size() > static_cast<size_t>(kItemNameCapacity)) m_item.name.resize(kItemNameCapacity);
  if (m_item.formula.size() > static_cast<size_t>(kItemFormulaCapacity))
    m_item.formula.resize(kItemFormulaCapacity);

  // The lists walk the Databases in reference order: the layout's own first, then those its
  // links reach, depth first.
  const DatabaseSet reachable = reachableDatabases(ws, layoutDatabase);
  // This entry goes in first so that position 0 means the formula; summaryIndex relies on that
  // when it searches from 1.
  if (isSummaryItem(m_item.code)) m_summaryChoices.push_back({0, kCalculatedValue, "<Calcultd>"});
  for (int ref = kOwnDatabaseRef; ref <= kLastDatabaseRef; ++ref) {
    const int slot = m_refs.database(ref);
    Database* db = slot ? ws.database(slot) : nullptr;
    if (!db) continue;
    const bool own = slot == layoutDatabase;
    for (int f = 1; f <= db->fieldCount(); ++f) {
      const std::string name = qualifiedName(*db, f, own);
      if (isSummaryItem(m_item.code) && summarizes(m_item.code, db->field(f).type))
        m_summaryChoices.push_back({static_cast<uint8_t>(ref), static_cast<uint8_t>(f), name});
      // Stricter than the summary choices: a Database that has a reference but that the links do
      // not reach adds no field names.
      if (reachable.test(static_cast<size_t>(slot))) m_fieldNames.push_back(name);
    }
  }
  // A summary whose field is not on offer summarizes its formula.
  if (isSummaryItem(m_item.code) && summaryIndex() == 0) {
    // Reference 0 with kCalculatedValue is the pair held at position 0 of the choices, so item and
    // list agree again.
    m_item.summaryRef = 0;
    m_item.summaryField = kCalculatedValue;
  }
}

std::string AttributesEditor::caption() const {
  std::string text(kAttributesCaption);
  // Reference 0 leaves the slot at 0, and the name then appears without a Database prefix.
  const int slot = m_item.databaseRef ? m_refs.database(m_item.databaseRef) : 0;
  if (slot != 0 && slot != m_database)
    if (const Database* db = m_ws.database(slot)) text += trimmedText(db->name) + "~";
  text += m_item.name;
  if (text.size() > kMaxAttributesCaption) text.resize(kMaxAttributesCaption);
  return text;
}

// The range tests depend on the numeric order of the attrctl constants, so moving or inserting one
// can put a control under another rule.
bool AttributesEditor::controlShown(int control) const {
  using namespace attrctl;
  const int code = m_item.code;
  if (control >= kFormulaLabel && control <= kInsertHint) return hasFormula(code);
  if (control >= kTrimBox && control <= kSummaryList) {
    // Forms hide this whole range; on other layouts a control that neither test below catches is
    // shown.
    if (m_kind == LayoutKind::Form) return false;
    if (control == kOnlyWhenChangedBox) return m_kind != LayoutKind::Label && code <= 120;
    if (control >= kCumulativeBox) return isSummaryItem(code);
  }
  return true;
}

std::vector<std::string> AttributesEditor::typeNames() const {
  std::vector<std::string> names;
  for (FieldType type : m_types) names.push_back(typeName(type));
  return names;
}

int AttributesEditor::typeIndex() const {
  const std::optional<FieldType> type = itemFieldType(m_item.type);
  // A type that is not on offer gives position 0, the same answer as for the first entry.
  const auto at = type ? std::find(m_types.begin(), m_types.end(), *type) : m_types.end();
  return at == m_types.end() ? 0 : static_cast<int>(at - m_types.begin());
}

void AttributesEditor::chooseType(int index) {
  if (index < 0 || index >= static_cast<int>(m_types.size())) return;
  const uint8_t type = itemTypeNumber(m_types[static_cast<size_t>(index)]);
  // Choosing the current type again must keep its format and decimals. A real change resets both,
  // because format numbers count within the list of one type.
  if (type == m_item.type) return;
  m_item.type = type;
  m_item.format = 1;
  m_item.decimals = 0;
}

std::vector<std::string> AttributesEditor::formatNames() const {
  // The qualifier is needed: inside the class the plain name would find this member, not the free
  // function.
  return qb::formatNames(itemFieldType(m_item.type).value_or(T::Character), m_usDates);
}

void AttributesEditor::chooseFormat(int index) {
  if (index < 0 || index >= static_cast<int>(formatNames().size())) return;
  // Formats are stored from 1 and list positions count from 0, so position 2 becomes format 3.
  // Decimals survive a move among Numeric formats 2 to 5 and otherwise drop to 0.
  m_item.format = static_cast<uint8_t>(index + 1);
  if (!decimalsEnabled()) m_item.decimals = 0;
}

bool AttributesEditor::decimalsEnabled() const {
  return itemFieldType(m_item.type) == T::Numeric && m_item.format >= 2 && m_item.format <= 5;
}

std::string AttributesEditor::validDecimalsText() const { return decimalsEnabled() ? "0-18" : "0"; }

void AttributesEditor::setDecimals(int typed) {
  // Clamping comes before the narrowing to one byte; without it a typed 256 would wrap to 0.
  m_item.decimals = decimalsEnabled() ? static_cast<uint8_t>(std::clamp(typed, 0, kMaxItemDecimals)) : 0;
}

std::string AttributesEditor::validWidthsText() const {
  std::string room = std::to_string(m_room);
  // Pads the upper limit to three places: a room of 80 gives "1- 80", one of 255 gives "1-255".
  return "1-" + std::string(room.size() < 3 ? 3 - room.size() : 0, ' ') + room;
}

void AttributesEditor::setWidth(int typed) {
  const auto width = static_cast<uint8_t>(std::clamp(typed, 1, m_room));
  m_item.valueWidth = width;
  m_item.displayWidth = width;
}

bool AttributesEditor::checked(int box) const {
  switch (box) {
    case attrctl::kTrimBox:
      return m_item.trim != 0;
    case attrctl::kAbsoluteBox:
      return m_item.absolute != 0;
    case attrctl::kOnlyWhenChangedBox:
      return m_item.onlyWhenChanged != 0;
    case attrctl::kCumulativeBox:
      return m_item.cumulative != 0;
    default:
      return false;
  }
}

void AttributesEditor::setChecked(int box, bool on) {
  const uint8_t value = on ? 1 : 0;
  switch (box) {
    case attrctl::kTrimBox:
      m_item.trim = value;
      break;
    case attrctl::kAbsoluteBox:
      m_item.absolute = value;
      break;
    case attrctl::kOnlyWhenChangedBox:
      m_item.onlyWhenChanged = value;
      break;
    case attrctl::kCumulativeBox:
      m_item.cumulative = value;
      break;
    default:
      break;
  }
}

int AttributesEditor::summaryIndex() const {
  if (summaryOfFormula()) return 0;
  for (size_t i = 1; i < m_summaryChoices.size(); ++i)
    if (m_summaryChoices[i].ref == m_item.summaryRef && m_summaryChoices[i].field == m_item.summaryField)
      return static_cast<int>(i);
  // A field that is not found gives 0, just like the formula choice; the constructor uses this to
  // spot a summary it must reset.
  return 0;
}

void AttributesEditor::chooseSummary(int index) {
  if (index < 0 || index >= static_cast<int>(m_summaryChoices.size())) return;
  const SummaryChoice& choice = m_summaryChoices[static_cast<size_t>(index)];
  m_item.summaryRef = choice.ref;
  m_item.summaryField = choice.field;
  // Picking a field discards the formula at once, so going back to position 0 starts with an empty
  // one.
  if (!summaryOfFormula()) m_item.formula.clear();
}

bool AttributesEditor::summaryOfFormula() const { return m_item.summaryField == kCalculatedValue; }

bool AttributesEditor::formulaEnabled() const {
  return hasFormula(m_item.code) && (!isSummaryItem(m_item.code) || summaryOfFormula());
}

void AttributesEditor::setFormula(std::string_view text) {
  m_item.formula = std::string(text.substr(0, kItemFormulaCapacity));
}

std::vector<std::string> AttributesEditor::functionNames() {
  std::vector<std::string> names;
  for (const FunctionDef& def : kFunctions) names.emplace_back(def.name);
  return names;
}

std::string AttributesEditor::fieldInsertion(int index) const {
  if (index < 0 || index >= static_cast<int>(m_fieldNames.size())) return {};
  return "{" + m_fieldNames[static_cast<size_t>(index)] + "}";
}

std::string AttributesEditor::functionInsertion(int index) {
  if (index < 0 || index >= kFunctionCount) return {};
  // Positions count from 0 and function numbers from 1: position 0 gives "@Abs(", with the
  // parenthesis left open for the arguments.
  return "@" + std::string(functionDef(index + 1).name) + "(";
}

std::size_t AttributesEditor::insert(std::size_t caret, std::string_view text) {
  // A caret beyond the end would make the string's insert throw.
  caret = std::min(caret, m_item.formula.size());
  // Text that does not fit is refused whole, where setFormula would cut it; the caret then comes
  // back without advancing.
  if (!formulaEnabled() || m_item.formula.size() + text.size() > static_cast<size_t>(kItemFormulaCapacity))
    return caret;
  m_item.formula.insert(caret, text);
  return caret + text.size();
}

// The result refers to the editor's own item, so it is valid only as long as the editor lives.
const LayoutItem& AttributesEditor::accept(Prompter& prompter) {
  // An item without a formula, or a summary of a field, leaves here with an empty formula and no
  // check.
  if (!formulaEnabled()) {
    m_item.formula.clear();
    return m_item;
  }
  Database* db = m_ws.database(m_database);
  const std::optional<FieldType> type = itemFieldType(m_item.type);
  if (!db || !type) return m_item;
  // The item's format counts from 1 and is passed here counted from 0.
  const std::string format = formatText(*type, m_item.format - 1, m_item.decimals);
  const std::string picture = buildPicture(format, *type, m_item.valueWidth);
  checkFormulaWithReentry(prompter, m_item.formula, *type, format, picture, m_item.valueWidth, *db,
                          m_usDates);
  // The capacity is enforced once more, so the limit holds whatever text the check leaves behind.
  if (m_item.formula.size() > static_cast<size_t>(kItemFormulaCapacity))
    m_item.formula.resize(kItemFormulaCapacity);
  return m_item;
}

}  // namespace qb
