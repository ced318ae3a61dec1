#pragma once

#include <QObject>
#include <QString>

#include "core/transfer/TransferDialogModel.h"

namespace qb {
class Workspace;
}  // namespace qb

namespace qb::ui {

class AppFrame;
class DatabaseWindow;

// Transfer Data (309) on the active Database: the TRANSFER dialog (its choices kept for the
// program's run), the file chosen in the Open File dialog and checked, the new Database made for
// Copy out and Move, the transfer conditions when asked for, and the job in the progress dialog.
// Afterwards the window (and the other Database's window) shows the records again, and goes
// back to Edit mode when it was in it.
class TransferCommands : public QObject {
  Q_OBJECT

 public:
  TransferCommands(AppFrame& frame, Workspace& ws);

  void transferCommand();
  const TransferChoices& choices() const { return m_choices; }

 private:
  void transfer(DatabaseWindow& window);
  bool refuse(const char* message);

  AppFrame& m_frame;
  Workspace& m_ws;
  TransferChoices m_choices;
};

}  // namespace qb::ui
