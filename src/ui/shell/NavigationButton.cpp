#include "ui/shell/NavigationButton.h"

#include <QMouseEvent>

namespace qb::ui {

NavigationButton::NavigationButton(int controlId, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), m_controlId(controlId) {
  setObjectName(QStringLiteral("id%1").arg(controlId));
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

void NavigationButton::tick() {
  if (!m_pointerInside) return;
  if (text().startsWith(QLatin1Char('N'))) emit repeatKey(40);
  if (text().startsWith(QLatin1Char('P'))) emit repeatKey(38);
}

}  // namespace qb::ui
