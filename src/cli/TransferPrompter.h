#pragma once

#include <iostream>
#include <optional>
#include <string>

#include "cli/CliSupport.h"
#include "core/host/Prompter.h"
#include "core/transfer/FileTransfer.h"

namespace qb::cli {

// The terminal's prompter, except that the count message of a finished transfer is the
// command's result and goes to stdout. Remembers whether anything else was said (a refusal).
class TransferPrompter : public Prompter {
 public:
  TransferPrompter(Prompter& terminal, bool raw) : m_terminal(terminal), m_raw(raw) {}
  void message(const std::string& text, const std::string& caption, PromptIcon icon) override {
    if (caption == kTransferCaption && icon == PromptIcon::Information) {
      std::cout << toTerminal(text, m_raw) << '\n';
      return;
    }
    m_terminal.message(text, caption, icon);
    m_refused = true;
  }
  bool ask(const std::string& text, const std::string& caption, PromptIcon icon, bool defaultYes) override {
    return m_terminal.ask(text, caption, icon, defaultYes);
  }
  std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                   const std::string& text, int limit, bool masked) override {
    return m_terminal.input(caption, prompt, text, limit, masked);
  }
  bool refused() const { return m_refused; }

 private:
  Prompter& m_terminal;
  bool m_raw;
  bool m_refused = false;
};

}  // namespace qb::cli
