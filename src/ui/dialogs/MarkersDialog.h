#pragma once

#include <QDialog>
#include <QString>
#include <array>

namespace qb::ui {

// The marker chooser (resource MARKERS): buttons "&0" .. "&9" (ids 10..19), each enabled by its
// flag, and Cancel. Pressing button 10 + n ends the dialog with 10 + n; Cancel gives Rejected.
class MarkersDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kFirstButton = 10;

  MarkersDialog(const QString& prompt, const std::array<bool, 10>& enabled, QWidget* parent = nullptr);

  // Runs it through the DialogRunner: the marker chosen (0..9), or -1 when cancelled.
  static int choose(const QString& prompt, const std::array<bool, 10>& enabled, QWidget* parent);
};

}  // namespace qb::ui
