/*
 * Edits one long text and hands it back in stored form only when it differs from what the dialog
 * started with. Text put in whole enters through showText, which converts it for the editor, trims
 * it and selects it; text() converts back when the result is collected. Later changes of the
 * editor's content, by key, paste or button, run through keepWithinLimit by way of textChanged.
 * runExtendedDialog drives the whole exchange and turns a result other than Accepted into an empty
 * optional.
 */
#include "ui/window/ExtendedDialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "core/values/DateText.h"
#include "core/values/TimeText.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {
namespace {

// What the text occupies on disk: each line end is a CR LF pair.
int storedLength(const QString& shown) {
  // "a", a line feed and "b" are three characters here but count 4.
  return static_cast<int>(shown.size() + shown.count(QLatin1Char('\n')));
}

// Today as the dialog inserts it: "mm-dd-yyyy", or "dd.mm.yyyy" with International dates.
std::string dateToInsert(const Clock& clock, bool international) {
  const std::string us = todayText(clock);
  if (!international) return us;
  // Cuts at fixed positions, so month and day must have two digits each: "12-31-1999" becomes
  // "31.12.1999".
  return us.substr(3, 2) + "." + us.substr(0, 2) + "." + us.substr(6);
}

QPushButton* makeButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QStringLiteral("id%1").arg(id));
  // An auto-default button would take Enter for itself while it has the focus; without that, Enter
  // still reaches OK.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

QString longTextForEditor(const std::string& stored) {
  QString shown = fromStoredText(stored);
  // The pairs must go first: replacing single CRs first would turn one CR LF into two line feeds.
  // A lone CR also becomes a line feed, so it returns from the editor as CR LF.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

std::string longTextFromEditor(const QString& shown) {
  QString text = shown;
  // Expects bare line feeds, as toPlainText gives them; a CR LF already in the text would gain a
  // second CR.
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return toStoredText(text);
}

// `clock` is kept by reference and read at each click on Date or Time, so it must outlive the
// dialog; the texts are the dialog's own.
ExtendedDialog::ExtendedDialog(const QString& fieldName, const std::string& text,
                               std::optional<std::string> previousText, std::string storedText,
                               bool internationalDates, const Clock& clock, QWidget* parent)
    : QDialog(parent),
      m_initial(text),
      m_previous(std::move(previousText)),
      m_stored(std::move(storedText)),
      m_internationalDates(internationalDates),
      m_clock(clock) {
  setObjectName(QStringLiteral("EXTENDED"));
  setWindowTitle(fieldName);

  m_edit = new QPlainTextEdit(this);
  m_edit->setObjectName(QStringLiteral("id101"));
  m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Tab moves on to the buttons instead of entering a tab character in the text.
  m_edit->setTabChangesFocus(true);
  m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  const QFontMetrics metrics(m_edit->font());
  m_edit->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('M')) * 62, metrics.lineSpacing() * 14);
  showText(m_initial);
  connect(m_edit, &QPlainTextEdit::textChanged, this, &ExtendedDialog::keepWithinLimit);

  auto* field = makeButton(QStringLiteral("&Field"), 102, this);
  // A previous text that is present but empty still enables the button, which then clears the
  // editor.
  field->setEnabled(m_previous.has_value());
  auto* date = makeButton(QStringLiteral("&Date"), 103, this);
  auto* time = makeButton(QStringLiteral("&Time"), 104, this);
  auto* restore = makeButton(QStringLiteral("Re&store"), 105, this);
  auto* help = makeButton(QStringLiteral("&Help..."), 1000, this);
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setObjectName(QStringLiteral("id1"));
  m_ok->setDefault(true);
  auto* cancel = makeButton(QStringLiteral("Cancel"), 2, this);

  connect(field, &QPushButton::clicked, this, [this] {
    showText(m_previous.value_or(std::string()));
    backToEditor();
  });
  connect(date, &QPushButton::clicked, this, [this] {
    insertAtCaret(dateToInsert(m_clock, m_internationalDates));
    backToEditor();
  });
  connect(time, &QPushButton::clicked, this, [this] {
    insertAtCaret(nowText(m_clock));
    backToEditor();
  });
  connect(restore, &QPushButton::clicked, this, [this] {
    // changed() keeps comparing with m_initial, so OK after Restore returns the stored text only
    // if it differs from the starting one.
    showText(m_stored);
    backToEditor();
  });
  connect(help, &QPushButton::clicked, this, [this] {
    emit helpRequested(kHelpTopic);
    backToEditor();
  });
  connect(m_ok, &QPushButton::clicked, this, &ExtendedDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &ExtendedDialog::reject);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {field, date, time, restore}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {m_ok, cancel, help}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_edit);
  layout->addLayout(buttons);
  m_edit->setFocus();
}

