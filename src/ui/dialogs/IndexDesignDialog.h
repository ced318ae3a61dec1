#pragma once

#include <QDialog>
#include <memory>

class QListWidget;
class QTableWidget;

namespace qb {
struct Database;
class IndexDesignModel;
}  // namespace qb

namespace qb::ui {

// The index design dialog (DSNINDX) for one index: the ten key rows (grid 101: field and
// order), the fields the selected row may take (list 102), the order (list 103: "Ascending",
// "Descending"), Insert (322), Delete (323) and Clear (324) of rows. OK writes the index's key
// fields and key length into the design; the caller then builds the index. Run it with
// DialogRunner::run.
class IndexDesignDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 12;

  IndexDesignDialog(Database& db, int index, const QString& caption, QWidget* parent = nullptr);
  ~IndexDesignDialog() override;

  const IndexDesignModel& model() const { return *m_model; }
  QTableWidget* grid() const { return m_grid; }

 public slots:
  void accept() override;

 private:
  int selectedRow() const;
  void showRow(int r);
  void showRows();
  void rowSelected();
  void fieldChosen(int listRow);
  void orderChosen(int listRow);

  Database& m_db;
  int m_index;
  std::unique_ptr<IndexDesignModel> m_model;
  QTableWidget* m_grid = nullptr;
  QListWidget* m_fields = nullptr;
  QListWidget* m_orders = nullptr;
  bool m_filling = false;
};

}  // namespace qb::ui
