/*
 * Runs the core security prompt through a prompter tied to `parent` and hands back its answer
 * unchanged.
 */
#include "ui/settings/SecurityPrompt.h"

#include "core/config/SecurityCodes.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {

std::optional<qb::AccessLevel> askSecurityLevel(const qb::ProgramSettings& settings, QWidget* parent) {
  UiPrompter prompter([parent] { return parent; });
  return qb::runSecurityPrompt(settings, prompter);
}

}  // namespace qb::ui
