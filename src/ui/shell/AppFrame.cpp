/*
 * Builds the main window around an MDI area and carries commands to whoever handles them. Menu
 * items and table keys, the latter caught by an application-wide event filter, end in command(),
 * which honours a pending help request, then offers the id to the active child window, and last
 * runs the frame's own action or an attached handler. The mode, view kind and access level are
 * kept here; the menus, status strip and navigation buttons are derived from them and from the
 * active child, so they must be refreshed after such a change.
 */
#include "ui/shell/AppFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "ui/shell/AboutDialog.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/FrameChild.h"
#include "ui/shell/FrameClient.h"
#include "ui/shell/FrameMetrics.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/NavigationButton.h"
#include "ui/shell/Resources.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {
namespace {

// Set on a popup's menuAction(), because showMenuHint() receives only the action and needs the
// popup's id to look up its hint.
constexpr const char* kPopupIdProperty = "qbPopupId";
constexpr const char* kFrameMenuProperty = "qbFrameMenu";  // a menu whose entries show hints
constexpr int kNoCommand = 0;

// Commands whose work belongs to other parts of the program (dialogs, designers, printing,
// searching, transfer). The frame routes them to an attached handler.
const std::vector<int> kHandledElsewhere = {
    cmd::OpenDatabase,   cmd::SelectIndex, cmd::Reindex,           cmd::PrintDesign,  cmd::PrintSummary,
    cmd::PrintLabels,    cmd::PrintReport, cmd::PrintTable,        cmd::PrintForm,    cmd::PrinterSetup,
    cmd::ProgramSetup,   cmd::SummaryMode, cmd::DesignDatabase,    cmd::DesignIndex,  cmd::DesignLabels,
    cmd::DesignReport,   cmd::DesignForm,  cmd::DesignLinks,       cmd::GlobalUpdate, cmd::TransferData,
    cmd::VoidDatabase,   cmd::QuickSearch, cmd::ConditionalSearch, cmd::SearchNext,   cmd::SearchPrevious,
    cmd::SetFilter,      cmd::UnsetFilter, cmd::MarkRecord,        cmd::GoToMarker,   cmd::SummaryConditions,
    cmd::UndoBulkChange,
};

// Tests a range, so it depends on the numeric order of the ids: a command numbered between
// QuickSearch and GoToMarker is treated as a search too.
bool isLocateCommand(int id) { return id >= cmd::QuickSearch && id <= cmd::GoToMarker; }

// The text of a command on the menus without its mnemonic and key parts ("Open Database").
QString plainMenuText(int id) {
  for (const MenuDef& m : menuTable()) {
    for (const MenuEntry& e : m.entries) {
      if (e.kind != EntryKind::Item || e.id != id) continue;
      // The key part is cut first, since the dots end the text only once it is gone:
      // "&Find...\tF5" becomes "&Find...", then "Find...", then "Find".
      QString text = QString::fromLatin1(e.text).section(QLatin1Char('\t'), 0, 0);
      text.remove(QLatin1Char('&'));
      if (text.endsWith(QLatin1String("..."))) text.chop(3);
      return text;
    }
  }
  // Reached for an id that no menu item carries, for example a command that exists only as a key.
  return QStringLiteral("Command %1").arg(id);
}

// The system menu's entries by their text, for their hints.
int systemCommandOf(const QString& text) {
  // Compares with the English captions after removing mnemonic and key, so "&Close\tCtrl+F4" is
  // matched as "Close". A caption that matches none gives kNoCommand, and watchSystemMenu() then
  // leaves that entry untagged.
  QString plain = text;
  plain.remove(QLatin1Char('&'));
  plain = plain.section(QLatin1Char('\t'), 0, 0).trimmed();
  if (plain == QLatin1String("Restore")) return syscmd::Restore;
  if (plain == QLatin1String("Move")) return syscmd::Move;
  if (plain == QLatin1String("Size")) return syscmd::Size;
  if (plain == QLatin1String("Minimize")) return syscmd::Minimize;
  if (plain == QLatin1String("Maximize")) return syscmd::Maximize;
  if (plain == QLatin1String("Close")) return syscmd::Close;
  return kNoCommand;
}

}  // namespace

