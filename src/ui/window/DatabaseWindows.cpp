#include "ui/window/DatabaseWindows.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <limits>

#include "core/config/AccessLevel.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Links.h"
#include "core/database/Workspace.h"
#include "core/menus/MenuRules.h"
#include "core/platform/FileNames.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/Summary.h"
#include "ui/dialogs/DesignDialog.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/OpenFileDialog.h"
#include "ui/shell/ProgramSession.h"
#include "ui/shell/ProgressDialog.h"
#include "ui/window/DatabaseWindow.h"

namespace qb::ui {
namespace {

// The longest Database name: what a window keeps of the name it is given.
constexpr size_t kNameLength = 8;

int16_t clamp16(int v) {
  return static_cast<int16_t>(
      std::clamp(v, int(std::numeric_limits<int16_t>::min()), int(std::numeric_limits<int16_t>::max())));
}

std::string withSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// One folder however it was written (relative, with "..", through a link), to compare two.
QString folderKey(const std::string& directory) {
  const QString dir = QString::fromStdString(directory);
  const QString canonical = QFileInfo(dir).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(QDir(dir).absolutePath()) : canonical;
}

bool sameName(const std::string& a, const std::string& b) {
  return equalsIgnoringCase(a.substr(0, std::min(a.size(), kNameLength)),
                            b.substr(0, std::min(b.size(), kNameLength)));
}

QString capitalised(QString name) {
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return name;
}

// Shows the hourglass while a command opens windows.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

DatabaseWindows::DatabaseWindows(AppFrame& frame, Workspace& ws, ProgramSettings& settings)
    : m_frame(frame), m_ws(ws), m_settings(settings) {
  m_frame.setCommandHandler(cmd::SummaryMode, [this] { summaryCommand(); });
}

// Summary (203): the active window has taken the summary view; the summary is recalculated when
// the user wants it (over the records the filter passes while it is on), and the view shows the
// figures of the last calculation either way, a cancelled one included.
void DatabaseWindows::summaryCommand() {
  auto* window = dynamic_cast<DatabaseWindow*>(m_frame.activeChild());
  if (!window || !window->opened()) return;
  if (m_ws.prompter().ask("Recalculate Summary?", "Summary", PromptIcon::Question, true))
    recalculateSummary(*window, window->database().filterActive);
  else
    window->summaryCalculated();
}

bool DatabaseWindows::recalculateSummary(DatabaseWindow& window, bool withConditions) {
  Database& db = window.database();
  RecordFilter passes;
  if (withConditions) {
    passes = [this, a = db.databaseNumber](int32_t record) { return recordPasses(m_ws, a, record); };
  }
  const int result = ProgressDialog::runJob(
      JobOpening{JobKind::Summary}, QStringLiteral("Recalculating Summary"),
      [&db, &passes](ProgressDialog& host) { return calculateSummary(db, host, passes); }, &m_frame);
  window.summaryCalculated();
  return result == static_cast<int>(JobResult::Completed);
}

void DatabaseWindows::attach(ProgramSession& session) {
  m_frame.setCommandHandler(cmd::OpenDatabase, [this] { openDatabaseCommand(); });
  m_pendingSaved = session.loaded().windows;
  session.setWindowOpener([this](const WindowState& state) { return openSaved(state); });
  session.setWindowStateCollector([this](int& active) { return collectStates(active); });
  session.setDateSettingChangedHook([this] {
    for (DatabaseWindow* window : windows()) {
      if (Database* db = m_ws.database(window->databaseNumber()))
        db->dateFormatFlag = m_settings.usDates ? 1 : 0;
      window->update();
    }
  });
}

QString DatabaseWindows::databaseNameOf(const QString& path) {
  const QString file = QFileInfo(path).fileName();
  return capitalised(file.section(QLatin1Char('.'), 0, 0).left(79));
}

std::string DatabaseWindows::folderOf(const QString& path) {
  return withSlash(QFileInfo(path).absolutePath().toStdString());
}

void DatabaseWindows::openDatabaseCommand() {
  OpenFileDialog::Handlers handlers;
  handlers.onHelp = [](int topic) { HelpWindow::shared()->showTopic(topic); };
  const std::optional<QString> chosen =
      OpenFileDialog::choose(&m_frame, QStringLiteral("Open Database"), QStringLiteral("*.DSN"), true,
                             m_frame.accessLevel(), handlers);
  if (chosen) openPath(*chosen);
}

bool DatabaseWindows::openPath(const QString& path) {
  QString file = QFileInfo(path).absoluteFilePath();
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".dsn");
  const std::string directory = folderOf(file);
  const std::string existing =
      findExistingFile(directory, QFileInfo(file).fileName().toStdString(), m_ws.fileSystem());
  if (existing.empty()) {
    if (isGranted(m_frame.accessLevel(), Privilege::CreateDatabase))
      return designNewDatabase(directory, file);
    DialogRunner::message(&m_frame, QString::fromLatin1(kUnableToOpenDatabase), QStringLiteral("Error"),
                          PromptIcon::Information);
    return false;
  }
  WaitCursor wait;
  return openExisting(directory, databaseNameOf(file), WindowState{});
}

// A name that is no Database yet is one to design: the design dialog runs on a scratch record in
// slot 0 named by the file's stem (8 characters at most); nothing is made on disk until its OK
// writes the design, and the window that then opens the Database makes its empty files.
bool DatabaseWindows::designNewDatabase(const std::string& directory, const QString& file) {
  const QString stem = QFileInfo(file).fileName().section(QLatin1Char('.'), 0, 0).left(kNameLength);
  const std::string name = stem.toStdString();
  // A longer name cut to eight characters may name a Database that exists: that one is opened,
  // never designed over.
  if (!stem.isEmpty() && !findExistingFile(directory, name + ".dsn", m_ws.fileSystem()).empty()) {
    WaitCursor wait;
    return openExisting(directory, capitalised(stem), WindowState{});
  }
  if (stem.isEmpty() || m_ws.database(0)) {
    DialogRunner::message(&m_frame, QString::fromLatin1(kUnableToOpenDatabase), QStringLiteral("Error"),
                          PromptIcon::Information);
    return false;
  }
  m_ws.slot(0) = constructDatabase(m_ws, directory, name, 0, m_settings.usDates ? 1 : 0);
  const DesignOutcome outcome = runDesignDialog(m_ws, 0, m_settings.usDates, &m_frame);
  destroyDatabase(m_ws.slot(0));
  if (outcome == DesignOutcome::Cancelled) return false;
  WaitCursor wait;
  return openExisting(directory, capitalised(stem), WindowState{});
}

bool DatabaseWindows::openSaved(const WindowState& state) {
  auto pending = std::find_if(m_pendingSaved.begin(), m_pendingSaved.end(), [&](const WindowState& s) {
    return sameName(s.name, state.name) && folderKey(s.directory) == folderKey(state.directory);
  });
  if (pending != m_pendingSaved.end()) m_pendingSaved.erase(pending);
  return openExisting(withSlash(state.directory), capitalised(QString::fromStdString(state.name)), state);
}

bool DatabaseWindows::openExisting(const std::string& directory, const QString& name,
                                   const WindowState& state) {
  if (DatabaseWindow* shown = windowShowing(directory, name.toStdString())) {
    bringToFront(shown, state.height == 0);
    return true;
  }
  DatabaseWindow* window = makeWindow(directory, name, state);
  if (!window) return false;
  openLinkedAndRefresh(window);
  // A saved window keeps the show state it had, minimized too.
  bringToFront(window, false);
  return true;
}

DatabaseWindow* DatabaseWindows::makeWindow(const std::string& directory, const QString& name,
                                            const WindowState& state) {
  auto* window = new DatabaseWindow(m_frame, m_ws, m_settings, name, directory, name.toStdString(), state);
  if (!window->opened()) {
    // The window told why (the engine's message); a window without its Database is no window.
    delete window;
    return nullptr;
  }
  QMdiSubWindow* sub = m_frame.addChild(window, name);
  // A saved window comes back in its place; a fresh one fills the frame's client area.
  if (state.height > 0)
    sub->setGeometry(state.left, state.top, state.width, state.height);
  else
    sub->setGeometry(QRect(QPoint(0, 0), m_frame.mdiArea()->viewport()->size()));
  m_normalRects[sub] = sub->geometry();
  sub->installEventFilter(this);
  connect(sub, &QObject::destroyed, this, [this, sub] { m_normalRects.erase(sub); });
  // The window takes its saved show state (minimized, maximized) once it has its sub-window.
  window->showAsSubWindow(sub);
  // A fresh window shows the table; a saved one the view it had, which it has taken already.
  if (state.view != ViewKind::Form) m_frame.command(cmd::TableView);
  return window;
}

// Opens every Database the new one links to (and those they link to) in windows of their own,
// numbers the links of all open Databases by name, and lets every window show what the links
// reach. Slave windows do not follow while their masters are still being opened.
void DatabaseWindows::openLinkedAndRefresh(DatabaseWindow* opened) {
  const int number = opened->databaseNumber();
  const bool follow = m_settings.followLinksOption;
  m_settings.followLinksOption = false;
  resolveLinks(m_ws, number, [this](const std::string& directory, const std::string& name) {
    WindowState state;
    auto saved = std::find_if(m_pendingSaved.begin(), m_pendingSaved.end(), [&](const WindowState& s) {
      return sameName(s.name, name) && folderKey(s.directory) == folderKey(directory);
    });
    if (saved != m_pendingSaved.end()) {
      state = *saved;
      m_pendingSaved.erase(saved);
    }
    return makeWindow(withSlash(directory), capitalised(QString::fromStdString(name)), state) != nullptr;
  });
  m_settings.followLinksOption = follow;
  m_ws.activeDatabase = number;
  for (int n = 1; n <= Workspace::kMaxOpen; ++n) {
    Database* db = m_ws.database(n);
    if (db && db->currentRecord > 0) loadRecord(*db, db->currentRecord);
  }
  if (follow) followLinks(m_ws, number, false);
  for (DatabaseWindow* window : windows()) window->refreshAfterLinks();
}

void DatabaseWindows::bringToFront(DatabaseWindow* window, bool restoreMinimized) {
  QMdiSubWindow* sub = subWindowOf(window);
  if (!sub) return;
  if (restoreMinimized && sub->isMinimized()) sub->showNormal();
  m_frame.mdiArea()->setActiveSubWindow(sub);
  window->setFocus();
}

std::vector<DatabaseWindow*> DatabaseWindows::windows() const {
  std::vector<DatabaseWindow*> all;
  for (QMdiSubWindow* sub : m_frame.mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
    if (auto* window = qobject_cast<DatabaseWindow*>(sub->widget()); window && window->opened())
      all.push_back(window);
  }
  return all;
}

DatabaseWindow* DatabaseWindows::windowShowing(const std::string& directory, const std::string& name) const {
  const QString folder = folderKey(directory);
  for (DatabaseWindow* window : windows()) {
    if (sameName(window->name(), name) && folderKey(window->directory()) == folder) return window;
  }
  return nullptr;
}

QMdiSubWindow* DatabaseWindows::subWindowOf(const DatabaseWindow* window) const {
  for (QMdiSubWindow* sub : m_frame.mdiArea()->subWindowList()) {
    if (sub->widget() == window) return sub;
  }
  return nullptr;
}

std::vector<WindowState> DatabaseWindows::collectStates(int& active) const {
  std::vector<WindowState> states;
  active = -1;
  QMdiSubWindow* current = m_frame.currentSubWindow();
  for (DatabaseWindow* window : windows()) {
    QMdiSubWindow* sub = subWindowOf(window);
    WindowState state = window->windowState();
    auto normal = m_normalRects.find(sub);
    const QRect rect = normal != m_normalRects.end() ? normal->second : sub->geometry();
    state.left = clamp16(rect.left());
    state.top = clamp16(rect.top());
    state.width = clamp16(rect.width());
    state.height = clamp16(std::max(1, rect.height()));
    state.showState = sub->isMinimized()   ? WindowShow::Minimized
                      : sub->isMaximized() ? WindowShow::Maximized
                                           : WindowShow::Normal;
    if (sub == current) active = static_cast<int>(states.size());
    states.push_back(state);
  }
  return states;
}

bool DatabaseWindows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
    auto* sub = qobject_cast<QMdiSubWindow*>(watched);
    if (sub && !sub->isMinimized() && !sub->isMaximized()) m_normalRects[sub] = sub->geometry();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qb::ui
