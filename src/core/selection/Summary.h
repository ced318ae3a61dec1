#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/host/JobHost.h"

namespace qb {

struct Database;

inline constexpr const char* kSummaryJobCaption = "Calculating Summary";
inline constexpr const char* kSummaryCancelQuestion = "Cancel processing?";

// Whether a record passes the conditions of a calculation. It is called with the record loaded
// into the Database's current values and may load it again (matching across links does).
using RecordFilter = std::function<bool(int32_t record)>;

// Fills db.summary from every record in use, or, with `passes`, from those it accepts: per
// field the count of records holding a value (an Extended field: a long text), and for Date,
// Numeric and Time fields the sum, minimum and maximum of the values, then the averages and the
// column widths. One progress step per record. On a cancel request it asks "Cancel processing?"
// (Calculating Summary); Yes ends it at once, Cancelled, keeping the counts, sums, minimums and
// maximums gathered so far, with the averages 0 and the columns wide enough for those figures.
JobResult calculateSummary(Database& db, JobHost& host, const RecordFilter& passes = {});

// The shown form of a minimum, average, maximum or sum `value` of field f: a Date as
// "mm-dd-yyyy" ("dd.mm.yyyy" when the Database shows dates day first); a Numeric value with
// thousands separators and the summary's decimals for the field; a Time value in the field's
// own picture with room for a large leading unit. No blanks.
std::string summaryFigure(const Database& db, int f, long double value);

// The count as the summary shows it: "#,###,###,###" without blanks ("1,234").
std::string summaryCount(int32_t count);

// The summary view as text lines of db.summary.summaryWidth characters, first the heading line,
// then one line per field. Columns hold, from 1: the field number (1-3), the type letter (5),
// the name (7-16), then Count, Minimum, Average, Maximum and Sum, each right-aligned in its
// column; the view draws a vertical rule after columns 5 and 16, after each of the first four
// figure columns and at the end of the line, where the text has a blank. A figure wider than its
// column (a SummaryRecord not filled by calculateSummary) runs to the left of it.
std::string summaryHeading(const Database& db);
std::string summaryLine(const Database& db, int f);
std::vector<std::string> summaryLines(const Database& db);

}  // namespace qb
