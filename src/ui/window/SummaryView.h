#pragma once

#include <vector>

#include "ui/window/TableView.h"

class QPainter;

namespace qb {
struct Database;
struct SummaryRecord;
}  // namespace qb

namespace qb::ui {

// The character positions (1-based, before horizontal scrolling) after which the summary view
// draws a vertical rule: the type letter, the name, then the Count, Minimum, Average and Maximum
// columns, and the end of the line.
std::vector<int> summaryRuleColumns(const SummaryRecord& summary);

// The summary view of the Database's last summary calculation: the heading in the header rows
// with a rule under it, then one line per field from field `firstField` on, and the vertical
// rules, at horizontal position `scroll` (characters) within a client area of the size given.
void drawSummary(QPainter& p, const CellMetrics& m, const Database& db, int scroll, int firstField, int rows,
                 int clientWidth, int clientHeight);

}  // namespace qb::ui
