// The program's run around the frame: the security prompt from qbs.cfg and the rewrite at the end.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "core/config/CodeKeySource.h"
#include "support/TempDir.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/ProgramSession.h"
#include "ui/support/DialogScriptTest.h"

namespace qb {
namespace {

using ui::DialogRunner;

// Hands out 7 for each key drawn, so a test can tell from the stored bytes that a write drew fresh
// keys.
class FixedKeys : public CodeKeySource {
 public:
  uint8_t nextKey() override { return 7; }
};

// A settings block with the Security list "abc" and every other list empty, scrambled with keys
// of 0: stored byte = (255 - plain) XOR (list + position).
std::vector<unsigned char> configWithSecurityCode() {
  // The four lists of 121 bytes start at byte 24 and end exactly with the block: 24 + 4 * 121 =
  // 508.
  std::vector<unsigned char> bytes(508, 0);
  bytes[0] = 1;  // U.S.A. dates
  bytes[1] = 1;  // keep the file status
  bytes[2] = 1;  // follow links
  const std::string plain[4] = {"", "", "", "abc"};
  for (int list = 0; list < 4; ++list) {
    for (int j = 0; j < 121; ++j) {
      const unsigned char p = j < static_cast<int>(plain[list].size()) ? plain[list][j] : 0;
      // The padding after a text is scrambled too, so an empty list is not stored as zeros. The
      // first Security character: list 3, j 0, byte 24 + 363 = 387, 'a' is 97, 255 - 97 = 158, and
      // 158 XOR 3 = 157.
      bytes[24 + 121 * list + j] = static_cast<unsigned char>((255 - p) ^ ((list + j) & 0xFF));
    }
  }
  return bytes;
}

// Answers the next InputDialog by typing `code`, or cancels it when `code` is empty.
void answerPrompt(const QString& code, QString* caption = nullptr) {
  // The script must be queued before the prompt opens, because the prompt blocks its caller. It
  // runs after this function has returned, so `code` is captured by value, and whatever `caption`
  // points to must outlive the prompt.
  DialogRunner::scriptNext([code, caption](QDialog* d) {
    if (caption) *caption = d->windowTitle();
    if (code.isEmpty()) return int(QDialog::Rejected);
    auto* edit = d->findChild<QLineEdit*>("id101");
    EXPECT_NE(edit, nullptr);
    // EXPECT_NE does not stop the script, so this check keeps a missing field from being
    // dereferenced.
    if (edit) {
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      EXPECT_EQ(edit->maxLength(), 10);
      QTest::keyClicks(edit, code);
    }
    return int(QDialog::Accepted);
  });
}

class ProgramSessionTest : public test::DialogScriptTest {
 protected:
  test::TempDir dir;
  FixedKeys keys;
};

// No qbs.cfg is put in the folder before load(). The empty list of shown texts proves that the
// level came without a dialog, not from one that was answered.
TEST_F(ProgramSessionTest, WithoutConfigurationThereIsNoPromptAndEverythingIsAllowed) {
  ui::ProgramSession session(dir.path().string(), keys);
  session.load();
  EXPECT_EQ(session.askAccessLevel(), AccessLevel::Security);
  EXPECT_TRUE(DialogRunner::shownTexts().isEmpty());
}

// "ABC" matches the stored "abc", so case does not count, while "abcd" shows that a longer text
// beginning with the code is no match. Cancelling gives no level at all, which differs from
// AccessLevel::None.
TEST_F(ProgramSessionTest, SecurityCodeDecidesTheLevel) {
  test::writeAllBytes(dir.path() / "qbs.cfg", configWithSecurityCode());
  struct Case {
    QString typed;
    std::optional<AccessLevel> level;
  };
  // The Design list is empty, so anything that is not the Security code gets Design.
  const Case cases[] = {{"ABC", AccessLevel::Security}, {"abcd", AccessLevel::Design}, {"", std::nullopt}};
  // A session per case makes each prompt start from a fresh load. The file is written once and can
  // be shared, since no case reaches the end of the program.
  for (const Case& c : cases) {
    ui::ProgramSession session(dir.path().string(), keys);
    session.load();
    QString caption;
    answerPrompt(c.typed, &caption);
    EXPECT_EQ(session.askAccessLevel(), c.level) << c.typed.toStdString();
    EXPECT_EQ(caption, "Quillbase");
  }
}

TEST(MainWindowPlacement, SavedRectangleOnlyWhenItCanBeSeen) {
  const QRect screen(0, 0, 1280, 800);
  const QRect desktop(-1280, 0, 2560, 800);  // a second screen to the left
  struct Case {
    const char* name;
    std::optional<FrameState> frame;
    QRect rect;
    bool maximized;
  };
  // The saved rectangle is tested against the whole desktop, but the fallback is the given screen.
  // "Off every screen" ends at -25726 + 8182 = -17544, left of the desktop's edge at -1280. The
  // sliver would show only 10 by 10 pixels. An unusable rectangle keeps its maximized flag; a
  // height of 0 drops it.
  const Case cases[] = {
      {"no qbs.cfg", std::nullopt, screen, false},
      {"saved", FrameState{30, 40, 700, 500, "", false}, QRect(30, 40, 700, 500), false},
      {"saved maximized", FrameState{30, 40, 700, 500, "", true}, QRect(30, 40, 700, 500), true},
      {"on the other screen", FrameState{-900, 10, 600, 400, "", false}, QRect(-900, 10, 600, 400), false},
      // Height 0 means that no position was saved: full screen, and not maximized.
      {"height 0", FrameState{30, 40, 700, 0, "", true}, screen, false},
      // What a damaged file gives: far off the screens, or no size at all.
      {"off every screen", FrameState{-25726, 1604, 8182, 32, "", true}, screen, true},
      {"negative size", FrameState{10, 10, 500, -30216, "", false}, screen, false},
      {"only a sliver shows", FrameState{1270, 790, 600, 400, "", false}, screen, false},
  };
  for (const Case& c : cases) {
    const ui::MainWindowPlacement placement = ui::mainWindowPlacement(c.frame, screen, desktop);
    EXPECT_EQ(placement.rect, c.rect) << c.name;
    EXPECT_EQ(placement.maximized, c.maximized) << c.name;
  }
}

// Exit is sent through the frame's own command, so the session must already be attached. The frame
// has its own scope and is destroyed before the session it was attached to.
TEST_F(ProgramSessionTest, ProgramEndWritesSettingsAndMainWindowAndClosesHelp) {
  ui::ProgramSession session(dir.path().string(), keys);
  session.load();
  {
    ui::AppFrame frame;
    session.attachAndShow(frame, AccessLevel::Security);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.setGeometry(30, 40, 700, 500);
    // Lets pending move and resize events arrive before the geometry is read. The file is then
    // compared with what the window really got, which a window system may have adjusted.
    QTest::qWait(20);
    const QRect normal = frame.geometry();
    frame.command(cmd::HelpOverview);
    ASSERT_NE(ui::HelpWindow::sharedIfOpen(), nullptr);
    frame.command(cmd::Exit);
    EXPECT_EQ(ui::HelpWindow::sharedIfOpen(), nullptr) << "leaving the program closes help";

    EXPECT_TRUE(session.lastWrite().written);
    const std::vector<unsigned char> bytes = test::readAllBytes(dir.path() / "qbs.cfg");
    // No window state collector is set here, so the file ends after the main window's 89 bytes.
    ASSERT_EQ(bytes.size(), 508u + 89u);
    // Reads a signed 16-bit value, low byte first: 700 is stored as 188 then 2, and 188 + 2 * 256
    // = 700. The sign matters because a left or top can be negative on a second screen.
    auto i16 = [&](size_t at) { return int16_t(bytes[at] | (bytes[at + 1] << 8)); };
    EXPECT_EQ(i16(508), normal.left());
    EXPECT_EQ(i16(510), normal.top());
    EXPECT_EQ(i16(512), normal.width());
    EXPECT_EQ(i16(514), normal.height());
    // The main window's part runs from 508 to 596, so this flag is its last byte.
    EXPECT_EQ(bytes[596], 0);  // not maximized
    EXPECT_EQ(bytes[20], 7);   // fresh keys were drawn
  }
}

TEST_F(ProgramSessionTest, ProgramEndThatCannotWriteTheSettingsSaysSo) {
  // A folder where qbs.cfg belongs is never written over, whoever runs the test.
  std::filesystem::create_directory(dir.path() / "qbs.cfg");
  ui::ProgramSession session(dir.path().string(), keys);
  session.load();
  ui::AppFrame frame;
  session.attachAndShow(frame, AccessLevel::Security);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  // The answer has to be waiting before Exit, because the message box opens inside that command
  // and blocks it.
  DialogRunner::scriptNext(QMessageBox::Ok);
  frame.command(cmd::Exit);
  EXPECT_FALSE(session.lastWrite().written);
  EXPECT_EQ(DialogRunner::shownTexts(),
            QStringList{"Unable to write " + QString::fromStdString((dir.path() / "qbs.cfg").string()) +
                        ": the settings were not saved.\nnot a regular file"});
  EXPECT_TRUE(DialogRunner::unanswered().isEmpty());
}

// The settings change both in the loaded session and on disk without a restart, and the date hook
// fires once. The whole dialog is worked from inside the script.
TEST_F(ProgramSessionTest, SetupFromTheFileMenuRewritesTheSettingsAndOffersItsHelp) {
  ui::ProgramSession session(dir.path().string(), keys);
  session.load();
  int dateChanges = 0;
  session.setDateSettingChangedHook([&] { ++dateChanges; });
  ui::AppFrame frame;
  session.attachAndShow(frame, AccessLevel::Security);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

  bool helpUsable = false;
  // This runs while trigger() below is still blocked in the dialog, so the locals it captures by
  // reference are alive.
  DialogRunner::scriptNext([&](QDialog* d) {
    EXPECT_EQ(d->objectName(), "SETUP");
    QTest::mouseClick(d->findChild<QPushButton*>("id1000"), Qt::LeftButton);
    ui::HelpWindow* help = ui::HelpWindow::sharedIfOpen();
    EXPECT_NE(help, nullptr);
    if (help) {
      EXPECT_EQ(help->currentTopic(), 23);
      // Not blocked by the modal dialog: it is a transient window of it.
      helpUsable = help->windowHandle() && help->windowHandle()->transientParent() == d->windowHandle();
    }
    // This is the choice that turns usDates off; the test then expects 0 in byte 0.
    QTest::mouseClick(d->findChild<QRadioButton*>("id103"), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>("id1"), Qt::LeftButton);
    return int(QDialog::Accepted);
  });
  // Returns once the dialog has closed, so the results can be checked straight away.
  frame.menuAction(MenuId::Short, cmd::ProgramSetup)->trigger();
  EXPECT_TRUE(helpUsable);
  EXPECT_FALSE(session.loaded().settings.usDates);
  EXPECT_EQ(dateChanges, 1);
  const std::vector<unsigned char> bytes = test::readAllBytes(dir.path() / "qbs.cfg");
  // Setup does not add the main window's part, although the frame is open; with it the size would
  // be 597.
  ASSERT_EQ(bytes.size(), 508u);  // the settings alone
  EXPECT_EQ(bytes[0], 0);         // International dates
  // Help outlives the Setup dialog and is shared by the process, so it is closed here to keep it
  // out of later tests.
  ui::HelpWindow::quit();
}

TEST_F(ProgramSessionTest, SavedWindowsAreReopenedOnTheFirstPaintAndCollectedAtExit) {
  ProgramSettings settings;
  FrameState saved;
  saved.left = 10;
  saved.top = 20;
  saved.width = 640;
  saved.height = 480;
  std::vector<WindowState> windows(2);
  windows[0].directory = windows[1].directory = dir.path().string() + "/";
  windows[0].name = "ORDERS";
  windows[1].name = "CONTACTS";
  const std::vector<unsigned char> image =
      encodeConfigFile(settings, &saved, windows, dir.path().string() + "/");
  test::writeAllBytes(dir.path() / "qbs.cfg", image);

  // The order matters: the second pass loads the file as the first pass's Exit left it, so level
  // None still starts with saved windows that it must not open.
  for (AccessLevel level : {AccessLevel::View, AccessLevel::None}) {
    ui::ProgramSession session(dir.path().string(), keys);
    session.load();
    std::vector<std::string> opened;
    // Starts as true so that the later EXPECT_FALSE can pass only if the opener ran and saw the
    // option off.
    bool followDuringRestore = true;
    session.setWindowOpener([&](const WindowState& w) {
      opened.push_back(w.name);
      // Sampled during the restore: following links is off while saved windows reopen, and back on
      // afterwards.
      followDuringRestore = session.settings().followLinksOption;
      return true;
    });
    // The collected order is the reverse of the saved one, and `active` points at CONTACTS. An
    // exit that merely copied the list would put ORDERS last and fail the checks below.
    session.setWindowStateCollector([&](int& active) {
      active = 0;
      return std::vector<WindowState>{windows[1], windows[0]};
    });
    ui::AppFrame frame;
    session.attachAndShow(frame, level);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Reopening waits for the first paint, so the event loop needs time after the window is
    // exposed.
    QTest::qWait(50);
    if (level == AccessLevel::None) {
      EXPECT_TRUE(opened.empty()) << "nothing is restored at access level 0";
    } else {
      EXPECT_EQ(opened, (std::vector<std::string>{"ORDERS", "CONTACTS"}));
      EXPECT_FALSE(followDuringRestore);
      EXPECT_TRUE(session.settings().followLinksOption);
      EXPECT_EQ(frame.geometry(), QRect(10, 20, 640, 480));
    }
    frame.command(cmd::Exit);
  }
  // Written at exit with the active window (index 0 of the collected ones, CONTACTS) last.
  const std::vector<unsigned char> bytes = test::readAllBytes(dir.path() / "qbs.cfg");
  ASSERT_EQ(bytes.size(), 508u + 89u + 2u * 2605u);
  // Window records start at 508 + 89 = 597. In each, byte 67 holds the length of the name and the
  // text follows from byte 68.
  EXPECT_EQ(std::string(bytes.begin() + 597 + 68, bytes.begin() + 597 + 68 + bytes[597 + 67]), "ORDERS");
  // The second record begins at 597 + 2605 = 3202.
  const size_t second = 597 + 2605;
  EXPECT_EQ(std::string(bytes.begin() + second + 68, bytes.begin() + second + 68 + bytes[second + 67]),
            "CONTACTS");
}

}  // namespace
}  // namespace qb
