/*
 * Ties line edits to single bytes of a record owned by the caller. add() shows a byte and
 * remembers the box; commit() turns the typed text back into a corrected byte, called by the event
 * filter for the box losing the focus and by commitAll() for every box.
 */
#include "ui/settings/NumberBoxes.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/shell/UiPrompter.h"

namespace qb::ui {

NumberBoxes::NumberBoxes(uint8_t* bytes, QObject* parent) : QObject(parent), m_bytes(bytes) {}

QLineEdit* NumberBoxes::add(const qb::OptionBox& box, const QString& label, QGridLayout* grid, int row,
                            QWidget* owner) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(QStringLiteral("id%1").arg(box.controlId));
  edit->setMaxLength(box.typedLimit);
  // The padding that right-aligns a value only lines up in a fixed-pitch font.
  edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  const int cell = edit->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  edit->setAlignment(Qt::AlignRight);
  // The box is two characters wider than its limit, plus 12 pixels: with a limit of 3 and digits 8
  // pixels wide it measures 8 x 5 + 12 = 52 pixels.
  edit->setFixedWidth(cell * (box.typedLimit + 2) + 12);
  edit->setText(QString::fromStdString(qb::boxText(box, m_bytes[box.byteIndex])));
  edit->installEventFilter(this);

  auto* text = new QLabel(label, owner);
  text->setObjectName(QStringLiteral("id%1").arg(box.controlId - 1));
  text->setBuddy(edit);
  grid->addWidget(text, row, 0);
  grid->addWidget(edit, row, 1, Qt::AlignLeft);
  m_entries.push_back({box, edit});
  return edit;
}

void NumberBoxes::commitAll() {
  for (const Entry& entry : m_entries) commit(entry);
}

bool NumberBoxes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut)
    for (const Entry& entry : m_entries)
      if (entry.edit == watched) commit(entry);
  // The event is passed on, so the line edit still handles losing the focus itself.
  return QObject::eventFilter(watched, event);
}

void NumberBoxes::commit(const Entry& entry) {
  const uint8_t value = qb::correctBoxValue(entry.box, toStoredText(entry.edit->text()));
  m_bytes[entry.box.byteIndex] = value;
  // The box shows the stored byte, not the typed text, so a correction is visible at once.
  entry.edit->setText(QString::fromStdString(qb::boxText(entry.box, value)));
}

}  // namespace qb::ui
