#pragma once

#include <optional>
#include <string>

namespace qb {

// The one way the engine speaks to the person using it. The texts are the program's own and
// are chosen by the engine; the front end decides how to show them (qbui: message boxes and the
// input prompt; qbsutil: the terminal; tests: scripted answers). All text is stored text
// (code page 437 bytes).
enum class PromptIcon { Information, Question, Warning, Stop };

class Prompter {
 public:
  virtual ~Prompter() = default;

  // Shows a message with one OK button.
  virtual void message(const std::string& text, const std::string& caption, PromptIcon icon) = 0;

  // Asks a Yes/No question; `defaultYes` chooses the button that Enter presses.
  virtual bool ask(const std::string& text, const std::string& caption, PromptIcon icon, bool defaultYes) = 0;

  // Asks for one line of text of at most `limit` characters, showing `text` first. Nothing
  // when the person cancels. `masked` hides what is typed (security codes).
  virtual std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                           const std::string& text, int limit, bool masked) = 0;
};

// A Prompter for work nobody watches: messages go nowhere, questions are answered No and input
// boxes Cancel.
class SilentPrompter : public Prompter {
 public:
  void message(const std::string&, const std::string&, PromptIcon) override {}
  bool ask(const std::string&, const std::string&, PromptIcon, bool) override { return false; }
  std::optional<std::string> input(const std::string&, const std::string&, const std::string&, int,
                                   bool) override {
    return std::nullopt;
  }
};

// The default caption of failure messages.
inline constexpr const char* kErrorCaption = "Error";

}  // namespace qb
