#pragma once

// The four fixed listings of a Database a printing run can produce besides labels and reports:
// its design, its summary, its table and the current record's form. The generators themselves
// are made by makeDesignListing, makeSummaryListing, makeTableListing and makeFormListing
// (PrintJob.h); this header holds what they share with their callers.

#include <vector>

namespace qb {

struct Database;

// One column of the printed table: the field it shows, its width, the strip (from 1) it is
// printed in and its first column within that strip's lines.
struct TableStripColumn {
  int field = 0;
  int width = 0;
  int strip = 1;
  int start = 0;
};

// The table view's columns laid out on lines of `lineWidth` characters: each column starts two
// places after the end of the one before; a column that would end beyond the line starts the
// next strip at column 0 (a column wider than the line fills a strip of its own and is cut).
std::vector<TableStripColumn> tableStripLayout(const Database& db, int lineWidth);
// The number of strips of a layout (1 when it has no column).
int tableStripCount(const std::vector<TableStripColumn>& columns);

}  // namespace qb
