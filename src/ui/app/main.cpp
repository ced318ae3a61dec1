// qbs: the Quillbase desktop program.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <functional>

#include "core/config/CodeKeySource.h"
#include "core/database/Workspace.h"
#include "ui/layout/LayoutDesignCommands.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/KeyScript.h"
#include "ui/shell/ProgramSession.h"
#include "ui/shell/Resources.h"
#include "ui/shell/SingleInstance.h"
#include "ui/shell/UiPrompter.h"
#include "ui/window/DatabaseWindows.h"
#include "ui/window/DesignCommands.h"
#include "ui/window/FileCommands.h"
#include "ui/window/IndexCommands.h"
#include "ui/window/LocateCommands.h"
#include "ui/window/PrintCommands.h"
#include "ui/window/SearchWatch.h"
#include "ui/window/TransferCommands.h"
#include "ui/window/UpdateCommands.h"
#include "ui/window/ViewAccessibility.h"

namespace {

// SIGTERM and SIGINT end the program like closing its window, so qbs.cfg is still written.
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void closeOnSignals(qb::ui::AppFrame& frame) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &frame);
  QObject::connect(notifier, &QSocketNotifier::activated, &frame, [&frame] {
    char byte;
    [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &byte, 1);
    if (!frame.close())
      QApplication::quit();  // a window that refuses to close does not keep the program alive
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// Runs `open` once the saved windows have been reopened: they are reopened from a queued call
// that the frame's first paint posts, so `open` is queued behind it as soon as that paint is over.
void afterSavedWindows(qb::ui::AppFrame& frame, std::function<void()> open) {
  if (frame.startupPending()) {
    QTimer::singleShot(20, &frame, [&frame, open = std::move(open)]() mutable {
      afterSavedWindows(frame, std::move(open));
    });
    return;
  }
  QTimer::singleShot(0, &frame, std::move(open));
}

// QB_KEY_SCRIPT names a file of keystrokes (KeyScript) that is played into the program once it
// is up, after the saved windows and the path of the command line: the end-to-end checks drive
// the real program with it, without a display.
void playKeyScript(qb::ui::AppFrame& frame) {
  const QString path = qEnvironmentVariable("QB_KEY_SCRIPT");
  if (path.isEmpty()) return;
  auto* script = new qb::ui::KeyScript(qb::ui::KeyScript::readFile(path), &frame);
  if (script->errorLine() > 0) {
    qWarning("qbs: %s line %d is not a step of a key script", qPrintable(path), script->errorLine());
    return;
  }
  afterSavedWindows(frame, [script, &frame] { script->start(&frame); });
}

}  // namespace

int main(int argc, char** argv) {
  // 1. The toolkit, the fonts and the start directory (qbs.cfg lives there).
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quillcor"));
  QApplication::setApplicationName(QStringLiteral("Quillbase"));
  QApplication::setQuitOnLastWindowClosed(true);
  qb::ui::ensureResources();
  const std::string startDirectory = QDir::currentPath().toStdString();
  // `qbs PATH.dsn` opens that Database; a relative path is taken from the start directory
  // (reading qbs.cfg may move the process to the folder saved there).
  const QStringList arguments = QApplication::arguments();
  const QString pathToOpen =
      arguments.size() > 1 ? QFileInfo(QDir::current(), arguments.at(1)).absoluteFilePath() : QString();

  // 2. One running copy only. A later copy hands its path (or none) to the running one, which
  // opens it and comes to the front; only when that fails does it say that Quillbase is running.
  qb::ui::SingleInstance instance(QStringLiteral("quillbase"));
  if (!instance.tryBecomePrimary()) {
    if (instance.handOver(pathToOpen)) return 0;
    qb::ui::DialogRunner::message(nullptr, QStringLiteral("Quillbase is already running!"),
                                  QStringLiteral("Quillbase"), qb::PromptIcon::Information);
    return 0;
  }

  // 3. The main window and the settings from qbs.cfg.
  qb::ClockCodeKeySource keys;
  qb::ui::ProgramSession session(startDirectory, keys);
  session.load();
  // The engine's state for the whole run. It outlives the frame: each Database window closes its
  // Database when it is destroyed, at the latest with the frame.
  qb::ui::UiPrompter prompter;
  qb::Workspace workspace(prompter, qb::Workspace::pageSlotsFor(qb::Workspace::pageCacheMiB()));
  qb::ui::AppFrame frame;
  // The filter of a Database window (a saved one comes back with it) steps through the condition
  // search, which Esc interrupts.
  qb::ui::SearchWatch searchWatch(frame, workspace);
  qb::ui::installViewAccessibility();
  qb::ui::DatabaseWindows databases(frame, workspace, session.settings());
  databases.attach(session);
  qb::ui::DesignCommands designCommands(frame, workspace, session.settings());
  qb::ui::IndexCommands indexCommands(frame, workspace, session.settings());
  qb::ui::UpdateCommands updateCommands(frame, workspace);
  qb::ui::LocateCommands locate(frame, workspace, databases, searchWatch);
  qb::ui::PrintCommands printCommands(frame, workspace, databases, session.settings());
  qb::ui::TransferCommands transferCommands(frame, workspace);
  qb::ui::FileCommands fileCommands(workspace);
  new qb::ui::LayoutDesignCommands(frame, workspace, session.settings());  // owned by the frame

  // 4. Before the window shows, the security code sets the access level for the whole run.
  const std::optional<qb::AccessLevel> level = session.askAccessLevel();
  if (!level) return 0;

  // 5.-6. Shown (maximized when it was at exit); the first paint restores the saved file status.
  session.attachAndShow(frame, *level);
  closeOnSignals(frame);
  if (!pathToOpen.isEmpty() && canOpenDatabases(*level))
    afterSavedWindows(frame, [&databases, pathToOpen] { databases.openPath(pathToOpen); });
  QObject::connect(&instance, &qb::ui::SingleInstance::pathReceived, &frame,
                   [&frame, &databases, level = *level](const QString& path) {
                     if (frame.isMinimized()) frame.showNormal();
                     frame.raise();
                     frame.activateWindow();
                     // Not while a dialog or a design has the program's attention: the path would
                     // open behind it.
                     if (path.isEmpty() || !canOpenDatabases(level) || !isBrowsing(frame.mode()) ||
                         QApplication::activeModalWidget())
                       return;
                     databases.openPath(path);
                   });
  playKeyScript(frame);

  // 7. The message loop until the frame closes.
  return app.exec();
}
