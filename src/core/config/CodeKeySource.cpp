/*
 * Draws scramble keys from a pseudo-random engine that is seeded once, at construction, with the
 * system clock's tick count.
 */
#include "core/config/CodeKeySource.h"

#include <chrono>

namespace qb {

ClockCodeKeySource::ClockCodeKeySource()
    : m_engine(static_cast<std::minstd_rand::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count())) {}

uint8_t ClockCodeKeySource::nextKey() {
  return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 128)(m_engine));
}

}  // namespace qb
