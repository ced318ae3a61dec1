#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/host/Prompter.h"

namespace qb::test {

// The engine's Prompter for tests: records every message, question and input box, answers
// questions with `answer` and input boxes from `answers` in order (Cancel once they run out).
class ScriptedPrompter : public Prompter {
 public:
  struct Asked {
    std::string caption, prompt, text;
    int limit = 0;
    bool masked = false;
  };

  void message(const std::string& text, const std::string& caption, PromptIcon) override {
    messages.push_back(caption + ": " + text);
  }
  bool ask(const std::string& text, const std::string&, PromptIcon, bool) override {
    questions.push_back(text);
    return answer;
  }
  std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                   const std::string& text, int limit, bool masked) override {
    asked.push_back({caption, prompt, text, limit, masked});
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> next = answers.front();
    answers.pop_front();
    return next;
  }

  // Messages, questions and input boxes shown so far.
  size_t calls() const { return messages.size() + questions.size() + asked.size(); }

  std::vector<std::string> messages;  // "caption: text"
  std::vector<std::string> questions;
  bool answer = false;
  std::deque<std::optional<std::string>> answers;
  std::vector<Asked> asked;
};

}  // namespace qb::test
