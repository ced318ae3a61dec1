// Open Database, the windows of linked Databases, closing, and the saved windows of qbs.cfg,
// driven through the real frame, Open File dialog and Database windows.
#include <QAccessible>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "WindowsTestSupport.h"
#include "core/config/CodeKeySource.h"
#include "core/database/Repair.h"
#include "support/TempDir.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/OpenFileDialog.h"
#include "ui/shell/ProgramSession.h"
#include "ui/shell/QtPrinters.h"
#include "ui/shell/UiPrompter.h"
#include "ui/support/DialogScriptTest.h"
#include "ui/window/DatabaseWindow.h"
#include "ui/window/DatabaseWindows.h"
#include "ui/window/ViewAccessibility.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::captions;
using test::field;
using test::indexOn;
using test::settle;
using ui::AppFrame;
using ui::DatabaseWindow;
using ui::DatabaseWindows;
using ui::DialogRunner;

// Tests here write small Databases into a temporary folder, open them through DatabaseWindows and
// check that the captions in the frame, the slots of the Workspace and the messages shown agree. A
// dialog is answered by a script queued with DialogRunner before the call that raises it, so the
// order of those two steps matters. The fixture holds one frame, one Workspace and one settings
// object for a test; the saved-windows test builds its own set twice over one start folder, as two
// runs of the program. After windows close, settle() must run before the result is checked,
// because their deletion is deferred.
class FixedKeys : public CodeKeySource {
 public:
  // The same key on each call, so both runs of the saved-windows test work with equal keys and
  // nothing there depends on chance.
  uint8_t nextKey() override { return 3; }
};

// Fields are numbered from 1, so indexOn("Names", 1) orders these Databases by Name. A record may
// give fewer values than there are fields: with {"Ann"}, makeDatabase leaves City at its empty
// value.
std::vector<FieldDef> cardFields() {
  return {field("Name", FieldType::Character, "G", 20), field("City", FieldType::Character, "G", 15)};
}

// Sorted because directory_iterator gives no fixed order. Names that start with a dot are listed
// too, so a leftover marker such as ".notes.open" would show up as well.
std::vector<std::string> folderListing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Answers the Open File dialog by typing `path` and pressing OK.
void chooseInOpenFileDialog(const QString& path, QString* caption = nullptr) {
  // This only queues the answer; the lambda runs later, when the dialog comes up. `path` is
  // therefore captured by value, while the string behind `caption` must still exist at that time.
  DialogRunner::scriptNext([path, caption](QDialog* d) {
    if (caption) *caption = d->windowTitle();
    // EXPECT rather than ASSERT: a fatal assertion returns void, which does not compile in a
    // lambda that returns int.
    EXPECT_EQ(d->objectName(), "OPENFILE");
    auto* name = d->findChild<QLineEdit*>("id100");
    auto* ok = d->findChild<QPushButton*>("id1");
    // A missing control cancels the dialog, so the test fails on its later checks instead of
    // crashing on a null pointer.
    if (!name || !ok) return int(QDialog::Rejected);
    name->setText(path);
    ok->click();
    return int(QDialog::Accepted);
  });
}

