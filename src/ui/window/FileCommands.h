#pragma once

#include <QString>

#include "ui/shell/OpenFileDialog.h"

namespace qb {
class Workspace;
}

namespace qb::ui {

// Rename, Delete and Copy of the Open File dialog, carried out on the file named in its edit for
// every file dialog of the program: the file management of the engine with its questions and
// messages through the Workspace's Prompter, InputDialog for new names and COPYDSN for the copy
// of a Database. The dialog lists its folder again afterwards.
class FileCommands {
 public:
  // Becomes the file dialogs' handler until destroyed; `ws` must outlive this object.
  explicit FileCommands(Workspace& ws);
  ~FileCommands();
  FileCommands(const FileCommands&) = delete;
  FileCommands& operator=(const FileCommands&) = delete;

  void carryOut(OpenFileDialog& dialog, FileRequest request, const QString& name);

 private:
  Workspace& m_ws;
};

}  // namespace qb::ui
