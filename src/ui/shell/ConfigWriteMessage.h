#pragma once

#include <QString>
#include <string>

#include "core/config/ConfigFile.h"

class QWidget;

namespace qb::ui {

// The message for a qbs.cfg that could not be written: the file, that the settings were not
// saved, and the system's reason.
QString configWriteFailureText(const std::string& path, int osError);

// Shows that message (information icon, caption "Quillbase") when `status` is a failed write.
// A write that was not asked for (program end without keeping the file status) is no failure.
// True when it showed it.
bool reportConfigWriteFailure(QWidget* parent, const std::string& path, const ConfigWriteStatus& status);

}  // namespace qb::ui
