/*
 * Lays out the columns of a table in character positions and draws its rows and header as
 * fixed-width text. The column list stays in the Database; rebuild() sums its widths into
 * m_starts, which drawing, hit testing and scroll limits all read. The methods that edit the list
 * call rebuild() themselves, but a change made to it elsewhere leaves the positions stale until
 * rebuild() runs.
 */
#include "core/browse/TableColumns.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"

namespace qb {

namespace {

// How far outside the visible part a column may start and still be formatted.
constexpr int kFormatMargin = 80;

// A display text fitted to `width`: blank-padded on the left; too long, numbers, dates and times
// keep their last characters (the digits that matter), texts their first.
std::string fitToColumn(std::string text, FieldType type, int width) {
  // A negative width cast straight to size_t would become a huge length, so it counts as 0.
  const size_t w = static_cast<size_t>(std::max(width, 0));
  if (text.size() < w) return std::string(w - text.size(), ' ') + text;
  if (text.size() == w) return text;
  const bool keepEnd = type == FieldType::Numeric || type == FieldType::Date || type == FieldType::Time;
  // At width 3, "12345" becomes "345" for a Numeric field and "123" for a text.
  return keepEnd ? text.substr(text.size() - w) : text.substr(0, w);
}

// Copies `text` into `line` so that its first character lands on 0-based position `at`, cutting
// what falls outside the line.
void place(std::string& line, const std::string& text, int at) {
  const int length = static_cast<int>(line.size());
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    const int p = at + i;
    if (p >= length) break;
    // With `at` -2, "ABCD" loses "AB" and its "C" lands on position 0.
    if (p >= 0) line[static_cast<size_t>(p)] = text[static_cast<size_t>(i)];
  }
}

}  // namespace

// Keeps only a reference, so the Database must outlive this object.
TableColumns::TableColumns(Database& db) : m_db(db) { rebuild(); }

// Widths 5 and 3 give starts 1, 7 and 11; the last, one past the final column, marks where the
// layout ends. Slot 0 is unused.
void TableColumns::rebuild() {
  m_starts.fill(0);
  m_starts[1] = 1;
  const int count = columnCount();
  for (int i = 1; i <= count; ++i)
    m_starts[static_cast<size_t>(i + 1)] = m_starts[static_cast<size_t>(i)] + widthOf(i) + 1;
}

// The cap keeps rebuild() inside m_starts, whose last slot, 121, holds the end position of column
// 120.
int TableColumns::columnCount() const { return std::min(static_cast<int>(m_db.columns.size()), kMaxColumns); }

int TableColumns::fieldOf(int column) const {
  if (column < 1 || column > columnCount()) return 0;
  return m_db.columns[static_cast<size_t>(column - 1)].field;
}

int TableColumns::widthOf(int column) const {
  if (column < 1 || column > columnCount()) return 0;
  return m_db.columns[static_cast<size_t>(column - 1)].width;
}

int TableColumns::columnOfField(int field) const {
  for (int i = 1; i <= columnCount(); ++i)
    if (fieldOf(i) == field) return i;
  return 0;
}

int TableColumns::horizontalRange(int charsPerRow) const {
  return std::max(0, columnStart(columnCount() + 1) - charsPerRow - 1);
}

int TableColumns::horizontalPage(int charsPerRow) const {
  // A window under 5 characters would give a negative page, hence the floor of 0.
  return std::max(0, std::min(horizontalRange(charsPerRow), charsPerRow - 5));
}

// The separator belongs to the column on its left: with widths 5 and 3 and no scroll, positions 0
// to 5 are column 1, 6 to 9 column 2, and 10 gives 0.
int TableColumns::columnAt(int characterX, int scroll) const {
  for (int i = 1; i <= columnCount(); ++i)
    if (characterX >= columnStart(i) - 1 - scroll && characterX < columnStart(i + 1) - 1 - scroll) return i;
  return 0;
}

