/*
 * Lets the user pick a file name while browsing folders. The process's current folder is the
 * folder shown, and m_pattern filters its files; listFolder() fills both lists from these two.
 * Clicks in the lists only write into the edit, and accept() reads the edit back: a folder or
 * pattern is listed and the dialog stays open, while anything else becomes m_path and ends it.
 * choose() wraps construction, handlers and the run into one call.
 */
#include "ui/shell/OpenFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "ui/shell/DialogRunner.h"

namespace qb::ui {

namespace {

bool hasWildcard(const QString& text) {
  return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

// Letter case changes only for A-Z, as everywhere in the program.
QString asciiLower(QString text) {
  // Letters outside A-Z stay as they are: "ÄB.TXT" becomes "Äb.txt".
  for (QChar& c : text) {
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
  }
  return text;
}

// The root folder already ends in a slash, so it stays "/" and does not become "//".
QString withSlash(QString path) {
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

// The text typed, as an absolute path: "~" is the home folder, anything relative is taken
// from the current folder.
QString expandPath(const QString& text) {
  // "~/data" keeps its slash after mid(1) and is joined to the home folder; "~data" is an ordinary
  // relative name. cleanPath() resolves ".." and drops a trailing slash, so a caller that cares
  // about that slash must look at the typed text.
  QString path = text;
  if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
    path = QDir::homePath() + path.mid(1);
  }
  return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// The folder `path` names, found ignoring the letter case of its last part; empty when it
// names no folder.
QString existingFolder(const QString& path) {
  // An exact spelling wins over the search. Only the last part is searched for, so the folders
  // above it must be spelled as they are on disk.
  const QFileInfo info(path);
  if (info.isDir()) return path;
  const QString wanted = asciiLower(info.fileName());
  if (wanted.isEmpty()) return {};
  // Several spellings of one name: the smallest, whatever order the folder lists them in.
  const QStringList folders =
      info.dir().entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QString& name : folders) {
    if (asciiLower(name) == wanted) return info.dir().absoluteFilePath(name);
  }
  return {};
}

// Takes the last dot and at most three characters after it: "*.dbf" gives ".dbf", "*.html" gives
// ".htm", while "*.*" and "*" give none.
QString defaultExtensionOf(const QString& pattern) {
  const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  const QString extension = pattern.mid(dot, 4);
  return hasWildcard(extension) ? QString() : extension;
}

}  // namespace

// "*.*" is handled apart because as a wildcard it would demand a dot and hide names such as
// "README". Other patterns must match the whole name: "*.db" does not list "a.dbf".
bool matchesFilePattern(const QString& name, const QString& pattern) {
  if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) return true;
  const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                              QRegularExpression::CaseInsensitiveOption);
  return re.match(name).hasMatch();
}

