#include "ui/settings/SectionHeights.h"

#include <QWidget>
#include <algorithm>

namespace qb::ui {

int splitSectionHeights(QWidget* upper, QWidget* lower, int upperParts, int lowerParts) {
  const int parts = upperParts + lowerParts;
  // The smallest full height (a multiple of `parts`) that gives both sections room.
  const int unit = std::max((upper->sizeHint().height() + upperParts - 1) / upperParts,
                            (lower->sizeHint().height() + lowerParts - 1) / lowerParts);
  upper->setFixedHeight(unit * upperParts);
  lower->setFixedHeight(unit * lowerParts);
  return unit * parts;
}

}  // namespace qb::ui
