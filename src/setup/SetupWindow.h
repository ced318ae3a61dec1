#pragma once

#include <QString>
#include <QWidget>

#include "setup/Installer.h"

class QPainter;

namespace qb::setup {

// The installer's window (336 × 100, centred): "Copying files:" with the name of the file being
// copied, and the progress box with the percentage shown inverse over the bar. It is the view of
// runInstallation: it runs the directory dialog and the closing message box through SetupDialogs.
class SetupWindow : public QWidget, public InstallerView {
  Q_OBJECT
 public:
  static inline const QString kCaption = QStringLiteral("Quillcor Setup");
  static constexpr int kWidth = 336;
  static constexpr int kHeight = 100;

  explicit SetupWindow(QWidget* parent = nullptr);

  std::optional<std::string> askTarget(const std::string& defaultText) override;
  void showCopying() override;
  void showFile(const std::string& name) override;
  void showProgress(int percent) override;
  void finish(const std::vector<std::string>& notCopied) override;

  QString fileName() const { return m_fileName; }
  int percent() const { return m_percent; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_fileName;
  int m_percent = 0;
  bool m_busy = false;
};

// Draws the window's face: the caption line with `fileName` and the progress box at `percent`
// (0 to 100). The bar runs from x = 12 to 12 + 3 × percent; the percentage, centred in the box,
// is white on the dark blue bar and dark blue on the white rest.
void paintSetupFace(QPainter& painter, const QString& fileName, int percent);

}  // namespace qb::setup
