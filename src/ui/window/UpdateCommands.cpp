#include "ui/window/UpdateCommands.h"

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Links.h"
#include "core/database/SafetyCopy.h"
#include "core/database/Workspace.h"
#include "core/menus/MenuRules.h"
#include "ui/dialogs/ConditionsDialog.h"
#include "ui/dialogs/UpdateDialog.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/UiPrompter.h"
#include "ui/window/DatabaseWindow.h"
#include "ui/window/WindowRegistry.h"

namespace qb::ui {

UpdateCommands::UpdateCommands(AppFrame& frame, Workspace& ws) : QObject(&frame), m_frame(frame), m_ws(ws) {
  m_frame.setCommandHandler(cmd::GlobalUpdate, [this] { globalUpdateCommand(); });
  m_frame.setCommandHandler(cmd::UndoBulkChange, [this] { undoCommand(); });
}

// The window has left Edit mode (it remembers whether it was in it).
void UpdateCommands::globalUpdateCommand() {
  auto* window = dynamic_cast<DatabaseWindow*>(m_frame.activeChild());
  if (!window || !window->opened()) return;
  const int number = window->databaseNumber();
  if (runConditionsDialog(m_ws, number, QStringLiteral("Update Conditions"), m_frame.accessLevel(),
                          &m_frame) &&
      runUpdateDialog(m_ws, number, &m_frame)) {
    const Database& db = window->database();
    window->reload(db.currentIndex, db.currentRecord);
  }
  window->resumeEdit();
  m_frame.updateMenus();
}

// The window has left Edit mode, so the record being edited is on the disk before the question.
void UpdateCommands::undoCommand() {
  auto* window = dynamic_cast<DatabaseWindow*>(m_frame.activeChild());
  if (!window || !window->opened()) return;
  const int number = window->databaseNumber();
  Database& db = window->database();
  if (!hasSafetyCopy(db.directory, db.name, m_ws.fileSystem())) return;
  if (!DialogRunner::ask(&m_frame, fromStoredText(restoreQuestion(db.name)),
                         QString::fromLatin1(kUndoCaption), PromptIcon::Question, false))
    return;
  const Status restored = restoreSafetyCopy(m_ws, number);
  if (m_ws.database(number)) {
    // The reopened Database names its linked Databases by number anew; those not open stay
    // unlinked, as when it is opened.
    resolveLinks(m_ws, number, [](const std::string&, const std::string&) { return false; });
    m_ws.activeDatabase = number;
  }
  window->databaseReplaced();
  if (!restored)
    DialogRunner::message(
        &m_frame,
        QStringLiteral("Unable to restore the Database: %1.").arg(fromStoredText(restored.reason())),
        QStringLiteral("Error"), PromptIcon::Stop);
  m_frame.updateMenus();
}

}  // namespace qb::ui
