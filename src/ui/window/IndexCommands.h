#pragma once

#include <QString>

namespace qb {
class Workspace;
struct ProgramSettings;
}  // namespace qb

namespace qb::ui {

class AppFrame;
class DatabaseWindow;

// The commands on the indexes and links of the active Database: Select Index (103), Design
// Index (2042), Design Links (2047), Reindex (104) and Void Database (310), and the renaming and
// deleting of an index asked for in the index selection dialog.
class IndexCommands {
 public:
  // Attaches the commands to `frame`; `frame`, `ws` and `settings` must outlive this object.
  IndexCommands(AppFrame& frame, Workspace& ws, ProgramSettings& settings);

  void selectIndex();
  void designIndex();
  void designLinks();
  void reindexAll();
  void voidActive();

 private:
  DatabaseWindow* activeWindow() const;
  bool manageIndexes() const;
  // Runs the index selection dialog; true when it ended with an index chosen or made (then in
  // `chosen`, and `created` says which). Rename and Delete requests are carried out here.
  bool chooseIndex(DatabaseWindow& window, bool designMode, int& chosen, bool& created);
  void renameIndexOf(DatabaseWindow& window, int n);
  void deleteIndexOf(DatabaseWindow& window, int n);
  // Rebuilds indexes first..last of the window's Database under the progress dialog.
  void rebuild(DatabaseWindow& window, int first, int last, const QString& title);

  AppFrame& m_frame;
  Workspace& m_ws;
  ProgramSettings& m_settings;
};

}  // namespace qb::ui
