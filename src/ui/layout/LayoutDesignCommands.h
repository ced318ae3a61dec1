#pragma once

#include <QObject>
#include <QString>

#include "core/layout/LayoutKind.h"

namespace qb {
struct Layout;
struct ProgramSettings;
class Workspace;
}  // namespace qb

namespace qb::ui {

class AppFrame;
class DesignWindow;

// Mode > Design > Labels, Report and Form (2043, 2044, 2046): the layout designer for a label or
// report file chosen in the Open File dialog (a new name starts from the program's label or
// report defaults), or for the form of the active Database. The window's own commands (Save,
// Abort, the field and line commands, Options, Print) are the DesignWindow's.
class LayoutDesignCommands : public QObject {
  Q_OBJECT
 public:
  // `frame`, `ws` and `settings` must outlive this object, which the frame owns.
  LayoutDesignCommands(AppFrame& frame, Workspace& ws, const ProgramSettings& settings);

  void designLayoutCommand(qb::LayoutKind kind);
  void designFormCommand();

 private:
  DesignWindow* openDesigner(int database, const qb::Layout& layout, const QString& path,
                             const QString& caption);

  AppFrame& m_frame;
  Workspace& m_ws;
  const ProgramSettings& m_settings;
};

}  // namespace qb::ui
