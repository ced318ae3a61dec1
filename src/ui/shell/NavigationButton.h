#pragma once

#include <QPushButton>
#include <QTimer>

#include "ui/shell/NavigationStep.h"

namespace qb::ui {

// A push button of the status strip ("First", "Prev", "Next", "Last") that repeats while held:
// holding "Next" or "Prev" sends its step every 150 ms while the pointer stays on it.
class NavigationButton : public QPushButton {
  Q_OBJECT
 public:
  static constexpr int kRepeatMs = 150;

  // The button of `step`: control 101 … 104 (object name id<controlId>) in the order First, Prev,
  // Next, Last, with that caption.
  NavigationButton(NavigationStep step, QWidget* parent);

  NavigationStep step() const { return m_step; }
  int controlId() const { return m_controlId; }
  bool repeating() const { return m_repeat.isActive(); }

 signals:
  // A repeat tick of "Next" or "Prev", with its step.
  void repeatStep(qb::ui::NavigationStep step);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void tick();

  NavigationStep m_step;
  int m_controlId;
  QTimer m_repeat;
  bool m_pointerInside = false;
};

}  // namespace qb::ui
