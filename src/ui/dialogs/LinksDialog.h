#pragma once

#include <QDialog>
#include <memory>

class QListWidget;
class QTableWidget;

namespace qb {
class LinksModel;
class Workspace;
}  // namespace qb

namespace qb::ui {

// The links dialog (LINKS) of the active Database: the twelve link rows (grid 101: kind,
// Database, slave index, master field), the kind (list 102: "Master", "Slave"), the Database
// (list 103: the other open Databases of its folder), the slave index (list 104) and the master
// field (list 105) of the selected row, and Insert (322), Delete (323), Clear (324). OK puts the
// complete rows into the Database's links; the caller applies them (applyLinkDesign).
class LinksDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 14;

  LinksDialog(Workspace& ws, int active, QWidget* parent = nullptr);
  ~LinksDialog() override;

  // Runs the dialog on Database `active` through the DialogRunner: QDialog::Accepted after OK;
  // Rejected after Cancel, or at once when no other open Database shares its folder ("Unable
  // to link Databases in different Directories." is shown then).
  static int run(Workspace& ws, int active, QWidget* parent);

  const LinksModel& model() const { return *m_model; }
  QTableWidget* grid() const { return m_grid; }

 public slots:
  void accept() override;

 private:
  int selectedRow() const;
  void showRow(int r);
  void showRows();
  void rowSelected();
  void select(QListWidget* list, int number);

  std::unique_ptr<LinksModel> m_model;
  QTableWidget* m_grid = nullptr;
  QListWidget* m_kinds = nullptr;
  QListWidget* m_databases = nullptr;
  QListWidget* m_indexes = nullptr;
  QListWidget* m_masterFields = nullptr;
  bool m_filling = false;
};

}  // namespace qb::ui
