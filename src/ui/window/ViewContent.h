#pragma once

#include <QRect>
#include <QString>

namespace qb::ui {

// What a Database window shows, for readers other than the eye (the accessibility classes): the
// table's visible rows and columns, or the form's labels and fields, with their places in the
// window's canvas. Rows, columns and items count from 1.
struct ViewContent {
  virtual ~ViewContent() = default;
  virtual bool isFormView() const = 0;

  // Table view: the visible page rows holding a record, the columns.
  virtual int rowCount() const = 0;
  virtual int columnCount() const = 0;
  virtual QString columnName(int c) const = 0;
  virtual QString cellText(int row, int c) const = 0;
  virtual QRect cellRect(int row, int c) const = 0;
  virtual int currentRow() const = 0;
  virtual int currentColumn() const = 0;

  // Form view: labels first, then fields, then calculated items.
  virtual int formItemCount() const = 0;
  virtual QString formItemName(int i) const = 0;
  virtual QString formItemText(int i) const = 0;
  virtual QRect formItemRect(int i) const = 0;
  virtual int currentFormItem() const = 0;
};

}  // namespace qb::ui
