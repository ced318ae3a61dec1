/*
 * Shows a job's progress on stderr and turns Ctrl-C into a request to cancel. The signal handler
 * only sets one process-wide flag, which cancelRequested and interruptRequested poll. Guard and
 * host each save the SIGINT action they find and put it back when destroyed, so nested ones must
 * end in reverse order.
 */
#include "cli/TerminalJobHost.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

namespace qb::cli {

namespace {

// volatile sig_atomic_t, because the handler may write it in the middle of any other code.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int) { g_interrupted = 1; }

void catchInterrupt(struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);
}

}  // namespace

void catchInterrupts() {
  struct sigaction ignored {};
  catchInterrupt(ignored);
}

bool interruptRequested() { return g_interrupted != 0; }

InterruptGuard::InterruptGuard() { catchInterrupt(m_previous); }

InterruptGuard::~InterruptGuard() { sigaction(SIGINT, &m_previous, nullptr); }

TerminalJobHost::TerminalJobHost(std::string title)
    : m_title(std::move(title)), m_terminal(isatty(STDERR_FILENO) != 0) {
  g_interrupted = 0;  // a request made before the job began is not this job's
  catchInterrupt(m_previous);
}

TerminalJobHost::~TerminalJobHost() {
  sigaction(SIGINT, &m_previous, nullptr);
  if (m_drawn) std::cerr << '\n';
}

void TerminalJobHost::setTotalSteps(long total) { m_total = total; }

void TerminalJobHost::stepProgress(long done) {
  if (m_total <= 0) return;
  // Widened before the multiplication so that a 32-bit long cannot overflow. 1 of 3 gives 33; 5 of
  // 4 is held at 100.
  const int percent =
      static_cast<int>(std::min<long long>(100, static_cast<long long>(done) * 100 / m_total));
  if (percent == m_percent) return;
  m_percent = percent;
  draw();
}

void TerminalJobHost::setDetail(const std::string& text) {
  m_detail = text;
  draw();
}

bool TerminalJobHost::cancelRequested() {
  if (!g_interrupted) return false;
  if (m_drawn) std::cerr << '\n';
  // The progress line has been ended, so neither another poll nor the destructor adds a second
  // line break.
  m_drawn = false;
  return true;
}

void TerminalJobHost::draw() {
  if (!m_terminal) return;
  std::cerr << "\r" << m_title << (m_detail.empty() ? "" : "  " + m_detail) << "  "
            << (m_percent < 0 ? 0 : m_percent) << "%   " << std::flush;
  m_drawn = true;
}

}  // namespace qb::cli
