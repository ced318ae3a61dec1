/*
 * Produces the lines of four printed listings, one line per call, for the loop that drives a print
 * job. The loop calls startCopy at the start of each copy and then produceLine until a listing
 * sets job.finished; the text goes into job.lineBuffer and progress into job.done. Three listings
 * share a base class that decides from the device's position whether a heading line or a row is
 * due, so they keep no page state of their own. The design and form listings compose their text in
 * startCopy and then hand it out, the summary listing makes each row when it is asked for, and the
 * table listing follows the job's record walk once per strip.
 */
#include "core/layout/Listings.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/LinkDesign.h"
#include "core/database/Links.h"
#include "core/database/Workspace.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/layout/PrintJob.h"
#include "core/selection/Summary.h"
#include "core/values/FieldFormats.h"
#include "core/values/NumberText.h"

namespace qb {

namespace {

// Page lines 0..3 of the design, summary and table listings: title, empty line, and the two
// lines of the section heading.
constexpr int kHeadingLines = 4;
// Blank columns between two printed columns. The summary rows and the table layout use it, while
// the summary heading writes the same gap out as literal blanks, so a change here has to be made
// there as well.
constexpr int kColumnGap = 2;
constexpr int kNameColumns = FieldDef::kNameCapacity;

// Writes `text` into `line` from column `column` on, growing the line as needed; characters
// left of column 0 are dropped.
void writeAt(std::string& line, int column, std::string_view text) {
  // Column -2 with the text "Total" writes "tal" at column 0; text that lies wholly to the left of
  // the line changes nothing.
  if (column < 0) {
    const size_t skipped = static_cast<size_t>(-column);
    if (skipped >= text.size()) return;
    text.remove_prefix(skipped);
    column = 0;
  }
  const size_t at = static_cast<size_t>(column);
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

// Writes `text` so that it ends just before column `end`.
void writeRight(std::string& line, int end, std::string_view text) {
  // The size is made signed before the subtraction, because text longer than `end` must give a
  // negative column, which writeAt then cuts on the left. With end 24 a five-character text starts
  // at column 19.
  writeAt(line, end - static_cast<int>(text.size()), text);
}

// Puts `text` into the job's line at `column`, cut at the output width.
void put(PrintJob& job, int column, std::string_view text) {
  // Unlike writeAt, this never makes the line longer than the job's width: text that starts
  // outside the line is dropped and text that runs past its end loses its tail.
  const size_t width = static_cast<size_t>(std::max(job.width, 0));
  std::string& line = job.lineBuffer;
  if (line.size() < width) line.resize(width, ' ');
  if (column < 0 || static_cast<size_t>(column) >= width) return;
  const size_t at = static_cast<size_t>(column);
  const size_t length = std::min(text.size(), width - at);
  line.replace(at, length, text.substr(0, length));
}

// The first `length` characters, or the whole text when it is shorter; a negative length gives an
// empty string.
std::string cut(const std::string& text, int length) {
  return text.substr(0, static_cast<size_t>(std::max(length, 0)));
}

// The line's place on the page, counted from the top margin (0 = the page's first line).
int pageLine(const PrintJob& job) {
  if (job.device == nullptr) return 0;
  return job.device->currentLine() - job.device->setup().topMargin;
}

// A page with room for a row under its heading. A page of four lines or fewer would hold the
// heading alone forever, so such pages get no heading at all.
bool headingFits(const PrintJob& job) {
  if (job.device == nullptr) return true;
  return job.device->lastLine() - job.device->setup().topMargin > kHeadingLines;
}

// The design, summary and table listings: every page starts with the title line (the page number
// from page 2 on), an empty line and the current section's two heading lines; the rows follow.
class HeadedListing : public LineGenerator {
 public:
  bool produceLine(PrintJob& job) final {
    const int line = pageLine(job);
    if (line >= kHeadingLines || !headingFits(job)) return produceRow(job);
    if (line == 0) {
      std::string title = titleText(job);
      if (job.pageNumber >= 2) title += "  -  page " + std::to_string(job.pageNumber);
      put(job, 0, title);
    } else if (line >= 2) {
      put(job, 0, sectionHeading(job, line - 2));
    }
    return true;
  }

 protected:
  // The title and the Database's name, with whatever the listing adds before the page number.
  virtual std::string titleText(PrintJob& job) = 0;
  // Line 0 or 1 of the section heading on the current page.
  virtual std::string sectionHeading(PrintJob& job, int which) = 0;
  // One line below the heading.
  virtual bool produceRow(PrintJob& job) = 0;
};

// ---------------------------------------------------------------------------------------------
// Design listing

constexpr const char* kFieldHeading = "Field  Name        Type       Format              Decimals  Width";
// The columns of these headings are tied to the numbers used in build: a field's name goes to
// column 7, its type to 19, its format to 30. Moving a heading means moving the matching writeAt
// calls.
constexpr const char* kFieldDashes = "-----  ----------  ---------  ------------------  --------  -----";
constexpr const char* kIndexHeading = "Index:             Key  Field  Name        Order";
constexpr const char* kIndexDashes = "                   ---  -----  ----------  ----------";
constexpr const char* kLinkHeading = "Link  Type    Database  Slave Index~Field    Master Field";
constexpr const char* kLinkDashes = "----  ------  --------  -------------------  ------------";

// Composes all rows beforehand, which gives the step count and lets each row carry the number of
// its heading, so that a page break at any row can still print the right one. m_next is the next
// row to print and is moved by both the heading and the row code.
class DesignListing : public HeadedListing {
 public:
  long stepsPerCopy(PrintJob& job) override {
    // Building again replaces the rows but leaves m_next alone, so the count does not depend on
    // whether startCopy has already run.
    build(job);
    return static_cast<long>(m_rows.size());
  }

  void startCopy(PrintJob& job) override {
    build(job);
    m_next = 0;
  }

 protected:
  std::string titleText(PrintJob& job) override { return "Design of Database: " + job.db.name; }

  std::string sectionHeading(PrintJob& job, int which) override {
    // The section is chosen with the first heading line and kept in m_section for the second, so
    // both lines come from the same pair.
    if (which == 0) {
      // A block's own blank lines and heading are not repeated under the page's heading, which
      // names the same block.
      while (m_next < m_rows.size() && m_rows[m_next].lead) step(job);
      // The heading belongs to the next row to print. When only lead rows were left, it belongs to
      // the last row's block, so that a block without rows still shows its name.
      m_section = m_next < m_rows.size() ? m_rows[m_next].section
                  : m_rows.empty()       ? 0
                                         : m_rows.back().section;
    }
    if (m_section >= m_headings.size()) return {};
    // A last block without rows of its own ends with its heading.
    if (which == 1 && m_next >= m_rows.size()) job.finished = true;
    return which == 0 ? m_headings[m_section].first : m_headings[m_section].second;
  }

  bool produceRow(PrintJob& job) override {
    if (m_next < m_rows.size()) {
      // A lead row that gets here is printed, because its block starts in the middle of a page. If
      // the page ends after the first of the two blank lines, the other three lead rows are
      // skipped by the next page's heading.
      put(job, 0, m_rows[m_next].text);
      step(job);
    }
    // Tested in the same call that prints the last row; otherwise the caller would ask for one
    // more line and print it blank.
    if (m_next >= m_rows.size()) job.finished = true;
    return true;
  }

 private:
  struct Row {
    std::string text;
    size_t section = 0;  // the heading it stands under
    bool lead = false;   // a block's blank lines and its heading: printed only inside a page
  };

  // Skipped lead rows count as done too, so the count still ends at the number of rows announced
  // by stepsPerCopy.
  void step(PrintJob& job) {
    ++m_next;
    ++job.done;
  }

  // Fills m_headings and m_rows in printing order: the fields with their total, one block per
  // index, then the links in use. Section 0 is the field block, so it has to be added first.
  void build(PrintJob& job) {
    Database& db = job.db;
    m_rows.clear();
    m_headings.clear();

    m_headings.emplace_back(kFieldHeading, kFieldDashes);
    const bool usDates = db.dateFormatFlag != 0;
    int total = 0;
    for (int f = 1; f <= db.fieldCount(); ++f) {
      const FieldDef& field = db.field(f);
      std::string line;
      writeAt(line, 2, formatInteger(f, 3));
      writeAt(line, 7, cut(field.name, kNameColumns));
      writeAt(line, 19, typeName(field.type));
      const std::vector<std::string> formats = formatNames(field.type, usDates);
      const int format = formatIndex(field.type, field.format);
      // A format index outside the list of names leaves the format column blank.
      if (format >= 0 && format < static_cast<int>(formats.size()))
        writeAt(line, 30, formats[static_cast<size_t>(format)]);
      if (field.type == FieldType::Numeric && field.formatLetter() != 'G')
        writeAt(line, 56, formatInteger(field.decimals(), 2));
      writeAt(line, 63, formatInteger(field.width, 2));
      total += field.width;
      m_rows.push_back({line, 0, false});
    }
    // The rule and the total are rows of section 0, so they stand under the field heading even
    // when they fall on a new page. "Total  " takes columns 53 to 59, which puts the sum at column
    // 60 under the rule.
    std::string rule;
    writeAt(rule, 60, "-----");
    m_rows.push_back({rule, 0, false});
    std::string sum;
    writeAt(sum, 53, "Total  " + formatInteger(total, 5));
    m_rows.push_back({sum, 0, false});

    for (int i = 1; i <= db.indexCount(); ++i) {
      const IndexDef& index = db.index(i);
      std::string heading = kIndexHeading;
      // The name is written over the blanks between "Index:" and "Key", so each index has a
      // heading text of its own.
      writeAt(heading, 7, index.name);
      // Read before the heading is added, the size is the new heading's position: the first index
      // finds one heading and becomes section 1.
      const size_t section = m_headings.size();
      m_headings.emplace_back(heading, kIndexDashes);
      addBlockLead(section);
      for (int k = 1; k <= index.keyFieldCount; ++k) {
        // Key levels count from 1 and the array from 0. A field number outside the design still
        // prints with its order, but without a name.
        const int f = index.keyFields[static_cast<size_t>(k - 1)];
        std::string line;
        writeAt(line, 19, formatInteger(k, 3));
        writeAt(line, 26, formatInteger(f, 3));
        if (f >= 1 && f <= db.fieldCount()) writeAt(line, 31, cut(db.field(f).name, kNameColumns));
        writeAt(line, 43, index.ascending(k) ? "Ascending" : "Descending");
        m_rows.push_back({line, section, false});
      }
    }

    // Links are kept by their number from 1, so with the first and third in use the rows show 1
    // and 3. If none is in use, the whole block is left out, heading included.
    std::vector<int> used;
    for (size_t l = 0; l < db.links.size(); ++l)
      if (db.links[l].kind != LinkDef::kUnused && db.links[l].masterField != 0)
        used.push_back(static_cast<int>(l) + 1);
    if (!used.empty()) {
      const size_t section = m_headings.size();
      m_headings.emplace_back(kLinkHeading, kLinkDashes);
      addBlockLead(section);
      // The links dialog's texts name the slave index and both fields from the open Databases.
      const LinksModel links(*db.workspace, db.databaseNumber);
      for (int l : used) {
        const LinkRowText text = links.rowText(l);
        const LinkDef& link = db.links[static_cast<size_t>(l - 1)];
        std::string line;
        writeAt(line, 1, formatInteger(l, 3));
        writeAt(line, 6, link.kind == LinkDef::kLinkedIsMaster ? "Master" : "Slave");
        writeAt(line, 14, link.name);
        writeAt(line, 24, text.slaveIndex);
        writeAt(line, 45, text.masterField);
        m_rows.push_back({line, section, false});
      }
    }
  }

  // Two blank lines and the heading of a block, as rows.
  void addBlockLead(size_t section) {
    // The heading must already be in m_headings, because its two lines are copied from there into
    // the rows.
    m_rows.push_back({"", section, true});
    m_rows.push_back({"", section, true});
    m_rows.push_back({m_headings[section].first, section, true});
    m_rows.push_back({m_headings[section].second, section, true});
  }

  // Heading line and dashes of each section; Row::section is a position in this list.
  std::vector<std::pair<std::string, std::string>> m_headings;
  std::vector<Row> m_rows;
  size_t m_next = 0;
  size_t m_section = 0;
};

// ---------------------------------------------------------------------------------------------
// Summary listing

bool isFigureType(FieldType type) {
  // The types for which the summary prints minimum, average and maximum; fields of other types
  // show their count alone.
  return type == FieldType::Date || type == FieldType::Numeric || type == FieldType::Time;
}

// Has a single section, whose column widths come from the summary record. Heading and rows work
// out their columns separately from those same widths and must agree.
class SummaryListing : public HeadedListing {
 public:
  long stepsPerCopy(PrintJob& job) override { return job.db.fieldCount(); }
  void startCopy(PrintJob&) override { m_field = 0; }

 protected:
  std::string titleText(PrintJob& job) override { return "Summary of Database: " + job.db.name; }

  std::string sectionHeading(PrintJob& job, int which) override {
    const SummaryRecord& s = job.db.summary;
    // Same order as kTitles below and as the figures in produceRow; the three are matched by
    // position alone.
    const int widths[] = {s.countWidth, s.minimumWidth, s.averageWidth, s.maximumWidth, s.sumWidth};
    if (which == 0) {
      static constexpr const char* kTitles[] = {"Count", "Minimum", "Average", "Maximum", "Sum"};
      std::string line = "Field  Field Name";
      // "Field  Field Name" is 17 characters long, so a count width of 5 ends the first title
      // before column 24. The rows get the same end from 19 + 5.
      for (int c = 0; c < 5; ++c) writeRight(line, static_cast<int>(line.size()) + widths[c] + 2, kTitles[c]);
      return line;
    }
    std::string line = "-----  ----------  " + std::string(static_cast<size_t>(std::max(widths[0], 0)), '-');
    for (int c = 1; c < 5; ++c) line += "  " + std::string(static_cast<size_t>(std::max(widths[c], 0)), '-');
    return line;
  }

  bool produceRow(PrintJob& job) override {
    Database& db = job.db;
    if (m_field < db.fieldCount()) {
      const int f = ++m_field;
      ++job.done;
      const FieldDef& field = db.field(f);
      const SummaryRecord& s = db.summary;
      const auto i = static_cast<size_t>(f - 1);
      std::string line;
      writeAt(line, 0, formatInteger(f, 3));
      writeAt(line, 4, std::string(1, typeLetter(field.type)));
      writeAt(line, 7, cut(field.name, kNameColumns));
      int end = 19 + s.countWidth;
      writeRight(line, end, summaryCount(s.counts[i]));
      // With a count of 0 there is nothing to show a figure of, so those columns stay blank
      // instead of printing zeros.
      if (s.counts[i] != 0 && isFigureType(field.type)) {
        const std::pair<int, long double> figures[] = {{s.minimumWidth, s.minimums[i]},
                                                       {s.averageWidth, s.averages[i]},
                                                       {s.maximumWidth, s.maximums[i]}};
        for (const auto& [width, value] : figures) {
          end += kColumnGap + width;
          writeRight(line, end, summaryFigure(db, f, value));
        }
        // Dates get no sum, while numbers and times do.
        if (field.type != FieldType::Date)
          writeRight(line, end + kColumnGap + s.sumWidth, summaryFigure(db, f, s.sums[i]));
      }
      put(job, 0, line);
    }
    // Stands outside the branch above so that a Database without fields finishes after one blank
    // row.
    if (m_field >= db.fieldCount()) job.finished = true;
    return true;
  }

 private:
  int m_field = 0;
};

// ---------------------------------------------------------------------------------------------
// Table listing

class TableListing : public HeadedListing {
 public:
  long stepsPerCopy(PrintJob& job) override {
    const int strips = tableStripCount(tableStripLayout(job.db, job.width));
    // Every strip walks the records again: 200 live records in 3 strips make 600 steps. A negative
    // record count is taken as 0.
    return static_cast<long>(std::max(job.db.dataFile.liveRecordCount(), 0)) * strips;
  }

  void startCopy(PrintJob& job) override {
    // The layout is fixed here for the whole copy, and the walk is placed on the first record that
    // passes before a row is asked for.
    m_columns = tableStripLayout(job.db, job.width);
    m_strips = tableStripCount(m_columns);
    m_strip = 1;
    job.recordsPrinted = 0;
    job.startWalk();
  }

 protected:
  std::string titleText(PrintJob& job) override {
    std::string title = "Table of Database: " + job.db.name;
    // Strips are told apart by this number, since page numbers start again with each one.
    if (m_strips > 1) title += "  -  width " + std::to_string(m_strip);
    return title;
  }

  std::string sectionHeading(PrintJob& job, int which) override {
    std::string line;
    for (const TableStripColumn& c : m_columns) {
      if (c.strip != m_strip) continue;
      if (which == 0)
        writeAt(line, c.start, cut(job.db.field(c.field).name, c.width));
      else
        writeAt(line, c.start, std::string(static_cast<size_t>(c.width), '-'));
    }
    return line;
  }

  bool produceRow(PrintJob& job) override {
    Database& db = job.db;
    // The record is 0 here when no record passes; the row then stays blank and the strip ends
    // below.
    if (job.currentRecord != 0) {
      // Later strips print the same records again; they were counted in the first.
      if (m_strip == 1) ++job.recordsPrinted;
      loadRecord(db, job.currentRecord);
      for (const TableStripColumn& c : m_columns) {
        if (c.strip != m_strip) continue;
        const auto width = static_cast<size_t>(c.width);
        std::string text = displayValue(db, db.currentValues, c.field);
        if (text.size() < width) text.insert(0, width - text.size(), ' ');
        const FieldType type = db.field(c.field).type;
        // Text that is too long loses its left end for numbers, dates and times, but its right end
        // for the other types: at width 4, "12345" becomes "2345" and "Smith" becomes "Smit".
        if (type != FieldType::Character && type != FieldType::Extended && text.size() > width)
          text.erase(0, text.size() - width);
        put(job, c.start, cut(text, c.width));
      }
      // False means the user confirmed cancelling; passing it on makes the caller end the run.
      if (!job.advanceWalk()) return false;
    }
    // Checked right after the walk has moved, so the strip's last row also asks for the new page.
    // The caller prints that row first, then ends the page and starts numbering again, and the
    // next call finds the walk back at the first record.
    if (job.currentRecord == 0) {
      if (m_strip < m_strips) {
        ++m_strip;
        job.endPageRequested = true;
        job.restartPageNumbers = true;
        job.startWalk();
      } else {
        job.finished = true;
      }
    }
    return true;
  }

 private:
  std::vector<TableStripColumn> m_columns;
  int m_strips = 1;
  int m_strip = 1;
};

// ---------------------------------------------------------------------------------------------
// Form listing

class FormListing : public LineGenerator {
 public:
  // At least 1, because a form without any item still puts out one blank line.
  long stepsPerCopy(PrintJob& job) override { return std::max(formLines(job.db), 1); }

  // Composes the whole form for the current record at once, since items may be stored in any row
  // order; produceLine then only copies lines.
  void startCopy(PrintJob& job) override {
    Database& db = job.db;
    const int count = formLines(db);
    m_lines.assign(static_cast<size_t>(count), std::string());
    m_next = 0;
    if (db.currentRecord != 0 && loadRecord(db, db.currentRecord)) {
      if (!db.links.empty() && db.workspace != nullptr) followLinks(*db.workspace, db.databaseNumber, false);
    } else {
      // Without a loadable record each field shows the empty value of its type. The array is sized
      // first because the loop writes by index.
      db.currentValues.resize(db.fields.size());
      for (int f = 1; f <= db.fieldCount(); ++f)
        db.currentValues[static_cast<size_t>(f - 1)] = emptyValue(db.field(f));
    }
    // Form rows count from 1; an item on a row outside the form gets a null pointer and is left
    // out.
    auto lineOf = [&](int row) -> std::string* {
      return row >= 1 && row <= count ? &m_lines[static_cast<size_t>(row - 1)] : nullptr;
    };
    // Form column 3 is print column 0, and an item at column 1 loses its first two characters.
    // Labels go first, then fields, then calculated items, so where items overlap the later kind
    // overwrites the earlier.
    for (const FormLabel& label : db.formLabels)
      if (std::string* line = lineOf(label.row)) writeAt(*line, label.column - 3, label.text);
    for (const FormField& item : db.formFields)
      if (std::string* line = lineOf(item.row); line && item.field >= 1 && item.field <= db.fieldCount())
        writeAt(*line, item.column - 3, displayValue(db, db.currentValues, item.field));
    for (const FormFormula& item : db.formulas)
      if (std::string* line = lineOf(item.row))
        writeAt(*line, item.column - 3, calculatedItemText(item, false, db));
  }

  bool produceLine(PrintJob& job) override {
    // An empty form leaves the buffer blank here and finishes on this same call.
    if (m_next < m_lines.size()) put(job, 0, m_lines[m_next]);
    ++m_next;
    ++job.done;
    if (m_next >= m_lines.size()) job.finished = true;
    return true;
  }

 private:
  // The highest form line any label, field or calculated item stands on.
  static int formLines(const Database& db) {
    int lines = 0;
    for (const FormLabel& label : db.formLabels) lines = std::max<int>(lines, label.row);
    for (const FormField& item : db.formFields) lines = std::max<int>(lines, item.row);
    for (const FormFormula& item : db.formulas) lines = std::max<int>(lines, item.row);
    return lines;
  }

  std::vector<std::string> m_lines;
  size_t m_next = 0;
};

}  // namespace

// With lines of 20 and widths 10, 8 and 5, the first column starts at 0 and the second at 12,
// ending exactly at 20. The third would start at 22, so it opens strip 2 at column 0.
std::vector<TableStripColumn> tableStripLayout(const Database& db, int lineWidth) {
  std::vector<TableStripColumn> columns;
  int strip = 1;
  int next = 0;  // where the next column would start
  for (const TableColumn& column : db.columns) {
    // A column whose field is not in the design takes up no room.
    if (column.field < 1 || column.field > db.fieldCount()) continue;
    TableStripColumn c;
    c.field = column.field;
    c.width = column.width;
    // The first condition keeps an overwide column at the start of a strip from leaving an empty
    // strip behind it. The gap after a column is not counted, so the last one may reach the edge.
    if (next > 0 && next + c.width > lineWidth) {
      ++strip;
      next = 0;
    }
    c.strip = strip;
    c.start = next;
    next += c.width + kColumnGap;
    columns.push_back(c);
  }
  return columns;
}

int tableStripCount(const std::vector<TableStripColumn>& columns) {
  // Strip numbers never fall along the list, so the last column carries the highest.
  return columns.empty() ? 1 : columns.back().strip;
}

// Each call makes a new object, because a listing keeps its printing position in its members.
std::unique_ptr<LineGenerator> makeDesignListing() { return std::make_unique<DesignListing>(); }
std::unique_ptr<LineGenerator> makeSummaryListing() { return std::make_unique<SummaryListing>(); }
std::unique_ptr<LineGenerator> makeTableListing() { return std::make_unique<TableListing>(); }
std::unique_ptr<LineGenerator> makeFormListing() { return std::make_unique<FormListing>(); }

}  // namespace qb
