#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/layout/LayoutOptions.h"

class QGridLayout;
class QLineEdit;
class QWidget;

namespace qb::ui {

// The number boxes of the options dialogs, bound to the bytes of a working option record.
// Each box shows its byte right-aligned in as many places as it takes characters; when it
// loses the focus its text is read, corrected into the box's range, stored and shown again.
class NumberBoxes : public QObject {
  Q_OBJECT

 public:
  // `bytes` is the working record; it must outlive this object.
  NumberBoxes(uint8_t* bytes, QObject* parent);

  // Adds a box (objectName id<controlId>) with its label (objectName id<controlId - 1>) as one
  // row of `grid`.
  QLineEdit* add(const qb::OptionBox& box, const QString& label, QGridLayout* grid, int row, QWidget* owner);

  // Reads every box as if it had lost the focus (OK takes what is typed even in the box that
  // still has the focus).
  void commitAll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    qb::OptionBox box;
    QLineEdit* edit;
  };
  void commit(const Entry& entry);

  uint8_t* m_bytes;
  std::vector<Entry> m_entries;
};

}  // namespace qb::ui
