/*
 * Shows the progress of an installation that runs on the window's own thread. The copy does not
 * return to the event loop between files, so showFile() and showProgress() store their value and
 * repaint at once, and paintEvent() draws from the stored values. showCopying() takes the mouse
 * and the wait cursor, and finish() gives them back before its message box opens.
 */
#include "setup/SetupWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>

#include "setup/DirectoryDialog.h"
#include "setup/SetupDialogs.h"

namespace qb::setup {
namespace {

const QColor kBarColour(0, 0, 127);
const QString kCopying = QStringLiteral("Copying files:");

}  // namespace

void paintSetupFace(QPainter& painter, const QString& fileName, int percent) {
  percent = std::clamp(percent, 0, 100);
  QFontMetrics metrics = painter.fontMetrics();
  painter.setPen(Qt::black);
  painter.drawText(QPoint(10, 8 + metrics.ascent()), kCopying);
  if (!fileName.isEmpty()) {
    int x = 10 + metrics.horizontalAdvance(kCopying + QStringLiteral("  "));
    painter.drawText(QPoint(x, 8 + metrics.ascent()), fileName);
  }

  // The box: white face, black frame, corners (10, 28) and (314, 58) exclusive.
  const QRect box(QPoint(10, 28), QPoint(313, 57));
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  // With a pen one pixel wide, drawRect() puts the right and bottom lines just outside the
  // rectangle, so it is made one pixel smaller.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setBrush(Qt::NoBrush);

  const QString text = QString::asprintf("%3d%%", percent);
  const QRect bar(QPoint(12, 30), QPoint(12 + 3 * percent - 1, 55));
  const QRect rest(QPoint(13 + 3 * percent, 30), QPoint(311, 55));
  // The same centred text is drawn twice, clipped to the bar and then to the rest, so a digit on
  // the edge changes colour within itself. At 50 % the bar covers x = 12 to 161 and the rest 163
  // to 311. At 0 % the bar has width 0, and at 100 % the rest has width -1; such a part is
  // skipped.
  for (const auto& [part, face, ink] :
       {std::tuple{bar, kBarColour, QColor(Qt::white)}, std::tuple{rest, QColor(Qt::white), kBarColour}}) {
    if (part.width() <= 0) continue;
    painter.save();
    painter.setClipRect(part);
    painter.fillRect(part, face);
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
  }
}

SetupWindow::SetupWindow(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("setupWindow"));
  setWindowTitle(kCaption);
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

std::optional<std::string> SetupWindow::askTarget(const std::string& defaultText) {
  DirectoryDialog dialog(QString::fromStdString(defaultText));
  if (SetupDialogs::run(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.text().toStdString();
}

void SetupWindow::showCopying() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
  }
  m_percent = 0;
  m_fileName.clear();
  show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Comes after show(), because only a visible widget can grab the mouse.
  grabMouse();
  m_busy = true;
  repaint();
}

void SetupWindow::showFile(const std::string& name) {
  m_fileName = QString::fromStdString(name);
  repaint();
}

void SetupWindow::showProgress(int percent) {
  // Many blocks of a large file leave the percentage as it was; those cost no repaint.
  if (percent == m_percent) return;
  m_percent = percent;
  repaint();
  // Keeps the desktop answering (the window may be moved or uncovered) during a long copy.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SetupWindow::finish(const std::vector<std::string>& notCopied) {
  hide();
  // When the target is the source, showCopying() was not called and there is nothing to give back.
  if (m_busy) {
    releaseMouse();
    QApplication::restoreOverrideCursor();
    m_busy = false;
  }
  QMessageBox box(QMessageBox::Information, kCaption, QStringLiteral("Installation complete."),
                  QMessageBox::Ok);
  if (!notCopied.empty()) {
    QStringList names;
    for (const std::string& name : notCopied) names << QString::fromStdString(name);
    box.setInformativeText(QStringLiteral("Not copied (no room on the disk or a read or write error): ") +
                           names.join(QStringLiteral(", ")));
  }
  SetupDialogs::run(box);
}

void SetupWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // WA_OpaquePaintEvent stops Qt from clearing the background, so the whole window is filled here.
  painter.fillRect(rect(), palette().window());
  paintSetupFace(painter, m_fileName, m_percent);
}

}  // namespace qb::setup
