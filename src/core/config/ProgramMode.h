#pragma once

#include <cstdint>

#include "core/layout/LayoutKind.h"

namespace qb {

// The program-wide mode: it decides which menu the frame shows. The numbers are also the help
// topics of the modes from Summary on.
enum class ProgramMode : uint8_t {
  View = 1,
  Edit = 2,
  Summary = 3,
  LabelDesign = 4,
  ReportDesign = 5,
  TableDesign = 6,
  FormDesign = 7,
};

// How a Database window shows its Database. The numbers are stored in qbs.cfg's window states,
// where 0 stands for a window that saved none.
enum class ViewKind : uint8_t { None = 0, Table = 1, Form = 2, Summary = 3 };

// View and Edit: the modes in which records are browsed, searched and navigated.
constexpr bool isBrowsing(ProgramMode mode) { return mode == ProgramMode::View || mode == ProgramMode::Edit; }

// The modes in which a DesignWindow is active (label, report or form design).
constexpr bool isLayoutDesign(ProgramMode mode) {
  return mode == ProgramMode::LabelDesign || mode == ProgramMode::ReportDesign ||
         mode == ProgramMode::FormDesign;
}

// The design mode of `kind` (None gives View: no design).
constexpr ProgramMode designModeOf(LayoutKind kind) {
  switch (kind) {
    case LayoutKind::Label:
      return ProgramMode::LabelDesign;
    case LayoutKind::Report:
      return ProgramMode::ReportDesign;
    case LayoutKind::Table:
      return ProgramMode::TableDesign;
    case LayoutKind::Form:
      return ProgramMode::FormDesign;
    case LayoutKind::None:
      break;
  }
  return ProgramMode::View;
}

}  // namespace qb
