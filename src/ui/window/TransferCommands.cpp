/*
 * Runs a transfer as a chain of steps, each of which can end it: options dialog, file choice, file
 * check, creation of a target, conditions, then the job under a progress dialog. transferCommand
 * wraps the chain, so Edit mode and the menus are restored whichever step stopped it. Databases
 * are passed to the core functions by number, and the windows are reloaded from the workspace once
 * the job returns.
 */
#include "ui/window/TransferCommands.h"

#include <QFileInfo>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Workspace.h"
#include "core/menus/MenuRules.h"
#include "core/transfer/DatabaseTransfer.h"
#include "core/transfer/FileTransfer.h"
#include "ui/dialogs/ConditionsDialog.h"
#include "ui/dialogs/TransferDialog.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/OpenFileDialog.h"
#include "ui/shell/ProgressDialog.h"
#include "ui/shell/UiPrompter.h"
#include "ui/window/DatabaseWindow.h"
#include "ui/window/WindowRegistry.h"

namespace qb::ui {

TransferCommands::TransferCommands(AppFrame& frame, Workspace& ws)
    : QObject(&frame), m_frame(frame), m_ws(ws) {
  m_frame.setCommandHandler(cmd::TransferData, [this] { transferCommand(); });
}

// The window has left Edit mode (it remembers whether it was in it).
void TransferCommands::transferCommand() {
  // The cast gives null when no child is active or the active one is of another kind.
  auto* window = dynamic_cast<DatabaseWindow*>(m_frame.activeChild());
  if (!window || !window->opened()) return;
  transfer(*window);
  window->resumeEdit();
  m_frame.updateMenus();
}

// Shows the message and returns false whatever the person does; the callers here ignore the result
// and return themselves.
bool TransferCommands::refuse(const char* message) {
  DialogRunner::message(&m_frame, QString::fromLatin1(message), QString(), PromptIcon::Information);
  return false;
}

void TransferCommands::transfer(DatabaseWindow& window) {
  const int number = window.databaseNumber();
  Database& db = window.database();
  TransferDialogModel model(m_choices, transferDatabaseState(db));
  {
    // The inner scope destroys the dialog before the file dialog opens, while the model outlives
    // it and is read below.
    TransferDialog dialog(model, &m_frame);
    if (DialogRunner::run(&dialog) != QDialog::Accepted) return;
  }
  const TransferType type = model.type();
  const TransferFormat format = model.format();
  bool useConditions = model.useConditions();

  const TransferFileChoice choice = transferFileChoice(type, format);
  OpenFileDialog::Handlers handlers;
  handlers.onHelp = [](int topic) { HelpWindow::shared()->showTopic(topic); };
  const std::optional<QString> chosen =
      OpenFileDialog::choose(&m_frame, QString::fromLatin1(choice.title), QString::fromLatin1(choice.filter),
                             !choice.defaultExtension.empty(), m_frame.accessLevel(), handlers);
  if (!chosen) return;
  const std::string path = QFileInfo(*chosen).absoluteFilePath().toStdString();
  const TransferFileCheck check = checkTransferFile(db, type, path, m_ws.fileSystem());
  if (!check.ok()) {
    refuse(check.message);
    return;
  }
  // The target must exist before the job starts, since the job receives just its path.
  if (check.createTarget && !createTargetDatabase(m_ws, db, path)) {
    refuse(kUnableToCreateMessage);
    return;
  }
  // With a filter active the conditions dialog is skipped; otherwise it appears if conditions were
  // asked for, and cancelling it ends the transfer.
  if (db.filterActive) {
    useConditions = true;  // the filter's conditions are the Database's conditions
  } else if (useConditions &&
             !runConditionsDialog(m_ws, number, QString::fromLatin1(kTransferConditionsCaption),
                                  m_frame.accessLevel(), &m_frame)) {
    return;
  }

  // The cast relies on JobKind listing the transfer jobs in the order of TransferType, two places
  // further on: type value 0 becomes job kind 2. Reordering either enum breaks this.
  JobOpening opening{static_cast<JobKind>(static_cast<int>(type) + 2), static_cast<int>(format), 0,
                     QString()};
  const QString title = fromStoredText(transferJobTitle(type, db.name));
  Prompter& prompter = m_ws.prompter();
  int other = 0;
  ProgressDialog::runJob(
      opening, title,
      [&](ProgressDialog& host) {
        // Import takes no conditions, so useConditions has no effect on it. The default branch
        // serves the types that work between two Databases and is the one place that sets `other`.
        switch (type) {
          case TransferType::Import:
            return importFile(m_ws, number, path, format, host, prompter).result;
          case TransferType::Export:
            return exportFile(m_ws, number, path, format, useConditions, db.dateFormatFlag == 0, host,
                              prompter)
                .result;
          default: {
            const DatabaseTransferOutcome outcome =
                transferDatabases(m_ws, number, type, path, useConditions, host, prompter);
            other = outcome.otherDatabase;
            return outcome.result;
          }
        }
      },
      &m_frame);
  m_ws.activeDatabase = number;
  // The Database is looked up again by number instead of through `db`, and the reload is skipped
  // if it is no longer there.
  if (Database* current = m_ws.database(number)) window.reload(current->currentIndex, current->currentRecord);
  // After an import or export `other` is still 0, so no second window is looked for.
  if (DatabaseWindow* otherWindow = other != 0 ? windowOf(other) : nullptr)
    if (Database* shown = m_ws.database(other))
      otherWindow->reload(shown->currentIndex, shown->currentRecord);
}

}  // namespace qb::ui
