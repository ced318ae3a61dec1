#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "core/layout/LayoutOptions.h"

class QCheckBox;

namespace qb::ui {

class NumberBoxes;

// LBLOPT: edits a working copy of a label options record. The caller chooses the caption
// ("Label Options" for the design being edited, "Label Defaults" for the program settings)
// and copies options() back after Accepted.
class LabelOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 13;

  LabelOptionsDialog(const qb::LabelOptions& options, const QString& caption, QWidget* parent = nullptr);

  qb::LabelOptions options() const;

 public slots:
  void accept() override;

 signals:
  // "&Help..." was pressed: the front end shows this topic.
  void helpRequested(int topic);

 private:
  std::array<uint8_t, qb::kLabelOptionsSize> m_bytes{};
  NumberBoxes* m_boxes = nullptr;
  QCheckBox* m_skipBlank = nullptr;
};

}  // namespace qb::ui
