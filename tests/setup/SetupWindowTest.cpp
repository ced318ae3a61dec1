/*
 * Tests the setup window at two levels. The face tests paint into an off-screen image and check
 * its pixels, which pins the bar's geometry without a window. The window tests run a whole
 * installation through the dialogs: answers are queued with SetupDialogs::scriptNext before
 * runInstallation, and each dialog that opens is read and closed by the next script. What the
 * scripts saw is kept in locals and compared after the run.
 */
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include "SetupFixture.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupWindow.h"

namespace fs = std::filesystem;

namespace qb::setup::test {
namespace {

const QColor kBar(0, 0, 127);

QImage face(int percent, const QString& name = QString()) {
  QImage image(SetupWindow::kWidth, SetupWindow::kHeight, QImage::Format_RGB32);
  image.fill(Qt::lightGray);
  QPainter painter(&image);
  paintSetupFace(painter, name, percent);
  return image;
}

// QRect's right() and bottom() are the last pixels inside it, hence the <= in both loops. The area
// has to lie within the image.
int countColour(const QImage& image, const QRect& area, const QColor& colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == colour;
  return count;
}

TEST(SetupFaceTest, TheBarGrowsThreePixelsAPercent) {
  struct Case {
    int percent;
    int firstWhiteX;  // where the white rest starts at y = 35, left of the text
  };
  // The bar starts at x = 12 and is 3 * percent wide, so at 20 % it covers 12 to 71. The white
  // pixel tested is at 13 + 3 * percent, here 73, one clear of the bar's edge and still left of
  // the figures.
  for (const Case& c : {Case{0, 13}, Case{3, 22}, Case{20, 73}}) {
    QImage image = face(c.percent);
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(image.pixelColor(10, 28), QColor(Qt::black)) << "frame";
    EXPECT_EQ(image.pixelColor(313, 57), QColor(Qt::black)) << "frame";
    EXPECT_EQ(image.pixelColor(11, 35), QColor(Qt::white)) << "face inside the frame";
    for (int x = 12; x < 12 + 3 * c.percent; ++x) ASSERT_EQ(image.pixelColor(x, 35), kBar) << x;
    EXPECT_EQ(image.pixelColor(c.firstWhiteX, 35), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(310, 35), QColor(Qt::white));
  }
  QImage full = face(100);
  // 300 pixels starting at x = 12 end at 311, just inside the frame at 313.
  EXPECT_EQ(full.pixelColor(311, 55), kBar);
  EXPECT_EQ(full.pixelColor(12, 30), kBar);
  EXPECT_EQ(full.pixelColor(314, 40), QColor(Qt::lightGray)) << "nothing right of the box";
}

TEST(SetupFaceTest, ThePercentageShowsInverseOverTheBar) {
  const QRect textArea(120, 32, 85, 22);  // around the centre (162, 43)
  QImage empty = face(0);
  // At 0 % there is no bar, so pixels of its colour can only come from the figures; at 100 % the
  // same holds for white.
  EXPECT_GT(countColour(empty, textArea, kBar), 0) << "dark blue figures on white";
  QImage full = face(100);
  EXPECT_GT(countColour(full, textArea, QColor(Qt::white)), 0) << "white figures on the bar";
  EXPECT_NE(face(50), face(51)) << "the figure and the bar move together";
}

// The real window, run through a whole installation: it grabs itself at 0 %, about half way
// and at the end, so the pictures can be looked at.
class ScreenshotWindow : public SetupWindow {
 public:
  void showCopying() override {
    // The base call comes first so that the picture shows the new state.
    SetupWindow::showCopying();
    save("setup-0", 0);
  }
  void showProgress(int percent) override {
    SetupWindow::showProgress(percent);
    // m_half turns true only when the picture was saved. Otherwise the next call tries again and
    // adds another entry to shots, which the expected count of 3 in the test below would reveal.
    if (percent >= 45 && !m_half) m_half = save("setup-half", percent);
    if (percent == 100) save("setup-end", percent);
  }
  bool save(const char* name, int percent) {
    QDir().mkpath(QStringLiteral(QB_SCREENSHOT_DIR));
    QImage image = grab().toImage();
    shots.push_back(percent);
    return image.save(QStringLiteral(QB_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name)));
  }
  std::vector<int> shots;

