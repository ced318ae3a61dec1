#pragma once

#include <optional>

#include "core/config/AccessLevel.h"
#include "core/config/ProgramSettings.h"

class QWidget;

namespace qb::ui {

// The security prompt at start, before the main window is shown: asks for the code in the
// masked InputDialog when a Security list is set and gives the level it grants (Security
// without asking when none is set). Nothing when the person cancels: the program then ends
// at once without saving anything.
std::optional<qb::AccessLevel> askSecurityLevel(const qb::ProgramSettings& settings,
                                                QWidget* parent = nullptr);

}  // namespace qb::ui
