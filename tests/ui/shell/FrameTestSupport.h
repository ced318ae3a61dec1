#pragma once

#include <QDir>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ui/shell/FrameChild.h"

namespace qb::test {

// A stand-in for a Database or design window: it records what the frame routes to it, handles
// the commands it is told to handle and describes the Database state it is given.
class FakeChild : public QWidget, public ui::FrameChild {
 public:
  explicit FakeChild(QWidget* parent = nullptr) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    resize(300, 200);
  }

  bool childCommand(int id) override {
    received.push_back(id);
    return handled.count(id) > 0;
  }
  void navigationRequest(ui::NavigationStep step) override { keys.push_back(step); }
  void describe(MenuState& menu, StatusState& strip) const override {
    const MenuState frame = menu;
    menu = database;
    menu.accessLevel = frame.accessLevel;
    menu.mode = frame.mode;
    menu.viewKind = frame.viewKind;
    menu.openDatabaseCount = frame.openDatabaseCount;
    menu.windowMinimized = frame.windowMinimized;
    menu.databaseActive = true;
    const ProgramMode mode = strip.mode;
    strip = status;
    strip.mode = mode;
    strip.databaseActive = true;
  }
  bool queryClose() override { return agreesToClose; }
  bool isDesignWindow() const override { return designWindow; }

  std::vector<int> received;
  std::vector<ui::NavigationStep> keys;
  std::set<int> handled;
  MenuState database = browsingDatabase();
  StatusState status;
  bool agreesToClose = true;
  bool designWindow = false;

  // Three records, two indexes, a marker and a previous record: nothing greyed for its own sake.
  static MenuState browsingDatabase() {
    MenuState s;
    s.indexCount = 2;
    s.liveRecordCount = 3;
    s.firstRecord = 1;
    s.lastRecord = 3;
    s.markerSet = true;
    s.hasPreviousRecord = true;
    return s;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("(Database window stand-in)"));
  }
};

// Saves a picture under the build's screenshot folder, to be looked at by eye.
inline bool saveScreenshot(const QPixmap& picture, const QString& name) {
  QDir().mkpath(QStringLiteral(QB_SCREENSHOT_DIR));
  return picture.save(QStringLiteral(QB_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

}  // namespace qb::test
