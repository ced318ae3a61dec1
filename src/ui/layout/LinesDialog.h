#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "core/layout/LayoutEditor.h"

namespace qb::ui {

// LINES: the line types a report line may take, one entry per type with its name (indented by
// its level, so shown in the fixed font), the first one preselected; OK or a double click
// chooses. The list of the field chooser serves (control 101, OK 1, Cancel 2) under the resource
// name LINES. Runs through the DialogRunner: the chosen type, nothing on Cancel. Fits the
// editor's LineTypeChooser.
std::optional<int> chooseLineType(const std::string& caption, const std::vector<qb::LineTypeChoice>& choices,
                                  QWidget* parent);

}  // namespace qb::ui