AppFrame::AppFrame(QWidget* parent) : QMainWindow(parent) {
  ensureResources();
  setObjectName(QStringLiteral("AppFrame"));
  setWindowTitle(QStringLiteral("Quillbase"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/quillbase.png")));

  const FrameMetrics metrics = FrameMetrics::current();
  for (NavigationStep step :
       {NavigationStep::First, NavigationStep::Previous, NavigationStep::Next, NavigationStep::Last}) {
    auto* button = new NavigationButton(step, this);
    // The step's enum value is the index, so the four values must fit the array whatever order the
    // loop creates them in.
    m_buttons[static_cast<int>(step)] = button;
    button->resize(48, metrics.systemLineHeight + 2);
    // A click goes to the active window as a request for its step.
    connect(button, &QPushButton::clicked, this, [this, step] {
      if (FrameChild* child = activeChild()) child->navigationRequest(step);
      // The click may have moved the focus to the button; this hands it back to the window's
      // content so that typing continues there.
      if (QMdiSubWindow* w = currentSubWindow()) w->widget()->setFocus();
    });
    // A repeated step only navigates; the focus is left alone while the button is held.
    connect(button, &NavigationButton::repeatStep, this, [this](NavigationStep repeated) {
      if (FrameChild* child = activeChild()) child->navigationRequest(repeated);
    });
  }
  m_mdi = new FrameMdiArea(this, this);
  // The client takes the MDI area and the buttons, so both have to exist by now. Status functions
  // that can run earlier test m_client for null.
  m_client = new FrameClient(this, m_mdi, m_buttons, metrics.systemLineHeight);
  setCentralWidget(m_client);
  connect(m_mdi, &QMdiArea::subWindowActivated, this, &AppFrame::onSubWindowActivated);

  // The order matters: updateMenus() picks from the bars and actions that buildMenus() creates,
  // and the minimum size depends on the height of the filled menu bar.
  buildMenus();
  buildAccelerators();
  updateMenus();
  updateMinimumSize();
  redrawStatus();
}

AppFrame::~AppFrame() {
  // The filter sees events of the whole application, so it has to go before the members it reads,
  // such as m_keys and m_choice.
  qApp->removeEventFilter(this);
  // The child windows go after this object's members: nothing they report may reach it any more.
  disconnect(m_mdi, nullptr, this, nullptr);
  for (QMdiSubWindow* w : m_mdi->subWindowList()) {
    disconnect(w, nullptr, this, nullptr);
    if (QMenu* menu = w->systemMenu()) disconnect(menu, nullptr, this, nullptr);
  }
  for (auto& [menu, actions] : m_actions) {
    for (auto& [id, action] : actions) {
      if (action->menu()) disconnect(action->menu(), nullptr, this, nullptr);
    }
  }
  disconnect(menuBar(), nullptr, this, nullptr);
  HelpWindow::quit();
}

// --- Menus -------------------------------------------------------------------------------------

void AppFrame::buildMenus() {
  // The table is a flat list in which Popup opens a level and End closes it; `open` is the stack
  // of popups not yet closed. Popup A, Item 1, Popup B, Item 2, End, End puts B inside A after
  // item 1. Each Popup needs its own End, as pop_back() on an empty stack is undefined.
  for (const MenuDef& def : menuTable()) {
    std::vector<QMenu*> open;
    auto& topLevel = m_menuBars[def.id];
    auto& actions = m_actions[def.id];
    for (const MenuEntry& e : def.entries) {
      switch (e.kind) {
        case EntryKind::Popup: {
          auto* menu = new QMenu(QString::fromLatin1(e.text), this);
          menu->setObjectName(QStringLiteral("%1_popup%2").arg(QString::fromLatin1(def.name)).arg(e.id));
          menu->menuAction()->setProperty(kPopupIdProperty, e.id);
          watchMenu(menu);
          // With no popup open the entry belongs on the bar itself. It is only recorded here, and
          // updateMenus() puts it on the bar when this menu is chosen.
          if (open.empty()) {
            topLevel.push_back(menu->menuAction());
          } else {
            open.back()->addMenu(menu);
          }
          // Popups and items share one map per menu, so their ids must not collide within a menu:
          // the later entry would replace the earlier, and updateMenus() would no longer enable or
          // grey the lost one.
          actions[e.id] = menu->menuAction();
          if (def.id == MenuId::Long && e.id == popup::Window) m_windowMenu = menu;
          open.push_back(menu);
          break;
        }
        case EntryKind::End:
          open.pop_back();
          break;
        case EntryKind::Separator:
          if (!open.empty()) open.back()->addSeparator();
          break;
        case EntryKind::Item: {
          auto* action = new QAction(QString::fromLatin1(e.text), this);
          action->setData(e.id);
          action->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(def.name)).arg(e.id));
          // Only these four show a check mark, and updateMenus() sets it from the menu choice. Qt
          // toggles a checkable action when it is clicked, so the next updateMenus() is what
          // brings the mark back in line with the real state.
          const bool checkable = def.id == MenuId::Long && (e.id == cmd::ViewMode || e.id == cmd::EditMode ||
                                                            e.id == cmd::TableView || e.id == cmd::FormView);
          action->setCheckable(checkable);
          connect(action, &QAction::triggered, this, [this, id = e.id] { command(id); });
          if (open.empty()) {
            topLevel.push_back(action);
          } else {
            open.back()->addAction(action);
          }
          actions[e.id] = action;
          break;
        }
      }
    }
  }
  // m_windowMenu is set only when the table has a Window popup in the Long menu, so that entry is
  // required. The list is rebuilt at each opening and therefore needs no update when windows come,
  // go or change title.
  connect(m_windowMenu, &QMenu::aboutToShow, this, &AppFrame::rebuildWindowList);
  connect(menuBar(), &QMenuBar::hovered, this, &AppFrame::showMenuHint);
  m_choice.menu = MenuId::Long;  // differs from the first choice (SHORT), so the bar gets filled
}