 private:
  bool m_half = false;
};

class SetupWindowTest : public SetupFixture {
 protected:
  // SetupDialogs is reached through static functions, so a script that one test leaves unused must
  // not last into the next.
  void TearDown() override { SetupDialogs::clear(); }
};

TEST_F(SetupWindowTest, InstallsThroughTheDialogsAndShowsTheProgress) {
  writeFile(disk() / "qbs", 200000);
  writeFile(disk() / "qbs-help.html", 100000);
  writeFile(disk() / "read.me", 2000);

  QString offered, title, label;
  SetupDialogs::scriptNext([&](QDialog& dialog) {
    title = dialog.windowTitle();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("32512"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("id101"));
    ASSERT_NE(edit, nullptr);
    offered = edit->text();
    label = dialog.findChild<QLabel*>()->text();
    QDir().mkpath(QStringLiteral(QB_SCREENSHOT_DIR));
    QImage picture = dialog.grab().toImage();
    picture.save(QStringLiteral(QB_SCREENSHOT_DIR "/setup-directory.png"));
    edit->setText(QStringLiteral("~/apps/quillcor"));
    dialog.findChild<QPushButton*>(QStringLiteral("id1"))->click();
  });
  QString message, caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Scripts are taken in the order they were queued and the static_cast checks nothing, so this
  // one has to meet the message box, not the directory dialog.
  SetupDialogs::scriptNext([&](QDialog& dialog) {
    auto& box = static_cast<QMessageBox&>(dialog);
    message = box.text();
    caption = box.windowTitle();
    icon = box.icon();
    box.accept();
  });

  ScreenshotWindow window;
  struct RecordingGroup : ProgramGroupService {
    std::vector<std::string> commands;
    bool execute(const std::string& command) override {
      commands.push_back(command);
      return true;
    }
  } group;
  InstallResult result = runInstallation(window, group, {disk(), home(), {}});

  EXPECT_EQ(title, QStringLiteral("Quillcor Setup"));
  EXPECT_EQ(label, QStringLiteral("Enter directory into which to install files:"));
  EXPECT_EQ(offered, QString::fromStdString((home() / "quillcor").string()));
  EXPECT_EQ(result.copied, (std::vector<std::string>{"qbs", "qbs-help.html", "read.me"}));
  EXPECT_EQ(readFile(home() / "apps/quillcor/qbs"), readFile(disk() / "qbs"));
  EXPECT_EQ(group.commands.size(), 3u);
  EXPECT_EQ(message, QStringLiteral("Installation complete."));
  EXPECT_EQ(caption, QStringLiteral("Quillcor Setup"));
  EXPECT_EQ(icon, QMessageBox::Information);
  EXPECT_TRUE(SetupDialogs::unanswered().isEmpty());
  // No dialog came without a script and no script was left over, so exactly the two expected
  // dialogs opened.
  EXPECT_EQ(SetupDialogs::pendingAnswers(), 0);

  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillcor Setup"));
  EXPECT_EQ(window.size(), QSize(336, 100));
  EXPECT_FALSE(window.isVisible()) << "hidden before the message";
  ASSERT_EQ(window.shots.size(), 3u);
  EXPECT_EQ(window.shots.front(), 0);
  // The three files come to 302000 bytes. Eight blocks of 16384 give 43 %, nine give 48 %, so the
  // half-way picture is taken at 48.
  EXPECT_GE(window.shots[1], 45);
  EXPECT_LE(window.shots[1], 60);
  EXPECT_EQ(window.shots.back(), 100);
  EXPECT_EQ(window.fileName(), QStringLiteral("read.me")) << "the last file's name stays until the end";
}

TEST_F(SetupWindowTest, CancelInTheDialogEndsWithoutAMessage) {
  SetupDialogs::scriptNext(
      [](QDialog& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("id2"))->click(); });
  writeFile(disk() / "qbs", 10);
  SetupWindow window;
  struct CountingGroup : ProgramGroupService {
    int count = 0;
    bool execute(const std::string&) override { return ++count > 0; }
  } group;
  InstallResult result = runInstallation(window, group, {disk(), home(), {}});
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(group.count, 0);
  EXPECT_TRUE(SetupDialogs::unanswered().isEmpty()) << "no message box after Cancel";
  EXPECT_FALSE(fs::exists(home() / "quillcor"));
}

}  // namespace
}  // namespace qb::setup::test
