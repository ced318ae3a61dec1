#include "ui/shell/KeyScript.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "ui/shell/AppFrame.h"

namespace qb::ui {

namespace {

// The time given to the program between two steps, so that what one key started (a dialog
// opening, a repaint) is under way before the next key arrives.
constexpr int kStepPauseMs = 60;

// Where a typed key would go. Without a window manager (a bare X server) no window is ever
// made active, so the main window's own focus widget stands in.
QWidget* keyTarget(QWidget* mainWindow) {
  if (QWidget* w = QApplication::focusWidget()) return w;
  if (QWidget* w = QApplication::activeModalWidget()) return w->focusWidget() ? w->focusWidget() : w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  if (!mainWindow) return nullptr;
  return mainWindow->focusWidget() ? mainWindow->focusWidget() : mainWindow;
}

void sendKey(QWidget* mainWindow, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QWidget* target = keyTarget(mainWindow);
  if (!target) return;
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  // The press may have closed the target (a dialog's OK): the release goes where the focus is now.
  QWidget* now = keyTarget(mainWindow);
  if (!now) return;
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(now, &release);
}

bool validStep(const QString& line) {
  if (line.startsWith(QStringLiteral("type "))) return true;
  if (line.startsWith(QStringLiteral("key "))) {
    const QKeySequence keys = QKeySequence::fromString(line.mid(4).trimmed());
    return keys.count() == 1 && keys[0].key() != Qt::Key_unknown;
  }
  if (line.startsWith(QStringLiteral("wait "))) {
    bool ok = false;
    line.mid(5).trimmed().toInt(&ok);
    return ok;
  }
  if (line.startsWith(QStringLiteral("shot "))) return !line.mid(5).trimmed().isEmpty();
  if (line.startsWith(QStringLiteral("command "))) {
    bool ok = false;
    return line.mid(8).trimmed().toInt(&ok) > 0 && ok;
  }
  return line == QStringLiteral("close");
}

}  // namespace

KeyScript::KeyScript(const QString& text, QObject* parent) : QObject(parent) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
    if (!validStep(line)) {
      m_errorLine = i + 1;
      m_steps.clear();
      return;
    }
    m_steps << line;
  }
}

QString KeyScript::readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

void KeyScript::start(QWidget* closeTarget) {
  m_closeTarget = closeTarget;
  m_next = 0;
  QTimer::singleShot(kStepPauseMs, this, &KeyScript::playNext);
}

void KeyScript::playNext() {
  if (m_next >= m_steps.size()) {
    emit finished();
    return;
  }
  const QString step = m_steps[m_next++];
  // The next step is due before this one runs: a key that opens a modal dialog returns only when
  // the dialog ends, and the script must go on typing into the dialog meanwhile.
  const bool waitStep = step.startsWith(QStringLiteral("wait "));
  QTimer::singleShot(waitStep ? step.mid(5).trimmed().toInt() : kStepPauseMs, this, &KeyScript::playNext);
  if (step.startsWith(QStringLiteral("type "))) {
    for (const QChar c : step.mid(5)) {
      const int key = c.unicode() < 128 ? int{c.toUpper().unicode()} : int{Qt::Key_unknown};
      sendKey(m_closeTarget, key, Qt::NoModifier, QString(c));
    }
  } else if (step.startsWith(QStringLiteral("key "))) {
    const QKeyCombination key = QKeySequence::fromString(step.mid(4).trimmed())[0];
    sendKey(m_closeTarget, key.key(), key.keyboardModifiers(), QString());
  } else if (step.startsWith(QStringLiteral("shot ")) && m_closeTarget) {
    // The main window and, over it, the dialog that has the program's attention.
    QPixmap picture = m_closeTarget->grab();
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != m_closeTarget) {
      QPainter painter(&picture);
      const QPoint at = m_closeTarget->mapFromGlobal(dialog->frameGeometry().topLeft());
      painter.drawPixmap(at, dialog->grab());
    }
    picture.save(step.mid(5).trimmed());
  } else if (step.startsWith(QStringLiteral("command "))) {
    // As a click on the menu item: the frame routes it to the active window first.
    if (auto* frame = qobject_cast<AppFrame*>(m_closeTarget)) frame->command(step.mid(8).trimmed().toInt());
  } else if (step == QStringLiteral("close") && m_closeTarget) {
    m_closeTarget->close();
  }
}

}  // namespace qb::ui