QAction* AppFrame::menuAction(MenuId menu, int id) const {
  // at() throws for a menu that is not in the table, whereas an unknown id within a known menu
  // just gives nullptr.
  const auto& actions = m_actions.at(menu);
  auto it = actions.find(id);
  return it == actions.end() ? nullptr : it->second;
}

void AppFrame::snapshot(MenuState& menu, StatusState& status) const {
  menu.accessLevel = m_accessLevel;
  menu.mode = m_mode;
  menu.viewKind = m_viewKind;
  menu.openDatabaseCount = databaseWindowCount();
  status.mode = m_mode;
  FrameChild* child = activeChild();
  // Without an active child the remaining fields keep their default values, which stand for the
  // empty frame.
  if (!child) return;
  menu.databaseActive = true;
  status.databaseActive = true;
  // currentSubWindow() cannot be null here, since activeChild() found its child through it.
  menu.windowMinimized = currentSubWindow()->isMinimized();
  // Called last, so the child sees the frame's values already filled in and can add to them or
  // replace them.
  child->describe(menu, status);
}

void AppFrame::updateMenus() {
  MenuState state;
  StatusState status;
  snapshot(state, status);
  const MenuChoice choice = chooseMenu(state);
  // The bar is refilled only when another menu is chosen; the enabled and checked states below are
  // renewed on each call.
  if (choice.menu != m_choice.menu || !m_firstMenuShown) {
    QMenuBar* bar = menuBar();
    // Takes the actions off the bar without deleting them: the frame and its menus own them, so
    // the same ones return when this menu is chosen again.
    bar->clear();
    for (QAction* a : m_menuBars[choice.menu]) bar->addAction(a);
    m_firstMenuShown = true;
  }
  m_choice = choice;
  for (auto& [id, action] : m_actions[m_choice.menu]) {
    action->setEnabled(!m_choice.isGreyed(id));
    if (action->isCheckable()) action->setChecked(m_choice.isChecked(id));
  }
  menuBar()->update();
}

void AppFrame::rebuildWindowList() {
  // Entries of the previous opening go first, or the list would be doubled. That includes the
  // separator, which is kept in the same vector.
  for (QAction* a : m_windowListActions) {
    m_windowMenu->removeAction(a);
    delete a;
  }
  m_windowListActions.clear();
  const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
  if (windows.isEmpty()) return;
  m_windowListActions.push_back(m_windowMenu->addSeparator());
  QMdiSubWindow* current = currentSubWindow();
  for (int i = 0; i < windows.size(); ++i) {
    // Numbers start at 1 and follow the order of creation. The first nine get a mnemonic digit, as
    // in "&9 Title"; from the tenth on it is plain "10 Title", because a mnemonic is a single
    // character.
    const int number = i + 1;
    const QString label = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(windows[i]->windowTitle())
                                      : QStringLiteral("%1 %2").arg(number).arg(windows[i]->windowTitle());
    QAction* a = m_windowMenu->addAction(label);
    a->setData(kWindowListFirstId + i);
    a->setCheckable(true);
    a->setChecked(windows[i] == current);
    // The entry can outlive its window, as the list is renewed only when the menu opens again. The
    // QPointer turns null then and the entry does nothing.
    QPointer<QMdiSubWindow> target(windows[i]);
    connect(a, &QAction::triggered, this, [this, target] {
      if (!target) return;
      if (target->isMinimized()) target->showNormal();
      m_mdi->setActiveSubWindow(target);
    });
    m_windowListActions.push_back(a);
  }
}

// --- Hints and context help ------------------------------------------------------------------

void AppFrame::watchMenu(QMenu* menu) {
  connect(menu, &QMenu::hovered, this, &AppFrame::showMenuHint);
  connect(menu, &QMenu::aboutToHide, this, [this] {
    // After the last popup closes the strip returns to its default text.
    QTimer::singleShot(0, this, [this] {
      // The wait of one event loop turn lets the hiding finish. If the user has merely moved on to
      // a neighbouring menu, a popup is active again and its hint stays.
      if (!QApplication::activePopupWidget()) redrawStatus();
    });
  });
  // eventFilter() recognises the menus it handles by this mark, which keeps other menus, such as a
  // field's context menu, out of the hint logic.
  menu->setProperty(kFrameMenuProperty, true);
  menu->installEventFilter(this);
}

