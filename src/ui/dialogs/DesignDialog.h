#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "core/database/DesignEditor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qb {
class Workspace;
}

namespace qb::ui {

class DesignGrid;

// The database design dialog (resource DSNBASE) over a DesignEditor: the Field # list (101)
// with the grid of 16 rows beside it (109: name, type, format, decimals, width of the rows from
// the list's first visible one), the boxes of the selected row (102 name, 103 type, 104 format,
// 105 decimals, 106 width), "Valid Decimals:" (107) and "Valid Widths:" (108), Insert (322),
// Delete (323), OK (1), Cancel (2) and Help (1000, topic 9).
//
// OK hands the rows to saveDesign with the progress dialog running its jobs: the dialog closes
// with Accepted when the design was saved, with Rejected when it was cancelled, and stays open
// with the focus on the field list when the widths are too small. Run it with DialogRunner::run
// or runDesignDialog.
class DesignDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 9;
  static constexpr int kGridRows = 16;

  // Designs the Database in `slot` of `ws` (slot 0 without fields: a Database being created).
  DesignDialog(Workspace& ws, int slot, bool usDates, QWidget* parent = nullptr);
  ~DesignDialog() override;

  const DesignEditor& editor() const { return m_editor; }
  // After Accepted: whether OK converted the records and reopened the Database.
  bool reopened() const { return m_reopened; }
  // The selected row (1..120) and the row the grid starts at.
  int selectedRow() const { return m_row; }
  int firstVisibleRow() const;
  // The grid's text of visible row `line` (0..15) in column `column` (0 name .. 4 width).
  QString gridText(int line, int column) const;

 signals:
  void helpRequested(int topic);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void selectRow(int row);
  void showRow();
  void commitName();
  void commitNumbers();
  void commitAll();
  void typeChosen(int index);
  void formatChosen(int index);
  void insertRow();
  void deleteRow();
  void okPressed();
  void refreshGrid();

  Workspace& m_ws;
  int m_slot;
  DesignEditor m_editor;
  int m_row = 1;
  bool m_committing = false;
  bool m_reopened = false;

  QListWidget* m_list = nullptr;
  DesignGrid* m_grid = nullptr;
  QLineEdit* m_name = nullptr;
  QComboBox* m_type = nullptr;
  QComboBox* m_format = nullptr;
  QLineEdit* m_decimals = nullptr;
  QLineEdit* m_width = nullptr;
  QLabel* m_validDecimals = nullptr;
  QLabel* m_validWidths = nullptr;
};

// How the dialog ended: nothing saved; the design saved in place (or a new Database's design
// written); or the records converted into the new design and the Database closed and opened
// again, so that the record in its slot is a new one (or none, when it could not be reopened).
enum class DesignOutcome { Cancelled, Saved, Reopened };

// Runs DSNBASE on the Database in `slot`.
DesignOutcome runDesignDialog(Workspace& ws, int slot, bool usDates, QWidget* parent);

}  // namespace qb::ui
