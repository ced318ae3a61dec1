/*
 * Works out where form labels, fields and calculated items lie in character cells, and from that
 * the scroll ranges, the scroll position and the field under a cell. The size from formSize is
 * what formRanges takes in, and displayWidth supplies field widths to the size, scroll and hit
 * tests alike, so the three agree on where a field ends. No state is kept between calls. Fields,
 * form fields and calculated items are numbered from 1, and the vectors behind them are indexed
 * with the number minus 1.
 */
#include "core/browse/FormGeometry.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/formulas/FormulaEvaluator.h"

namespace qb {

namespace {

// A number outside 1 to fieldCount gives width 0, so a form item naming no field can never be hit
// by formFieldAt. displayWidths is consulted first; a field beyond the end of that list falls back
// to displayWidthOf.
int displayWidth(const Database& db, int field) {
  if (field < 1 || field > db.fieldCount()) return 0;
  if (static_cast<size_t>(field) <= db.displayWidths.size())
    return db.displayWidths[static_cast<size_t>(field - 1)];
  return displayWidthOf(db.field(field));
}

}  // namespace

FormSize formSize(const Database& db) {
  int width = 0;
  int height = 0;
  for (const FormLabel& label : db.formLabels) {
    // Trailing blanks do not widen the form, but a label of blanks only still counts with its
    // column and row.
    const size_t end = label.text.find_last_not_of(' ');
    const int length = end == std::string::npos ? 0 : static_cast<int>(end) + 1;
    width = std::max(width, label.column + length);
    height = std::max<int>(height, label.row);
  }
  for (const FormField& item : db.formFields) {
    width = std::max(width, item.column + displayWidth(db, item.field));
    height = std::max<int>(height, item.row);
  }
  for (const FormFormula& item : db.formulas) {
    width = std::max(width, item.column + item.width);
    height = std::max<int>(height, item.row);
  }
  // A label "Name" in column 3 ends at 3 + 4 = 7 and gives width 5. An empty form gives 0 by 0
  // instead of negative sizes.
  return {std::max(width - 2, 0), std::max(height - 1, 0)};
}

FormRanges formRanges(const FormSize& size, int charsPerRow, int rowsPerPage) {
  FormRanges ranges;
  ranges.horizontalRange = std::max(0, size.width - charsPerRow);
  ranges.verticalRange = std::max(0, size.height - rowsPerPage);
  // Width 200 with 80 characters per row gives range 120 and page 75; width 100 gives 20 for both.
  // The outer max matters when fewer than 5 characters fit.
  ranges.horizontalPage = std::max(0, std::min(ranges.horizontalRange, charsPerRow - 5));
  ranges.verticalPage = std::max(0, std::min(ranges.verticalRange, rowsPerPage));
  return ranges;
}

FormScroll scrollFormFieldIntoView(const Database& db, int formField, FormScroll scroll, int charsPerRow,
                                   int rowsPerPage) {
  if (formField < 1 || formField > static_cast<int>(db.formFields.size())) return scroll;
  const FormField& item = db.formFields[static_cast<size_t>(formField - 1)];
  const int c = item.column;
  const int r = item.row;
  const int w = displayWidth(db, item.field);
  // The right edge is handled before the left, so a field wider than the window ends up with its
  // start in view. Column 90, width 20, 80 characters per row and x 0: 110 exceeds 83, so x
  // becomes 27.
  if (c + w > scroll.x + charsPerRow + 3) scroll.x = c + w - charsPerRow - 3;
  if (c < scroll.x + 3) scroll.x = c - 3;
  if (r - scroll.y > rowsPerPage) scroll.y = r - rowsPerPage - 1;
  if (scroll.y >= r) scroll.y = r - 1;
  scroll.x = std::max(scroll.x, 0);
  scroll.y = std::max(scroll.y, 0);
  return scroll;
}

std::string formLabelLine(const std::string& text, int column, int scrollX, int charsPerRow) {
  std::string line(static_cast<size_t>(std::max(charsPerRow + 1, 0)), ' ');
  // Column 10 with scrollX 9 gives -2: the first two characters are skipped and the third lands at
  // position 0.
  const int at = column - 3 - scrollX;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    const int p = at + i;
    if (p >= static_cast<int>(line.size())) break;
    if (p >= 0) line[static_cast<size_t>(p)] = text[static_cast<size_t>(i)];
  }
  return line;
}

// The box is half open: column 10 with width 5 covers 10 to 14. Where boxes overlap, the first in
// list order wins.
int formFieldAt(const Database& db, int column, int row) {
  for (size_t i = 0; i < db.formFields.size(); ++i) {
    const FormField& item = db.formFields[i];
    if (item.row == row && column >= item.column && column < item.column + displayWidth(db, item.field))
      return static_cast<int>(i) + 1;
  }
  return 0;
}

int formFieldOfField(const Database& db, int field) {
  if (db.formFields.empty()) return 0;
  for (size_t i = 0; i < db.formFields.size(); ++i)
    if (db.formFields[i].field == field) return static_cast<int>(i) + 1;
  return 1;
}

std::string formulaText(Database& db, int item, bool editing) {
  if (item < 1 || item > static_cast<int>(db.formulas.size())) return {};
  return calculatedItemText(db.formulas[static_cast<size_t>(item - 1)], editing, db);
}

}  // namespace qb
