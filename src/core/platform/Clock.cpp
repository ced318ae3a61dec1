/*
 * Supplies local wall-clock time from the system clock.
 */
#include "core/platform/Clock.h"

#include <ctime>

namespace qb {

LocalDateTime SystemClock::now() const {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm counts years from 1900 and months from 0; a leap second, 60, is given as 59.
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec > 59 ? 59 : local.tm_sec};
}

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace qb
