#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include "setup/DesktopMenu.h"
#include "setup/DirectoryDialog.h"
#include "setup/Installer.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupWindow.h"

namespace {

// For trying the installer without a person (the product-disk check): QB_SETUP_TARGET holds
// the text typed into the directory dialog, and the closing message box is answered with OK.
void answerFromEnvironment() {
  if (!qEnvironmentVariableIsSet("QB_SETUP_TARGET")) return;
  QString text = qEnvironmentVariable("QB_SETUP_TARGET");
  qb::setup::SetupDialogs::scriptNext([text](QDialog& dialog) {
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("id101"))) edit->setText(text);
    dialog.accept();
  });
  qb::setup::SetupDialogs::scriptNext([](QDialog& dialog) { dialog.accept(); });
}

std::string iconPng() {
  QFile icon(QStringLiteral(":/icons/quillbase.png"));
  if (!icon.open(QIODevice::ReadOnly)) return {};
  return icon.readAll().toStdString();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  answerFromEnvironment();
  qb::setup::SetupWindow window;
  QTimer::singleShot(0, &window, [&window] {
    std::filesystem::path home = QDir::homePath().toStdString();
    qb::setup::InstallSettings settings{std::filesystem::current_path(), home, {}};
    qb::setup::DesktopMenu menu(qb::setup::DesktopMenu::userFolders(home), iconPng());
    qb::setup::runInstallation(window, menu, settings);
    window.close();
    QCoreApplication::quit();
  });
  return app.exec();
}
