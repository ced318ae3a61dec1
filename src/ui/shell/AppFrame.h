#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "core/config/AccessLevel.h"
#include "core/config/ProgramMode.h"
#include "core/layout/LayoutKind.h"
#include "core/menus/Hints.h"
#include "core/menus/MenuRules.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/NavigationStep.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace qb::ui {

class FrameChild;
class FrameClient;
class NavigationButton;

// The program's main window: a multiple-document frame with the seven menus, the status strip and
// the four NavigationButtons. It owns the program-wide `mode` and `viewKind`, chooses and greys the
// menus through the engine's menu rules, and routes every menu command and accelerator: the active
// child window first, then the frame.
//
// Work that other parts of the program carry out (opening Databases, the designers, printing,
// searching, transfer, the settings dialog …) is attached with setCommandHandler(); a command of
// that kind without a handler tells the user that it is not available yet.
class AppFrame : public QMainWindow {
  Q_OBJECT
 public:
  // First id of the entries of the window list in the "&Window" popup.
  static constexpr int kWindowListFirstId = 5001;
  // What a child asks the frame's status strip to show (menu-select with item 0 or 1).
  enum class StatusItem { Default = 0, Searching = 1 };

  explicit AppFrame(QWidget* parent = nullptr);
  ~AppFrame() override;

  // --- Commands ----------------------------------------------------------------------------
  // A command chosen on a menu: offered to the active child window, then to the frame. While a
  // context-help request is pending (F1 on a menu item) it opens that item's help topic instead.
  void command(int id);
  // An accelerator of the table KEYS: does nothing when the command's item, or a popup holding
  // it, is greyed on the menu now shown; otherwise it is a command.
  void accelerator(int id);
  // Attaches the work of a command that other parts of the program carry out. The frame's own
  // checks (mode, access) run first.
  void setCommandHandler(int id, std::function<void()> handler);
  // The commands routed to "not available yet" while no handler is attached.
  static const std::vector<int>& handledElsewhere();
  // The message shown for such a command.
  static QString notAvailableText(int id);

  // --- State ----------------------------------------------------------------------------------
  ProgramMode mode() const { return m_mode; }
  ViewKind viewKind() const { return m_viewKind; }
  AccessLevel accessLevel() const { return m_accessLevel; }
  // Set once at start by the security prompt.
  void setAccessLevel(AccessLevel level);
  // A child window that becomes active makes the frame take its state and view directly.
  void takeChildState(ProgramMode mode, ViewKind viewKind);
  // Whether the active DatabaseWindow was maximized when a DesignWindow took its place; View (201)
  // maximizes it again.
  void setWasMaximized(bool wasMaximized) { m_wasMaximized = wasMaximized; }
  bool startupPending() const { return m_startupPending; }
  bool helpRequestPending() const { return m_helpRequestPending; }

  // --- Child windows -------------------------------------------------------------------------
  QMdiArea* mdiArea() const { return m_mdi; }
  // Puts a child window (a widget implementing FrameChild) into the client area and shows it.
  QMdiSubWindow* addChild(QWidget* child, const QString& caption);
  // Puts a DesignWindow (label, report or form) in place of the active Database window: the
  // frame remembers whether that window was maximized (View mode maximizes it again), hides the
  // navigation buttons, takes the design mode and its menu and maximizes the DesignWindow.
  QMdiSubWindow* addDesignWindow(QWidget* designWindow, const QString& caption, LayoutKind layoutKind);
  // The active (current) child window and its FrameChild; null when there is none.
  QMdiSubWindow* currentSubWindow() const;
  FrameChild* activeChild() const;
  // Number of open Database windows (design windows not counted).
  int databaseWindowCount() const;

  // --- Menus ------------------------------------------------------------------------------------
  // Chooses and greys the menus for the current state (after every change of mode, active window,
  // current record or a Database's contents).
  void updateMenus();
  MenuId currentMenu() const { return m_choice.menu; }
  // The action of an item or popup (by command id or popup id) of one of the seven menus.
  QAction* menuAction(MenuId menu, int id) const;
  // The "&Window" popup with the window list.
  QMenu* windowMenu() const { return m_windowMenu; }

  // --- Status strip and navigation buttons ---------------------------------------------------
  QString statusText() const { return m_statusText; }
  // Redraws the strip with the default text or the search text.
  void redrawStatus(StatusItem item = StatusItem::Default);
  // Shows the hint of a highlighted menu entry (null: the default text).
  void showMenuHint(QAction* action);
  // Shows `text` in the strip until the next redraw (the designer names the item under the
  // pointer).
  void showStatusText(const QString& text);
  NavigationButton* navigationButton(NavigationStep step) const {
    return m_buttons.at(static_cast<int>(step));
  }
  bool navigationButtonsShown() const;
  // Shows the buttons when the active window is a form view in View or Edit mode and not
  // minimized; hides them otherwise.
  void refreshNavigationButtons();

  // --- Help --------------------------------------------------------------------------------------
  void openHelp(const HelpRequest& request);
  HelpWindow* helpWindow() const { return HelpWindow::sharedIfOpen(); }

  // --- Program start and end --------------------------------------------------------------------
  // Runs once, on the first paint, while `startupPending` is set (restores the saved file status).
  void setStartupHook(std::function<void()> hook) { m_startupHook = std::move(hook); }
  // Runs when the frame is about to close for good, before the child windows go (saves qbs.cfg).
  void setProgramEndHook(std::function<void()> hook) { m_endHook = std::move(hook); }
  // Whether the start-up logo is drawn in the empty client area.
  bool logoShown() const;

  // Called by the client area's painting.
  void firstPaint();

 signals:
  // Emitted after the frame carried out its own part of a command (for tests and observers).
  void frameCommandDone(int id);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildMenus();
  void buildAccelerators();
  void frameCommand(int id);
  void runHandlerOrNotAvailable(int id);
  void setMode(ProgramMode mode);
  void setViewKind(ViewKind viewKind);
  void snapshot(MenuState& menu, StatusState& status) const;
  void rebuildWindowList();
  void watchMenu(QMenu* menu);
  void watchSystemMenu(QMdiSubWindow* window);
  bool contextHelpKey(QMenu* menu);
  bool allChildrenAgreeToClose();
  void closeAllChildren();
  void tile();
  void arrangeIcons();
  void onSubWindowActivated(QMdiSubWindow* window);
  void updateMinimumSize();

  QMdiArea* m_mdi = nullptr;
  FrameClient* m_client = nullptr;
  std::array<NavigationButton*, 4> m_buttons{};
  std::map<MenuId, std::vector<QAction*>> m_menuBars;   // top-level entries per menu
  std::map<MenuId, std::map<int, QAction*>> m_actions;  // every item and popup per menu
  std::map<int, std::function<void()>> m_handlers;
  std::map<std::pair<int, int>, int> m_keys;  // (key, modifiers) -> command
  QMenu* m_windowMenu = nullptr;
  std::vector<QAction*> m_windowListActions;
  MenuChoice m_choice;
  bool m_firstMenuShown = false;

  ProgramMode m_mode = ProgramMode::View;
  ViewKind m_viewKind = ViewKind::Table;
  AccessLevel m_accessLevel = AccessLevel::Security;
  bool m_helpRequestPending = false;
  bool m_startupPending = true;
  bool m_logoVisible = true;
  bool m_wasMaximized = false;
  bool m_firstShow = true;
  QString m_statusText;
  std::function<void()> m_startupHook;
  std::function<void()> m_endHook;
};

}  // namespace qb::ui
