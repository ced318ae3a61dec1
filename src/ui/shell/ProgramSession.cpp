/*
 * Carries one run of the program from reading its configuration to writing it back. load() fills
 * m_loaded, the state the other methods share: the access prompt reads its settings,
 * attachAndShow() places the frame from it, and saveAtEnd() writes the settings out again. It
 * therefore has to come first, then askAccessLevel(), whose result goes to attachAndShow(). That
 * call hands the frame callbacks for start-up, SETUP and program end, so the later steps run when
 * the frame calls them.
 */
#include "ui/shell/ProgramSession.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <algorithm>
#include <limits>

#include "core/config/SecurityCodes.h"
#include "core/menus/Hints.h"
#include "ui/settings/SecurityPrompt.h"
#include "ui/settings/SetupDialog.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/ConfigWriteMessage.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"

namespace qb::ui {
namespace {

// Saturates at the 16-bit limits: 40000 becomes 32767, where a bare cast would wrap to -25536.
int16_t clamp16(int v) {
  return static_cast<int16_t>(
      std::clamp(v, int(std::numeric_limits<int16_t>::min()), int(std::numeric_limits<int16_t>::max())));
}

// An empty directory becomes "/", and one that already ends in a slash is returned as it is.
std::string withSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// A saved main window must show at least this much of itself on the screen to be used.
constexpr int kMinimumVisibleWidth = 100;
constexpr int kMinimumVisibleHeight = 50;

}  // namespace

// With a 1920 pixel wide desktop, an 800 pixel wide window saved at left 1900 would show 20
// pixels, less than the 100 required, so the full screen is used.
MainWindowPlacement mainWindowPlacement(const std::optional<FrameState>& frame, const QRect& fullScreen,
                                        const QRect& desktop) {
  if (!frame || !frame->hasPosition()) return {fullScreen, false};
  const QRect saved(frame->left, frame->top, frame->width, frame->height);
  const QRect shown = saved.intersected(desktop);
  // The size must be tested as positive first, since a zero width would pass the next test with a
  // minimum of 0. A window smaller than the minimum has to be visible in full.
  const bool usable = saved.width() > 0 && saved.height() > 0 &&
                      shown.width() >= std::min(kMinimumVisibleWidth, saved.width()) &&
                      shown.height() >= std::min(kMinimumVisibleHeight, saved.height());
  // The maximized flag is kept even when the rectangle itself is rejected.
  return {usable ? saved : fullScreen, frame->maximized};
}

ProgramSession::ProgramSession(std::string startDirectory, CodeKeySource& keys)
    : m_file(withSlash(std::move(startDirectory)), keys) {}

void ProgramSession::load() {
  m_loaded = m_file.load();
  if (m_loaded.frame && !m_loaded.frame->currentDirectory.empty()) {
    QDir::setCurrent(QString::fromStdString(m_loaded.frame->currentDirectory));
  }
}

std::optional<AccessLevel> ProgramSession::askAccessLevel(QWidget* parent) {
  return askSecurityLevel(m_loaded.settings, parent);
}

// The callbacks hold this session and the frame by reference, so both must still exist when the
// frame calls them. They are installed before the frame is shown because the start-up hook belongs
// to its first paint.
void ProgramSession::attachAndShow(AppFrame& frame, AccessLevel level) {
  frame.setAccessLevel(level);
  frame.setProgramEndHook([this, &frame] { saveAtEnd(frame); });
  frame.setCommandHandler(cmd::ProgramSetup, [this, &frame, level] { runSetup(frame, level); });
  frame.setStartupHook([this, level] { restoreWindows(level); });
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect fullScreen = screen ? QRect(QPoint(0, 0), screen->size()) : QRect(0, 0, 640, 480);
  const QRect desktop = screen ? screen->virtualGeometry() : fullScreen;
  const MainWindowPlacement placement = mainWindowPlacement(m_loaded.frame, fullScreen, desktop);
  // Set before showMaximized() too, so that the window has a normal size to return to.
  frame.setGeometry(placement.rect);
  if (placement.maximized) {
    frame.showMaximized();
  } else {
    frame.show();
  }
}

// SETUP works on its own copy from qbs.cfg; after OK the program takes the settings back from the
// file. The file status read at start stays for the rewrite at exit.
void ProgramSession::runSetup(AppFrame& frame, AccessLevel level) {
  SetupDialog dialog(m_file, level, &frame);
  QObject::connect(&dialog, &SetupDialog::helpRequested, &dialog,
                   [](int topic) { HelpWindow::shared()->showTopic(topic); });
  if (DialogRunner::run(&dialog) != QDialog::Accepted) return;
  // Taken before the reload overwrites it, as the hook is called just for a real change.
  const bool usDatesBefore = m_loaded.settings.usDates;
  m_loaded.settings = m_file.load().settings;
  if (m_loaded.settings.usDates != usDatesBefore && m_onDateSettingChanged) m_onDateSettingChanged();
  if (QMdiSubWindow* active = frame.currentSubWindow()) active->widget()->setFocus();
}

// m_opener is looked up when the hook runs, so it may be set after attachAndShow(). A window that
// fails to open does not stop the ones after it.
void ProgramSession::restoreWindows(AccessLevel level) {
  const std::vector<WindowState> windows = windowsToRestore(m_loaded, level);
  if (!m_opener || windows.empty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool follow = m_loaded.settings.followLinksOption;
  m_loaded.settings.followLinksOption = false;  // linked windows follow once all are open
  for (const WindowState& w : windows) m_opener(w);
  m_loaded.settings.followLinksOption = follow;
  QApplication::restoreOverrideCursor();
}

void ProgramSession::saveAtEnd(AppFrame& frame) {
  FrameState state;
  // A maximized or minimized frame reports the geometry of that state, so the normal one is saved
  // instead.
  const QRect normal = frame.isMaximized() || frame.isMinimized() ? frame.normalGeometry() : frame.geometry();
  state.left = clamp16(normal.left());
  state.top = clamp16(normal.top());
  state.width = clamp16(normal.width());
  // A height of 0 means that no position was saved, hence at least 1.
  state.height = clamp16(std::max(1, normal.height()));
  state.currentDirectory = withSlash(QDir::currentPath().toStdString());
  state.maximized = frame.isMaximized();
  if (m_collector) {
    int active = -1;
    const std::vector<WindowState> windows = m_collector(active);
    m_lastWrite = m_file.saveAtProgramEnd(m_loaded.settings, state, windows, active);
  } else {
    const std::vector<WindowState>& windows = m_loaded.windows;
    // The active window is last in the list, so three windows give index 2.
    m_lastWrite = m_file.saveAtProgramEnd(m_loaded.settings, state, windows,
                                          windows.empty() ? -1 : static_cast<int>(windows.size()) - 1);
  }
  reportConfigWriteFailure(&frame, m_file.path(), m_lastWrite);
}

}  // namespace qb::ui
