// AppFrame built offscreen: menus and accelerators, routing, modes, window arrangement, the status
// strip, the navigation buttons and help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include "FrameTestSupport.h"
#include "core/platform/Cp437.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/NavigationButton.h"
#include "ui/support/DialogScriptTest.h"

namespace qb {
namespace {

using test::FakeChild;
using ui::AppFrame;
using ui::DialogRunner;

// Builds a shown frame for each test and clears the dialog script around it. Tests read the frame
// even after it has closed, since it is destroyed only in TearDown.
class AppFrameTest : public test::DialogScriptTest {
 protected:
  void SetUp() override {
    // The script is cleared before the frame exists, so a dialog opened while it starts cannot
    // take an old answer.
    DialogScriptTest::SetUp();
    frame = std::make_unique<AppFrame>();
    frame->resize(900, 700);
    frame->show();
    // Sizes and key events count on a window that is really on screen; if it does not appear, the
    // test body is not run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  }
  void TearDown() override {
    DialogScriptTest::TearDown();
    // Help is closed while the frame can still be asked for it. The pointer is null when help was
    // not opened or when leaving the program has closed it.
    if (frame->helpWindow()) frame->helpWindow()->close();
    frame.reset();
  }

  // Adds a Database window, which becomes the active one. The frame puts the child into a
  // QMdiSubWindow, reached through parentWidget(), and that window owns it: the returned pointer
  // must not be used once the window is gone. Events are processed so that the activation has
  // taken effect before the test goes on.
  FakeChild* addChild(const QString& caption) {
    auto* child = new FakeChild;
    frame->addChild(child, caption);
    QApplication::processEvents();
    return child;
  }

  // Lists the menus now on the bar from left to right, with the & that marks the access key.
  QStringList barTexts() const {
    QStringList texts;
    for (QAction* a : frame->menuBar()->actions()) texts << a->text();
    return texts;
  }

  std::unique_ptr<AppFrame> frame;
};

TEST_F(AppFrameTest, EveryMenuIsBuiltFromTheTableWithItsTexts) {
  EXPECT_EQ(frame->windowTitle(), "Quillbase");
  for (const MenuDef& m : menuTable()) {
    for (const MenuEntry& e : m.entries) {
      // Other kinds of entry, such as separators, have no action to look up by id.
      if (e.kind != EntryKind::Item && e.kind != EntryKind::Popup) continue;
      // The lookup takes the menu as well as the entry, because the menus keep separate actions
      // with separate texts and states.
      QAction* a = frame->menuAction(m.id, e.id);
      ASSERT_NE(a, nullptr) << m.name << " " << e.id;
      EXPECT_EQ(a->text(), QString::fromLatin1(e.text)) << m.name << " " << e.id;
      // Keys come only from the table KEYS, never from the menu items themselves.
      EXPECT_TRUE(a->shortcut().isEmpty()) << m.name << " " << e.id;
    }
  }
  // Submenus hang where the table puts them.
  QAction* print = frame->menuAction(MenuId::Long, popup::Print);
  ASSERT_NE(print->menu(), nullptr);
  EXPECT_EQ(print->menu()->actions().first()->text(), "&Design");
  // Positions count from 0 and include separators, so Print is the eighth action of File. An entry
  // added above it in the table moves this number.
  EXPECT_EQ(frame->menuAction(MenuId::Long, popup::File)->menu()->actions().at(7), print);
}

TEST_F(AppFrameTest, MenuFollowsTheActiveWindowAndTheMode) {
  // No window is open yet, which gives the short menu.
  EXPECT_EQ(frame->currentMenu(), MenuId::Short);
  EXPECT_EQ(barTexts(), (QStringList{"&File", "&Help"}));

  FakeChild* child = addChild("Alpha");
  EXPECT_EQ(frame->currentMenu(), MenuId::Long);
  EXPECT_EQ(barTexts(), (QStringList{"&File", "&Mode", "&Edit", "&Locate", "&Window", "&Help"}));
  EXPECT_FALSE(frame->menuAction(MenuId::Long, popup::Edit)->isEnabled());  // View mode
  EXPECT_TRUE(frame->menuAction(MenuId::Long, cmd::ViewMode)->isChecked());
  EXPECT_TRUE(frame->menuAction(MenuId::Long, cmd::TableView)->isChecked());
  EXPECT_FALSE(frame->menuAction(MenuId::Long, cmd::DesignLinks)->isEnabled());  // one Database open

  // F3 goes to the window first, which passes it on: Edit mode.
  QTest::keyClick(child, Qt::Key_F3);
  // The whole list is compared, so a key that arrived twice, once as accelerator and once as menu
  // item, would show up here. The fake does not claim the command, and it therefore goes on to the
  // frame, which changes the mode.
  EXPECT_EQ(child->received, std::vector<int>{cmd::EditMode});
  EXPECT_EQ(frame->mode(), ProgramMode::Edit);
  EXPECT_TRUE(frame->menuAction(MenuId::Long, popup::Edit)->isEnabled());
  EXPECT_TRUE(frame->menuAction(MenuId::Long, cmd::EditMode)->isChecked());
  EXPECT_FALSE(frame->menuAction(MenuId::Long, cmd::ViewMode)->isChecked());

  // The window's state is taken on activation; table design and summary show their menus.
  frame->takeChildState(ProgramMode::TableDesign, ViewKind::Table);
  EXPECT_EQ(frame->currentMenu(), MenuId::Table);
  EXPECT_EQ(barTexts().first(), "&Save (F2)");
  frame->takeChildState(ProgramMode::Summary, ViewKind::Summary);
  EXPECT_EQ(frame->currentMenu(), MenuId::Sum);
  // Set before the state is taken, because the frame looks at the active window's database when it
  // picks the menu.
  child->database.layoutKind = LayoutKind::Form;
  frame->takeChildState(ProgramMode::FormDesign, ViewKind::Table);
  EXPECT_EQ(frame->currentMenu(), MenuId::Form);
  // The mode is back to View, which gave the long menu before; the lookup flag takes precedence.
  child->database.inLookup = true;
  frame->takeChildState(ProgramMode::View, ViewKind::Table);
  EXPECT_EQ(frame->currentMenu(), MenuId::Lookup);
}

// Runs one command the window claims and one it does not, and watches frameCommandDone to see
// which of them the frame carried out.
TEST_F(AppFrameTest, CommandsGoToTheActiveWindowFirst) {
  FakeChild* child = addChild("Alpha");
  QSignalSpy done(frame.get(), &AppFrame::frameCommandDone);

  // The fake reports the commands listed here as finished, which ends their route at the window.
  child->handled = {cmd::SaveRecord};
  frame->menuAction(MenuId::Long, cmd::SaveRecord)->trigger();
  EXPECT_EQ(child->received.back(), cmd::SaveRecord);
  EXPECT_EQ(done.count(), 0) << "a command the window finished must not reach the frame";

  frame->menuAction(MenuId::Long, cmd::FormView)->trigger();
  EXPECT_EQ(child->received.back(), cmd::FormView);
  // FormView is not in that list, so it passes through the window to the frame. The count of 1
  // belongs to this command alone, since SaveRecord added nothing.
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(done.at(0).at(0).toInt(), cmd::FormView);
  EXPECT_EQ(frame->viewKind(), ViewKind::Form);
  EXPECT_TRUE(frame->menuAction(MenuId::Long, cmd::FormView)->isChecked());
  EXPECT_FALSE(frame->menuAction(MenuId::Long, cmd::TableView)->isChecked());

  // F4 is on no menu: it still reaches the window.
  QTest::keyClick(child, Qt::Key_F4);
  EXPECT_EQ(child->received.back(), cmd::SwitchView);
}

TEST_F(AppFrameTest, AcceleratorsOfGreyedItemsDoNothing) {
  // The level is set before the window is added, so the menus are already limited when the first
  // key arrives.
  frame->setAccessLevel(AccessLevel::View);
  FakeChild* child = addChild("Alpha");
  QTest::keyClick(child, Qt::Key_F3);  // Edit mode is withheld at the View level
  QTest::keyClick(child, Qt::Key_F5);  // Insert Record: the Edit popup is greyed in View mode
  // An accelerator of a greyed item stops before the window. An empty list shows that neither key
  // reached it, not merely that the mode stayed the same.
  EXPECT_TRUE(child->received.empty());
  EXPECT_EQ(frame->mode(), ProgramMode::View);
  EXPECT_FALSE(frame->menuAction(MenuId::Long, popup::Design)->isEnabled());

  child->database.firstRecord = child->database.lastRecord = 1;  // one record: Locate greyed
  // Changing the fake's fields tells nobody; the menus are greyed or freed only when they are
  // updated.
  frame->updateMenus();
  QTest::keyClick(child, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(child->received.empty());

  // Ctrl+C is the conditional search, even where a text field would copy.
  child->database.lastRecord = 3;
  frame->updateMenus();
  // No handler is installed for this command, so the frame answers with a message box that needs
  // its own scripted reply.
  DialogRunner::scriptNext(QMessageBox::Ok);
  QTest::keyClick(child, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(child->received, std::vector<int>{cmd::ConditionalSearch});
}

TEST_F(AppFrameTest, CommandsOfOtherPartsGoToTheirHandlerOrSayNotAvailable) {
  addChild("Alpha");
  for (int id : AppFrame::handledElsewhere()) {
    // Starts each round with no texts recorded, as the check below expects exactly the one message
    // of this command.
    DialogRunner::clearScript();
    DialogRunner::scriptNext(QMessageBox::Ok);
    frame->command(id);
    EXPECT_EQ(DialogRunner::shownTexts(), QStringList{AppFrame::notAvailableText(id)}) << id;
    // Goes back to View mode and table view, so that a command which changed the state cannot
    // affect how the next one is treated.
    frame->takeChildState(ProgramMode::View, ViewKind::Table);
  }
  EXPECT_EQ(AppFrame::notAvailableText(cmd::GlobalUpdate),
            "\"Global Update\" is not available yet in this version of Quillbase.");

  int calls = 0;
  // With a handler installed the command runs it in place of the message.
  frame->setCommandHandler(cmd::ProgramSetup, [&] { ++calls; });
  frame->command(cmd::ProgramSetup);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(DialogRunner::pendingAnswers(), 0);

  // Searching is for View and Edit mode only.
  frame->setCommandHandler(cmd::QuickSearch, [&] { ++calls; });
  frame->takeChildState(ProgramMode::TableDesign, ViewKind::Table);
  frame->command(cmd::QuickSearch);
  EXPECT_EQ(calls, 1);
  frame->takeChildState(ProgramMode::Edit, ViewKind::Table);
  frame->command(cmd::QuickSearch);
  EXPECT_EQ(calls, 2);

  // In a lookup, Ctrl+S (filter) is on no menu; its command is refused all the same.
  frame->setCommandHandler(cmd::SetFilter, [&] { ++calls; });
  static_cast<FakeChild*>(frame->activeChild())->database.inLookup = true;
  frame->takeChildState(ProgramMode::View, ViewKind::Table);
  // The next check means something only if the lookup menu is really the current one.
  ASSERT_EQ(frame->currentMenu(), MenuId::Lookup);
  QTest::keyClick(frame->currentSubWindow()->widget(), Qt::Key_S, Qt::ControlModifier);
  // Had Ctrl+S run the filter handler, the shared counter would be 3 here. The quick search after
  // it does count, so searching is still allowed in a lookup.
  EXPECT_EQ(calls, 2);
  frame->command(cmd::QuickSearch);
  EXPECT_EQ(calls, 3);
}

TEST_F(AppFrameTest, LocateCommandsWithoutADatabaseDoNothing) {
  DialogRunner::clearScript();
  // Relies on the Locate commands having consecutive ids; one numbered outside these two ends
  // would not be tried.
  for (int id = cmd::QuickSearch; id <= cmd::GoToMarker; ++id) frame->command(id);
  QTest::keyClick(frame.get(), Qt::Key_C, Qt::ControlModifier);  // conditional search
  // No answer is scripted, and no message may have appeared. On failure the texts are printed,
  // joined by a bar.
  EXPECT_TRUE(DialogRunner::shownTexts().isEmpty()) << DialogRunner::shownTexts().join('|').toStdString();
  // With a Database open the same command reaches the "not available yet" answer.
  addChild("Alpha");
  DialogRunner::scriptNext(QMessageBox::Ok);
  frame->command(cmd::QuickSearch);
  EXPECT_EQ(DialogRunner::shownTexts(), QStringList{AppFrame::notAvailableText(cmd::QuickSearch)});
}

TEST_F(AppFrameTest, TileStacksTwoDatabaseWindowsWithTheActiveOnTop) {
  frame->resize(900, 900);
  QApplication::processEvents();
  FakeChild* a = addChild("Alpha");
  FakeChild* b = addChild("Beta");
  // Beta was added last and is active, so Alpha is activated to show that the order on screen
  // follows the active window and not the order of opening.
  frame->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
  frame->command(cmd::Tile);
  const QRect viewport = frame->mdiArea()->viewport()->rect();
  const QRect top = a->parentWidget()->geometry();
  const QRect bottom = b->parentWidget()->geometry();
  // Halves are rounded down: in a viewport 801 high both windows are 400 high and the last row
  // stays free.
  EXPECT_EQ(top, QRect(0, 0, viewport.width(), viewport.height() / 2));
  EXPECT_EQ(bottom, QRect(0, viewport.height() / 2, viewport.width(), viewport.height() / 2));
  EXPECT_EQ(frame->currentSubWindow()->widget(), a);

  // With three windows the standard tiling is used: no window spans the whole width.
  FakeChild* c = addChild("Gamma");
  frame->command(cmd::Tile);
  // Stacked windows would be as wide as the viewport, so a smaller width tells the two layouts
  // apart.
  for (FakeChild* w : {a, b, c}) EXPECT_LT(w->parentWidget()->width(), viewport.width());

  // Cascade is ignored from Summary mode on.
  const QRect before = c->parentWidget()->geometry();
  frame->takeChildState(ProgramMode::Summary, ViewKind::Summary);
  frame->command(cmd::Cascade);
  EXPECT_EQ(c->parentWidget()->geometry(), before);
  frame->takeChildState(ProgramMode::View, ViewKind::Table);
  frame->command(cmd::Cascade);
  // The same command in View mode does move it, which proves that the mode held it back before.
  EXPECT_NE(c->parentWidget()->geometry(), before);
}

TEST_F(AppFrameTest, TileWithAMinimizedWindowStacksAboveTheIcons) {
  frame->resize(900, 900);
  QApplication::processEvents();
  FakeChild* a = addChild("Alpha");
  FakeChild* b = addChild("Beta");
  FakeChild* c = addChild("Gamma");
  // Gamma becomes an icon and no longer counts as a window to tile, which leaves two for stacking.
  auto* icon = qobject_cast<QMdiSubWindow*>(c->parentWidget());
  icon->showMinimized();
  frame->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
  frame->command(cmd::Tile);
  // The icon's top edge is the height left for the windows. With the icon at 771, for example,
  // both would be 385 high.
  const int h = icon->y();
  EXPECT_GT(h, 0);
  // QRect's bottom() is the last row inside the rectangle, hence the 1 taken off the viewport
  // height.
  EXPECT_EQ(icon->geometry().bottom(), frame->mdiArea()->viewport()->height() - 1);  // arranged at the bottom
  EXPECT_EQ(b->parentWidget()->geometry(), QRect(0, 0, frame->mdiArea()->viewport()->width(), h / 2));
  EXPECT_EQ(a->parentWidget()->y(), h / 2);
}

TEST_F(AppFrameTest, CloseAllClosesOnlyWhenEveryWindowAgrees) {
  FakeChild* a = addChild("Alpha");
  addChild("Beta");
  a->agreesToClose = false;
  frame->command(cmd::CloseAll);
  QApplication::processEvents();
  // Beta would have agreed, yet it stays open too: one refusal keeps the whole set.
  EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 2);

  a->agreesToClose = true;
  frame->command(cmd::CloseAll);
  // The windows go away with the help of posted events, so these are processed before the list and
  // the menu are read.
  QApplication::processEvents();
  QApplication::processEvents();
  // The children are gone with their windows, so the pointer a must not be used from here on.
  EXPECT_TRUE(frame->mdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(frame->currentMenu(), MenuId::Short);
  EXPECT_EQ(frame->statusText(), "");
}

TEST_F(AppFrameTest, WindowListInTheWindowsPopup) {
  addChild("Alpha");
  addChild("Beta");
  // The window list is filled in when the popup is about to open. The signal is sent by hand, as
  // the menu is not really opened here.
  emit frame->windowMenu()->aboutToShow();
  QStringList entries;
  QAction* checked = nullptr;
  for (QAction* a : frame->windowMenu()->actions()) {
    // An entry's id less the first id gives its place in the list, from 0. Actions without data
    // count as 0 and fall below the range, so the fixed items of the popup are skipped.
    const int entry = a->data().toInt() - AppFrame::kWindowListFirstId;
    if (entry >= 0 && entry < 20) {
      entries << a->text();
      if (a->isChecked()) checked = a;
    }
  }
  EXPECT_EQ(entries, (QStringList{"&1 Alpha", "&2 Beta"}));
  ASSERT_NE(checked, nullptr);
  // The window added last is the active one and carries the check mark.
  EXPECT_EQ(checked->text(), "&2 Beta");
  // Choosing an entry activates its window; its hint is the window-list text.
  frame->showMenuHint(frame->windowMenu()->actions().at(5));
  EXPECT_EQ(frame->statusText(), "Activate this Database");
  frame->windowMenu()->actions().at(5)->trigger();
  EXPECT_EQ(frame->currentSubWindow()->windowTitle(), "Alpha");
}

TEST_F(AppFrameTest, StatusStripDefaultTextAndHints) {
  FakeChild* child = addChild("Alpha");
  child->status.currentIndex = 1;
  child->status.indexName = "NAME";
  child->status.liveRecordCount = 1234;
  child->status.directory = "/data/";
  // The strip asks the window for its state only when it is redrawn. Of the values set above, NAME
  // is shown as Name and 1234 as 1,234.
  frame->redrawStatus();
  const QString dot = QString::fromUtf8("  \u00B7  ");
  EXPECT_EQ(frame->statusText(), "Index: Name" + dot + "1,234 Records" + dot + "Dir: /data/");

  frame->showMenuHint(frame->menuAction(MenuId::Long, cmd::OpenDatabase));
  EXPECT_EQ(frame->statusText(), "Open or create a Database");
  frame->showMenuHint(frame->menuAction(MenuId::Long, popup::Locate));
  EXPECT_EQ(frame->statusText(), "Find data in active Database");
  // A greyed item brings the default text back instead of leaving the hint of Locate in place.
  frame->showMenuHint(frame->menuAction(MenuId::Long, cmd::UnsetFilter));  // greyed without a filter
  EXPECT_EQ(frame->statusText(), "Index: Name" + dot + "1,234 Records" + dot + "Dir: /data/");

  // This text stays until the next redraw; a call without an argument returns to the default line.
  frame->redrawStatus(AppFrame::StatusItem::Searching);
  EXPECT_EQ(frame->statusText(), "Searching...  Press ESC to cancel");
  child->status.filterActive = true;
  frame->redrawStatus();
  // With a filter on, the word Filtered takes the place of the record count.
  EXPECT_EQ(frame->statusText(), "Index: Name" + dot + "Filtered" + dot + "Dir: /data/");
}

TEST_F(AppFrameTest, PointingAtAGreyedItemOrASeparatorShowsTheDefaultText) {
  FakeChild* child = addChild("Alpha");
  child->status.currentIndex = 1;
  child->status.indexName = "NAME";
  child->status.directory = "/data/";
  frame->redrawStatus();
  const QString defaultText = frame->statusText();
  QMenu* locate = frame->menuAction(MenuId::Long, popup::Locate)->menu();
  // The menu has to be open, because its actions have no place on screen before that and pointAt
  // needs one.
  locate->popup(frame->mapToGlobal(QPoint(40, 40)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(locate));
  // Sends a mouse move with no button pressed straight to the menu. The event is handled before
  // sendEvent returns, so the strip can be read at once and the real pointer plays no part.
  auto pointAt = [&](QAction* action) {
    const QPoint at = locate->actionGeometry(action).center();
    QMouseEvent move(QEvent::MouseMove, at, locate->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(locate, &move);
  };
  QAction* unsetFilter = frame->menuAction(MenuId::Long, cmd::UnsetFilter);
  ASSERT_FALSE(unsetFilter->isEnabled());  // no filter set
  QAction* separator = nullptr;
  // The last separator wins; which one is used makes no difference to the test.
  for (QAction* a : locate->actions())
    if (a->isSeparator()) separator = a;
  ASSERT_NE(separator, nullptr);

  for (QAction* quiet : {unsetFilter, separator}) {
    // Another hint is put up first and checked, so that finding the default text afterwards means
    // that pointing changed the strip.
    frame->showMenuHint(frame->menuAction(MenuId::Long, cmd::SetFilter));
    ASSERT_EQ(frame->statusText(), "View Records by conditions");
    pointAt(quiet);  // the menu highlights neither, so no hint arrives for them
    EXPECT_EQ(frame->statusText(), defaultText);
  }
  locate->close();

  // The same for a greyed popup on the menu bar: Edit outside Edit mode.
  QAction* edit = frame->menuAction(MenuId::Long, popup::Edit);
  ASSERT_FALSE(edit->isEnabled());
  frame->showMenuHint(frame->menuAction(MenuId::Long, popup::File));
  ASSERT_EQ(frame->statusText(), "Use Databases, print, set options");
  // The menu bar handles mouse moves itself, so the position is worked out in its own coordinates
  // and the event goes to it, not to the Edit menu.
  const QPoint at = frame->menuBar()->actionGeometry(edit).center();
  QMouseEvent move(QEvent::MouseMove, at, frame->menuBar()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(frame->menuBar(), &move);
  EXPECT_EQ(frame->statusText(), defaultText);
}

TEST_F(AppFrameTest, NavigationButtonsInFormViewRepeatWhileHeld) {
  FakeChild* child = addChild("Alpha");
  EXPECT_FALSE(frame->navigationButtonsShown());
  frame->command(cmd::FormView);
  ASSERT_TRUE(frame->navigationButtonsShown());

  // Placed at the right end of the strip, an eighth of the client width each.
  QWidget* client = frame->centralWidget();
  // The division rounds down, and positions are counted from the right edge so that the remainder
  // is left on the left. A client 900 wide gives w = 112 and buttons at 452, 564, 676 and 788, the
  // last ending at 900.
  const int w = client->width() / 8;
  const ui::NavigationStep steps[] = {ui::NavigationStep::First, ui::NavigationStep::Previous,
                                      ui::NavigationStep::Next, ui::NavigationStep::Last};
  for (int i = 0; i < 4; ++i) {
    ui::NavigationButton* b = frame->navigationButton(steps[i]);
    EXPECT_EQ(b->objectName(), QStringLiteral("id%1").arg(101 + i));
    EXPECT_EQ(b->geometry().x(), client->width() - w * (4 - i));
    // The strip starts one row below the MDI area.
    EXPECT_EQ(b->geometry().y(), frame->mdiArea()->height() + 1);
    EXPECT_EQ(b->width(), w);
  }
  EXPECT_EQ(frame->navigationButton(ui::NavigationStep::First)->text(), "First");
  EXPECT_EQ(frame->navigationButton(ui::NavigationStep::Last)->text(), "Last");

  QTest::mouseClick(frame->navigationButton(ui::NavigationStep::First), Qt::LeftButton);
  QTest::mouseClick(frame->navigationButton(ui::NavigationStep::Last), Qt::LeftButton);
  // A plain click sends its step once, with no extra repeat.
  EXPECT_EQ(child->keys,
            (std::vector<ui::NavigationStep>{ui::NavigationStep::First, ui::NavigationStep::Last}));

  // Holding Next sends its step every 150 ms, and the release ends with the click's own Next.
  child->keys.clear();
  ui::NavigationButton* next = frame->navigationButton(ui::NavigationStep::Next);
  QTest::mousePress(next, Qt::LeftButton);
  // Waits three repeat periods and 60 ms more, 510 ms in all, so that the third repeat has time to
  // arrive. The check asks for at least 3 steps, not an exact number, because timers can run late.
  QTest::qWait(ui::NavigationButton::kRepeatMs * 3 + 60);
  QTest::mouseRelease(next, Qt::LeftButton);
  ASSERT_GE(child->keys.size(), 3u);
  for (ui::NavigationStep key : child->keys) EXPECT_EQ(key, ui::NavigationStep::Next);
  // The release has to stop the timer, or steps would keep coming after the button is let go.
  EXPECT_FALSE(next->repeating());

  // "Last" does not repeat.
  child->keys.clear();
  QTest::mousePress(frame->navigationButton(ui::NavigationStep::Last), Qt::LeftButton);
  QTest::qWait(ui::NavigationButton::kRepeatMs * 2 + 60);
  QTest::mouseRelease(frame->navigationButton(ui::NavigationStep::Last), Qt::LeftButton);
  // Held for more than two periods, Last still gives a single step, the one of the click itself.
  EXPECT_EQ(child->keys, std::vector<ui::NavigationStep>{ui::NavigationStep::Last});

  // Not in Summary mode, not in table view.
  frame->takeChildState(ProgramMode::Summary, ViewKind::Form);
  EXPECT_FALSE(frame->navigationButtonsShown());
  frame->takeChildState(ProgramMode::View, ViewKind::Form);
  EXPECT_TRUE(frame->navigationButtonsShown());
  frame->command(cmd::TableView);
  EXPECT_FALSE(frame->navigationButtonsShown());
}

TEST_F(AppFrameTest, HelpByModeAndF1OnAHighlightedMenuItem) {
  FakeChild* child = addChild("Alpha");
  QTest::keyClick(child, Qt::Key_F1);
  ASSERT_NE(frame->helpWindow(), nullptr);
  EXPECT_EQ(frame->helpWindow()->currentTopic(), 0);  // the index in View mode

  // The same key now opens another topic, since help without a highlighted item is chosen by the
  // mode.
  frame->takeChildState(ProgramMode::TableDesign, ViewKind::Table);
  QTest::keyClick(child, Qt::Key_F1);
  EXPECT_EQ(frame->helpWindow()->currentTopic(), 6);
  EXPECT_TRUE(frame->helpWindow()->browser()->toPlainText().contains("Table design"));

  // F1 on "Global Update..." in Edit mode opens topic 308 and does not start the update.
  frame->takeChildState(ProgramMode::Edit, ViewKind::Table);
  // Emptied so that the check below covers just what F1 sends.
  child->received.clear();
  QMenu* edit = frame->menuAction(MenuId::Long, popup::Edit)->menu();
  edit->popup(QPoint(10, 10));
  QApplication::processEvents();
  // Highlights the item as the arrow keys would. F1 takes its topic from the highlighted item, so
  // without this there would be no topic 308.
  edit->setActiveAction(frame->menuAction(MenuId::Long, cmd::GlobalUpdate));
  QTest::keyClick(edit, Qt::Key_F1);
  QApplication::processEvents();
  EXPECT_FALSE(edit->isVisible());
  EXPECT_TRUE(child->received.empty());
  EXPECT_EQ(frame->helpWindow()->currentTopic(), 308);
  // The request has to be used up here; left pending, it could turn the next menu choice into a
  // request for help.
  EXPECT_FALSE(frame->helpRequestPending());
}

TEST_F(AppFrameTest, DesignWindowTakesThePlaceOfAMaximizedDatabaseWindowAndGivesItBack) {
  FakeChild* db = addChild("Contacts");
  auto* dbWindow = qobject_cast<QMdiSubWindow*>(db->parentWidget());
  dbWindow->showMaximized();
  frame->command(cmd::FormView);
  ASSERT_TRUE(frame->navigationButtonsShown());

  auto* design = new FakeChild;
  // The fake is filled in before it is added, so the frame finds a report design the first time it
  // looks at the window.
  design->designWindow = true;
  design->database.layoutKind = LayoutKind::Report;
  design->status.layoutKind = LayoutKind::Report;
  design->status.caretLine = 2;
  frame->addDesignWindow(design, "people.rpt", LayoutKind::Report);
  QApplication::processEvents();
  EXPECT_EQ(frame->mode(), ProgramMode::ReportDesign);
  EXPECT_EQ(frame->currentMenu(), MenuId::LblRpt);
  EXPECT_FALSE(frame->navigationButtonsShown());
  // The designer takes over the maximized state of the Database window it covers.
  EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(design->parentWidget())->isMaximized());
  // A design window is not counted as a Database.
  EXPECT_EQ(frame->databaseWindowCount(), 1);
  EXPECT_TRUE(frame->statusText().startsWith("Report Design"));
  // Report with nothing selected: 903 (Change Line) stays, Delete field is greyed.
  EXPECT_TRUE(frame->menuAction(MenuId::LblRpt, cmd::ChangeLine)->isEnabled());
  EXPECT_FALSE(frame->menuAction(MenuId::LblRpt, cmd::DeleteField)->isEnabled());

  // The designer's Save ends in View mode: the Database window is maximized again.
  qobject_cast<QMdiSubWindow*>(design->parentWidget())->close();
  QApplication::processEvents();
  // The state after closing a designer is arranged by hand: the Database window is active but at
  // normal size. Being maximized at the end must therefore come from the ViewMode command.
  frame->mdiArea()->setActiveSubWindow(dbWindow);
  dbWindow->showNormal();
  frame->command(cmd::ViewMode);
  EXPECT_EQ(frame->mode(), ProgramMode::View);
  EXPECT_TRUE(dbWindow->isMaximized());
  EXPECT_EQ(frame->currentMenu(), MenuId::Long);
}

TEST_F(AppFrameTest, F1OnASystemMenuEntryDropsIt) {
  FakeChild* child = addChild("Alpha");
  auto* window = qobject_cast<QMdiSubWindow*>(child->parentWidget());
  QMenu* system = window->systemMenu();
  ASSERT_NE(system, nullptr);
  QAction* close = nullptr;
  for (QAction* a : system->actions())
    if (a->property("qbSystemCommand").toInt() == syscmd::Close) close = a;
  ASSERT_NE(close, nullptr);
  frame->showMenuHint(close);
  // The first hint belongs to the entry itself, the later one to the system menu as a whole when
  // it opens.
  EXPECT_EQ(frame->statusText(), "Close the active Database");
  system->popup(QPoint(20, 20));
  QApplication::processEvents();
  EXPECT_EQ(frame->statusText(), "Rearrange/close active Database");
  system->setActiveAction(close);
  QTest::keyClick(system, Qt::Key_F1);
  QApplication::processEvents();
  // Choosing Close would have removed the window. F1 closes the menu instead, and the entry is not
  // carried out.
  EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1) << "the window must not close";
  EXPECT_FALSE(frame->helpRequestPending());
}

TEST_F(AppFrameTest, EveryHelpTopicTheProgramAsksForExists) {
  std::vector<int> topics = {1, 2, 3, 4, 5, 6, 7, 3065};
  for (int t = 8; t <= 23; ++t) topics.push_back(t);
  // Context topics share their numbers with commands, so the whole range is put to
  // isContextHelpTopic and those it accepts are added. A number already in the list is just
  // checked twice.
  for (int id = 1; id < 30000; ++id)
    if (isContextHelpTopic(id)) topics.push_back(id);
  for (int t : topics) EXPECT_TRUE(ui::HelpWindow::hasTopic(t)) << t;
  // Shows that hasTopic can also say no; without this the loop above would prove little.
  EXPECT_FALSE(ui::HelpWindow::hasTopic(999));

  // Links between topics lead somewhere.
  ui::HelpWindow help;
  help.showTopic(2);
  EXPECT_TRUE(help.browser()->toHtml().contains("Quick Search"));
  help.showHelpOnHelp();
  // Help on help has no number among the topics and reports -1.
  EXPECT_EQ(help.currentTopic(), -1);
  EXPECT_TRUE(help.browser()->toPlainText().contains("F1"));
  help.close();
}

TEST_F(AppFrameTest, AboutBoxAndExit) {
  QString title;
  QStringList labels;
  // The dialog is available only while the script runs, so title and labels are copied out and
  // compared afterwards.
  DialogRunner::scriptNext([&](QDialog* d) {
    title = d->windowTitle();
    EXPECT_EQ(d->objectName(), "ABOUT");
    for (auto* l : d->findChildren<QLabel*>()) labels << l->text();
    test::saveScreenshot(d->grab(), "frame_about");
    QTest::mouseClick(d->findChild<QPushButton*>("id1"), Qt::LeftButton);
    return QDialog::Accepted;
  });
  frame->command(cmd::About);
  EXPECT_EQ(title, "About");
  EXPECT_TRUE(labels.contains("Quillbase for Linux"));
  EXPECT_TRUE(labels.contains("Version 1.0"));

  // Exit asks every window; the program-end hook runs only when the frame really closes.
  int ended = 0;
  frame->setProgramEndHook([&] { ++ended; });
  FakeChild* child = addChild("Alpha");
  child->agreesToClose = false;
  frame->command(cmd::Exit);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(ended, 0);
  // The window now agrees, so the next refusal can come only from the open designer.
  child->agreesToClose = true;
  frame->takeChildState(ProgramMode::ReportDesign,
                        ViewKind::Table);  // a designer is open: closing the program is refused
  frame->command(cmd::Exit);
  EXPECT_TRUE(frame->isVisible());
  // Leaves design mode, which removes the last reason to refuse.
  frame->takeChildState(ProgramMode::View, ViewKind::Table);
  frame->command(cmd::HelpIndex);
  ASSERT_NE(frame->helpWindow(), nullptr);
  frame->command(cmd::Exit);
  // Closing hides the frame but does not destroy it, so its state can still be read below.
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(frame->helpWindow(), nullptr) << "leaving the program closes help";
}

}  // namespace
}  // namespace qb
