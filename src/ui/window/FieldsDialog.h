#pragma once

#include <QDialog>
#include <bitset>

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

  QListWidget* list() const { return m_list; }
  // The field of the highlighted entry; 0 when none.
  int chosenField() const;

 private:
  QListWidget* m_list = nullptr;
};

}  // namespace qb::ui
