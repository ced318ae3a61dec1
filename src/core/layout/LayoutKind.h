#pragma once

#include <cstdint>

namespace qb {

// What a DesignWindow designs. The numbers are those of the design modes (ProgramMode), which
// the menus and the status strip rely on.
enum class LayoutKind : uint8_t { None = 0, Label = 4, Report = 5, Form = 7 };

}  // namespace qb