void AppFrame::watchSystemMenu(QMdiSubWindow* window) {
  QMenu* menu = window->systemMenu();
  // systemMenu() can be null, and such a window simply gets no hints.
  if (!menu) return;
  for (QAction* a : menu->actions()) {
    const int id = systemCommandOf(a->text());
    // Kept in a property of its own and not in data(), so that showMenuHint() and contextHelpKey()
    // can tell these entries from program commands.
    if (id != kNoCommand) a->setProperty("qbSystemCommand", id);
  }
  watchMenu(menu);
  // Opening a Database window's system menu highlights the popup itself first.
  connect(menu, &QMenu::aboutToShow, this, [this] {
    m_statusText = QString::fromLatin1(popupHint(syscmd::Restore, {m_mode, false}));
    m_client->update(m_client->textRect());
  });
}

void AppFrame::showStatusText(const QString& text) {
  // The text lasts only until the next hint or redrawStatus() replaces it.
  m_statusText = text;
  if (m_client) m_client->update(m_client->textRect());
}

void AppFrame::showMenuHint(QAction* action) {
  if (!action || !action->isEnabled()) {
    redrawStatus();
    return;
  }
  HintContext context{m_mode, false};
  QString hint;
  // The kind of entry decides where its hint comes from, and popups are tested first because they
  // carry no command id in data().
  if (action->menu()) {
    const int popupId = action->property(kPopupIdProperty).toInt();
    // A popup's hint is looked up through the first item it holds in the menu now in use, so the
    // result depends on m_choice being current.
    hint = QString::fromLatin1(popupHint(firstItemOfPopup(m_choice.menu, popupId), context));
  } else if (action->property("qbSystemCommand").isValid()) {
    hint = QString::fromLatin1(itemHint(action->property("qbSystemCommand").toInt(), context));
  } else if (action->isSeparator()) {
    hint.clear();
  } else {
    hint = QString::fromLatin1(itemHint(action->data().toInt(), context));
  }
  m_statusText = hint;
  m_client->update(m_client->textRect());
}

// F1 on a highlighted menu item in View or Edit mode chooses the item with a help request pending,
// so that the command opens its help topic instead of running.
bool AppFrame::contextHelpKey(QMenu* menu) {
  // Returning false leaves F1 to the normal handling of the menu; true means the key was used up,
  // even when no help was opened.
  if (!isBrowsing(m_mode)) return false;
  QAction* action = menu->activeAction();
  if (!action || action->menu() || !action->isEnabled() || action->isSeparator()) return false;
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  // Only the program's own commands can have a topic; a system command or a window-list entry
  // chosen this way is dropped rather than carried out.
  const int id = action->data().toInt();
  // Window-list entries carry kWindowListFirstId plus their index, so the hundred ids starting
  // there are ruled out. An action without data gives 0 and is ruled out by the test for a
  // positive id.
  const bool ownCommand = action->property("qbSystemCommand").isNull() && id > 0 &&
                          (id < kWindowListFirstId || id >= kWindowListFirstId + 100);
  if (!ownCommand) return true;
  // trigger() calls command() before it returns, and command() sees the flag and clears it.
  // Clearing it again below covers a trigger that never got there, which would otherwise turn the
  // next command into a help request.
  m_helpRequestPending = true;
  action->trigger();
  m_helpRequestPending = false;
  return true;
}

// --- Accelerators --------------------------------------------------------------------------------

void AppFrame::buildAccelerators() {
  for (const AcceleratorDef& a : acceleratorTable()) {
    // Only the first key combination of the sequence is used, so a table entry has to be a single,
    // valid one.
    const QKeyCombination key = QKeySequence(QString::fromLatin1(a.key))[0];
    // The pair of key and modifiers is looked up in exactly this form by eventFilter(). If the
    // table names a combination twice, the later command wins.
    m_keys[{key.key(), key.keyboardModifiers().toInt()}] = a.command;
  }
  // The table is applied before any widget sees the key, like the accelerators of the frame: a key
  // of the table never reaches the field editor.
  qApp->installEventFilter(this);
}

