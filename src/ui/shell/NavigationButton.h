#pragma once

#include <QPushButton>
#include <QTimer>

namespace qb::ui {

// A push button of the status strip ("First", "Prev", "Next", "Last") that repeats while held:
// holding "Next" or "Prev" sends a key request every 150 ms while the pointer stays on it.
class NavigationButton : public QPushButton {
  Q_OBJECT
 public:
  static constexpr int kRepeatMs = 150;

  // `controlId` is 101 … 104; the object name is id<controlId>.
  NavigationButton(int controlId, const QString& caption, QWidget* parent);

  int controlId() const { return m_controlId; }
  bool repeating() const { return m_repeat.isActive(); }

 signals:
  // A repeat tick: the virtual-key code Down (40) for "Next", Up (38) for "Prev".
  void repeatKey(int virtualKey);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void tick();

  int m_controlId;
  QTimer m_repeat;
  bool m_pointerInside = false;
};

}  // namespace qb::ui
