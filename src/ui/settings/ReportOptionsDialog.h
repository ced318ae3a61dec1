#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <vector>

#include "core/layout/LayoutOptions.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace qb::ui {

class NumberBoxes;

// RPTOPT: edits a working copy of a report options record, including the report's group
// fields. The caller copies options() back after Accepted.
class ReportOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 18;

  enum class Purpose {
    Design,    // "Report Options": the report being designed, with its group fields
    Defaults,  // "Report Defaults": margins, width and lines only; group fields pass through
  };

  // `fields` are the fields of the report's Database in field order (field 1 first); the
  // defaults have none.
  ReportOptionsDialog(const qb::ReportOptions& options, Purpose purpose,
                      std::vector<qb::GroupFieldCandidate> fields = {}, QWidget* parent = nullptr);

  // The working copy; after Accepted its group fields are packed to the front.
  qb::ReportOptions options() const;

  // The full height of the dialog with its group section shown.
  int fullHeight() const { return m_fullHeight; }

 public slots:
  void accept() override;

 signals:
  void helpRequested(int topic);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildBoxSection();
  QWidget* buildGroupSection();
  void selectLevel(int level);
  void fillFieldList();
  void takeChosenField();
  void showLevelTexts();
  void changeLevels(const qb::GroupFields& groups);

  std::array<uint8_t, qb::kReportOptionsSize> m_bytes{};
  qb::GroupFields m_groups{};
  std::vector<qb::GroupFieldCandidate> m_fields;
  std::vector<qb::GroupFieldChoice> m_choices;  // behind the entries of the field list
  int m_level = 1;
  int m_fullHeight = 0;

  NumberBoxes* m_boxes = nullptr;
  QPushButton* m_ok = nullptr;
  QListWidget* m_levels = nullptr;
  std::array<QLabel*, qb::kGroupLevels> m_levelTexts{};
  QListWidget* m_fieldList = nullptr;
};

}  // namespace qb::ui
