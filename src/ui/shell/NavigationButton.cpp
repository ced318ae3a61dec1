/*
 * Gives each step its caption and control number and turns a held left button into repeated steps.
 * A press starts the timer and a release stops it; moves in between only update m_pointerInside,
 * which tick() reads, so repeating pauses outside the button and resumes on return.
 */
#include "ui/shell/NavigationButton.h"

#include <QMouseEvent>

namespace qb::ui {
namespace {

struct ButtonDef {
  int controlId;
  const char* caption;
};
// By NavigationStep.
constexpr ButtonDef kButtons[] = {{101, "First"}, {102, "Prev"}, {103, "Next"}, {104, "Last"}};

}  // namespace

// The step's value indexes kButtons, so the table and NavigationStep must keep the same order.
NavigationButton::NavigationButton(NavigationStep step, QWidget* parent)
    : QPushButton(QString::fromLatin1(kButtons[static_cast<int>(step)].caption), parent),
      m_step(step),
      m_controlId(kButtons[static_cast<int>(step)].controlId) {
  setObjectName(QStringLiteral("id%1").arg(m_controlId));
  // A click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setAutoDefault(false);
  m_repeat.setInterval(kRepeatMs);
  connect(&m_repeat, &QTimer::timeout, this, &NavigationButton::tick);
}

void NavigationButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_pointerInside = true;
    m_repeat.start();
  }
  QPushButton::mousePressEvent(event);
}

void NavigationButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_repeat.stop();
  QPushButton::mouseReleaseEvent(event);
}

void NavigationButton::mouseMoveEvent(QMouseEvent* event) {
  // While the button is held it receives every move, so this follows the pointer exactly.
  m_pointerInside = rect().contains(event->position().toPoint());
  QPushButton::mouseMoveEvent(event);
}

// The timer also runs for First and Last, but their ticks send nothing.
void NavigationButton::tick() {
  if (!m_pointerInside) return;
  if (m_step == NavigationStep::Next || m_step == NavigationStep::Previous) emit repeatStep(m_step);
}

}  // namespace qb::ui