class DatabaseWindowsTest : public test::DialogScriptTest {
 protected:
  void SetUp() override {
    test::DialogScriptTest::SetUp();
    // The working directory belongs to the whole process, so a change made during a test would
    // carry over to the next; TearDown puts this one back.
    m_cwd = QDir::currentPath();
    // The level the tests start from; the test of a missing Database sets its own level for each
    // case.
    frame.setAccessLevel(AccessLevel::Security);
    frame.resize(900, 700);
    frame.show();
    // Showing is asynchronous. When this fails, GoogleTest skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }
  void TearDown() override {
    // subWindowList returns a list by value, so windows that leave the area while closing do not
    // disturb the loop.
    for (QMdiSubWindow* w : frame.mdiArea()->subWindowList()) w->close();
    // Runs the deferred deletes now, while the frame, the Workspace and the folder are still
    // there.
    settle();
    QDir::setCurrent(m_cwd);
    test::DialogScriptTest::TearDown();
  }

  // Ends with a slash, the form in which DatabaseWindow::directory() reports the folder and in
  // which makeDatabase is given it.
  std::string folder() const { return dir.path().string() + "/"; }
  QString path(const std::string& file) const { return QString::fromStdString(dir.file(file)); }

  // The order of these members matters: `ws` takes the prompter, and `windows` takes the frame,
  // `ws` and the settings. Members are built from top to bottom and destroyed in reverse, so each
  // user goes before what it refers to.
  test::TempDir dir;
  ui::UiPrompter prompter;
  Workspace ws{prompter};
  ProgramSettings settings;
  AppFrame frame;
  DatabaseWindows windows{frame, ws, settings};
  QString m_cwd;
};

TEST_F(DatabaseWindowsTest, OpenDatabaseOpensOneWindowPerDatabase) {
  test::makeDatabase(folder(), "cards", cardFields(), {indexOn("Names", 1)}, {}, {{"Ann"}, {"Bob"}});
  // The fixture connects no handler for this command, so the test wires it to the method under
  // test itself.
  frame.setCommandHandler(cmd::OpenDatabase, [this] { windows.openDatabaseCommand(); });
  QString caption;
  // Queued before the command, because the command does not return until its dialog has been
  // answered.
  chooseInOpenFileDialog(path("cards.dsn"), &caption);
  frame.command(cmd::OpenDatabase);
  EXPECT_EQ(caption, "Open Database");
  ASSERT_EQ(captions(frame), QStringList{"Cards"});
  ASSERT_EQ(windows.windows().size(), 1u);
  DatabaseWindow* cards = windows.windows().front();
  EXPECT_EQ(cards->name(), "Cards");
  EXPECT_EQ(cards->directory(), folder());
  EXPECT_EQ(ws.activeDatabase, cards->databaseNumber());
  EXPECT_EQ(frame.viewKind(), ViewKind::Table);

  // The same Database, named in capitals or without its extension, only comes to the front
  // (restored when minimized); a second window would lock it against itself.
  windows.subWindowOf(cards)->showMinimized();
  // Only the first pass finds the window minimized; the second repeats the request on a window
  // that is already in front.
  for (const std::string& again : {std::string("CARDS.DSN"), std::string("cards")}) {
    EXPECT_TRUE(windows.openPath(path(again))) << again;
    EXPECT_EQ(captions(frame), QStringList{"Cards"}) << again;
    EXPECT_FALSE(windows.subWindowOf(cards)->isMinimized());
    EXPECT_EQ(frame.currentSubWindow(), windows.subWindowOf(cards));
  }
  // The repeated opens must not take a second slot in the Workspace either, which the captions
  // alone would not show.
  EXPECT_EQ(test::openSlots(ws), 1);
  EXPECT_TRUE(DialogRunner::shownTexts().isEmpty()) << DialogRunner::shownTexts().join('\n').toStdString();
}

TEST_F(DatabaseWindowsTest, AMissingDatabaseIsDesignedOnlyFromTheDesignLevelAndNothingIsLeftOnCancel) {
  struct Case {
    AccessLevel level;
    QString dialog;  // the dialog that comes up, or empty
    QStringList texts;
  };
  const Case cases[] = {
      {AccessLevel::Security, QStringLiteral("DSNBASE"), {}},
      {AccessLevel::Design, QStringLiteral("DSNBASE"), {}},
      {AccessLevel::Edit, QString(), {QStringLiteral("Unable to open this Database.")}},
  };
  for (const Case& c : cases) {
    DialogRunner::clearScript();
    frame.setAccessLevel(c.level);
    // Stays empty when no dialog comes up, which is what the Edit case expects.
    QString shown;
    if (c.dialog.isEmpty()) {
      DialogRunner::scriptNext(QMessageBox::Ok);
    } else {
      DialogRunner::scriptNext([&shown](QDialog* d) {
        shown = d->objectName();
        // Rejected stands for Cancel in the design dialog, after which openPath must return false.
        return int(QDialog::Rejected);
      });
    }
    EXPECT_FALSE(windows.openPath(path("newbase.dsn")));
    EXPECT_EQ(shown, c.dialog);
    EXPECT_EQ(DialogRunner::shownTexts(), c.texts);
    EXPECT_TRUE(folderListing(dir.path()).empty()) << "no file may be left behind";
    EXPECT_TRUE(captions(frame).isEmpty());
    // Slot 0 lies outside the range 1 to kMaxOpen that openSlots counts, so it is checked by
    // itself.
    EXPECT_EQ(ws.database(0), nullptr);
  }
}

TEST_F(DatabaseWindowsTest, ADamagedDatabaseGivesTheMessageAndNoWindow) {
  struct Case {
    const char* what;
    const char* file;
    std::vector<unsigned char> bytes;  // written over the start of the file
    bool truncate;
  };
  const Case cases[] = {
      {"design cut short", "cards.dsn", {}, true},
      {"garbage design", "cards.dsn", std::vector<unsigned char>(64, 0xFF), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the message of the first case would still be in shownTexts(), and the second
    // case would find two where it expects one.
    DialogRunner::clearScript();
    // The pass before left a damaged Database behind, so each case starts from an empty folder and
    // a newly written one.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    test::makeDatabase(folder(), "cards", cardFields(), {indexOn("Names", 1)}, {}, {{"Ann"}, {"Bob"}});
    const fs::path file = dir.path() / c.file;
    if (c.truncate) {
      // Keeps the first 10 bytes of the design, so reading starts normally and then runs out of
      // data.
      fs::resize_file(file, 10);
    } else {
      // Opening with both in and out keeps the existing content, so just the first 64 bytes are
      // replaced. With out alone the file would be emptied first, which is a different kind of
      // damage.
      std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    DialogRunner::scriptNext(QMessageBox::Ok);
    EXPECT_FALSE(windows.openPath(path("cards.dsn")));
    EXPECT_EQ(DialogRunner::shownTexts(), QStringList{"Unable to open this Database."});
    EXPECT_TRUE(captions(frame).isEmpty());
    // A failed open must give back any slot it took, or repeated failures would use up the
    // Workspace.
    EXPECT_EQ(test::openSlots(ws), 0);
  }
}

// Damage the engine can mend from the records themselves opens after its one message.
TEST_F(DatabaseWindowsTest, RepairableDamageIsMendedAndTheDatabaseOpens) {
  // The number is how many bytes are overwritten from the start: 300 in the index file, 16 in the
  // data file.
  const std::pair<const char*, size_t> cases[] = {{"names.ndx", 300}, {"cards.dta", 16}};
  for (const auto& [file, length] : cases) {
    SCOPED_TRACE(file);
    DialogRunner::clearScript();
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    test::makeDatabase(folder(), "cards", cardFields(), {indexOn("Names", 1)}, {}, {{"Bob"}, {"Ann"}});
    {
      // The braces around this block end the stream's life, which flushes and closes the file
      // before the Database is opened.
      std::fstream out(dir.path() / file, std::ios::in | std::ios::out | std::ios::binary);
      const std::vector<char> garbage(length, char(0xAB));
      out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    DialogRunner::scriptNext(QMessageBox::Ok);
    EXPECT_TRUE(windows.openPath(path("cards.dsn")));
    EXPECT_EQ(DialogRunner::shownTexts(), QStringList{QString::fromLatin1(kRepairedMessage)});
    ASSERT_EQ(captions(frame), QStringList{"Cards"});
    Database* db = ws.database(ws.activeDatabase);
    ASSERT_NE(db, nullptr);
    // Bob was written first and Ann second, so record 2 can only be current if the index order is
    // used. Record order would give 1.
    EXPECT_EQ(db->currentRecord, 2) << "Ann, first in the index";
    // The Database must be closed before the next pass deletes its folder and opens one of the
    // same name.
    frame.command(cmd::CloseAll);
    settle();
  }
}

TEST_F(DatabaseWindowsTest, LinkedDatabasesOpenInTheirOwnWindowsAndTheLinksAreResolved) {
  const std::vector<FieldDef> petFields = {field("Owner", FieldType::Character, "G", 20),
                                           field("Pet", FieldType::Character, "G", 10)};
  test::makeDatabase(folder(), "pets", petFields, {indexOn("Byowner", 1)}, {}, {{"Ann", "Rex"}});
  test::makeDatabase(folder(), "vets", petFields, {indexOn("Byname", 1)}, {}, {{"Ann", "Dr. Who"}});
  // The three links join on field 1 of both sides through index 1 of the slave. No Database named
  // Gone is ever written, so the third link has nothing to find.
  test::makeDatabase(
      folder(), "owners", cardFields(), {indexOn("Names", 1)},
      {test::linkTo("Pets", 1, 1, 1), test::linkTo("Vets", 1, 1, 1), test::linkTo("Gone", 1, 1, 1)},
      {{"Ann", "Oslo"}});
  // Set to true so that the check after opening can tell a restored option from one left switched
  // off.
  settings.followLinksOption = true;
  ASSERT_TRUE(windows.openPath(path("owners.dsn")));
  EXPECT_EQ(captions(frame), (QStringList{"Owners", "Pets", "Vets"}));
  EXPECT_TRUE(settings.followLinksOption) << "suspended while the windows open, then restored";
  // The checks below rely on this order: the Database asked for first, then its slaves in the
  // order of the links.
  const std::vector<DatabaseWindow*> all = windows.windows();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(frame.currentSubWindow(), windows.subWindowOf(all[0])) << "the Database opened has the focus";
  EXPECT_EQ(ws.activeDatabase, all[0]->databaseNumber());
  Database* owners = ws.database(all[0]->databaseNumber());
  ASSERT_NE(owners, nullptr);
  ASSERT_EQ(owners->links.size(), 3u);
  // linkTo stores database number 1 in each link, a leftover value, so these numbers match only if
  // opening looked the slaves up by name and replaced it.
  EXPECT_EQ(owners->links[0].database, all[1]->databaseNumber());
  EXPECT_EQ(owners->links[1].database, all[2]->databaseNumber());
  EXPECT_EQ(owners->links[2].kind, LinkDef::kUnused) << "a link to a Database that is not there is cleared";
  // The current Owners record holds Ann, and so does the Owner field of the one Pets record, hence
  // record 1.
  EXPECT_EQ(linkedRecord(ws, all[1]->databaseNumber()), 1) << "the slave follows its master's record";

  // Opening a slave that is open already only activates it.
  ASSERT_TRUE(windows.openPath(path("pets.dsn")));
  EXPECT_EQ(captions(frame).size(), 3);
  EXPECT_EQ(frame.currentSubWindow(), windows.subWindowOf(all[1]));
}

TEST_F(DatabaseWindowsTest, CloseDatabaseAndCloseAllCloseTheDatabases) {
  test::makeDatabase(folder(), "cards", cardFields(), {indexOn("Names", 1)});
  test::makeDatabase(folder(), "notes", cardFields(), {indexOn("Names", 1)});
  ASSERT_TRUE(windows.openPath(path("cards.dsn")));
  ASSERT_TRUE(windows.openPath(path("notes.dsn")));
  ASSERT_EQ(test::openSlots(ws), 2);
  // The marker file exists while the Database is open and is removed by an orderly close, so it
  // shows below how the close went.
  EXPECT_TRUE(fs::exists(dir.path() / ".notes.open"));

  frame.command(cmd::CloseDatabase);  // the active window: Notes
  settle();
  EXPECT_EQ(captions(frame), QStringList{"Cards"});
  EXPECT_EQ(test::openSlots(ws), 1);
  EXPECT_FALSE(fs::exists(dir.path() / ".notes.open")) << "closed cleanly";

  // Opening Notes again shows that the close released it, and gives Close All two Databases to
  // work on.
  ASSERT_TRUE(windows.openPath(path("notes.dsn")));
  frame.command(cmd::CloseAll);
  settle();
  EXPECT_TRUE(captions(frame).isEmpty());
  EXPECT_EQ(test::openSlots(ws), 0);
  EXPECT_FALSE(fs::exists(dir.path() / ".cards.open"));
  EXPECT_FALSE(fs::exists(dir.path() / ".notes.open"));
}

// A screen reader reads a real window: its table with the column names as headers and the
// current cell focused, and after F4 its form with labels and fields.
TEST_F(DatabaseWindowsTest, AssistiveTechnologyReadsTheRecordsTheWindowShows) {
  // Must come before the first query for the window, since the interface is created by the factory
  // this installs.
  ui::installViewAccessibility();
  test::makeDatabase(folder(), "cards", cardFields(), {indexOn("Names", 1)}, {},
                     {{"Bob", "Oslo"}, {"Ann", "Rome"}, {"Cy", "Bonn"}});
  ASSERT_TRUE(windows.openPath(path("cards.dsn")));
  DatabaseWindow* window = windows.windows().front();
  windows.subWindowOf(window)->resize(600, 400);
  // A cell reports itself as focused only when the window really has the focus, so the frame is
  // activated first.
  QApplication::setActiveWindow(&frame);
  window->setFocus();
  QTest::qWait(20);

  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Table);
  QAccessibleTableInterface* table = iface->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->columnCount(), 2);
  EXPECT_EQ(table->columnDescription(0), "Name");
  EXPECT_EQ(table->columnDescription(1), "City");
  ASSERT_NE(table->cellAt(0, 0), nullptr);
  // The records were written as Bob, Ann, Cy, but the table follows the index: Ann, Bob, Cy. Table
  // rows count from 0, so row 0 is Ann and row 2 is Cy.
  EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name).trimmed(), "Ann");
  EXPECT_EQ(table->cellAt(2, 1)->text(QAccessible::Name).trimmed(), "Bonn");  // Cy, last by name
  QAccessibleInterface* focused = iface->focusChild();
  ASSERT_NE(focused, nullptr);
  // Compared as pointers: asking twice for one cell must give the same interface object.
  EXPECT_EQ(focused, table->cellAt(0, 0));
  EXPECT_TRUE(focused->state().focused);
  // Accessible rectangles are in screen coordinates, so the centre is mapped back before it is
  // compared with the canvas.
  EXPECT_TRUE(window->canvas()->rect().contains(window->canvas()->mapFromGlobal(focused->rect().center())));

