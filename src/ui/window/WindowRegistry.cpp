/*
 * Holds one window pointer for each database number in a static table created on first use. There
 * are 21 slots so that numbers 1 to 20 index directly; any other number reads as null and is
 * ignored when set.
 */
#include "ui/window/WindowRegistry.h"

#include <array>
#include <cstddef>

namespace qb::ui {
namespace {

std::array<DatabaseWindow*, 21>& registry() {
  static std::array<DatabaseWindow*, 21> windows{};
  return windows;
}

}  // namespace

DatabaseWindow* windowOf(int databaseNumber) {
  if (databaseNumber < 1 || databaseNumber > 20) return nullptr;
  return registry()[static_cast<std::size_t>(databaseNumber)];
}

void setWindowOf(int databaseNumber, DatabaseWindow* window) {
  if (databaseNumber < 1 || databaseNumber > 20) return;
  registry()[static_cast<std::size_t>(databaseNumber)] = window;
}

}  // namespace qb::ui