// Sees the events of all widgets in the application. Returning true swallows an event, so that is
// done only for keys the frame has dealt with.
bool AppFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    // Menus and the menu bar never highlight a greyed entry or a separator, so no hint arrives
    // for them: the pointer on one shows the default text instead of the last entry's hint.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QAction* under = nullptr;
    if (auto* menu = qobject_cast<QMenu*>(watched); menu && menu->property(kFrameMenuProperty).toBool())
      under = menu->actionAt(at);
    else if (watched == menuBar())
      under = menuBar()->actionAt(at);
    if (under && (under->isSeparator() || !under->isEnabled())) redrawStatus();
    return QMainWindow::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (auto* menu = qobject_cast<QMenu*>(watched); menu && key->key() == Qt::Key_F1) {
    // When help does not apply, the key falls through to the tests below, which ignore it while a
    // popup is open.
    if (contextHelpKey(menu)) return true;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  // Keys of other windows, and keys pressed while a menu or modal dialog is up, are passed on
  // untouched, so no command can start behind a dialog.
  if (!widget || widget->window() != this || QApplication::activePopupWidget() ||
      QApplication::activeModalWidget())
    return QMainWindow::eventFilter(watched, event);
  // Qt adds KeypadModifier to keys from the numeric pad. Without removing it, a key pressed there
  // would miss its entry in m_keys.
  const int modifiers = (key->modifiers() & ~Qt::KeypadModifier).toInt();
  // These two closing keys are tested ahead of the table, so an entry for them in the table would
  // have no effect. Ctrl+F4 is used up even when there is no window to close.
  if (key->key() == Qt::Key_F4 && modifiers == int(Qt::ControlModifier)) {
    if (QMdiSubWindow* w = currentSubWindow()) w->close();
    return true;
  }
  if (key->key() == Qt::Key_F4 && modifiers == int(Qt::AltModifier)) {
    close();
    return true;
  }
  auto it = m_keys.find({key->key(), modifiers});
  if (it == m_keys.end()) return QMainWindow::eventFilter(watched, event);
  // Holding a key repeats its command, except for HelpIndex, which runs once per press. The key is
  // swallowed in either case, also when accelerator() turns the command down.
  if (!key->isAutoRepeat() || it->second != cmd::HelpIndex) accelerator(it->second);
  return true;
}

// --- Command routing ----------------------------------------------------------------------------

void AppFrame::accelerator(int id) {
  // Judged by the choice made at the last updateMenus(), so a change of state without that call
  // would let keys through, or block them, by the old rules.
  if (!acceleratorAllowed(m_choice, id)) return;
  command(id);
}

void AppFrame::command(int id) {
  // A pending request uses up the command whether or not it has a topic: the command is not run,
  // and the flag is cleared before help opens.
  if (m_helpRequestPending) {
    m_helpRequestPending = false;
    if (isContextHelpTopic(id)) openHelp({HelpCommand::Context, id});
    return;
  }
  // The active window has the first say, and true from childCommand() means it is done. The frame
  // then does nothing and frameCommandDone is not emitted.
  if (FrameChild* child = activeChild(); child && child->childCommand(id)) return;
  frameCommand(id);
}

void AppFrame::setCommandHandler(int id, std::function<void()> handler) {
  // A second handler for the same id replaces the first.
  m_handlers[id] = std::move(handler);
}

const std::vector<int>& AppFrame::handledElsewhere() { return kHandledElsewhere; }

QString AppFrame::notAvailableText(int id) {
  return QStringLiteral("\"%1\" is not available yet in this version of Quillbase.").arg(plainMenuText(id));
}

void AppFrame::runHandlerOrNotAvailable(int id) {
  auto it = m_handlers.find(id);
  // An empty function counts as no handler, so the user gets the message and the call of an empty
  // std::function, which would throw, is avoided.
  if (it != m_handlers.end() && it->second) {
    it->second();
    return;
  }
  DialogRunner::message(this, notAvailableText(id), QStringLiteral("Quillbase"), PromptIcon::Information);
}

