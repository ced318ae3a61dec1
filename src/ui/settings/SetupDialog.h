#pragma once

#include <QDialog>
#include <array>

#include "core/config/AccessLevel.h"
#include "core/config/ConfigFile.h"
#include "core/config/ProgramSettings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qb::ui {

// SETUP: the program options. Works on its own copy of the settings read from qbs.cfg when it
// is made; OK writes that copy (the settings alone, with fresh scramble keys) and the caller
// then reads the file back. The lower half, the security code lists, stays folded away until
// "&Security Codes >>" is pressed, which only the Security level is offered.
class SetupDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpTopic = 23;

  // `config` must outlive the dialog.
  SetupDialog(qb::ConfigFile& config, qb::AccessLevel level, QWidget* parent = nullptr);

  // The working copy.
  const qb::ProgramSettings& settings() const { return m_settings; }
  // How the write at OK went; a failure was shown (file and reason) before the dialog closed.
  qb::ConfigWriteStatus writeStatus() const { return m_writeStatus; }
  bool expanded() const { return m_expanded; }
  int fullHeight() const { return m_fullHeight; }

 public slots:
  void accept() override;

 signals:
  void helpRequested(int topic);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildOptionSection();
  QWidget* buildCodeSection();
  void editLabelDefaults();
  void editReportDefaults();
  void afterDefaults();
  void expand();

  qb::ConfigFile& m_config;
  qb::ProgramSettings m_settings;
  qb::ConfigWriteStatus m_writeStatus;
  bool m_expanded = false;
  int m_fullHeight = 0;

  QRadioButton* m_usDates = nullptr;
  QRadioButton* m_internationalDates = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_securityCodes = nullptr;
  QWidget* m_codeSection = nullptr;
  std::array<QLineEdit*, qb::kCodeListCount> m_codeEdits{};
};

// Runs SETUP through the dialog runner; true when it ended with OK (qbs.cfg was then
// rewritten, or the failed write was reported).
bool runSetupDialog(qb::ConfigFile& config, qb::AccessLevel level, QWidget* parent = nullptr);

}  // namespace qb::ui
