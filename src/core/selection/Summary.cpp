/*
 * One pass over the data file gathers counts, sums, extremes and decimals per field into
 * db.summary, and the same structure then drives the text view. calculateSummary clears it, feeds
 * each accepted live record to gather, and lets finish work out averages and column widths. The
 * line functions only read those results, so the calculation has to come first. Widths are
 * measured with the same summaryCount and summaryFigure that print the figures, which keeps the
 * columns wide enough for them.
 */
#include "core/selection/Summary.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/LongText.h"
#include "core/database/Workspace.h"
#include "core/storage/ExtendedFile.h"
#include "core/values/Picture.h"
#include "core/values/ValueFormat.h"
#include "core/values/ValueText.h"

namespace qb {

namespace {

constexpr const char* kCountPicture = "#,###,###,###";
constexpr int kTimeFigureWidth = 39;
constexpr int kNumericFigureRoom = 25;

std::string withoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// Fields of other types are counted but get no sum, extremes or average.
bool isFigureType(FieldType type) {
  return type == FieldType::Date || type == FieldType::Numeric || type == FieldType::Time;
}

// The decimals of a General Numeric value: the characters after its ".", none without one.
int storedDecimals(const FieldValue& value) {
  const size_t point = value.find('.');
  if (point == std::string::npos) return 0;
  // "12.50" followed by blanks has its point at 2 and its last character at 4, giving 2 decimals;
  // "12." gives 0. The point is not a blank, so the result cannot be negative.
  const size_t end = value.find_last_not_of(' ');
  return static_cast<int>(end - point);
}

void gather(Database& db, const ValueArray& values) {
  SummaryRecord& s = db.summary;
  for (int f = 1; f <= db.fieldCount(); ++f) {
    const auto i = static_cast<size_t>(f - 1);
    const FieldDef& field = db.field(f);
    const FieldValue& value = values[i];
    // Handled before the blank test, because an Extended field holds a value when its block number
    // is not 0, whatever its text looks like.
    if (field.type == FieldType::Extended) {
      if (extendedBlockOf(value) != 0) ++s.counts[i];
      continue;
    }
    if (valuetext::trimmed(value).empty()) continue;
    ++s.counts[i];
    if (!isFigureType(field.type)) continue;
    const long double v = parseValue(value, field.type, db.pictures[i]);
    s.sums[i] += v;
    // The count was raised above, so 1 means the first value, which sets both extremes. Without
    // this a field holding just 5 and 8 would show the cleared 0 as its minimum.
    if (s.counts[i] == 1 || v < s.minimums[i]) s.minimums[i] = v;
    if (s.counts[i] == 1 || v > s.maximums[i]) s.maximums[i] = v;
    if (field.type == FieldType::Numeric) {
      const int d = field.formatLetter() == 'G' ? storedDecimals(value) : field.decimals();
      // The largest number of decimals seen wins: 1.5 and 2.25 are both shown with 2.
      s.decimals[i] = static_cast<uint8_t>(std::max<int>(s.decimals[i], d));
    }
  }
}

// The averages (unless the calculation was cancelled) and the column widths that fit every
// figure gathered.
void finish(Database& db, bool withAverages) {
  SummaryRecord& s = db.summary;
  for (int f = 1; f <= db.fieldCount(); ++f) {
    const auto i = static_cast<size_t>(f - 1);
    const FieldType type = db.field(f).type;
    const int32_t count = s.counts[i];
    // Averages come before the widths, which measure them; the count test prevents a division by
    // zero.
    if (count > 0 && withAverages) s.averages[i] = s.sums[i] / count;
    s.countWidth = std::max<int>(s.countWidth, static_cast<int>(summaryCount(count).size()));
    if (count == 0 || !isFigureType(type)) continue;
    // Widths only grow from the ones already in the summary. Numeric figures are formatted with
    // the field's final decimals, so this has to wait until gathering is over.
    auto fit = [&](int& width, long double v) {
      width = std::max<int>(width, static_cast<int>(summaryFigure(db, f, v).size()));
    };
    fit(s.minimumWidth, s.minimums[i]);
    fit(s.averageWidth, s.averages[i]);
    fit(s.maximumWidth, s.maximums[i]);
    if (type != FieldType::Date) fit(s.sumWidth, s.sums[i]);
  }
  s.updateTotalWidth();
}

// Writes `text` into `line` so that it ends at column `end` (counted from 1).
void putRight(std::string& line, const std::string& text, int end) {
  // "123" with end 10 starts at offset 7 and fills columns 8 to 10. Text longer than `end` loses
  // its front: "12345" with end 3 leaves "345".
  const int start = std::max(end - static_cast<int>(text.size()), 0);
  const int skipped = static_cast<int>(text.size()) - (end - start);
  if (static_cast<int>(line.size()) < end) line.resize(static_cast<size_t>(end), ' ');
  line.replace(static_cast<size_t>(start), static_cast<size_t>(end - start),
               text.substr(static_cast<size_t>(skipped)));
}

// The last column of each figure column.
struct ColumnEnds {
  int count, minimum, average, maximum, sum;
};

// Count, Minimum and Average are placed from the left, Maximum and Sum from the right edge, each
// with one blank column between neighbours. With countWidth 5 and minimumWidth 7, Count ends at 22
// and Minimum fills 24 to 30.
ColumnEnds columnEnds(const SummaryRecord& s) {
  const int count = s.countWidth + 17;
  const int minimum = count + s.minimumWidth + 1;
  const int average = minimum + s.averageWidth + 1;
  return {count, minimum, average, s.summaryWidth - s.sumWidth - 2, s.summaryWidth - 1};
}

}  // namespace

std::string summaryCount(int32_t count) {
  // The picture is 13 characters long, just enough for the largest int32_t, 2,147,483,647.
  return withoutBlanks(formatValue(count, FieldType::Numeric, kCountPicture, 13));
}

std::string summaryFigure(const Database& db, int f, long double value) {
  const FieldDef& field = db.field(f);
  switch (field.type) {
    case FieldType::Date: {
      const std::string date = formatValue(value, FieldType::Date, "mm-dd-yyyy", 10);
      if (db.dateFormatFlag != 0 || date.size() != 10) return date;
      // Turns "03-15-1994" into "15.03.1994". The length test above guards these fixed positions.
      return date.substr(3, 2) + "." + date.substr(0, 2) + "." + date.substr(6, 4);
    }
    case FieldType::Numeric: {
      const int d = db.summary.decimals[static_cast<size_t>(f - 1)];
      // The decimals take two characters in the format: "Com. 2" for 2, "Com.12" for 12.
      const std::string format = std::string("Com.") + (d < 10 ? " " : "") + std::to_string(d);
      const int width = d + kNumericFigureRoom;
      return withoutBlanks(
          formatValue(value, FieldType::Numeric, buildPicture(format, FieldType::Numeric, width), width));
    }
    // A total of times can outgrow the field's picture, so "#" places are put in front: a field of
    // width 8 gets 31 of them. The lower bound of 0 keeps a wide field from turning a negative
    // count into a huge one.
    case FieldType::Time: {
      const std::string picture =
          std::string(static_cast<size_t>(std::max(kTimeFigureWidth - field.width, 0)), '#') +
          db.pictures[static_cast<size_t>(f - 1)];
      return withoutBlanks(formatValue(value, FieldType::Time, picture, kTimeFigureWidth));
    }
    default:
      return {};
  }
}

JobResult calculateSummary(Database& db, JobHost& host, const RecordFilter& passes) {
  Prompter& prompter = db.workspace->prompter();
  db.summary.clear();
  const int32_t records = db.dataFile.recordCount();
  host.setTotalSteps(std::max<int32_t>(records - 1, 0));
  // Records run from 1 to recordCount() - 1, so a count of 5 means four records and four steps.
  for (int32_t r = 1; r < records; ++r) {
    host.stepProgress(r);
    if (host.cancelRequested() &&
        prompter.ask(kSummaryCancelQuestion, kSummaryJobCaption, PromptIcon::Question, false)) {
      // The columns still fit what was gathered: at the headings' widths the figures of many
      // records would run into each other and read as other numbers.
      finish(db, false);
      return JobResult::Cancelled;
    }
    if (!isLiveRecord(db, r)) continue;
    // Copied before the filter runs, as matching across links may load other values into
    // currentValues.
    const ValueArray values = db.currentValues;
    if (passes && !passes(r)) continue;
    gather(db, values);
  }
  finish(db, true);
  return JobResult::Completed;
}

std::string summaryHeading(const Database& db) {
  const SummaryRecord& s = db.summary;
  const ColumnEnds ends = columnEnds(s);
  std::string line(static_cast<size_t>(s.summaryWidth), ' ');
  // The text is exactly 16 characters, so the line keeps its length.
  line.replace(0, 16, "Field Field Name");
  putRight(line, "Count", ends.count);
  putRight(line, "Minimum", ends.minimum);
  putRight(line, "Average", ends.average);
  putRight(line, "Maximum", ends.maximum);
  putRight(line, "Sum", ends.sum);
  return line;
}

std::string summaryLine(const Database& db, int f) {
  const SummaryRecord& s = db.summary;
  const ColumnEnds ends = columnEnds(s);
  const FieldDef& field = db.field(f);
  const auto i = static_cast<size_t>(f - 1);
  std::string line(static_cast<size_t>(s.summaryWidth), ' ');
  putRight(line, std::to_string(f), 3);
  line[4] = typeLetter(field.type);
  std::string name = field.name;
  // Cut or padded to the fixed capacity, so the replacement cannot shift the columns to its right.
  name.resize(FieldDef::kNameCapacity, ' ');
  line.replace(6, name.size(), name);
  putRight(line, summaryCount(s.counts[i]), ends.count);
  // A field without values shows its count of 0 and blank figures, not zeros that would read as
  // results.
  if (s.counts[i] > 0 && isFigureType(field.type)) {
    putRight(line, summaryFigure(db, f, s.minimums[i]), ends.minimum);
    putRight(line, summaryFigure(db, f, s.averages[i]), ends.average);
    putRight(line, summaryFigure(db, f, s.maximums[i]), ends.maximum);
    // Dates have no meaningful total; finish leaves them out of the Sum width as well.
    if (field.type != FieldType::Date) putRight(line, summaryFigure(db, f, s.sums[i]), ends.sum);
  }
  return line;
}

std::vector<std::string> summaryLines(const Database& db) {
  // The heading takes position 0, so the line of field f is at position f.
  std::vector<std::string> lines{summaryHeading(db)};
  for (int f = 1; f <= db.fieldCount(); ++f) lines.push_back(summaryLine(db, f));
  return lines;
}

}  // namespace qb
