#pragma once

#include <QLineEdit>
#include <functional>

class QKeyEvent;

namespace qb::ui {

// The one-line editor placed over the current cell or form field in Edit mode (objectName
// "id5001"). Editor B forces capitals. The keys that move between fields and records (Tab,
// Return, Esc, Up, Down, Page Up, Page Down, Ctrl+Home, Ctrl+End) go to `passKey` instead of
// being edited; a double click goes to `doubleClicked`.
class FieldEditor : public QLineEdit {
  Q_OBJECT
 public:
  explicit FieldEditor(bool capitals, QWidget* parent = nullptr);

  bool capitals() const { return m_capitals; }
  // Whether the text was changed since the editor was placed (typing or a Fill Field command).
  bool changed() const { return m_changed; }
  void setChanged(bool changed) { m_changed = changed; }
  // Shows `text` as the editor's text without marking it changed.
  void showText(const QString& text);

  std::function<bool(QKeyEvent*)> passKey;
  std::function<void()> doubleClicked;

  static bool isPassedKey(const QKeyEvent* event);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool m_capitals;
  bool m_changed = false;
};

}  // namespace qb::ui
