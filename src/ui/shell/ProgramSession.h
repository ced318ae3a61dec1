#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/config/AccessLevel.h"
#include "core/config/CodeKeySource.h"
#include "core/config/ConfigFile.h"

class QWidget;

namespace qb::ui {

class AppFrame;

// Where the main window starts.
struct MainWindowPlacement {
  QRect rect;
  bool maximized = false;
};

// The saved rectangle when one was saved (height not 0) and enough of it lies on the screens
// (`desktop`, all of them together) to be seen and grabbed; otherwise `fullScreen`, the whole
// screen from 0, 0. Maximized only with a saved rectangle. A damaged qbs.cfg, or screens that
// have since become smaller, must not leave the main window where nobody can see it.
MainWindowPlacement mainWindowPlacement(const std::optional<FrameState>& frame, const QRect& fullScreen,
                                        const QRect& desktop);

// The program's run around AppFrame: qbs.cfg of the start directory read at start, the security
// prompt, the main window's saved place, and the rewrite of qbs.cfg at program end.
class ProgramSession {
 public:
  // `keys` must outlive the session.
  ProgramSession(std::string startDirectory, CodeKeySource& keys);

  // Reads qbs.cfg: the settings and, when kept, the saved main window. When the saved current
  // directory still exists the process moves there.
  void load();
  const LoadedConfig& loaded() const { return m_loaded; }
  ProgramSettings& settings() { return m_loaded.settings; }

  // The security prompt: Security without a Security code list, otherwise the level of the code
  // typed. Nothing when the person cancels (the program then ends without saving anything).
  std::optional<AccessLevel> askAccessLevel(QWidget* parent = nullptr);

  // Gives the frame the access level, its saved rectangle (or the whole screen when none was saved),
  // the SETUP command (Quillbase Setup) and the program-end hook that rewrites qbs.cfg; shows it,
  // maximized when it was at exit.
  void attachAndShow(AppFrame& frame, AccessLevel level);

  // The Database windows' part of the saved file status. `opener` reopens one saved window exactly
  // as Open Database does (false when its Database cannot be opened); it is called on the frame's
  // first paint for each saved window in file order, the active one last, unless the access level
  // is 0. `collector` gives the states of the open Database windows at exit and the index of the
  // active one (-1 for none). Without a collector the windows read at start are written back as
  // they were, so that a run that could not reopen them does not forget them.
  void setWindowOpener(std::function<bool(const WindowState&)> opener) { m_opener = std::move(opener); }
  void setWindowStateCollector(std::function<std::vector<WindowState>(int& active)> collector) {
    m_collector = std::move(collector);
  }

  // Called when SETUP changed the date setting: every open Database takes the new setting and its
  // window is repainted (attached by the Database windows).
  void setDateSettingChangedHook(std::function<void()> hook) { m_onDateSettingChanged = std::move(hook); }

  // The outcome of the last write of qbs.cfg (a failure was shown when it happened).
  const ConfigWriteStatus& lastWrite() const { return m_lastWrite; }

 private:
  void saveAtEnd(AppFrame& frame);
  void runSetup(AppFrame& frame, AccessLevel level);
  void restoreWindows(AccessLevel level);

  ConfigFile m_file;
  LoadedConfig m_loaded;
  ConfigWriteStatus m_lastWrite;
  std::function<void()> m_onDateSettingChanged;
  std::function<bool(const WindowState&)> m_opener;
  std::function<std::vector<WindowState>(int&)> m_collector;
};

}  // namespace qb::ui
