#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/config/AccessLevel.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qb::ui {

// What the Open File dialog asks the frame to do with the file named in its edit. The values
// are the frame's request numbers.
enum class FileRequest { Rename = 0x400, Delete = 0x401, Copy = 0x402 };

// The one file chooser (resource OPENFILE): file name edit (100), current folder (101), files
// matching the pattern (102), folders (103: "..", the sub-folders, the home folder and "/"),
// OK, Cancel, "&Help..." (1000) and, from AccessLevel::Design up, "&Rename..." (322),
// "Dele&te..." (323) and "&Copy..." (324).
//
// The dialog works in the process's current folder and changes it as the person moves between
// folders, so the next file dialog starts where this one ended. Patterns match names without
// regard to letter case; "*.*" matches every name. The chosen file comes back as a full path
// whose file name is in lower case (folders keep their case: they exist as they are).
class OpenFileDialog : public QDialog {
  Q_OBJECT

 public:
  // `caption` empty keeps "Open File". `initial` is the pattern offered, perhaps with a folder
  // ("*.DSN", "reports/*.RPT"). When `patternGivesExtension` is set, a pattern ending in an
  // extension without wildcards (".DSN") gives that extension to names typed without one.
  OpenFileDialog(const QString& caption, const QString& initial, bool patternGivesExtension,
                 AccessLevel accessLevel, QWidget* parent = nullptr);

  // The full path chosen; set when the dialog ended with Accepted.
  QString path() const { return m_path; }
  QString pattern() const { return m_pattern; }
  // The default extension with its dot (".DSN"), or empty.
  QString defaultExtension() const { return m_defaultExtension; }
  // The folder listed, ending in "/".
  QString folder() const;

  // Lists the current folder again (after the frame renamed, deleted or copied a file).
  void refreshLists();

  // Runs the dialog through the DialogRunner. `onFileRequest` carries out Rename, Delete and
  // Copy (it is called with the dialog and the name as in the edit, relative to the current
  // folder; the lists are refreshed afterwards); `onHelp` shows a help topic. Nothing when
  // the person cancels.
  struct Handlers {
    std::function<void(OpenFileDialog&, FileRequest, const QString&)> onFileRequest;
    std::function<void(int topic)> onHelp;
  };
  static std::optional<QString> choose(QWidget* parent, const QString& caption, const QString& initial,
                                       bool patternGivesExtension, AccessLevel accessLevel,
                                       const Handlers& handlers = {});
  // The frame's own handler of Rename, Delete and Copy, used by every choose() whose caller
  // gives none, so the buttons work in every file dialog of the program. Empty removes it.
  using FileRequestHandler = std::function<void(OpenFileDialog&, FileRequest, const QString&)>;
  static void setFileRequestHandler(FileRequestHandler handler);

  // The help topic of this dialog.
  static constexpr int kHelpTopic = 15;

 signals:
  // Sent by Rename, Delete and Copy; connect directly: the lists are refreshed on return.
  void fileRequested(qb::ui::OpenFileDialog* dialog, qb::ui::FileRequest request, const QString& name);
  void helpRequested(int topic);

 public slots:
  void accept() override;

 private:
  void listFolder();
  bool changeFolder(const QString& path);
  void editChanged(const QString& text);
  void fileClicked(QListWidgetItem* item);
  void fileActivated(QListWidgetItem* item);
  void folderClicked(QListWidgetItem* item);
  void folderActivated(QListWidgetItem* item);
  void sendRequest(FileRequest request);
  QString withDefaultExtension(const QString& name) const;

  QLineEdit* m_name = nullptr;
  QLabel* m_folder = nullptr;
  QListWidget* m_files = nullptr;
  QListWidget* m_folders = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_fileButtons[3] = {};
  bool m_fileButtonsShown = false;
  bool m_filling = false;

  QString m_pattern;
  QString m_defaultExtension;
  QString m_path;
};

// Whether `name` matches the file pattern `pattern` ("*" and "?" wildcards) ignoring letter
// case; "*.*" matches every name, as it always has for this program's users.
bool matchesFilePattern(const QString& name, const QString& pattern);

}  // namespace qb::ui
