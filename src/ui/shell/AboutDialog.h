#pragma once

#include <QDialog>

namespace qb::ui {

// The ABOUT dialog: the program's icon, its name and version, the credits, and OK.
class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace qb::ui
