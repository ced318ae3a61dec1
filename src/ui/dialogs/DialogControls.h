#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QDialog;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;

namespace qb::ui {

// The numbered controls the index, link and copy dialogs share.

// A push button named "id<number>" that never becomes the default by gaining the focus.
QPushButton* numberedButton(const QString& text, int number, QWidget* parent);
// "&Help..." (control 1000), opening help topic `topic`.
QPushButton* helpButton(int topic, QWidget* parent);

// The buttons of the dialogs that edit a list of rows.
inline constexpr int kInsertRowButton = 322;
inline constexpr int kDeleteRowButton = 323;
inline constexpr int kClearRowsButton = 324;
// Their bottom row: Insert, Delete and Clear on the left, each calling `edit` with its number;
// OK (1, the default, calling the dialog's accept), Cancel (2) and Help (1000, topic
// `helpTopic`) on the right.
QHBoxLayout* rowEditingButtons(QDialog* dialog, int helpTopic, const std::function<void(int)>& edit);
// What button `button` of that row does to the rows of `model` (rows counted from 1).
template <typename Model>
void editRows(Model& model, int button, int selectedRow) {
  if (button == kInsertRowButton) model.insertRow(selectedRow);
  if (button == kDeleteRowButton) model.deleteRow(selectedRow);
  if (button == kClearRowsButton) model.clear();
}

// A grid of `rows` numbered rows (the row numbers as its vertical header) and one column per
// header, each `widths` characters of the fixed font wide; whole rows are selected one at a time
// and nothing is typed into it.
QTableWidget* makeRowGrid(int rows, const QStringList& headers, const std::vector<int>& widths, int number,
                          QWidget* parent);
// Sets the text of cell (row r counted from 1, column c from 0).
void setGridText(QTableWidget* grid, int r, int c, const QString& text);
// A list of choices `chars` characters wide showing `lines` lines.
QListWidget* makeChoiceList(int number, int chars, int lines, QWidget* parent);
// A label whose mnemonic moves the focus to `buddy`.
QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent);

}  // namespace qb::ui
