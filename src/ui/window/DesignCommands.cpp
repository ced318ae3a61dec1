#include "ui/window/DesignCommands.h"

#include <algorithm>

#include "core/config/ProgramSettings.h"
#include "core/database/Workspace.h"
#include "core/menus/MenuRules.h"
#include "ui/dialogs/DesignDialog.h"
#include "ui/shell/AppFrame.h"
#include "ui/window/DatabaseWindow.h"

namespace qb::ui {

DesignCommands::DesignCommands(AppFrame& frame, Workspace& ws, const ProgramSettings& settings)
    : m_frame(frame), m_ws(ws), m_settings(settings) {
  m_frame.setCommandHandler(cmd::DesignDatabase, [this] { designDatabaseCommand(); });
}

void DesignCommands::designDatabaseCommand() {
  auto* window = dynamic_cast<DatabaseWindow*>(m_frame.activeChild());
  if (!window || !window->opened()) return;
  const int slot = window->databaseNumber();
  const Database* before = m_ws.database(slot);
  // Links name fields by number: the command is offered only while none is in use.
  if (!before || std::any_of(before->links.begin(), before->links.end(),
                             [](const LinkDef& link) { return link.masterField != 0; }))
    return;
  // A redesign closes the window's Database record and opens a new one; until the window has
  // taken it, the window must not draw from the old record.
  window->setUpdatesEnabled(false);
  const DesignOutcome outcome = runDesignDialog(m_ws, slot, m_settings.usDates, &m_frame);
  window->setUpdatesEnabled(true);
  if (outcome == DesignOutcome::Reopened)
    window->databaseReplaced();
  else if (outcome == DesignOutcome::Saved)
    window->designChanged();
  m_frame.updateMenus();
}

}  // namespace qb::ui