OpenFileDialog::OpenFileDialog(const QString& caption, const QString& initial, bool patternGivesExtension,
                               AccessLevel accessLevel, QWidget* parent)
    : QDialog(parent), m_fileButtonsShown(isGranted(accessLevel, Privilege::FileButtons)) {
  setObjectName(QStringLiteral("OPENFILE"));
  setWindowTitle(caption.isEmpty() ? QStringLiteral("Open File") : caption);

  // Folder paths have no length limit here: the edit takes what the file system allows.
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("id100"));
  auto* nameLabel = new QLabel(QStringLiteral("File&name:"), this);
  nameLabel->setBuddy(m_name);
  auto* folderLabel = new QLabel(QStringLiteral("Directory:"), this);
  m_folder = new QLabel(this);
  m_folder->setObjectName(QStringLiteral("id101"));
  m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_files = new QListWidget(this);
  m_files->setObjectName(QStringLiteral("id102"));
  auto* filesLabel = new QLabel(QStringLiteral("&Files:"), this);
  filesLabel->setBuddy(m_files);
  m_folders = new QListWidget(this);
  m_folders->setObjectName(QStringLiteral("id103"));
  auto* foldersLabel = new QLabel(QStringLiteral("&Directories:"), this);
  foldersLabel->setBuddy(m_folders);

  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setObjectName(QStringLiteral("id1"));
  m_ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("id2"));
  auto* help = new QPushButton(QStringLiteral("&Help..."), this);
  help->setObjectName(QStringLiteral("id1000"));
  // The texts and requests are parallel arrays: entry i of both belongs to control 322 + i, so 322
  // is Rename, 323 Delete and 324 Copy.
  const char* buttonTexts[3] = {"&Rename...", "Dele&te...", "&Copy..."};
  const FileRequest requests[3] = {FileRequest::Rename, FileRequest::Delete, FileRequest::Copy};
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {m_ok, cancel, help}) buttons->addWidget(b);
  buttons->addSpacing(12);
  for (int i = 0; i < 3; ++i) {
    m_fileButtons[i] = new QPushButton(QString::fromLatin1(buttonTexts[i]), this);
    m_fileButtons[i]->setObjectName(QStringLiteral("id%1").arg(322 + i));
    // Otherwise a file button would become the default on gaining the focus, and Enter would press
    // it in place of OK.
    m_fileButtons[i]->setAutoDefault(false);
    m_fileButtons[i]->setVisible(m_fileButtonsShown);
    m_fileButtons[i]->setEnabled(false);
    const FileRequest request = requests[i];
    connect(m_fileButtons[i], &QPushButton::clicked, this, [this, request] { sendRequest(request); });
    buttons->addWidget(m_fileButtons[i]);
  }
  buttons->addStretch();

  auto* grid = new QGridLayout(this);
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(m_name, 0, 1);
  grid->addWidget(folderLabel, 1, 0);
  grid->addWidget(m_folder, 1, 1);
  auto* lists = new QGridLayout;
  lists->addWidget(filesLabel, 0, 0);
  lists->addWidget(foldersLabel, 0, 1);
  lists->addWidget(m_files, 1, 0);
  lists->addWidget(m_folders, 1, 1);
  grid->addLayout(lists, 2, 0, 1, 2);
  grid->addLayout(buttons, 0, 2, 3, 1);
  m_files->setMinimumSize(180, 200);
  m_folders->setMinimumSize(180, 200);

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_ok, &QPushButton::clicked, this, &OpenFileDialog::accept);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpTopic); });
  connect(m_name, &QLineEdit::textChanged, this, &OpenFileDialog::editChanged);
  // Clicking an item that is already selected changes no selection, so clicks are handled as well;
  // this puts the name back after the edit was typed over.
  connect(m_files, &QListWidget::itemClicked, this, &OpenFileDialog::fileClicked);
  // Selection, not the current item: tabbing into a list makes an item current without
  // choosing it, and must leave the edit alone.
  connect(m_files, &QListWidget::itemSelectionChanged, this, [this] {
    const auto chosen = m_files->selectedItems();
    if (!chosen.isEmpty()) fileClicked(chosen.first());
  });
  connect(m_files, &QListWidget::itemActivated, this, &OpenFileDialog::fileActivated);
  connect(m_folders, &QListWidget::itemClicked, this, &OpenFileDialog::folderClicked);
  connect(m_folders, &QListWidget::itemSelectionChanged, this, [this] {
    const auto chosen = m_folders->selectedItems();
    if (!chosen.isEmpty()) folderClicked(chosen.first());
  });
  connect(m_folders, &QListWidget::itemActivated, this, &OpenFileDialog::folderActivated);

  // The initial text: a pattern, perhaps behind a folder to start in.
  const qsizetype slash = initial.lastIndexOf(QLatin1Char('/'));
  const QString startFolder = slash >= 0 ? initial.left(slash + 1) : QString();
  m_pattern = slash >= 0 ? initial.mid(slash + 1) : initial;
  if (m_pattern.isEmpty()) m_pattern = QStringLiteral("*.*");
  // Taken before the fallback below can replace the pattern, so the extension survives a start
  // folder that cannot be entered.
  if (patternGivesExtension) m_defaultExtension = defaultExtensionOf(m_pattern);
  if (!startFolder.isEmpty() && !changeFolder(expandPath(startFolder))) {
    m_pattern = QStringLiteral("*.*");  // the lists fall back to every file of the current folder
  }
  listFolder();
  // Once in its folder, the edit holds the pattern alone, so that OK does not go there twice.
  const QString shown = startFolder.isEmpty() ? initial : m_pattern;
  m_name->setText(shown);
  // Setting an empty text on the new, empty edit sends no textChanged, so the buttons are brought
  // into line by hand.
  editChanged(shown);
  m_name->selectAll();
  m_name->setFocus();
}

// No member stores the folder; the label m_folder only displays this value.
QString OpenFileDialog::folder() const { return withSlash(QDir::currentPath()); }

void OpenFileDialog::refreshLists() { listFolder(); }

namespace {

// A function-local static is made on first use, so the handler can be set at any point of program
// start.
OpenFileDialog::FileRequestHandler& frameFileRequestHandler() {
  static OpenFileDialog::FileRequestHandler handler;
  return handler;
}

}  // namespace

void OpenFileDialog::setFileRequestHandler(FileRequestHandler handler) {
  frameFileRequestHandler() = std::move(handler);
}

