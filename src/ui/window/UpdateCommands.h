#pragma once

#include <QObject>

namespace qb {
class Workspace;
}  // namespace qb

namespace qb::ui {

class AppFrame;

// The commands that change many records of the active Database at once and their undo:
// Global Update (308: the update conditions, then UPDATE; the window reloads and goes back to
// Edit mode when it was in it) and Undo Last Bulk Change (109: the safety copy taken before the
// last global update, removal, void or redesign is put back after the person agrees).
class UpdateCommands : public QObject {
  Q_OBJECT

 public:
  UpdateCommands(AppFrame& frame, Workspace& ws);

  void globalUpdateCommand();
  void undoCommand();

 private:
  AppFrame& m_frame;
  Workspace& m_ws;
};

}  // namespace qb::ui
