#include "ui/window/FileCommands.h"

#include <QFile>

#include "core/database/Restructure.h"
#include "core/shell/FileManagement.h"
#include "ui/dialogs/CopyDialog.h"
#include "ui/shell/DialogRunner.h"

namespace qb::ui {

FileCommands::FileCommands(Workspace& ws) : m_ws(ws) {
  OpenFileDialog::setFileRequestHandler([this](OpenFileDialog& dialog, FileRequest request,
                                               const QString& name) { carryOut(dialog, request, name); });
}

FileCommands::~FileCommands() { OpenFileDialog::setFileRequestHandler({}); }

void FileCommands::carryOut(OpenFileDialog& dialog, FileRequest request, const QString& name) {
  // The name as the file system spells it; the engine takes it relative to the current folder,
  // which is the folder the dialog lists.
  const std::string path = QFile::encodeName(name).toStdString();
  switch (request) {
    case FileRequest::Rename:
      renameFile(m_ws, path);
      break;
    case FileRequest::Delete:
      deleteFile(m_ws, path);
      break;
    case FileRequest::Copy:
      copyFile(m_ws, path, [&dialog](CopyDialogModel& model) {
        CopyDialog copy(model, &dialog);
        return DialogRunner::run(&copy) == QDialog::Accepted;
      });
      break;
  }
}

}  // namespace qb::ui
