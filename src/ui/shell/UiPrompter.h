#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/host/Prompter.h"

class QWidget;

namespace qb::ui {

// The engine's Prompter answered with the program's own message boxes and InputDialog, all run
// through the DialogRunner (so tests answer them with DialogRunner::scriptNext). Texts cross
// from stored code page 437 bytes to Unicode here and back.
class UiPrompter : public qb::Prompter {
 public:
  // `parent` gives the window the boxes belong to, asked afresh for every box (the active
  // window changes); without it the application's active window is used.
  explicit UiPrompter(std::function<QWidget*()> parent = {});

  void message(const std::string& text, const std::string& caption, PromptIcon icon) override;
  bool ask(const std::string& text, const std::string& caption, PromptIcon icon, bool defaultYes) override;
  std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                   const std::string& text, int limit, bool masked) override;

 private:
  QWidget* parentWidget() const;

  std::function<QWidget*()> m_parent;
};

// Stored text (code page 437 bytes) as a QString, and back. toStoredText replaces a character
// that code page 437 cannot hold with "?".
QString fromStoredText(const std::string& stored);
std::string toStoredText(const QString& text);

}  // namespace qb::ui