// Each case leaves with break, so frameCommandDone is emitted at the end even when a command was
// refused or did nothing. A receiver cannot take it as proof of success.
void AppFrame::frameCommand(int id) {
  const bool hasChild = activeChild() != nullptr;
  switch (id) {
    case cmd::CloseDatabase:
      if (QMdiSubWindow* w = currentSubWindow()) w->close();
      break;
    case cmd::Exit:
      close();
      break;
    case cmd::ViewMode:
      setMode(ProgramMode::View);
      // addDesignWindow() noted whether the database window was maximized. The note is used once,
      // on the way back to View mode, and then cleared so that later switches leave the window
      // size alone.
      if (m_wasMaximized) {
        if (QMdiSubWindow* w = currentSubWindow()) w->showMaximized();
        m_wasMaximized = false;
      }
      updateMenus();
      refreshNavigationButtons();
      redrawStatus();
      break;
    case cmd::EditMode:
      // Checked here as well as in the menus, since a command can arrive by other routes: Edit is
      // entered only from a browsing mode, with a child window and an access level that may edit.
      if (!isBrowsing(m_mode) || !hasChild || !canEdit(m_accessLevel)) break;
      setMode(ProgramMode::Edit);
      updateMenus();
      refreshNavigationButtons();
      redrawStatus();
      break;
    case cmd::SummaryMode:
      if (!hasChild) break;
      // The mode changes before the handler runs, so the handler already finds the frame in
      // Summary mode. With no handler attached the mode stays as it was and only the message
      // appears.
      if (m_handlers.count(id)) {
        setMode(ProgramMode::Summary);
        setViewKind(ViewKind::Summary);
        updateMenus();
        refreshNavigationButtons();
      }
      runHandlerOrNotAvailable(id);
      break;
    case cmd::DesignTable:
      if (!hasChild) break;
      setMode(ProgramMode::TableDesign);
      updateMenus();
      refreshNavigationButtons();
      redrawStatus();
      break;
    case cmd::TableView:
      setViewKind(ViewKind::Table);
      updateMenus();
      refreshNavigationButtons();
      break;
    case cmd::FormView:
      setViewKind(ViewKind::Form);
      updateMenus();
      refreshNavigationButtons();
      break;
    case cmd::Cascade:
      if (!isBrowsing(m_mode) || m_choice.menu == MenuId::Lookup) break;
      m_mdi->cascadeSubWindows();
      break;
    case cmd::Tile:
      if (!isBrowsing(m_mode) || m_choice.menu == MenuId::Lookup) break;
      tile();
      break;
    case cmd::ArrangeIcons:
      arrangeIcons();
      break;
    case cmd::CloseAll: {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // All windows are asked before the first one is closed, so a single refusal leaves the whole
      // set open.
      if (allChildrenAgreeToClose()) closeAllChildren();
      QApplication::restoreOverrideCursor();
      updateMenus();
      break;
    }
    case cmd::About: {
      AboutDialog about(this);
      DialogRunner::run(&about);
      break;
    }
    case cmd::HelpIndex:
    case cmd::HelpOverview:
    case cmd::HelpReference:
    case cmd::HelpUsingHelp:
    case cmd::HelpLookup:
    case cmd::HelpSummary:
    case cmd::HelpLayout:
    case cmd::HelpTableDesign:
    case cmd::HelpFormDesign:
      // The same command can lead to different help, depending on the mode and on whether the
      // Lookup menu is in use.
      openHelp(helpForCommand(id, m_mode, m_choice.menu == MenuId::Lookup));
      break;
    default:
      if (std::find(kHandledElsewhere.begin(), kHandledElsewhere.end(), id) != kHandledElsewhere.end()) {
        // Searching is for View and Edit mode only, and needs a Database to search in: with none
        // open its keys do nothing, as its handler would.
        if (isLocateCommand(id) && (!hasChild || !isBrowsing(m_mode))) break;
        // A lookup may search but not filter or mark (their keys still arrive: they are on no menu).
        const bool filterOrMark = id == cmd::SetFilter || id == cmd::UnsetFilter || id == cmd::MarkRecord;
        if (filterOrMark && m_choice.menu == MenuId::Lookup) break;
        runHandlerOrNotAvailable(id);
      }
      // Anything else belongs to a child window; reaching the frame it has nothing left to do.
      break;
  }
  emit frameCommandDone(id);
}

// Stores the value and nothing more; the caller has to refresh menus, buttons and status
// afterwards. takeChildState() does both in one step.
void AppFrame::setMode(ProgramMode mode) { m_mode = mode; }

void AppFrame::setViewKind(ViewKind viewKind) { m_viewKind = viewKind; }

void AppFrame::setAccessLevel(AccessLevel level) {
  m_accessLevel = level;
  updateMenus();
}

void AppFrame::takeChildState(ProgramMode mode, ViewKind viewKind) {
  m_mode = mode;
  m_viewKind = viewKind;
  updateMenus();
  refreshNavigationButtons();
  redrawStatus();
}

// --- Child windows ---------------------------------------------------------------------------------

QMdiSubWindow* AppFrame::addChild(QWidget* child, const QString& caption) {
  QMdiSubWindow* window = m_mdi->addSubWindow(child);
  window->setWindowTitle(caption);
  // Closing must really delete the window, because the cleanup below hangs on its destroyed
  // signal.
  window->setAttribute(Qt::WA_DeleteOnClose);
  watchSystemMenu(window);
  connect(window, &QObject::destroyed, this, [this] {
    // A child window went: when none is active any more the frame falls back to its empty state.
    QTimer::singleShot(0, this, [this] {
      // Runs one event loop turn later, when the destroyed window is out of the MDI area and
      // activeChild() gives the new situation. The mode is reset only if no child has become
      // active; otherwise the remaining window keeps it.
      if (!activeChild()) {
        m_mode = ProgramMode::View;
        m_viewKind = ViewKind::Table;
      }
      updateMenus();
      refreshNavigationButtons();
      updateMinimumSize();
      redrawStatus();
    });
  });
  // Minimizing or restoring affects both the menu state and the navigation buttons, which are
  // hidden for a minimized window.
  connect(window, &QMdiSubWindow::windowStateChanged, this, [this] {
    updateMenus();
    refreshNavigationButtons();
  });
  m_logoVisible = false;
  window->show();
  m_mdi->setActiveSubWindow(window);
  updateMenus();
  updateMinimumSize();
  m_mdi->viewport()->update();
  return window;
}

