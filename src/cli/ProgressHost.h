#pragma once

#include <string>

#include "core/host/JobHost.h"

namespace qb::cli {

// Ctrl-C during a long job or search: the first press is noted (the job stops at its next record
// and asks nothing); the handler stays until the program ends.
void catchInterrupts();
bool interruptRequested();

// Progress of a job on stderr: a percentage line rewritten in place when stderr is a terminal,
// nothing otherwise. A cancel request is a Ctrl-C.
class ProgressHost : public JobHost {
 public:
  explicit ProgressHost(std::string title);
  ~ProgressHost() override;
  void setTotalSteps(long total) override { m_total = total; }
  void stepProgress(long done) override;
  void setDetail(const std::string&) override {}
  bool cancelRequested() override { return interruptRequested(); }

 private:
  std::string m_title;
  long m_total = 0;
  int m_shown = -1;
  bool m_terminal;
};

}  // namespace qb::cli
