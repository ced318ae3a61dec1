/*
 * Paints the summary as fixed-pitch text with rules laid over it. drawSummary takes the finished
 * lines from summaryLines, cuts each to the visible characters with visiblePart, then places the
 * verticals from summaryRuleColumns. Text and rules share the same scroll offset, which keeps them
 * aligned.
 */
#include "ui/window/SummaryView.h"

#include <QPainter>
#include <algorithm>
#include <string>

#include "core/database/Database.h"
#include "core/selection/Summary.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {

std::vector<int> summaryRuleColumns(const SummaryRecord& s) {
  const int countEnd = s.countWidth + 17;
  const int minimumEnd = countEnd + s.minimumWidth + 1;
  const int averageEnd = minimumEnd + s.averageWidth + 1;
  // Measured back from the line's end, unlike the three before it: with summaryWidth 60 and
  // sumWidth 10 the rule follows character 48.
  const int maximumEnd = s.summaryWidth - s.sumWidth - 2;
  return {5, 16, countEnd, minimumEnd, averageEnd, maximumEnd, s.summaryWidth - 1};
}

namespace {

// The visible part of a line of the view: from character `scroll` (0-based) on.
QString visiblePart(const std::string& line, int scroll, int charsPerRow) {
  // substr throws when the start lies past the end, so a line scrolled out of sight yields an
  // empty string.
  if (scroll >= static_cast<int>(line.size())) return {};
  // One character more than fits, so a partly visible one at the right edge is still drawn.
  return fromStoredText(line.substr(static_cast<size_t>(scroll), static_cast<size_t>(charsPerRow + 1)));
}

}  // namespace

void drawSummary(QPainter& p, const CellMetrics& m, const Database& db, int scroll, int firstField, int rows,
                 int clientWidth, int clientHeight) {
  const std::vector<std::string> lines = summaryLines(db);
  const int charsPerRow = std::max(0, (clientWidth - 1) / m.charWidth);
  const int headerY = (2 * m.rowHeight - m.lineHeight) / 3;
  const int lineY = 2 * m.rowHeight - headerY;
  // A rule after character c stands in the middle of character c + 1, as the table's separators.
  const int rightEdge = std::min(clientWidth, m.charWidth * (db.summary.summaryWidth - scroll));
  if (!lines.empty()) p.drawText(m.margin, headerY + m.ascent, visiblePart(lines[0], scroll, charsPerRow));
  p.drawLine(0, lineY, std::max(0, rightEdge), lineY);
  for (int r = 1; r <= rows; ++r) {
    const size_t line = static_cast<size_t>(firstField + r - 1);
    if (line >= lines.size()) break;
    p.drawText(m.margin, m.rowHeight * (r + 1) + m.ascent + 1, visiblePart(lines[line], scroll, charsPerRow));
  }
  for (const int column : summaryRuleColumns(db.summary)) {
    const int x = m.charWidth * (column + 1 - scroll);
    if (x < 0 || x > clientWidth) continue;
    p.drawLine(x, 0, x, clientHeight);
  }
}

}  // namespace qb::ui
