#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace qb::test {

// Saves a picture of `widget` under the build's screenshot folder, to be looked at by eye.
inline bool saveScreenshot(QWidget* widget, const QString& name) {
  QDir().mkpath(QStringLiteral(QB_SCREENSHOT_DIR));
  return widget->grab().save(QStringLiteral(QB_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

}  // namespace qb::test
