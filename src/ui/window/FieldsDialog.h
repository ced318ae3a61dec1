#pragma once

#include <QDialog>
#include <bitset>
#include <string>
#include <utility>
#include <vector>

class QListWidget;

namespace qb {
class Workspace;
}

namespace qb::ui {

// The field chooser (dialog FIELDS): a list of the fields offered and OK / Cancel. Run it with
// DialogRunner::run; after Accepted, chosenField() is the field number chosen.
class FieldsDialog : public QDialog {
  Q_OBJECT
 public:
  // Offers the fields of Database `database` whose bits are set in `offered`.
  FieldsDialog(Workspace& ws, int database, const std::bitset<121>& offered, const QString& caption,
               QWidget* parent = nullptr);

  // Offers ready entries: (code, stored text) pairs, such as the layout designer's Insert Field
  // list; chosenField() then gives the code of the chosen entry.
  FieldsDialog(const std::vector<std::pair<int, std::string>>& entries, const QString& caption,
               QWidget* parent = nullptr);

  QListWidget* list() const { return m_list; }
  // The field of the highlighted entry (the entry's code for ready entries); 0 when none.
  int chosenField() const;

 private:
  void build(const std::vector<std::pair<int, std::string>>& entries, const QString& caption);

  QListWidget* m_list = nullptr;
};

}  // namespace qb::ui
