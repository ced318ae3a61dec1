#pragma once

class QWidget;

namespace qb::ui {

// Gives `upper` and `lower` fixed heights in the proportion upperParts : lowerParts, each at
// least as tall as it needs, so that a dialog made of the two stacked without spacing can be
// folded to exactly the upper part's share of its full height. Returns the full height.
int splitSectionHeights(QWidget* upper, QWidget* lower, int upperParts, int lowerParts);

}  // namespace qb::ui
