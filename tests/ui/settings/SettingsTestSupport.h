#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QTest>
#include <QWidget>

#include "ui/shell/DialogRunner.h"
#include "ui/support/DialogScriptTest.h"

namespace qb::test {

// Saves a picture of `widget` under the build's screenshot folder, to be looked at by eye.
inline bool saveSettingsScreenshot(QWidget* widget, const QString& name) {
  QDir().mkpath(QStringLiteral(QB_SCREENSHOT_DIR));
  return widget->grab().save(QStringLiteral(QB_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

// Shows a window and makes it the active one, so that focus moves as it would for a person.
inline void showActive(QWidget* window) {
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Replaces a box's text by typing, then moves the focus on to `next`.
inline void typeAndLeave(QLineEdit* box, const QString& text, QWidget* next) {
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, text);
  next->setFocus();
}

// Clicks the entry of a list showing `text`; false when there is none.
inline bool clickEntry(QListWidget* list, const QString& text) {
  const auto items = list->findItems(text, Qt::MatchExactly);
  if (items.isEmpty()) return false;
  const QRect rect = list->visualItemRect(items.front());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  return true;
}

inline QStringList entries(QListWidget* list) {
  QStringList all;
  for (int i = 0; i < list->count(); ++i) all << list->item(i)->text();
  return all;
}

// Every test starts and ends with no scripted dialog answers left over.
using DialogTest = DialogScriptTest;

}  // namespace qb::test
