#pragma once

#include <cstdint>

namespace qb {

// What is being designed: a label, report or form layout in a DesignWindow, or the table of a
// Database window (whose field chooser offers no special items). The numbers are those of the
// design modes (ProgramMode), which the menus and the status strip rely on.
enum class LayoutKind : uint8_t { None = 0, Label = 4, Report = 5, Table = 6, Form = 7 };

}  // namespace qb
