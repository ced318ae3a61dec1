/*
 * Turns Ctrl-C into a flag that jobs poll through cancelRequested, and rewrites a percentage on
 * stderr in place.
 */
#include "cli/ProgressHost.h"

#include <unistd.h>

#include <csignal>
#include <iostream>

namespace qb::cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int) { g_interrupted = 1; }

}  // namespace

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets an interrupted read or write resume instead of failing with EINTR, so only
  // code that polls the flag notices the press.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested() { return g_interrupted != 0; }

ProgressHost::ProgressHost(std::string title)
    : m_title(std::move(title)), m_terminal(isatty(STDERR_FILENO) != 0) {}

ProgressHost::~ProgressHost() {
  if (m_terminal && m_shown >= 0) std::cerr << '\n';
}

void ProgressHost::stepProgress(long done) {
  if (!m_terminal || m_total <= 0) return;
  // Truncated: 1 of 3 gives 33.
  const int percent = static_cast<int>(done * 100 / m_total);
  if (percent == m_shown) return;
  m_shown = percent;
  std::cerr << '\r' << m_title << ' ' << percent << "%" << std::flush;
}

}  // namespace qb::cli
