#pragma once

#include <QDialog>
#include <optional>

#include "core/layout/AttributesEditor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

namespace qb {
class Prompter;
class Workspace;
}  // namespace qb

namespace qb::ui {

// DSNFLD: the attributes of one item of a label, report or form layout, over an
// AttributesEditor (which holds every rule; this class shows it and forwards the edits).
// Controls by objectName "id<number>":
//   101 type list            102 format list        103 decimals box      104 width box
//   105 "Valid Decimals:" text                      106 "Valid Widths:" text
//   117 "T&rim Field"        118 "Print at &Absolute Location"
//   119 "Print &Only when Changed"                  120 "&Cumulative Summary"
//   121 "&Summarize Field" label                    122 the summarized field list
//   123 "&Value of Calculated Field:" label         124 the formula box (255 characters)
//   125 "Field &Name" label  126 field name list    127 "F&unction" label     128 function list
//   129 the hint on inserting names
//   1 OK, 2 Cancel, 1000 "&Help..." (topic 11).
// Items without a formula get the upper half only. OK checks the formula through the
// Workspace's Prompter (asking again while it is refused) and ends with Accepted.
class AttributesDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 11;

  AttributesDialog(AttributesEditor& editor, Prompter& prompter, QWidget* parent = nullptr);

  AttributesEditor& editor() { return m_editor; }

 public slots:
  void accept() override;

 signals:
  void helpRequested(int topic);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void commitNumbers();
  void insertFromList(QListWidget* list);

  AttributesEditor& m_editor;
  Prompter& m_prompter;
  QComboBox* m_types = nullptr;
  QComboBox* m_formats = nullptr;
  QLineEdit* m_decimals = nullptr;
  QLineEdit* m_width = nullptr;
  QLabel* m_validDecimals = nullptr;
  QCheckBox* m_boxes[4] = {};
  QListWidget* m_summary = nullptr;
  QLineEdit* m_formula = nullptr;
  QListWidget* m_fields = nullptr;
  QListWidget* m_functions = nullptr;
  bool m_refreshing = false;
};

// Runs DSNFLD on a copy of `item` (see AttributesEditor); the edited copy after OK, nothing
// after Cancel.
std::optional<LayoutItem> runAttributesDialog(const LayoutItem& item, LayoutKind kind, int room,
                                              Workspace& ws, int layoutDatabase, const DatabaseRefs& refs,
                                              bool usDates, QWidget* parent);

}  // namespace qb::ui
