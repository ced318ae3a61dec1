#pragma once

namespace qb::ui {

// The four moves of the NavigationButtons through the records of the active window, in the
// order the buttons stand: to the first, the previous, the next and the last record.
enum class NavigationStep { First, Previous, Next, Last };

}  // namespace qb::ui
