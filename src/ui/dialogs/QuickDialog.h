#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;

namespace qb {
struct Database;
}

namespace qb::ui {

// Quick Search's dialog (resource QUICK): for each key field k (1..10) of the current index a
// label (99 + 2k, the field's name and ":") and an edit (100 + 2k, at most 26 characters or the
// field's width), OK, Cancel and "&Help..." (1000). Rows beyond the key fields are hidden; the
// dialog keeps the room of three rows at least.
class QuickDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxKeyFields = 10;

  explicit QuickDialog(const Database& db, QWidget* parent = nullptr);

  // The texts typed, one per key field, as stored text.
  std::vector<std::string> texts() const;

 private:
  std::vector<QLineEdit*> m_edits;  // one per key field
};

}  // namespace qb::ui
