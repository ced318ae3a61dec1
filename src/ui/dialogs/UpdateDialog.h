#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "core/selection/GlobalUpdate.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace qb {
class Workspace;
struct Database;
}  // namespace qb

namespace qb::ui {

// UPDATE ("Update Values"): up to twelve rows, each a field of the active Database and the
// formula giving its new value, over the engine's UpdateTable. The row list (102, "01" … "12")
// with each row's field (401 + 10(n - 1)) and formula (402 + 10(n - 1)) beside it, the field
// list (106, the fields that are not Extended), the value edit (110, at most 255 characters),
// the field names (113) and the functions (115) to insert at the caret (double click or
// Ctrl+Enter), and OK, Cancel, "&Insert" (322), "&Delete" (323), "&Clear" (324),
// "&Remove..." (325) and "&Help..." (1000).
//
// OK checks every formula (asking again for a refused one), runs the update in the progress
// dialog and shows the count; "&Remove..." asks, runs the removal and shows the count. Either
// ends the dialog with Accepted.
class UpdateDialog : public QDialog {
  Q_OBJECT

 public:
  UpdateDialog(Workspace& ws, Database& db, QWidget* parent = nullptr);
  ~UpdateDialog() override;

  const UpdateTable& table() const { return *m_table; }
  // The row selected in the row list (1 … 12).
  int selectedRow() const;

 public slots:
  // Accepted (OK, or a script's answer) checks the formulas and runs the update first.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void selectRow(int n);
  void chooseField(QListWidgetItem* item);
  void formulaEdited(const QString& text);
  void insertText(bool function, QListWidgetItem* item);
  void showRows();
  void removeRecordsAsked();
  // Runs a job in the progress dialog and tells its outcome: the count under `caption` when
  // it completed, the write that failed when one did.
  template <typename Job>
  void runCounted(const QString& title, int kind, const char* caption, const char* tail, Job job);

  Workspace& m_ws;
  Database& m_db;
  std::unique_ptr<UpdateTable> m_table;
  QListWidget* m_rows = nullptr;
  QListWidget* m_fields = nullptr;
  QLineEdit* m_value = nullptr;
  QListWidget* m_names = nullptr;
  QListWidget* m_functions = nullptr;
  std::array<QLabel*, kUpdateRows> m_fieldTexts{};
  std::array<QLabel*, kUpdateRows> m_formulaTexts{};
  bool m_showing = false;   // the dialog itself is changing what the controls show
  bool m_finished = false;  // the update or the removal has run
};

// Runs UPDATE on the Database `database` through the DialogRunner; true when it ended with OK
// (after the update or a removal ran).
bool runUpdateDialog(Workspace& ws, int database, QWidget* parent);

}  // namespace qb::ui
