#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace qb::ui {

// Plays a file of keystrokes into the running program, as if typed: for demonstrations and for the
// end-to-end checks that drive the real qbs without a display. Each line is one step:
//   key F3          a key with its modifiers, as QKeySequence writes it ("Shift+Tab", "Alt+F2")
//   type Smith      the text, one key per character
//   wait 200        a pause in milliseconds
//   shot FILE.png   a picture of the main window (with the dialog open over it) is saved
//   command 1054    the menu command with that number, as if its menu item were clicked
//   close           the main window is asked to close, as Exit does
// Blank lines and lines starting with "#" are skipped. Keys go to the widget that has the focus
// (the active modal dialog's when one runs), through the application's event filters, so the
// frame's accelerators act on them exactly as on typed keys. Each step waits until the events
// the last one caused are handled.
class KeyScript : public QObject {
  Q_OBJECT
 public:
  // The steps of `text`; a line that is not a step is reported by errorLine() (1-based) and
  // nothing is played.
  explicit KeyScript(const QString& text, QObject* parent = nullptr);

  // Reads a script file; an empty script when it cannot be read.
  static QString readFile(const QString& path);

  int errorLine() const { return m_errorLine; }
  // Starts playing once the event loop runs; `closeTarget` (the main window) is pictured by the
  // shot step and gets close() for the close step.
  void start(QWidget* closeTarget);

 signals:
  void finished();

 private:
  void playNext();

  QStringList m_steps;
  int m_next = 0;
  int m_errorLine = 0;
  QWidget* m_closeTarget = nullptr;
};

}  // namespace qb::ui