QMdiSubWindow* AppFrame::addDesignWindow(QWidget* designWindow, const QString& caption,
                                         LayoutKind layoutKind) {
  // Has to be read before addChild(), which makes the design window the current one.
  QMdiSubWindow* databaseWindow = currentSubWindow();
  m_wasMaximized = databaseWindow && databaseWindow->isMaximized();
  for (NavigationButton* b : m_buttons) b->hide();
  QMdiSubWindow* window = addChild(designWindow, caption);
  // addChild() has already updated the menus under the old mode, so they are updated again once
  // the design mode is set.
  m_mode = designModeOf(layoutKind);
  updateMenus();
  window->showMaximized();
  refreshNavigationButtons();
  redrawStatus();
  return window;
}

QMdiSubWindow* AppFrame::currentSubWindow() const { return m_mdi->currentSubWindow(); }

FrameChild* AppFrame::activeChild() const {
  QMdiSubWindow* window = currentSubWindow();
  // The cast goes from the widget to the FrameChild interface it may also implement. A window
  // whose content does not implement it counts as no active child.
  return window ? dynamic_cast<FrameChild*>(window->widget()) : nullptr;
}

int AppFrame::databaseWindowCount() const {
  int count = 0;
  for (QMdiSubWindow* w : m_mdi->subWindowList()) {
    auto* child = dynamic_cast<FrameChild*>(w->widget());
    // Design windows are left out, so opening a designer does not change the number the menus are
    // chosen by.
    if (child && !child->isDesignWindow()) ++count;
  }
  return count;
}

void AppFrame::onSubWindowActivated(QMdiSubWindow* window) {
  // The client area reports "no active window" whenever the frame itself loses the focus (a dialog
  // opens); the current window stays the active one for the menus then.
  if (!window && currentSubWindow()) return;
  updateMenus();
  refreshNavigationButtons();
  redrawStatus();
}

bool AppFrame::allChildrenAgreeToClose() {
  for (QMdiSubWindow* w : m_mdi->subWindowList()) {
    auto* child = dynamic_cast<FrameChild*>(w->widget());
    // Stops at the first refusal, so later windows are not asked. Content that is no FrameChild is
    // taken to agree.
    if (child && !child->queryClose()) return false;
  }
  return true;
}

void AppFrame::closeAllChildren() {
  // subWindowList() returns a list of its own, so windows may leave the MDI area while the loop
  // runs.
  for (QMdiSubWindow* w : m_mdi->subWindowList()) w->close();
}

// Two Database windows stack one above the other when the client is high enough for both to show a
// useful number of rows; every other case uses the standard tiling.
void AppFrame::tile() {
  std::vector<QMdiSubWindow*> shown;
  bool anyMinimized = false;
  for (QMdiSubWindow* w : m_mdi->subWindowList()) {
    auto* child = dynamic_cast<FrameChild*>(w->widget());
    if (!child || child->isDesignWindow()) continue;
    if (w->isMinimized()) {
      anyMinimized = true;
    } else {
      shown.push_back(w);
    }
  }
  // Only windows that are not minimized count: three Database windows with one minimized still
  // stack as two.
  if (shown.size() != 2) {
    m_mdi->tileSubWindows();
    return;
  }
  int height = m_mdi->viewport()->height();
  if (anyMinimized) {
    arrangeIcons();
    // The icons are lined up first and the space is then measured down to them: in a client 600
    // high with one row of icons 30 high, their y is 570, and so is the usable height.
    height = 0;
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
      if (w->isMinimized()) height = std::max(height, w->y());
    }
  }
  const FrameMetrics m = FrameMetrics::current(shown[0]);
  // Twelve text lines, six for each window, plus both sets of scroll bars, captions and borders.
  // With a line of 16, scroll bar 16, caption 24 and frame 4 this is 216 + 32 + 48 + 16 = 312.
  const int needed =
      12 * (m.fixedLineHeight + 2) + 2 * m.hScrollHeight + 2 * m.captionHeight + 4 * m.frameHeight;
  if (height < needed) {
    m_mdi->tileSubWindows();
    return;
  }
  QMdiSubWindow* active = currentSubWindow();
  // The active window goes on top. If neither of the two is active, for instance because a
  // minimized one is, the first in the list does.
  QMdiSubWindow* top = active == shown[1] ? shown[1] : shown[0];
  QMdiSubWindow* bottom = top == shown[0] ? shown[1] : shown[0];
  const int width = m_mdi->viewport()->width();
  for (QMdiSubWindow* w : {top, bottom}) {
    // A maximized window has to return to normal state before it can take the half-height geometry
    // below.
    if (w->isMaximized()) w->showNormal();
  }
  top->setGeometry(0, 0, width, height / 2);
  bottom->setGeometry(0, height / 2, width, height / 2);
  m_mdi->setActiveSubWindow(top);
}

