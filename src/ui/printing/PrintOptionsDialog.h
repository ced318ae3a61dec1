#pragma once

#include <QDialog>

#include "core/layout/PrintJob.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace qb::ui {

// The print options dialog (resource PRNOPT, caption "Printing") over a PrintOptionsModel, which
// holds the rules: destinations "&Printer" (102), "&File" (103) and "&Screen" (104), the copies
// box (106, three characters, enabled for the printer only, corrected to 1..255 when it loses
// the focus) and "Set Print Con&ditions" (120); OK, Cancel and "&Help..." (1000, topic 16).
// OK leaves the choices in the model; the caller runs the conditions dialog and the print run.
class PrintOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 16;

  PrintOptionsDialog(qb::PrintOptionsModel& model, QWidget* parent = nullptr);

  const qb::PrintOptionsModel& model() const { return m_model; }

 public slots:
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void destinationChosen(qb::PrintDestination d);
  void correctCopies();

  qb::PrintOptionsModel& m_model;
  QLineEdit* m_copies = nullptr;
  QCheckBox* m_conditions = nullptr;
};

}  // namespace qb::ui
