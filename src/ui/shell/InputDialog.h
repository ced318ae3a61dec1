#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qb::ui {

// The one-line prompt (resource INPUT): a caption, a prompt (control 100), an edit holding the
// offered text (control 101), OK and Cancel. Run it with DialogRunner::run; after Accepted,
// text() holds what was typed.
//
// Only characters that stored text can hold (code page 437) can be typed. A masked dialog
// shows every character as "*", empties the system clipboard (and the X11 selection) whenever
// the edit gains the focus or changes, and refuses pasting by key, middle button, menu or drop,
// so that nothing can be pasted into a security code.
class InputDialog : public QDialog {
  Q_OBJECT

 public:
  // `maxLength` is the number of characters that may be typed (a caller's buffer of n bytes
  // allows n - 1). An offered text longer than that is cut.
  InputDialog(const QString& caption, const QString& prompt, const QString& text, int maxLength, bool masked,
              QWidget* parent = nullptr);

  // The edit's text; the answer once the dialog ended with Accepted.
  QString text() const;
  int maxLength() const;
  bool masked() const { return m_masked; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void clearClipboardWhenMasked();

  QLabel* m_prompt = nullptr;
  QLineEdit* m_edit = nullptr;
  bool m_masked = false;
};

}  // namespace qb::ui