  frame.command(cmd::FormView);
  EXPECT_EQ(iface->role(), QAccessible::Form);
  QStringList names, values;
  // Names and values are gathered and searched, so the test does not depend on the order of the
  // form's items.
  for (int i = 0; i < iface->childCount(); ++i) {
    names << iface->child(i)->text(QAccessible::Name);
    values << iface->child(i)->text(QAccessible::Value).trimmed();
  }
  EXPECT_TRUE(names.contains("Name")) << names.join('|').toStdString();
  EXPECT_TRUE(values.contains("Ann")) << values.join('|').toStdString();
  ASSERT_NE(iface->focusChild(), nullptr);
  EXPECT_EQ(iface->focusChild()->text(QAccessible::Value).trimmed(), "Ann");
}

// The whole round trip through a real qbs.cfg: two windows at the end of one run, in their
// places, the active one last; the next run reopens them in place with the active one on top.
TEST_F(DatabaseWindowsTest, SavedWindowsComeBackInTheirPlaces) {
  const std::string start = (dir.path() / "start").string();
  fs::create_directories(start);
  test::makeDatabase(folder(), "cards", cardFields(), {indexOn("Names", 1)}, {}, {{"Ann"}, {"Bob"}});
  test::makeDatabase(folder(), "notes", cardFields(), {indexOn("Names", 1)});
  FixedKeys keys;
  const QRect cardsRect(5, 6, 300, 200);
  const QRect notesRect(40, 50, 320, 180);
  {
    // The first run lives in its own block, so its session, Workspace and frame are gone before
    // the second run reads the file.
    ui::ProgramSession session(start, keys);
    session.load();
    ui::UiPrompter runPrompter;
    Workspace runWs(runPrompter);
    AppFrame runFrame;
    DatabaseWindows runWindows(runFrame, runWs, session.settings());
    // Attached before the session shows the frame, in the same order as in the second run, where
    // the saved windows reopen without further calls.
    runWindows.attach(session);
    session.attachAndShow(runFrame, AccessLevel::Security);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&runFrame));
    ASSERT_TRUE(runWindows.openPath(path("cards.dsn")));
    ASSERT_TRUE(runWindows.openPath(path("notes.dsn")));
    const std::vector<DatabaseWindow*> open = runWindows.windows();
    ASSERT_EQ(open.size(), 2u);
    runWindows.subWindowOf(open[0])->setGeometry(cardsRect);
    runWindows.subWindowOf(open[1])->setGeometry(notesRect);
    runWindows.subWindowOf(open[1])->showMinimized();
    // Cards was opened first but is made active last, so the saved order, active window at the
    // end, differs from the order of opening.
    runFrame.mdiArea()->setActiveSubWindow(runWindows.subWindowOf(open[0]));

    // A start value that is no window index, so the 0 expected below must have been set by
    // collectStates.
    int active = -2;
    const std::vector<WindowState> states = runWindows.collectStates(active);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(QRect(states[0].left, states[0].top, states[0].width, states[0].height), cardsRect);
    EXPECT_EQ(QRect(states[1].left, states[1].top, states[1].width, states[1].height), notesRect)
        << "a minimized window keeps its normal rectangle";
    EXPECT_EQ(states[0].showState, WindowShow::Normal);
    EXPECT_EQ(states[1].showState, WindowShow::Minimized);
    runFrame.command(cmd::Exit);
    settle();
  }
  const auto bytes = test::readAllBytes(fs::path(start) / "qbs.cfg");
  // 508 + 89 = 597 bytes come before the windows, then 2605 for each of the two, 5807 in all.
  ASSERT_EQ(bytes.size(), 508u + 89u + 2u * 2605u);
  // 597 + 2605 = 3202, where the second window's block starts.
  const size_t last = 597 + 2605;
  // The name is stored with its length in front: the length byte is at offset 67 of the block and
  // the characters start at 68. For Cards the length is 5.
  EXPECT_EQ(std::string(bytes.begin() + last + 68, bytes.begin() + last + 68 + bytes[last + 67]), "Cards")
      << "the active window is written last";

  ui::ProgramSession session(start, keys);
  session.load();
  ui::UiPrompter runPrompter;
  Workspace runWs(runPrompter);
  AppFrame runFrame;
  DatabaseWindows runWindows(runFrame, runWs, session.settings());
  runWindows.attach(session);
  session.attachAndShow(runFrame, AccessLevel::Security);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&runFrame));
  // The windows may reopen after the frame is already visible, so this polls for up to 50 times 10
  // ms and stops as soon as both are there.
  for (int i = 0; i < 50 && runWindows.windows().size() < 2; ++i) QTest::qWait(10);
  EXPECT_EQ(captions(runFrame), (QStringList{"Notes", "Cards"}));
  const std::vector<DatabaseWindow*> reopened = runWindows.windows();
  ASSERT_EQ(reopened.size(), 2u);
  EXPECT_EQ(runFrame.currentSubWindow(), runWindows.subWindowOf(reopened[1])) << "Cards, active at exit";
  EXPECT_EQ(runWindows.subWindowOf(reopened[1])->geometry(), cardsRect);
  EXPECT_TRUE(runWindows.subWindowOf(reopened[0])->isMinimized());
  int active = -2;
  const std::vector<WindowState> states = runWindows.collectStates(active);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(QRect(states[0].left, states[0].top, states[0].width, states[0].height), notesRect);
  // Cards was window 0 in the first run and is window 1 now, because it was written and reopened
  // last.
  EXPECT_EQ(active, 1);
  runFrame.command(cmd::Exit);
  settle();
}

}  // namespace
}  // namespace qb
