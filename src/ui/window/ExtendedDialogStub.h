#pragma once

#include <string>

class QWidget;

namespace qb::ui {

// Runs the EXTENDED dialog for a long text (the real dialog is built elsewhere; until it is, the
// window's Extended Edit does nothing). True when `text` was changed and accepted.
bool runExtendedDialogOrNothing(QWidget* parent, const std::string& caption, std::string& text,
                                const std::string& previousText, bool hasPrevious, bool usDates);

}  // namespace qb::ui
