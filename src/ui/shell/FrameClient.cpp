/*
 * Lays out and paints the frame's client area, with the multiple-document window on top and a
 * one-line status strip below. Resizing sets the geometry of that window and the buttons; painting
 * and textRect() then read their positions back from those widgets, so layout has to come first.
 */
#include "ui/shell/FrameClient.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/shell/AppFrame.h"
#include "ui/shell/Logo.h"
#include "ui/shell/NavigationButton.h"

namespace qb::ui {

FrameMdiArea::FrameMdiArea(AppFrame* frame, QWidget* parent) : QMdiArea(parent), m_frame(frame) {
  setObjectName(QStringLiteral("mdiClient"));
}

void FrameMdiArea::paintEvent(QPaintEvent* event) {
  QMdiArea::paintEvent(event);
  if (!m_frame->logoShown()) return;
  QPainter painter(viewport());
  drawLogo(painter, viewport()->width(), viewport()->height(), viewport()->depth() >= 4);
}

FrameClient::FrameClient(AppFrame* frame, QMdiArea* mdi, const std::array<NavigationButton*, 4>& buttons,
                         int systemLineHeight)
    : QWidget(frame), m_frame(frame), m_mdi(mdi), m_buttons(buttons), m_lineHeight(systemLineHeight) {
  setObjectName(QStringLiteral("frameClient"));
  m_mdi->setParent(this);
  for (NavigationButton* b : m_buttons) {
    b->setParent(this);
    b->hide();
  }
}

QRect FrameClient::textRect() const {
  // The one pixel skipped here is the row of the dividing line, which with the text height of
  // m_lineHeight + 2 makes up stripHeight().
  const int top = m_mdi->height() + 1;
  const int right = m_buttons[0]->isVisible() ? m_buttons[0]->x() : width();
  return QRect(0, top, right, m_lineHeight + 2);
}

void FrameClient::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeChildren();
}

// The client window takes all but the strip; each button is an eighth of the width, the four
// side by side at the right end of the strip.
void FrameClient::placeChildren() {
  // An area shorter than the strip gives the multiple-document window height 0, not a negative
  // one.
  const int mdiHeight = std::max(0, height() - stripHeight());
  m_mdi->setGeometry(0, 0, width(), mdiHeight);
  const int buttonWidth = width() / 8;
  for (int i = 1; i <= 4; ++i) {
    // At width 805 each button is 100 wide and they start at 405, 505, 605 and 705: the remainder
    // of 5 goes to the text side and the last button ends flush right.
    m_buttons[i - 1]->setGeometry(width() - buttonWidth * (5 - i), mdiHeight + 1, buttonWidth,
                                  m_lineHeight + 2);
  }
}

void FrameClient::paintEvent(QPaintEvent*) {
  m_frame->firstPaint();
  QPainter painter(this);
  const int mdiHeight = m_mdi->height();
  painter.fillRect(QRect(0, mdiHeight, width(), height() - mdiHeight), palette().window());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawLine(0, mdiHeight, width() - 1, mdiHeight);
  const QRect text = textRect();
  painter.setClipRect(text);
  painter.setFont(font());
  const QFontMetrics fm(font());
  painter.drawText(8, mdiHeight + 3 + fm.ascent(), m_frame->statusText());
}

}  // namespace qb::ui
