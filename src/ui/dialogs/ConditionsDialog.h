#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "core/config/AccessLevel.h"
#include "core/selection/ConditionEditor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qb {
class Workspace;
}

namespace qb::ui {

// The condition dialog (resource CNDTNS) over a ConditionEditor, which holds every rule: the row
// list "01".."16" (102), the selected row's link (104), field (106), operator (108) and value
// (110, at most 50 characters), the field names (113) and functions (115) that a double click or
// Ctrl+Enter inserts into the value, OK, Cancel, "&Help..." (1000), "&Insert" (322), "&Delete"
// (323), "Clea&r" (324), "&Save..." (325, from AccessLevel::Edit up) and "&Load..." (326), and
// the 16 x 4 texts showing each row's link, field, operator and value (ids 400 + 10 x row +
// column, 411 .. 564).
//
// The dialog edits a copy of the Database's set; OK processes it (values validated, with their
// re-entry prompts through the Workspace's Prompter) and makes it the Database's set; Cancel
// leaves the set as it was.
class ConditionsDialog : public QDialog {
  Q_OBJECT
 public:
  ConditionsDialog(Workspace& ws, int active, const QString& caption, AccessLevel level,
                   QWidget* parent = nullptr);

  const ConditionEditor& editor() const { return m_editor; }
  // The row selected in the row list (1..16).
  int selectedRow() const;
  void selectRow(int n);

  static int textId(int row, int column) { return 400 + 10 * row + column; }

 public slots:
  // Ending with Accepted (OK) processes the rows and makes them the Database's set.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showRow(int n);
  void showRowTexts(int n);
  void showAllRows();
  void fillFunctions(int n);
  void linkChosen(int index);
  void fieldChosen(int index);
  void operatorChosen(int index);
  void valueEdited(const QString& text);
  void insertFieldName();
  void insertFunction();
  void saveFile();
  void loadFile();
  int entryOfRow(int n) const;

  Workspace& m_ws;
  ConditionEditor m_editor;
  AccessLevel m_level;
  bool m_showing = false;  // the editors are being filled from the row, not edited

  QListWidget* m_rows = nullptr;
  QComboBox* m_link = nullptr;
  QComboBox* m_field = nullptr;
  QComboBox* m_operator = nullptr;
  QLineEdit* m_value = nullptr;
  QListWidget* m_fieldNames = nullptr;
  QListWidget* m_functions = nullptr;
  std::array<std::array<QLabel*, 4>, kConditionRows> m_texts{};
};

// CNDTNS on Database `active` under `caption`; on OK the edited set replaces the Database's set
// (ConditionEditor::accept) and true is returned; Cancel changes nothing.
bool runConditionsDialog(qb::Workspace& ws, int active, const QString& caption, qb::AccessLevel level,
                         QWidget* parent);

}  // namespace qb::ui
