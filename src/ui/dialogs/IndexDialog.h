#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace qb {
struct Database;
}

namespace qb::ui {

// The index selection dialog (INDEX): the indexes of a Database with its current index
// selected, "Select Index" or (design mode) "Design Index", and the buttons the access level and
// the Database allow (New in design mode, Rename and Delete). Run it with DialogRunner::run:
// - Accepted: designIndex() is the chosen index;
// - kCreated: a new index was made (design written, empty index file) and is designIndex();
// - kRenameIndex / kDeleteIndex: the caller is to rename or delete designIndex();
// - Rejected: Cancel.
class IndexDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCreated = 3;
  static constexpr int kRenameIndex = 4;
  static constexpr int kDeleteIndex = 5;
  static constexpr int kHelpTopic = 19;

  IndexDialog(Database& db, bool designMode, bool manageIndexes, QWidget* parent = nullptr);

  int designIndex() const { return m_designIndex; }
  QListWidget* list() const { return m_list; }

 private:
  int selectedIndex() const;
  void newIndex();

  Database& m_db;
  int m_designIndex = 0;
  QListWidget* m_list = nullptr;
};

}  // namespace qb::ui
