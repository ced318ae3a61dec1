#pragma once

#include <QDialog>

#include "core/database/Restructure.h"

class QLineEdit;
class QRadioButton;

namespace qb::ui {

// The copy dialog (COPYDSN) over a CopyDialogModel: "New Database &name:" (edit 101, fully
// selected, limited to the model's length), "Copy &design only" (102, checked at the start) and
// "Copy &all data" (103). After Accepted, model() holds the name and the choice.
class CopyDialog : public QDialog {
  Q_OBJECT
 public:
  CopyDialog(CopyDialogModel& model, QWidget* parent = nullptr);

  const CopyDialogModel& model() const { return m_model; }
  QLineEdit* nameEdit() const { return m_name; }

 public slots:
  void accept() override;

 private:
  CopyDialogModel& m_model;
  QLineEdit* m_name = nullptr;
  QRadioButton* m_designOnly = nullptr;
  QRadioButton* m_allData = nullptr;
};

}  // namespace qb::ui
