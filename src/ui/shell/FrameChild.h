#pragma once

#include "core/menus/Hints.h"
#include "core/menus/MenuRules.h"
#include "ui/shell/NavigationStep.h"

namespace qb::ui {

// What AppFrame needs of the windows in its client area (the DatabaseWindow and the DesignWindow).
// The widget put into a QMdiSubWindow implements it; AppFrame finds it through the active sub-window.
class FrameChild {
 public:
  virtual ~FrameChild() = default;

  // Every menu command and accelerator is offered to the active window first. Return true when the
  // window has finished with the command; false passes it on to AppFrame (typically after the window
  // did its own part first, such as leaving Edit mode and saving the record).
  virtual bool childCommand(int id) = 0;

  // A request from the NavigationButtons to move to the first, previous, next or last record, as
  // the keys Home, Up, Down and End would.
  virtual void navigationRequest(NavigationStep step) = 0;

  // Fills in the window's part of the snapshots the menu rules and the status strip work from: its
  // Database (indexes, records, filter, markers, links, lookup) or its design (layout kind, selection,
  // lines, caret). The frame's part (mode, view, access level, open window count) is already set.
  virtual void describe(MenuState& menu, StatusState& status) const = 0;

  // Asked before the window is closed by Close All or at program end; false keeps every window open.
  virtual bool queryClose() { return true; }

  // True for a DesignWindow; it does not count as a Database window for Tile.
  virtual bool isDesignWindow() const { return false; }
};

}  // namespace qb::ui