std::string TableColumns::rowText(const std::vector<std::string>& values, int scroll, int charsPerRow) const {
  std::string line(static_cast<size_t>(std::max(charsPerRow, 0)), ' ');
  for (int i = 1; i <= columnCount(); ++i) {
    // Starts count from 1 and line positions from 0: start 7 at scroll 10 gives -4, so place()
    // cuts four characters.
    const int at = columnStart(i) - 1 - scroll;
    if (at < -kFormatMargin || at > charsPerRow + kFormatMargin) continue;
    const int f = fieldOf(i);
    // A column naming a field the Database lacks stays blank but keeps its space.
    if (f < 1 || f > m_db.fieldCount()) continue;
    place(line, fitToColumn(displayValue(m_db, values, f), m_db.field(f).type, widthOf(i)), at);
  }
  return line;
}

std::string TableColumns::headerText(int scroll, int charsPerRow) const {
  std::string line(static_cast<size_t>(std::max(charsPerRow, 0)), ' ');
  for (int i = 1; i <= columnCount(); ++i) {
    const int at = columnStart(i) - 1 - scroll;
    if (at < -kFormatMargin || at > charsPerRow + kFormatMargin) continue;
    const int f = fieldOf(i);
    if (f < 1 || f > m_db.fieldCount()) continue;
    const std::string name = m_db.field(f).trimmedName();
    // Names start at the column's left edge, unlike the values, which are padded on the left.
    place(line, name.substr(0, static_cast<size_t>(std::min<int>(widthOf(i), static_cast<int>(name.size())))),
          at);
  }
  return line;
}

std::vector<int> TableColumns::fieldsNotShown() const {
  std::vector<int> fields;
  for (int f = 1; f <= m_db.fieldCount(); ++f)
    if (columnOfField(f) == 0) fields.push_back(f);
  return fields;
}

void TableColumns::insertColumn(int before, int field) {
  if (field < 1 || field > m_db.fieldCount() || columnCount() >= kMaxColumns || columnOfField(field) != 0)
    return;
  // With three columns, 0 becomes 1 and 9 becomes 4, which appends.
  const int at = std::clamp(before, 1, columnCount() + 1);
  const TableColumn column{static_cast<uint8_t>(field), m_db.field(field).width};
  m_db.columns.insert(m_db.columns.begin() + (at - 1), column);
  rebuild();
}

int TableColumns::deleteColumn(int column) {
  const int count = columnCount();
  // The last remaining column is never removed. The inner max keeps the clamp bounds in order when
  // there are no columns.
  if (count <= 1 || column < 1 || column > count) return std::clamp(column, 1, std::max(count, 1));
  m_db.columns.erase(m_db.columns.begin() + (column - 1));
  rebuild();
  // `count` is the old count: deleting column 3 of 3 returns 2, while deleting 2 of 3 returns 2,
  // now the former column 3.
  return std::min(column, count - 1);
}

int TableColumns::maxWidth(int column) const {
  const int f = fieldOf(column);
  if (f < 1 || f > m_db.fieldCount()) return 1;
  // displayWidths may be shorter than the field list; the width is then worked out from the field
  // itself.
  const int shown = static_cast<size_t>(f) <= m_db.displayWidths.size()
                        ? m_db.displayWidths[static_cast<size_t>(f - 1)]
                        : displayWidthOf(m_db.field(f));
  return std::max(shown, static_cast<int>(m_db.field(f).width));
}

void TableColumns::setWidth(int column, int width) {
  if (column < 1 || column > columnCount()) return;
  const int w = std::clamp(width, 1, maxWidth(column));
  m_db.columns[static_cast<size_t>(column - 1)].width = static_cast<uint8_t>(w);
  rebuild();
}

void TableColumns::reset() {
  m_db.columns.clear();
  // Fields past the 120th get no column and so appear in fieldsNotShown().
  for (int f = 1; f <= m_db.fieldCount() && f <= kMaxColumns; ++f)
    m_db.columns.push_back({static_cast<uint8_t>(f), m_db.field(f).width});
  rebuild();
}

}  // namespace qb