std::string ExtendedDialog::text() const { return longTextFromEditor(m_edit->toPlainText()); }

// Compared in the editor's form, because a lone CR or LF in the stored text would come back as CR
// LF and pass for an edit.
bool ExtendedDialog::changed() const { return m_edit->toPlainText() != longTextForEditor(m_initial); }

void ExtendedDialog::accept() {
  // Unchanged text is no edit: the caller writes nothing.
  if (changed()) {
    QDialog::accept();
  } else {
    QDialog::reject();
  }
}

// A text put in whole (the previous record's, the stored one) is selected, so typing replaces it.
void ExtendedDialog::showText(const std::string& stored) {
  m_edit->setPlainText(longTextForEditor(stored));
  // The constructor shows its first text before textChanged is connected, so the limit has to be
  // applied here too. setPlainText leaves the caret at the start, so a text that is too long loses
  // its end.
  keepWithinLimit();
  m_edit->selectAll();
}

void ExtendedDialog::insertAtCaret(const std::string& stored) {
  // Works on the text cursor, so a selection is replaced by the inserted text.
  m_edit->insertPlainText(longTextForEditor(stored));
}

void ExtendedDialog::backToEditor() {
  m_ok->setDefault(true);
  m_edit->setFocus();
}

// Whatever arrives (typing, pasting, a button's insertion) is cut back to what the long-text
// block holds, keeping the caret where the cut leaves it.
void ExtendedDialog::keepWithinLimit() {
  // The setPlainText below emits textChanged and so enters this method again; the flag ends that
  // inner call at once.
  if (m_limiting) return;
  QString shown = m_edit->toPlainText();
  if (storedLength(shown) <= kTextLimit) return;
  m_limiting = true;
  QTextCursor cursor = m_edit->textCursor();
  const int position = cursor.position();
  // Remove the excess just before the caret (what was just typed or inserted), else at the end.
  int excess = storedLength(shown) - kTextLimit;
  int from = position;
  // Walks back from the caret until enough stored characters are covered. With 1259 stored and a
  // line feed plus "ab" pasted, the length is 1263 and the excess 3: "b" leaves 2, "a" leaves 1,
  // the line feed leaves -1. All three go and 1259 remain, since a line end cannot be halved.
  while (excess > 0 && from > 0) {
    --from;
    excess -= shown.at(from) == QLatin1Char('\n') ? 2 : 1;
  }
  // When `from` reached 0 with excess left, the loop below takes the rest from the end.
  shown.remove(from, position - from);
  while (storedLength(shown) > kTextLimit) shown.chop(1);
  // Replacing the whole text sends the caret to the start, so it is set again from `from`
  // afterwards.
  m_edit->setPlainText(shown);
  cursor = m_edit->textCursor();
  cursor.setPosition(std::min<int>(from, static_cast<int>(shown.size())));
  m_edit->setTextCursor(cursor);
  m_limiting = false;
}

std::optional<std::string> runExtendedDialog(QWidget* parent, const QString& fieldName,
                                             const std::string& text, std::optional<std::string> previousText,
                                             const std::string& storedText, bool internationalDates,
                                             const Clock& clock) {
  ExtendedDialog dialog(fieldName, text, std::move(previousText), storedText, internationalDates, clock,
                        parent);
  QObject::connect(&dialog, &ExtendedDialog::helpRequested, &dialog,
                   [](int topic) { HelpWindow::shared()->showTopic(topic); });
  // accept() ends an unchanged OK as a rejection, so it leaves here together with Cancel.
  if (DialogRunner::run(&dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.text();
}

}  // namespace qb::ui
