#pragma once

#include <QDialog>

class QLineEdit;

namespace qb::setup {

// The directory dialog (resource 32512): "Enter directory into which to install files:", the
// edit (id101) holding the default folder, OK (id1) and Cancel (id2).
class DirectoryDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DirectoryDialog(const QString& defaultText, QWidget* parent = nullptr);
  QString text() const;
  QLineEdit* edit() const { return m_edit; }

 private:
  QLineEdit* m_edit = nullptr;
};

}  // namespace qb::setup
