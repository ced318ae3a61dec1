#include "ui/window/IndexCommands.h"

#include <QApplication>
#include <QScopeGuard>

#include "core/config/AccessLevel.h"
#include "core/config/ProgramSettings.h"
#include "core/database/Database.h"
#include "core/database/IndexDesign.h"
#include "core/database/LinkDesign.h"
#include "core/database/Links.h"
#include "core/database/Reindex.h"
#include "core/database/Restructure.h"
#include "core/database/Workspace.h"
#include "core/menus/MenuRules.h"
#include "ui/dialogs/IndexDesignDialog.h"
#include "ui/dialogs/IndexDialog.h"
#include "ui/dialogs/LinksDialog.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/ProgressDialog.h"
#include "ui/shell/UiPrompter.h"
#include "ui/window/DatabaseWindow.h"
#include "ui/window/WindowRegistry.h"

namespace qb::ui {

namespace {

// The hourglass for the span of a step that shows no dialog of its own.
auto waitCursor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

QString titled(const char* text, const std::string& name, int limit) {
  return (QString::fromLatin1(text) + fromStoredText(name)).left(limit);
}

}  // namespace

IndexCommands::IndexCommands(AppFrame& frame, Workspace& ws, ProgramSettings& settings)
    : m_frame(frame), m_ws(ws), m_settings(settings) {
  frame.setCommandHandler(cmd::SelectIndex, [this] { selectIndex(); });
  frame.setCommandHandler(cmd::DesignIndex, [this] { designIndex(); });
  frame.setCommandHandler(cmd::DesignLinks, [this] { designLinks(); });
  frame.setCommandHandler(cmd::Reindex, [this] { reindexAll(); });
  frame.setCommandHandler(cmd::VoidDatabase, [this] { voidActive(); });
}

DatabaseWindow* IndexCommands::activeWindow() const {
  auto* window = dynamic_cast<DatabaseWindow*>(m_frame.activeChild());
  return window && window->opened() ? window : nullptr;
}

bool IndexCommands::manageIndexes() const {
  return isGranted(m_frame.accessLevel(), Privilege::IndexManagement);
}

bool IndexCommands::chooseIndex(DatabaseWindow& window, bool designMode, int& chosen, bool& created) {
  IndexDialog dialog(window.database(), designMode, manageIndexes(), &m_frame);
  const int result = DialogRunner::run(&dialog);
  chosen = dialog.designIndex();
  created = result == IndexDialog::kCreated;
  if (result == IndexDialog::kRenameIndex) renameIndexOf(window, chosen);
  if (result == IndexDialog::kDeleteIndex) deleteIndexOf(window, chosen);
  return result == QDialog::Accepted || created;
}

// Select Index (103): the window shows the chosen index's order at its current record.
void IndexCommands::selectIndex() {
  DatabaseWindow* window = activeWindow();
  if (!window) return;
  int chosen = 0;
  bool created = false;
  if (chooseIndex(*window, false, chosen, created)) window->reload(chosen, window->database().currentRecord);
  m_frame.updateMenus();
  m_frame.redrawStatus();
}

// Design Index (2042): the index chosen or just made is designed, then built alone when its key
// fields were written or it is new (its file is still empty), and the window shows its order.
void IndexCommands::designIndex() {
  DatabaseWindow* window = activeWindow();
  if (!window) return;
  int n = 0;
  bool created = false;
  if (chooseIndex(*window, true, n, created)) {
    Database& db = window->database();
    const std::string name = db.index(n).name;
    IndexDesignDialog design(db, n, titled("Designing Index:  ", name, 26), &m_frame);
    if (DialogRunner::run(&design) == QDialog::Accepted || created)
      rebuild(*window, n, n, titled("Building Index:  ", name, 25));
    window->reload(n, db.currentRecord);
  }
  m_frame.updateMenus();
  m_frame.redrawStatus();
}

void IndexCommands::rebuild(DatabaseWindow& window, int first, int last, const QString& title) {
  Database& db = window.database();
  JobOpening opening{JobKind::Reindex, first, last, fromStoredText(db.index(first).name)};
  ProgressDialog::runJob(
      opening, title, [&db, first, last](ProgressDialog& host) { return reindex(db, first, last, host); },
      &m_frame);
}

void IndexCommands::renameIndexOf(DatabaseWindow& window, int n) {
  Database& db = window.database();
  if (n < 1 || n > db.indexCount()) return;
  if (renameIndex(db, n) && n == db.currentIndex) m_frame.redrawStatus();
}

void IndexCommands::deleteIndexOf(DatabaseWindow& window, int n) {
  Database& db = window.database();
  const int current = db.currentIndex;
  bool deleted = false;
  {
    auto restore = waitCursor();
    deleted = deleteIndex(db, n);
  }
  if (deleted && (db.currentIndex != current || n == current))
    window.reload(db.currentIndex, db.currentRecord);
}

// Design Links (2047): the links of the active Database are edited, mirrored into the
// Databases they name and followed; every window shows what they reach now.
void IndexCommands::designLinks() {
  DatabaseWindow* window = activeWindow();
  if (!window) return;
  const int active = window->databaseNumber();
  if (LinksDialog::run(m_ws, active, &m_frame) != QDialog::Accepted) return;
  bool written = false;
  {
    auto restore = waitCursor();
    written = applyLinkDesign(m_ws, active);
    if (m_settings.followLinksOption) followLinks(m_ws, active, false);
    for (int n = 1; n <= Workspace::kMaxOpen; ++n)
      if (DatabaseWindow* shown = windowOf(n)) shown->refreshAfterLinks();
  }
  if (!written)
    DialogRunner::message(&m_frame, QString::fromLatin1(kUnableToSaveDesign), QStringLiteral("Error"),
                          PromptIcon::Information);
  m_frame.updateMenus();
}

// Reindex (104): the window has left Edit mode; every index is rebuilt after the question.
void IndexCommands::reindexAll() {
  DatabaseWindow* window = activeWindow();
  if (!window) return;
  Database& db = window->database();
  if (!DialogRunner::ask(&m_frame, QStringLiteral("Rebuild all Indices for the active Database?"),
                         QStringLiteral("Reindexing"), PromptIcon::Question, false))
    return;
  rebuild(*window, 1, db.indexCount(), titled("Reindexing Database:  ", db.name, 30));
  window->reload(db.currentIndex, db.currentRecord);
  m_frame.updateMenus();
}

// Void Database (310): a record being edited is saved first; after the question the Database is
// emptied and the window shows its index from the start.
void IndexCommands::voidActive() {
  DatabaseWindow* window = activeWindow();
  if (!window) return;
  if (window->state() == DatabaseWindow::Edit) m_frame.command(cmd::ViewMode);
  if (voidDatabase(m_ws, window->databaseNumber())) {
    window->designChanged();
    window->reload(window->database().currentIndex, 0);
  }
  m_frame.updateMenus();
  m_frame.redrawStatus();
}

}  // namespace qb::ui
