#pragma once

#include <QDialog>
#include <array>

#include "core/transfer/TransferDialogModel.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace qb::ui {

// The transfer dialog (TRANSFER, "Transfer Data") over a TransferDialogModel: the five types
// (108 "&Import", 109 "&Add in", 110 "&Export", 111 "&Copy out", 112 "&Move") under the
// headings 104-107, the formats 114-119 in the group box 113 "Transfer Format", and "&Set
// Transfer Conditions" (120). Every click goes to the model and the dialog shows the model's
// state again; OK (1) accepts what the model holds, Cancel (2), "&Help..." (1000, topic 21).
class TransferDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 21;

  TransferDialog(TransferDialogModel& model, QWidget* parent = nullptr);

  const TransferDialogModel& model() const { return m_model; }

 private:
  void showModel();

  TransferDialogModel& m_model;
  std::array<QRadioButton*, 5> m_types{};    // type n at n - 1
  std::array<QRadioButton*, 6> m_formats{};  // format n at n - 1
  QGroupBox* m_group = nullptr;
  QCheckBox* m_conditions = nullptr;
};

}  // namespace qb::ui
