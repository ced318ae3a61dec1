/*
 * Words and shows the warning for a failed settings write, going through DialogRunner so that
 * scripted and unattended runs cover it too.
 */
#include "ui/shell/ConfigWriteMessage.h"

#include "core/platform/FileSystem.h"
#include "ui/shell/DialogRunner.h"

namespace qb::ui {

QString configWriteFailureText(const std::string& path, int osError) {
  // Both values go in with one arg() call, so a path that contains %2 is left as it is.
  return QStringLiteral("Unable to write %1: the settings were not saved.\n%2")
      .arg(QString::fromStdString(path), QString::fromStdString(fileErrorText(osError)));
}

bool reportConfigWriteFailure(QWidget* parent, const std::string& path, const ConfigWriteStatus& status) {
  if (status.written || status.osError == 0) return false;
  DialogRunner::message(parent, configWriteFailureText(path, status.osError), QStringLiteral("Quillbase"),
                        PromptIcon::Warning);
  return true;
}

}  // namespace qb::ui
