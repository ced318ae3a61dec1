/*
 * Edits one field value and offers the navigation keys to `passKey` before QLineEdit can act on
 * them. Such a key is withheld from the line edit only when passKey is set and returns true.
 * showText begins a value with the changed mark cleared; textEdited, which setText does not emit,
 * sets it again on the user's edits.
 */
#include "ui/window/FieldEditor.h"

#include <QKeyEvent>

namespace qb::ui {

FieldEditor::FieldEditor(bool capitals, QWidget* parent) : QLineEdit(parent), m_capitals(capitals) {
  setObjectName(QStringLiteral("id5001"));
  setFrame(false);
  hide();
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    m_changed = true;
    if (m_capitals && text != text.toUpper()) {
      // setText moves the caret to the end, which would disturb typing in the middle of the text.
      const int caret = cursorPosition();
      setText(text.toUpper());
      setCursorPosition(caret);
    }
  });
}

void FieldEditor::showText(const QString& text) {
  setText(m_capitals ? text.toUpper() : text);
  selectAll();
  m_changed = false;
}

bool FieldEditor::isPassedKey(const QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    case Qt::Key_Home:
    case Qt::Key_End:
      // Without Ctrl, Home and End stay with the line edit and move the caret within the text.
      return ctrl;
    default:
      return false;
  }
}

// Tab and Shift+Tab would move the focus before keyPressEvent sees them.
bool FieldEditor::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && passKey && passKey(key)) return true;
  }
  return QLineEdit::event(e);
}

void FieldEditor::keyPressEvent(QKeyEvent* event) {
  if (isPassedKey(event) && passKey && passKey(event)) return;
  QLineEdit::keyPressEvent(event);
}

void FieldEditor::mouseDoubleClickEvent(QMouseEvent* event) {
  if (doubleClicked) {
    doubleClicked();
    return;
  }
  QLineEdit::mouseDoubleClickEvent(event);
}

}  // namespace qb::ui
