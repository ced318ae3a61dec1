#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace qb {

// The row editing of the dialogs that hold a fixed number of rows (key fields, links): Insert
// puts an empty row before row r (1..N) and the last row is lost; Delete removes row r and the
// rows below move up, leaving an empty row at the end. A row number outside 1..N changes nothing.
template <typename Row, std::size_t N>
void insertEmptyRow(std::array<Row, N>& rows, int r) {
  if (r < 1 || r > static_cast<int>(N)) return;
  std::move_backward(rows.begin() + (r - 1), rows.end() - 1, rows.end());
  rows[static_cast<std::size_t>(r - 1)] = Row{};
}

template <typename Row, std::size_t N>
void removeRow(std::array<Row, N>& rows, int r) {
  if (r < 1 || r > static_cast<int>(N)) return;
  std::move(rows.begin() + r, rows.end(), rows.begin() + (r - 1));
  rows.back() = Row{};
}

}  // namespace qb
