#pragma once

namespace qb {

// A moment of local civil time as the wall clock shows it.
struct LocalDateTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
};

// Where "today" and "now" come from. The engine never reads the system time directly: every
// operation that needs it takes a Clock, so that tests can pin the date and time.
class Clock {
 public:
  virtual ~Clock() = default;
  // The current local date and time.
  virtual LocalDateTime now() const = 0;
};

// The computer's clock in the local time zone.
class SystemClock final : public Clock {
 public:
  LocalDateTime now() const override;
};

// A clock that stands still at the moment it was given until it is set again.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalDateTime at) : m_at(at) {}
  void set(LocalDateTime at) { m_at = at; }
  LocalDateTime now() const override { return m_at; }

 private:
  LocalDateTime m_at;
};

// The one SystemClock of the process, for callers that are not handed a clock of their own.
const Clock& systemClock();

}  // namespace qb
