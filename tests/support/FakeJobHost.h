#pragma once

#include <string>

#include "core/host/JobHost.h"

namespace qb::test {

// A JobHost that records the progress it is given and asks to cancel at step `cancelAt`
// (0: never).
struct FakeJobHost : JobHost {
  long cancelAt = 0;
  long step = 0;
  long total = -1;
  std::string detail;
  void setTotalSteps(long t) override { total = t; }
  void stepProgress(long done) override { step = done; }
  void setDetail(const std::string& text) override { detail = text; }
  bool cancelRequested() override { return cancelAt != 0 && step == cancelAt; }
};

}  // namespace qb::test
