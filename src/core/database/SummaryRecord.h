#pragma once

#include <array>
#include <cstdint>

#include "core/database/DesignRecords.h"

namespace qb {

// The figures of the last summary calculation of a Database (selection/Summary.h fills them):
// per field, element f - 1 for field f, how many records have a value in it and, for Date,
// Numeric and Time fields, the sum, minimum, maximum and average of the values; and the widths
// of the summary view's columns. A calculation clears it first; a cancelled one leaves what it
// had gathered.
struct SummaryRecord {
  // The headings' lengths: the narrowest each column may be.
  static constexpr int kCountHeading = 5;
  static constexpr int kSumHeading = 3;
  static constexpr int kFigureHeading = 7;  // Minimum, Average, Maximum
  // The columns of number, type and name and the six rules between and around the five columns.
  static constexpr int kFixedWidth = 22;

  std::array<int32_t, kMaxFields> counts{};
  std::array<long double, kMaxFields> sums{};
  std::array<long double, kMaxFields> minimums{};
  std::array<long double, kMaxFields> maximums{};
  std::array<long double, kMaxFields> averages{};
  std::array<uint8_t, kMaxFields> decimals{};  // decimals of a Numeric field's figures
  int countWidth = kCountHeading;
  int sumWidth = kSumHeading;
  int minimumWidth = kFigureHeading;
  int maximumWidth = kFigureHeading;
  int averageWidth = kFigureHeading;
  // The five column widths + 22: the line width in characters (51 with the headings' widths).
  int summaryWidth = kCountHeading + kSumHeading + 3 * kFigureHeading + kFixedWidth;

  // Every figure 0 and the widths of the headings.
  void clear() { *this = SummaryRecord(); }
  void updateTotalWidth() {
    summaryWidth = countWidth + sumWidth + minimumWidth + maximumWidth + averageWidth + kFixedWidth;
  }
};

}  // namespace qb
