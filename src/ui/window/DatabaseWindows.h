#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "core/config/ConfigFile.h"
#include "core/config/ProgramSettings.h"

class QMdiSubWindow;

namespace qb {
class Workspace;
}

namespace qb::ui {

class AppFrame;
class DatabaseWindow;
class ProgramSession;

// The program's Database windows: Open Database (101), the window of each linked Database,
// one window per Database (a Database shown already is brought to the front instead), and the
// windows' part of the saved file status in qbs.cfg.
//
// The Workspace, and the ProgramSettings whose date setting and follow-links option the windows
// read, belong to the program (main): they must outlive the frame, because every window closes
// its Database when it is destroyed, which may be as late as the frame's own destruction. This
// object only finds, makes and describes windows; closing goes through the frame (Close Database,
// Close All, Exit), each window's destruction closing its Database.
class DatabaseWindows : public QObject {
  Q_OBJECT

 public:
  // `frame`, `ws` and `settings` must outlive this object.
  DatabaseWindows(AppFrame& frame, Workspace& ws, ProgramSettings& settings);

  // Open Database (101) on the frame, and the saved windows: reopened at start from qbs.cfg
  // (`session.loaded()`) and collected at program end.
  void attach(ProgramSession& session);

  // Open Database: the Open File dialog on "*.DSN" captioned "Open Database", then openPath.
  void openDatabaseCommand();
  // Summary (203): asks "Recalculate Summary?" and on Yes recalculates (with the conditions while
  // the filter is on); the summary view shows the figures either way.
  void summaryCommand();
  // Recalculates the summary of the window's Database in the progress dialog, over the records
  // that pass its conditions or over all, and shows the figures (a cancelled run's too).
  // True when the calculation ran to its end.
  bool recalculateSummary(DatabaseWindow& window, bool withConditions);
  // Opens the Database PATH (its .dsn file; found ignoring letter case) as Open Database does
  // after its dialog: a Database that a window shows already is brought to the front; a new
  // window shows it, its linked Databases in windows of their own. A file that does not exist
  // is a new Database to design from AccessLevel Design up (the database design dialog on a
  // scratch record; its OK writes the design and a window opens it), otherwise "Unable to open
  // this Database.". True when a window shows the Database afterwards.
  bool openPath(const QString& path);
  // Reopens one saved window in its place and on its records; false when its Database cannot be
  // opened (its message was shown).
  bool openSaved(const WindowState& state);
  // The windows' states for qbs.cfg: every Database window in the order they were made, each with
  // its sub-window's last normal rectangle and show state; `active` is the index of the active
  // one (-1: none).
  std::vector<WindowState> collectStates(int& active) const;

  // The open Database windows, oldest first.
  std::vector<DatabaseWindow*> windows() const;
  // The window of the Database `name` (ignoring letter case) in `directory`, or null.
  DatabaseWindow* windowShowing(const std::string& directory, const std::string& name) const;
  // The sub-window holding `window`.
  QMdiSubWindow* subWindowOf(const DatabaseWindow* window) const;

  // The name a file gives its Database and window: the file name up to its first ".", first
  // character in capitals ("cards.dsn" -> "Cards").
  static QString databaseNameOf(const QString& path);
  // The folder part of a path, ending in "/".
  static std::string folderOf(const QString& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DatabaseWindow* makeWindow(const std::string& directory, const QString& name, const WindowState& state);
  bool openExisting(const std::string& directory, const QString& name, const WindowState& state);
  void openLinkedAndRefresh(DatabaseWindow* opened);
  // The design of a new Database named by the file `file` (which does not exist) in `directory`.
  bool designNewDatabase(const std::string& directory, const QString& file);
  // Activates the window and gives it the focus; a minimized one is restored when asked.
  void bringToFront(DatabaseWindow* window, bool restoreMinimized);

  AppFrame& m_frame;
  Workspace& m_ws;
  ProgramSettings& m_settings;
  // The saved windows not reopened yet: a linked Database among them opens with its own state.
  std::vector<WindowState> m_pendingSaved;
  // The last rectangle of each sub-window while it was neither minimized nor maximized.
  std::map<const QObject*, QRect> m_normalRects;
};

}  // namespace qb::ui
