/*
 * Builds the controls that dialogs for editing rows have in common, with uniform object names and
 * with sizes worked out from the widget's font. No state is kept here: the widgets belong to the
 * parent passed in, and clicks are reported through connections that end with that parent. Callers
 * count rows from 1 while Qt counts from 0, and setGridText converts between the two.
 */
#include "ui/dialogs/DialogControls.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "ui/shell/HelpWindow.h"

namespace qb::ui {

namespace {

int charWidth(const QWidget* widget) {
  // M is among the widest letters, so a width given in characters leaves room to spare in a
  // proportional font.
  return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('M'));
}

}  // namespace

QPushButton* numberedButton(const QString& text, int number, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QStringLiteral("id%1").arg(number));
  button->setAutoDefault(false);
  return button;
}

QPushButton* helpButton(int topic, QWidget* parent) {
  QPushButton* help = numberedButton(QStringLiteral("&Help..."), 1000, parent);
  QObject::connect(help, &QPushButton::clicked, parent, [topic] { HelpWindow::shared()->showTopic(topic); });
  return help;
}

QHBoxLayout* rowEditingButtons(QDialog* dialog, int helpTopic, const std::function<void(int)>& edit) {
  auto* row = new QHBoxLayout;
  const std::pair<const char*, int> editing[] = {
      {"&Insert", kInsertRowButton}, {"&Delete", kDeleteRowButton}, {"C&lear", kClearRowsButton}};
  for (const auto& [text, number] : editing) {
    QPushButton* button = numberedButton(QString::fromLatin1(text), number, dialog);
    // Each button keeps its own copy of edit, so the caller may pass a temporary. The number needs
    // an initializer because a structured binding can't be captured plainly before C++20.
    QObject::connect(button, &QPushButton::clicked, dialog, [edit, number = number] { edit(number); });
    row->addWidget(button);
  }
  row->addStretch();
  QPushButton* ok = numberedButton(QStringLiteral("OK"), 1, dialog);
  ok->setDefault(true);
  QPushButton* cancel = numberedButton(QStringLiteral("Cancel"), 2, dialog);
  // accept is virtual, so OK reaches the dialog's own override, where it can save or refuse to
  // close.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  for (QPushButton* button : {ok, cancel, helpButton(helpTopic, dialog)}) row->addWidget(button);
  return row;
}

QTableWidget* makeRowGrid(int rows, const QStringList& headers, const std::vector<int>& widths, int number,
                          QWidget* parent) {
  auto* grid = new QTableWidget(rows, static_cast<int>(headers.size()), parent);
  grid->setObjectName(QStringLiteral("id%1").arg(number));
  grid->setHorizontalHeaderLabels(headers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setWordWrap(false);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().lineSpacing() + 6);
  grid->horizontalHeader()->setStretchLastSection(true);
  int total = grid->verticalHeader()->sizeHint().width() + 4;
  for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
    // With an M of 10 pixels, a column of 12 characters becomes 128 wide. The sum serves as the
    // grid's minimum width, and the last column stretches over what is left.
    const int width = widths[static_cast<size_t>(c)] * charWidth(grid) + 8;
    grid->setColumnWidth(c, width);
    total += width;
  }
  grid->setMinimumWidth(total);
  grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() +
                         rows * grid->verticalHeader()->defaultSectionSize() + 4);
  // Gives every cell an item from the start, with rows counted from 1 as setGridText expects.
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c < grid->columnCount(); ++c) setGridText(grid, r, c, QString());
  return grid;
}

void setGridText(QTableWidget* grid, int r, int c, const QString& text) {
  QTableWidgetItem* item = grid->item(r - 1, c);
  if (!item) {
    item = new QTableWidgetItem;
    // The table takes ownership of the item, and later calls for this cell reuse it.
    grid->setItem(r - 1, c, item);
  }
  item->setText(text);
}

QListWidget* makeChoiceList(int number, int chars, int lines, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QStringLiteral("id%1").arg(number));
  list->setMinimumWidth(chars * charWidth(list) + 12);
  list->setMinimumHeight(lines * list->fontMetrics().lineSpacing() + 8);
  return list;
}

QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace qb::ui
