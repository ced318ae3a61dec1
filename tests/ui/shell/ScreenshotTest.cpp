// Pictures of the frame, its menus, the logo and the help window, saved to be looked at by eye,
// with checks of what the pictures must show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include "FrameTestSupport.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/Logo.h"

namespace qb {
namespace {

using test::FakeChild;
using ui::AppFrame;

TEST(Logo, DrawnWithItsGeometryAndColours) {
  QImage image(640, 400, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  {
    QPainter p(&image);
    ui::drawLogo(p, 640, 400, true);
  }
  test::saveScreenshot(QPixmap::fromImage(image), "logo");
  const int cx = 320, cy = 144;                                       // the centre is at most 144 pixels down
  EXPECT_EQ(image.pixelColor(cx, cy + 60), QColor(Qt::black));        // the face
  EXPECT_EQ(image.pixelColor(cx - 100, cy + 18), QColor(127, 0, 0));  // accent line
  EXPECT_EQ(image.pixelColor(cx - 145 + 36, cy - 6 - 31), QColor(0, 0, 255));  // the end of a ray
  EXPECT_EQ(image.pixelColor(cx - 145, cy - 40), QColor(Qt::white));           // the star
  EXPECT_EQ(image.pixelColor(cx - 145, cy - 5), QColor(127, 0, 0));            // its centre stroke
  EXPECT_EQ(image.pixelColor(cx - 218, cy - 75), QColor(Qt::white));           // raised edge, top left
  EXPECT_EQ(image.pixelColor(cx + 218, cy + 74), QColor(79, 79, 79));          // raised edge, bottom right
  EXPECT_EQ(image.pixelColor(cx - 221, cy), QColor(Qt::black));                // outline
  EXPECT_EQ(image.pixelColor(cx - 230, cy), QColor(192, 192, 192));            // untouched outside

  // Few colours: white accents, black strokes in the star.
  QImage mono(640, 400, QImage::Format_RGB32);
  mono.fill(Qt::gray);
  {
    QPainter p(&mono);
    ui::drawLogo(p, 640, 400, false);
  }
  EXPECT_EQ(mono.pixelColor(cx - 100, cy + 18), QColor(Qt::white));
  EXPECT_EQ(mono.pixelColor(cx - 145 + 36, cy - 6 - 31), QColor(Qt::white));
  EXPECT_EQ(mono.pixelColor(cx - 145, cy - 5), QColor(Qt::black));

  // A low client area moves the centre up with it.
  QImage low(640, 200, QImage::Format_RGB32);
  low.fill(Qt::gray);
  {
    QPainter p(&low);
    ui::drawLogo(p, 640, 200, true);
  }
  EXPECT_EQ(low.pixelColor(cx, 100 + 60), QColor(Qt::black));
}

TEST(FrameScreens, EmptyFrameWithLogoAndFrameWithWindows) {
  ui::DialogRunner::clearScript();
  AppFrame frame;
  frame.resize(900, 640);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  QApplication::processEvents();
  EXPECT_TRUE(frame.logoShown());
  EXPECT_FALSE(frame.startupPending());
  const QPixmap empty = frame.grab();
  test::saveScreenshot(empty, "frame_empty_logo");
  // The logo's black face is in the middle of the client area.
  const QPoint face = frame.mdiArea()->viewport()->mapTo(
      &frame, QPoint(frame.mdiArea()->viewport()->width() / 2,
                     std::min(frame.mdiArea()->viewport()->height() / 2, 144) + 60));
  EXPECT_EQ(empty.toImage().pixelColor(face * empty.devicePixelRatio()), QColor(Qt::black));

  auto* a = new FakeChild;
  a->status.currentIndex = 1;
  a->status.indexName = "LASTNAME";
  a->status.liveRecordCount = 1234567;
  a->status.directory = "/home/ann/quillcor/";
  frame.addChild(a, "Contacts");
  frame.addChild(new FakeChild, "Orders");
  frame.mdiArea()->setActiveSubWindow(frame.mdiArea()->subWindowList().first());
  frame.command(cmd::Tile);
  frame.command(cmd::FormView);
  QApplication::processEvents();
  EXPECT_FALSE(frame.logoShown());
  test::saveScreenshot(frame.grab(), "frame_two_windows_form_view");

  QMenu* file = frame.menuAction(MenuId::Long, popup::File)->menu();
  file->popup(frame.mapToGlobal(QPoint(0, 30)));
  QApplication::processEvents();
  file->setActiveAction(frame.menuAction(MenuId::Long, cmd::Reindex));
  frame.showMenuHint(frame.menuAction(MenuId::Long, cmd::Reindex));
  test::saveScreenshot(file->grab(), "frame_menu_file");
  EXPECT_EQ(frame.statusText(), "Rebuild active Database's Indices");
  test::saveScreenshot(frame.grab(), "frame_hint");
  file->close();

  QMenu* edit = frame.menuAction(MenuId::Long, popup::Edit)->menu();
  frame.takeChildState(ProgramMode::Edit, ViewKind::Form);
  edit->popup(frame.mapToGlobal(QPoint(80, 30)));
  QApplication::processEvents();
  test::saveScreenshot(edit->grab(), "frame_menu_edit");
  edit->close();
  EXPECT_EQ(ui::DialogRunner::pendingAnswers(), 0);
}

TEST(FrameScreens, HelpWindow) {
  ui::HelpWindow help;
  help.showTopic(23);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
  test::saveScreenshot(help.grab(), "help_topic_23");
  help.showIndex();
  test::saveScreenshot(help.grab(), "help_index");
  EXPECT_EQ(help.currentTopic(), 0);
}

}  // namespace
}  // namespace qb
