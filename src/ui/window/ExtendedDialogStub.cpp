/*
 * Answers false without showing anything, leaving `text` as it was passed.
 */
#include "ui/window/ExtendedDialogStub.h"

namespace qb::ui {

bool runExtendedDialogOrNothing(QWidget*, const std::string&, std::string&, const std::string&, bool, bool) {
  return false;
}

}  // namespace qb::ui
