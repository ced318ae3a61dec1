#pragma once

#include <QMdiArea>
#include <QWidget>
#include <array>

namespace qb::ui {

class AppFrame;
class NavigationButton;

// The multiple-document client window; it draws the start-up logo while the frame shows it.
class FrameMdiArea : public QMdiArea {
  Q_OBJECT
 public:
  FrameMdiArea(AppFrame* frame, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppFrame* m_frame;
};

// AppFrame's client area: the multiple-document client window above, the status strip below it
// (one line of text, a line along its top edge) with the four NavigationButtons at its right end.
class FrameClient : public QWidget {
  Q_OBJECT
 public:
  FrameClient(AppFrame* frame, QMdiArea* mdi, const std::array<NavigationButton*, 4>& buttons,
              int systemLineHeight);

  // Height of the strip below the multiple-document client window.
  int stripHeight() const { return m_lineHeight + 3; }
  // The rectangle the strip's text is drawn in (up to the first button when the buttons show).
  QRect textRect() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void placeChildren();

  AppFrame* m_frame;
  QMdiArea* m_mdi;
  std::array<NavigationButton*, 4> m_buttons;
  int m_lineHeight;
};

}  // namespace qb::ui
