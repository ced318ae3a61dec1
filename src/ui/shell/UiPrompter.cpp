/*
 * Puts the engine's messages and questions on screen as dialogs. Each call converts the stored
 * texts to Unicode, asks parentWidget for the window that owns the box and passes both to a
 * dialog; input also turns the accepted answer back into stored bytes. A cancelled input gives
 * nullopt, which differs from an accepted empty text.
 */
#include "ui/shell/UiPrompter.h"

#include <utility>

#include "core/platform/Cp437.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/InputDialog.h"

namespace qb::ui {

QString fromStoredText(const std::string& stored) { return QString::fromStdString(qb::cp437ToUtf8(stored)); }

std::string toStoredText(const QString& text) {
  std::string stored;
  stored.reserve(static_cast<size_t>(text.size()));
  // toUcs4 joins a surrogate pair into one code point, so a character beyond the 16-bit range
  // costs one "?" and not two.
  for (char32_t c : text.toUcs4()) stored.push_back(static_cast<char>(qb::unicodeToCp437(c).value_or('?')));
  return stored;
}

UiPrompter::UiPrompter(std::function<QWidget*()> parent) : m_parent(std::move(parent)) {}

QWidget* UiPrompter::parentWidget() const { return m_parent ? m_parent() : nullptr; }

void UiPrompter::message(const std::string& text, const std::string& caption, PromptIcon icon) {
  DialogRunner::message(parentWidget(), fromStoredText(text), fromStoredText(caption), icon);
}

bool UiPrompter::ask(const std::string& text, const std::string& caption, PromptIcon icon, bool defaultYes) {
  return DialogRunner::ask(parentWidget(), fromStoredText(text), fromStoredText(caption), icon, defaultYes);
}

std::optional<std::string> UiPrompter::input(const std::string& caption, const std::string& prompt,
                                             const std::string& text, int limit, bool masked) {
  InputDialog dialog(fromStoredText(caption), fromStoredText(prompt), fromStoredText(text), limit, masked,
                     parentWidget());
  if (DialogRunner::run(&dialog) != QDialog::Accepted) return std::nullopt;
  return toStoredText(dialog.text());
}

}  // namespace qb::ui