// The caller's own request handler takes precedence over the one set for the whole program. It is
// copied into the connection, so replacing the program's handler meanwhile does not affect an open
// dialog. Cancel gives nullopt.
std::optional<QString> OpenFileDialog::choose(QWidget* parent, const QString& caption, const QString& initial,
                                              bool patternGivesExtension, AccessLevel accessLevel,
                                              const Handlers& handlers) {
  OpenFileDialog dialog(caption, initial, patternGivesExtension, accessLevel, parent);
  FileRequestHandler onRequest = handlers.onFileRequest ? handlers.onFileRequest : frameFileRequestHandler();
  if (onRequest) {
    connect(&dialog, &OpenFileDialog::fileRequested, &dialog,
            [onRequest](OpenFileDialog* d, FileRequest request, const QString& name) {
              onRequest(*d, request, name);
            });
  }
  if (handlers.onHelp) connect(&dialog, &OpenFileDialog::helpRequested, &dialog, handlers.onHelp);
  if (DialogRunner::run(&dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.path();
}

void OpenFileDialog::listFolder() {
  // Clearing and filling can send selection signals; while this is set, fileClicked() and
  // folderClicked() ignore them and the edit keeps its text.
  m_filling = true;
  m_files->clear();
  m_folders->clear();
  const QDir here = QDir::current();
  // Hidden entries are left out of the lists, though existingFolder() still finds a hidden folder
  // whose name is typed.
  const QFileInfoList entries =
      here.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  // The shown text is what folderClicked() puts into the edit; the absolute path kept with the
  // item is what folderActivated() enters.
  auto addFolder = [this](const QString& shown, const QString& path) {
    auto* item = new QListWidgetItem(shown, m_folders);
    item->setData(Qt::UserRole, path);
    item->setToolTip(path);
  };
  if (!here.isRoot()) addFolder(QStringLiteral("../"), QDir::cleanPath(here.absoluteFilePath("..")));
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) {
      addFolder(entry.fileName() + QLatin1Char('/'), entry.absoluteFilePath());
    } else if (matchesFilePattern(entry.fileName(), m_pattern)) {
      m_files->addItem(entry.fileName());
    }
  }
  addFolder(QStringLiteral("~/"), QDir::homePath());
  addFolder(QStringLiteral("/"), QStringLiteral("/"));
  m_folder->setText(folder());
  m_filling = false;
}

// False means that the folder was not found or could not be entered, and the current folder is
// unchanged. Success moves the whole process, and relative paths with it; cancelling the dialog
// does not move it back.
bool OpenFileDialog::changeFolder(const QString& path) {
  const QString found = existingFolder(path);
  return !found.isEmpty() && QDir::setCurrent(found);
}

// Any text enables OK, as patterns and folders are valid input there; the file requests need a
// single name without wildcards.
void OpenFileDialog::editChanged(const QString& text) {
  m_ok->setEnabled(!text.isEmpty());
  const bool oneName = !text.isEmpty() && !hasWildcard(text);
  for (QPushButton* b : m_fileButtons) b->setEnabled(m_fileButtonsShown && oneName);
}

// Only the part after the last slash is examined. With ".dbf" as default, "names" becomes
// "names.dbf" and "a.b/names" becomes "a.b/names.dbf", but "names.txt" and "data/" stay.
QString OpenFileDialog::withDefaultExtension(const QString& name) const {
  const QString last = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  if (m_defaultExtension.isEmpty() || last.isEmpty() || last.contains(QLatin1Char('.'))) return name;
  return name + m_defaultExtension;
}

void OpenFileDialog::fileClicked(QListWidgetItem* item) {
  if (m_filling || !item) return;
  m_name->setText(asciiLower(withDefaultExtension(item->text())));
}

void OpenFileDialog::fileActivated(QListWidgetItem* item) {
  if (!item) return;
  // Must come first, since accept() takes the name from the edit.
  fileClicked(item);
  accept();
}

void OpenFileDialog::folderClicked(QListWidgetItem* item) {
  if (m_filling || !item) return;
  m_name->setText(item->text() + m_pattern);
}

void OpenFileDialog::folderActivated(QListWidgetItem* item) {
  if (!item) return;
  if (!changeFolder(item->data(Qt::UserRole).toString())) {
    QApplication::beep();
    return;
  }
  // This deletes the items of both lists, so `item` must not be used from here on.
  listFolder();
  m_name->setText(m_pattern);
  m_name->selectAll();
  m_name->setFocus();
}

void OpenFileDialog::accept() {
  const QString text = m_name->text().trimmed();
  if (text.isEmpty()) return;
  const QString full = expandPath(text);
  const QFileInfo info(full);
  QString folderToList;
  QString pattern = m_pattern;
  // The typed text is tested because `full` has lost its trailing slash. A missing folder typed as
  // "x/" therefore beeps and is not taken for a file.
  if (text.endsWith(QLatin1Char('/'))) {
    folderToList = full;
  } else if (hasWildcard(text)) {
    folderToList = info.path();
    pattern = info.fileName();
  } else if (!existingFolder(full).isEmpty()) {
    folderToList = full;
  }
  if (!folderToList.isEmpty()) {
    // A folder or a pattern lists instead of choosing.
    if (!changeFolder(folderToList)) {
      QApplication::beep();
      return;
    }
    // Set only once the folder was entered, so after a failure the old pattern still fits the
    // lists.
    m_pattern = pattern;
    listFolder();
    m_name->setText(m_pattern);
    m_name->selectAll();
    return;
  }
  // The folder part keeps its letter case; only the file name is lowered, after the extension is
  // added. "Names" in "/home/u" with ".DBF" as default gives "/home/u/names.dbf".
  m_path = withSlash(info.path()) + asciiLower(withDefaultExtension(info.fileName()));
  QDialog::accept();
}

// Passes the edit's text as typed, not expanded. Directly connected handlers finish before emit
// returns, so the refresh shows what they changed.
void OpenFileDialog::sendRequest(FileRequest request) {
  emit fileRequested(this, request, m_name->text());
  refreshLists();
}

}  // namespace qb::ui
