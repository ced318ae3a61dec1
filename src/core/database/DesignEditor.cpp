/*
 * Holds a Database design as a fixed set of numbered rows that can be edited one value at a time.
 * The constructor fills the rows from the open Database, the setters change a row and then fit its
 * width to what its type, format and decimals allow, and designRows hands the result back. Row,
 * type and format numbers count from 1, so they are lowered by one to index a list. Each row
 * carries the number of the field it came from through renames and moves.
 */
#include "core/database/DesignEditor.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/host/Prompter.h"
#include "core/platform/FileNames.h"
#include "core/values/ValueText.h"

namespace qb {
namespace {

// Trailing characters go before the cut and again after it, because cutting at the capacity can
// leave a blank at the new end.
std::string trimmedName(const std::string& text) {
  std::string name = text;
  while (!name.empty() && valuetext::isTrimmed(name.back())) name.pop_back();
  if (name.size() > static_cast<size_t>(FieldDef::kNameCapacity)) {
    name.resize(FieldDef::kNameCapacity);
    while (!name.empty() && valuetext::isTrimmed(name.back())) name.pop_back();
  }
  return name;
}

// Type 0 is an empty row and must be ruled out first, since type - 1 is used as an index.
bool formatHasDecimals(int type, int format) {
  return type != 0 && kDesignTypes[static_cast<size_t>(type - 1)] == FieldType::Numeric && format >= 2 &&
         format <= 5;
}

std::string twoCharacters(int n) { return valuetext::padLeft(std::to_string(n), 2); }

}  // namespace

// A type that is not in kDesignTypes gives one more than the last valid number.
int designTypeNumber(FieldType type) {
  const auto at = std::find(kDesignTypes.begin(), kDesignTypes.end(), type);
  return static_cast<int>(at - kDesignTypes.begin()) + 1;
}

DesignEditor::DesignEditor(const Database& db, bool usDates, Prompter& prompter)
    : m_usDates(usDates), m_prompter(&prompter) {
  // Fields beyond kDesignRows are left out of the editor.
  const int count = std::min(db.fieldCount(), kDesignRows);
  for (int f = 1; f <= count; ++f) {
    const FieldDef& field = db.field(f);
    DesignEditorRow& r = at(f);
    r.name = trimmedName(field.name);
    r.type = designTypeNumber(field.type);
    // A format that formatIndex cannot place (a negative index) becomes format 1.
    r.format = std::max(formatIndex(field.type, field.format), 0) + 1;
    r.decimals =
        formatHasDecimals(r.type, r.format) ? std::clamp(field.decimals(), 0, kMaxDesignDecimals) : 0;
    r.width = field.width;
    r.oldField = f;
  }
}

// Letter case is ignored. `except` lets a row keep its own name or change just its case; 0 means
// no other row has the name.
int DesignEditor::rowNamed(const std::string& name, int except) const {
  for (int n = 1; n <= kDesignRows; ++n)
    if (n != except && row(n).inUse() && equalsIgnoringCase(row(n).name, name)) return n;
  return 0;
}

char DesignEditor::formatLetter(const DesignEditorRow& r) const {
  const std::string text = formatText(r.fieldType(), r.format - 1, r.decimals);
  return text.empty() ? ' ' : text.front();
}

WidthRange DesignEditor::widthRange(int n) const {
  const DesignEditorRow& r = row(n);
  if (!r.inUse()) return {};
  return validWidths(r.fieldType(), formatLetter(r), r.decimals);
}

// Call this after the type, format and decimals are final, as the range depends on all three.
void DesignEditor::fitWidth(DesignEditorRow& r) const {
  const WidthRange range = validWidths(r.fieldType(), formatLetter(r), r.decimals);
  r.width = std::clamp(r.width, range.minimum, range.maximum);
}

// Returns the row where the field ends up, which can differ from n when an existing field is
// moved.
int DesignEditor::setName(int n, const std::string& text) {
  DesignEditorRow& r = at(n);
  std::string name = trimmedName(text);
  if (name == r.name) return n;
  if (name.empty()) {
    // An empty name clears the row in place; the rows below do not move up.
    r = DesignEditorRow{};
    return n;
  }
  if (r.inUse()) {
    // Asks again until the name is unique. Cancelling keeps the old name, and an empty answer
    // clears the row.
    while (rowNamed(name, n) != 0) {
      const std::optional<std::string> answer = m_prompter->input(
          kDuplicateFieldNameCaption, kNewFieldNamePrompt, name, FieldDef::kNameCapacity, false);
      if (!answer) return n;
      name = trimmedName(*answer);
      if (name.empty()) {
        r = DesignEditorRow{};
        return n;
      }
    }
    r.name = name;
    return n;
  }
  if (const int other = rowNamed(name, n); other != 0) {
    // The field moves to this row; its old row goes.
    DesignEditorRow moved = row(other);
    moved.name = name;
    r = moved;
    deleteRow(other);
    // Deleting a row above n shifts the moved field up: naming empty row 5 after the field in row
    // 2 leaves that field in row 4.
    return other < n ? n - 1 : n;
  }
  // A new field starts as Character with width 1, and its old field number 0 marks it as having no
  // source.
  r = DesignEditorRow{name, designTypeNumber(FieldType::Character), 1, 0, 1, 0};
  return n;
}

// True means the row changed; choosing the present type again returns false and keeps its format
// and decimals.
bool DesignEditor::setType(int n, int type) {
  DesignEditorRow& r = at(n);
  if (!r.inUse() || type < 1 || type > static_cast<int>(kDesignTypes.size()) || type == r.type) return false;
  r.type = type;
  // Format numbers belong to a type, so the old one has no meaning for the new type.
  r.format = 1;
  r.decimals = 0;
  fitWidth(r);
  return true;
}

bool DesignEditor::setFormat(int n, int format) {
  DesignEditorRow& r = at(n);
  if (!r.inUse() || format < 1 || format > static_cast<int>(formatNames(n).size()) || format == r.format)
    return false;
  r.format = format;
  // Decimals are dropped before the width is fitted, since they take part in the range.
  if (!formatHasDecimals(r.type, r.format)) r.decimals = 0;
  fitWidth(r);
  return true;
}

bool DesignEditor::setDecimals(int n, int decimals) {
  DesignEditorRow& r = at(n);
  if (!decimalsEditable(n)) return false;
  // A value out of range is clamped, not refused, so the result is still true.
  r.decimals = std::clamp(decimals, 0, kMaxDesignDecimals);
  fitWidth(r);
  return true;
}

bool DesignEditor::setWidth(int n, int width) {
  DesignEditorRow& r = at(n);
  if (!widthEditable(n)) return false;
  r.width = width;
  fitWidth(r);
  return true;
}

void DesignEditor::insertRow(int n) {
  if (n < 1 || n > kDesignRows) return;
  // Rows move from the end backwards because the ranges overlap. The content of the last row is
  // dropped.
  std::move_backward(m_rows.begin() + (n - 1), m_rows.end() - 1, m_rows.end());
  at(n) = DesignEditorRow{};
}

void DesignEditor::deleteRow(int n) {
  if (n < 1 || n > kDesignRows) return;
  std::move(m_rows.begin() + n, m_rows.end(), m_rows.begin() + (n - 1));
  // The shift leaves the last row with its old, moved-from content, so it is emptied here.
  at(kDesignRows) = DesignEditorRow{};
}

std::vector<std::string> DesignEditor::formatNames(int n) const {
  const DesignEditorRow& r = row(n);
  if (!r.inUse()) return {};
  return qb::formatNames(r.fieldType(), m_usDates);
}

bool DesignEditor::decimalsEditable(int n) const { return formatHasDecimals(row(n).type, row(n).format); }

bool DesignEditor::widthEditable(int n) const {
  const DesignEditorRow& r = row(n);
  if (!r.inUse()) return false;
  const FieldType type = r.fieldType();
  return type == FieldType::Character || type == FieldType::Numeric || type == FieldType::Time;
}

std::string DesignEditor::validWidthsText(int n) const {
  const DesignEditorRow& r = row(n);
  if (!r.inUse()) return {};
  const WidthRange range = widthRange(n);
  // These types have a single width, so one number replaces the range.
  if (r.fieldType() == FieldType::Date || r.fieldType() == FieldType::Extended)
    return std::to_string(range.minimum);
  return twoCharacters(range.minimum) + "-" + twoCharacters(range.maximum);
}

std::string DesignEditor::validDecimalsText(int n) const {
  if (!row(n).inUse()) return {};
  return decimalsEditable(n) ? "0-" + std::to_string(kMaxDesignDecimals) : "0";
}

DesignRowText DesignEditor::rowText(int n) const {
  const DesignEditorRow& r = row(n);
  if (!r.inUse()) return {};
  const FieldType type = r.fieldType();
  const size_t letters = type == FieldType::Numeric || type == FieldType::Extended ? 3 : 4;
  DesignRowText text;
  text.name = r.name;
  text.type = typeName(type).substr(0, letters);
  const std::vector<std::string> formats = formatNames(n);
  // The format stays blank when its number lies outside the list for this type.
  if (r.format >= 1 && r.format <= static_cast<int>(formats.size()))
    text.format = formats[static_cast<size_t>(r.format - 1)];
  if (decimalsEditable(n)) text.decimals = std::to_string(r.decimals);
  text.width = std::to_string(r.width);
  return text;
}

// Empty rows are included, so position i in the result is row i + 1.
std::vector<DesignRow> DesignEditor::designRows() const {
  std::vector<DesignRow> rows;
  rows.reserve(kDesignRows);
  for (const DesignEditorRow& r : m_rows) {
    DesignRow out;
    out.name = r.name;
    out.oldField = r.oldField;
    if (r.inUse()) {
      out.type = r.fieldType();
      out.format = formatText(r.fieldType(), r.format - 1, r.decimals);
      out.width = r.width;
    }
    rows.push_back(out);
  }
  return rows;
}

}  // namespace qb
