#pragma once

#include <cstdint>
#include <random>

namespace qb {

// Where the scramble keys of the code lists come from. Fresh keys are drawn every time the
// configuration block is written; tests give their own keys through this seam.
class CodeKeySource {
 public:
  virtual ~CodeKeySource() = default;
  // The next key, 0..128.
  virtual uint8_t nextKey() = 0;
};

// The program's keys: a pseudo-random generator seeded from the clock.
class ClockCodeKeySource final : public CodeKeySource {
 public:
  ClockCodeKeySource();
  uint8_t nextKey() override;

 private:
  std::minstd_rand m_engine;
};

}  // namespace qb
