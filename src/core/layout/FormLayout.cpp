/*
 * Translates between the three form lists of a design and the Layout that is edited. Loading
 * writes labels into blank lines as text, turns placements and calculated items into layout items
 * and sorts them by position. Saving rebuilds all three lists from the lines and slots and swaps
 * them into the Database before the design is written. Items are not drawn into the line text, so
 * a line holds label text only.
 */
#include "core/layout/FormLayout.h"

#include <algorithm>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "core/formulas/Formula.h"
#include "core/values/FieldFormats.h"

namespace qb {
namespace {

// Form positions are layout columns + 3.
constexpr int kFormOffset = 3;

// Format 1 and types other than Numeric give 0 without a look at the format text.
uint8_t formDecimals(FieldType type, uint8_t format, std::string_view formatText) {
  return type == FieldType::Numeric && format >= 2 ? static_cast<uint8_t>(formatDecimals(formatText)) : 0;
}

// Position 10 gives column 7. Positions 0 to 2 would go negative and wrap round in the unsigned
// result, so they are held at 0.
uint8_t layoutColumn(uint8_t position) { return static_cast<uint8_t>(std::max(position - kFormOffset, 0)); }

// The widest an item at `column` may be on a form line.
uint8_t fitted(int column, int width) {
  // A width of 20 at column 80 becomes 10. The column must not exceed 90, because clamp needs an
  // upper bound that is not below 0; the callers skip such columns first.
  return static_cast<uint8_t>(std::clamp(width, 0, kFormLayoutWidth - column));
}

}  // namespace

uint8_t itemFormatNumber(FieldType type, std::string_view formatText) {
  if (type == FieldType::Extended) return 1;
  // Character is settled here without the format list: an empty text counts as 2, like any letter
  // but G.
  if (type == FieldType::Character) return !formatText.empty() && formatText[0] == 'G' ? 1 : 2;
  const int index = formatIndex(type, formatText);
  return static_cast<uint8_t>(index >= 0 ? index + 1 : 1);
}

LayoutItem placedFieldItem(const FieldDef& field, int fieldNumber, int ref, int displayWidth) {
  LayoutItem item;
  item.databaseRef = static_cast<uint8_t>(ref);
  item.code = static_cast<uint8_t>(fieldNumber);
  item.type = itemTypeNumber(field.type);
  item.format = itemFormatNumber(field.type, field.format);
  item.decimals = formDecimals(field.type, item.format, field.format);
  item.valueWidth = field.width;
  item.displayWidth = static_cast<uint8_t>(std::clamp(displayWidth, 0, 255));
  item.name = field.trimmedName().substr(0, kItemNameCapacity);
  return item;
}

Layout formLayout(Workspace& ws, Database& db) {
  Layout layout;
  layout.kind = LayoutKind::Form;
  layout.database = static_cast<uint8_t>(db.databaseNumber);
  layout.width = kFormLayoutWidth;
  layout.lineCount = kLayoutLines;
  layout.refs = numberDatabaseRefs(ws, db.databaseNumber);
  // Each line gets its full width first, because label characters are then written into it by
  // index.
  for (int n = 1; n <= kLayoutLines; ++n) layout.line(n).assign(kFormLayoutWidth, ' ');
  for (const FormLabel& label : db.formLabels) {
    if (label.row < 1 || label.row > kLayoutLines) continue;
    std::string& line = layout.line(label.row);
    const size_t column = layoutColumn(label.column);
    // A zero byte becomes a blank, since line text is zero-terminated in its file buffer and would
    // end there.
    for (size_t i = 0; i < label.text.size() && column + i < kFormLayoutWidth; ++i)
      line[column + i] = label.text[i] == '\0' ? ' ' : label.text[i];
  }

  std::vector<LayoutItem> items;
  for (const FormField& placed : db.formFields) {
    // The field number is checked before it is used to look up a definition, so a placement of a
    // field that does not exist is left out.
    if (placed.field < 1 || placed.field > db.fieldCount() || placed.row < 1 || placed.row > kLayoutLines)
      continue;
    const uint8_t column = layoutColumn(placed.column);
    if (column >= kFormLayoutWidth) continue;
    LayoutItem item = placedFieldItem(db.field(placed.field), placed.field, kOwnDatabaseRef,
                                      fitted(column, displayWidthOf(db.field(placed.field))));
    item.column = column;
    item.line = placed.row;
    items.push_back(std::move(item));
  }
  for (const FormFormula& calculated : db.formulas) {
    if (calculated.row < 1 || calculated.row > kLayoutLines) continue;
    const uint8_t column = layoutColumn(calculated.column);
    if (column >= kFormLayoutWidth) continue;
    LayoutItem item = placedSpecialItem(kCalculatedItem, fitted(column, calculated.width));
    item.type = itemTypeNumber(calculated.type);
    item.format = itemFormatNumber(calculated.type, calculated.format);
    item.decimals = formDecimals(calculated.type, item.format, calculated.format);
    item.valueWidth = calculated.width;
    item.column = column;
    item.line = calculated.row;
    item.formula = decodeFormula(calculated.formula, db);
    items.push_back(std::move(item));
  }
  // The sort is stable, so items at the same line and column keep their order, fields before
  // calculated items.
  std::stable_sort(items.begin(), items.end(), [](const LayoutItem& a, const LayoutItem& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  // Slots fill from 1 without gaps; when there are more than 200 items, the ones lowest on the
  // form are left out.
  for (size_t s = 0; s < items.size() && s < kLayoutItems; ++s) layout.items[s] = std::move(items[s]);
  return layout;
}

Status saveFormLayout(Workspace& ws, int database, const Layout& layout) {
  Database* db = database >= 1 && database <= Workspace::kMaxOpen ? ws.database(database) : nullptr;
  if (!db) return Status::failure("no open Database for the form");
  std::vector<FormLabel> labels;
  std::vector<FormField> fields;
  std::vector<FormFormula> formulas;
  for (int n = 1; n <= std::min<int>(layout.lineCount, kLayoutLines); ++n) {
    const std::string& line = layout.line(n);
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const size_t last = line.find_last_not_of(' ');
    FormLabel label;
    // The leading blanks are kept only as the position: text starting at column 7 gets position
    // 10. The cap of 252 keeps the sum within one byte.
    label.column = static_cast<uint8_t>(std::min<size_t>(first, 252) + kFormOffset);
    label.row = static_cast<uint8_t>(n);
    label.text = line.substr(first, std::min<size_t>(last - first + 1, FormLabel::kTextCapacity));
    labels.push_back(std::move(label));
  }
  for (int s = 1; s <= layout.usedSlots(); ++s) {
    const LayoutItem& item = layout.item(s);
    const uint8_t column = static_cast<uint8_t>(std::min(item.column + kFormOffset, 255));
    if (item.code == kCalculatedItem) {
      FormFormula calculated;
      calculated.type = itemFieldType(item.type).value_or(FieldType::Character);
      // Item formats count from 1 and the format list from 0, hence the - 1. Only the letter is
      // taken, as the decimals are appended separately.
      const std::string letter = formatText(calculated.type, item.format - 1, 0).substr(0, 1);
      const int decimals = std::min<int>(item.decimals, 99);
      // Letter, three blanks and two digits, so F with 2 decimals gives "F   02" before the cut to
      // capacity. The limit of 99 keeps the tens place a single digit.
      calculated.format = (letter + "   " + char('0' + decimals / 10) + char('0' + decimals % 10))
                              .substr(0, FormFormula::kFormatCapacity);
      calculated.width = item.valueWidth;
      calculated.column = column;
      calculated.row = item.line;
      calculated.formula = encodeFormula(item.formula, *db);
      formulas.push_back(std::move(calculated));
    } else if (item.code >= 1 && item.code <= db->fieldCount() &&
               (item.databaseRef == kOwnDatabaseRef || item.databaseRef == 0)) {
      // Reference 0 counts as the Database's own. Items that fit neither branch are not stored in
      // the form.
      fields.push_back(FormField{column, item.line, item.code});
    }
  }
  // After the swaps the local lists hold the old contents, so a failed write can put them back.
  std::swap(db->formLabels, labels);
  std::swap(db->formFields, fields);
  std::swap(db->formulas, formulas);
  if (!writeDesign(*db)) {
    db->formLabels = std::move(labels);
    db->formFields = std::move(fields);
    db->formulas = std::move(formulas);
    return Status::failure(db->name + ": the design could not be written");
  }
  return Status::success();
}

}  // namespace qb
