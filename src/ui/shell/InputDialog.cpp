/*
 * Builds the prompt and, for a masked one, guards its edit against pasted text. The constructor
 * puts a code page validator on the edit, cuts the offered text to the limit and wires OK and
 * Cancel to the dialog's result. Only in masked mode does it also make the dialog the edit's event
 * filter and listen to textChanged; gaining the focus and changing the text both lead to
 * clearClipboardWhenMasked().
 */
#include "ui/shell/InputDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include "core/platform/Cp437.h"

namespace qb::ui {

namespace {

// Refuses characters that have no place in code page 437, so what is typed can be stored.
class StoredTextValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Checks whole code points, so a character beyond 16 bits is judged once and not as two
  // surrogates. Empty text is Acceptable, as the loop finds nothing to refuse.
  State validate(QString& input, int&) const override {
    for (char32_t c : input.toUcs4()) {
      if (!qb::unicodeToCp437(c)) return Invalid;
    }
    return Acceptable;
  }
};

}  // namespace

InputDialog::InputDialog(const QString& caption, const QString& prompt, const QString& text, int maxLength,
                         bool masked, QWidget* parent)
    : QDialog(parent), m_masked(masked) {
  setObjectName(QStringLiteral("INPUT"));
  setWindowTitle(caption);

  m_prompt = new QLabel(prompt, this);
  m_prompt->setObjectName(QStringLiteral("id100"));

  m_edit = new QLineEdit(this);
  m_edit->setObjectName(QStringLiteral("id101"));
  // Zero or a negative limit gives an edit that holds nothing.
  m_edit->setMaxLength(maxLength > 0 ? maxLength : 0);
  m_edit->setValidator(new StoredTextValidator(m_edit));
  m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 30);
  m_prompt->setBuddy(m_edit);
  if (masked) {
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_edit->setAcceptDrops(false);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &InputDialog::clearClipboardWhenMasked);
  }
  // With a limit of 4, "ABCDEF" is offered as "ABCD". The textChanged connection already stands,
  // so a masked dialog with an offered text clears the clipboard here.
  m_edit->setText(text.left(m_edit->maxLength()));
  m_edit->selectAll();

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  ok->setObjectName(QStringLiteral("id1"));
  cancel->setObjectName(QStringLiteral("id2"));
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_prompt);
  layout->addWidget(m_edit);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  m_edit->setFocus();
}

QString InputDialog::text() const { return m_edit->text(); }

int InputDialog::maxLength() const { return m_edit->maxLength(); }

// Returning true swallows the event before the edit sees it; the rest goes on to QDialog's filter.
bool InputDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_edit) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn:
      clearClipboardWhenMasked();
      break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
      // Whatever reached the clipboard since the last change must not get in either.
      if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        // An accepted ShortcutOverride keeps the key from firing a shortcut elsewhere; the
        // KeyPress that follows is swallowed here too.
        event->accept();
        return true;
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
      // The middle button pastes the X11 selection.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) return true;
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void InputDialog::clearClipboardWhenMasked() {
  if (!m_masked) return;
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear(QClipboard::Clipboard);
  // Only platforms with a separate mouse selection, such as X11, have this second buffer.
  if (clipboard->supportsSelection()) clipboard->clear(QClipboard::Selection);
}

}  // namespace qb::ui
