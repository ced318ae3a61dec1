#pragma once

#include <csignal>
#include <string>

#include "cli/CliSupport.h"
#include "core/host/JobHost.h"

namespace qb::cli {

// Ctrl-C during a long job or search: the press is noted (the job stops at its next record and
// the TerminalPrompter answers its question Yes); catchInterrupts keeps the handler until the
// program ends.
void catchInterrupts();
bool interruptRequested();

// Runs a long job on the terminal: the percentage on stderr (rewritten in place, only when
// stderr is a terminal), and Ctrl-C as the request to cancel, which the job's own question then
// confirms (the prompter answers it Yes). While it exists, Ctrl-C does not end the program.
// While it exists, Ctrl-C is held back and only recorded: a command that changes files between
// its jobs (the file swap of a redesign) is not ended half-way.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction m_previous {};
};

class TerminalJobHost : public JobHost {
 public:
  explicit TerminalJobHost(std::string title);
  ~TerminalJobHost() override;
  TerminalJobHost(const TerminalJobHost&) = delete;
  TerminalJobHost& operator=(const TerminalJobHost&) = delete;

  void setTotalSteps(long total) override;
  void stepProgress(long done) override;
  void setDetail(const std::string& text) override;
  bool cancelRequested() override;

 private:
  void draw();

  std::string m_title;
  std::string m_detail;
  long m_total = 0;
  int m_percent = -1;
  bool m_terminal = false;
  bool m_drawn = false;
  struct sigaction m_previous {};
};

}  // namespace qb::cli