// Minimized windows in a row along the bottom of the client, wrapping upwards.
void AppFrame::arrangeIcons() {
  const int width = m_mdi->viewport()->width();
  int x = 0;
  int rowBottom = m_mdi->viewport()->height();
  for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isMinimized()) continue;
    const QSize size = w->size();
    // With a width of 500 and windows 200 wide, two fit at 0 and 200; the third would end at 600
    // and starts a new row above. The test for x > 0 keeps a window wider than the client from
    // leaving an empty row.
    if (x > 0 && x + size.width() > width) {
      x = 0;
      rowBottom -= size.height();
    }
    w->move(x, rowBottom - size.height());
    x += size.width();
  }
}

void AppFrame::updateMinimumSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QSize s = screen->size();
  const FrameMetrics m = FrameMetrics::current(this);
  const int menuHeight = menuBar()->sizeHint().height();
  // With a window open the frame must keep room for menu, status strip and a few rows; empty, it
  // may shrink much further. On a screen 1920 wide the minimum widths are 1129 and 153, multiplied
  // before dividing so that integer division loses little.
  if (activeChild()) {
    setMinimumSize((s.width() * 10) / 17, m.systemLineHeight + 4 * m.fixedLineHeight + 2 * m.captionHeight +
                                              4 * m.frameHeight + menuHeight + m.hScrollHeight + 11);
  } else {
    setMinimumSize((s.width() * 2) / 25, m.captionHeight + 2 * m.frameHeight);
  }
}

// --- Status strip and buttons ----------------------------------------------------------------------

void AppFrame::redrawStatus(StatusItem item) {
  // The search text is fixed and does not consult the state; it stays until a later call or hint
  // replaces it.
  if (item == StatusItem::Searching) {
    m_statusText = QString::fromLatin1(kSearchingText);
  } else {
    MenuState menu;
    StatusState status;
    snapshot(menu, status);
    m_statusText = fromStoredText(defaultStatusText(status));
  }
  if (m_client) m_client->update(m_client->textRect());
}

// The buttons are shown and hidden together, so the first answers for all. isHidden() reports the
// explicit setting and is therefore right even while the frame itself is not yet on screen.
bool AppFrame::navigationButtonsShown() const { return !m_buttons[0]->isHidden(); }

void AppFrame::refreshNavigationButtons() {
  QMdiSubWindow* window = currentSubWindow();
  // Buttons make sense only for a form that can be browsed: table view, design and summary modes,
  // a minimized window or an empty frame hide them.
  const bool show =
      activeChild() && m_viewKind == ViewKind::Form && window && !window->isMinimized() && isBrowsing(m_mode);
  for (NavigationButton* b : m_buttons) b->setVisible(show);
  if (m_client) m_client->update();
}

// --- Help ----------------------------------------------------------------------------------------------

void AppFrame::openHelp(const HelpRequest& request) {
  // Leaves before HelpWindow::shared() is called, so a request for nothing does not touch the help
  // window.
  if (request.command == HelpCommand::None) return;
  HelpWindow* help = HelpWindow::shared();
  switch (request.command) {
    case HelpCommand::Index:
      help->showIndex();
      break;
    case HelpCommand::Context:
      help->showTopic(request.topic);
      break;
    case HelpCommand::HelpOnHelp:
      help->showHelpOnHelp();
      break;
    case HelpCommand::None:
      break;
  }
}

// --- Start and end -------------------------------------------------------------------------------------

bool AppFrame::logoShown() const { return m_logoVisible && !currentSubWindow(); }

void AppFrame::firstPaint() {
  if (!m_startupPending) return;
  // Cleared before the hook is scheduled, so further paints cannot start it a second time.
  m_startupPending = false;
  if (m_startupHook) {
    // Moved into a local that the timer's lambda copies, so the hook stays alive until it runs
    // although the member is emptied here.
    auto hook = std::move(m_startupHook);
    m_startupHook = nullptr;
    // Restoring opens windows and may run dialogs: not from inside a paint.
    QTimer::singleShot(0, this, [hook] { hook(); });
  }
}

void AppFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first showing refreshes the menus; showing the frame again later skips this.
  if (m_firstShow) {
    m_firstShow = false;
    updateMenus();
  }
}

void AppFrame::closeEvent(QCloseEvent* event) {
  // Designing and summaries end through their own Save and Abort, not by closing the program.
  if (!isBrowsing(m_mode) || !allChildrenAgreeToClose()) {
    event->ignore();
    return;
  }
  // Reached only once closing is certain. The end hook runs before closeAllChildren(), while the
  // child windows are still open, so it can still record them; swapping the two would leave it an
  // empty frame.
  HelpWindow::quit();
  if (m_endHook) m_endHook();
  closeAllChildren();
  event->accept();
}

}  // namespace qb::ui
