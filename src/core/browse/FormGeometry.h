#pragma once

#include <string>

namespace qb {

struct Database;

// The geometry of the form view, in characters and rows. Stored form columns are the designer's
// columns plus 3.
struct FormSize {
  int width = 0;   // the largest label end, field end (display width) or calculated item end, minus 2
  int height = 0;  // the largest row of any item, minus 1
};
FormSize formSize(const Database& db);

struct FormScroll {
  int x = 0;  // horizontal position (characters)
  int y = 0;  // vertical position (rows)
};

struct FormRanges {
  int horizontalRange = 0;  // form width − characters per row, not below 0
  int verticalRange = 0;    // form height − rows per page, not below 0
  int horizontalPage = 0;   // the smaller of the range and characters per row − 5
  int verticalPage = 0;     // the smaller of the range and rows per page
};
FormRanges formRanges(const FormSize& size, int charsPerRow, int rowsPerPage);

// Scrolls form field `formField` (1-based) into view: returns the new position (equal to
// `scroll` when it is in view already).
FormScroll scrollFormFieldIntoView(const Database& db, int formField, FormScroll scroll, int charsPerRow,
                                   int rowsPerPage);

// The text of a label line as drawn: `charsPerRow` + 1 characters of blanks with the label's text
// placed so that its first character is at position (column − 3 − x), counted from 0 as the
// characters are drawn from pixel x 0; the part left of the window is cut off.
std::string formLabelLine(const std::string& text, int column, int scrollX, int charsPerRow);

// The form field (1-based) whose value box holds character cell (`column`, `row`) of the form
// (absolute form coordinates as stored); 0 when none. A field's value is drawn from character
// (column − x − 2) of the visible line and on line (row − y), so the cell under visible character
// position cx (0-based) and line ly is (cx + x + 2, ly + y).
int formFieldAt(const Database& db, int column, int row);

// The form field showing field `field` (1 when none does; 0 when the form has no field).
int formFieldOfField(const Database& db, int field);

// The value of calculated item `item` (1-based) as drawn: the formula evaluated with the item's
// result type and width over editValues (`editing`) or currentValues, a Character result of format
// Capitalized in capitals, formatted for display at the item's width.
std::string formulaText(Database& db, int item, bool editing);

}  // namespace qb
