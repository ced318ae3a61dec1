/*
 * Turns the three Design commands into open designer windows. The constructor registers a handler
 * with the frame for each command. A handler starts from the frame's active child, which must be
 * an opened Database window, gets a Layout from a file or from the Database's form, and hands it
 * to openDesigner, where both paths meet. Nothing about a design is kept here between commands.
 */
#include "ui/layout/LayoutDesignCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <optional>

#include "core/config/ProgramSettings.h"
#include "core/database/Workspace.h"
#include "core/layout/FormLayout.h"
#include "core/layout/LayoutFile.h"
#include "core/menus/MenuRules.h"
#include "core/platform/FileNames.h"
#include "ui/layout/DesignWindow.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/HelpWindow.h"
#include "ui/shell/OpenFileDialog.h"
#include "ui/window/DatabaseWindow.h"

namespace qb::ui {

namespace {

// The caption of a form designer: the Database window's caption, cut to 8 characters.
constexpr int kFormCaptionLength = 8;

}  // namespace

// The handlers capture a bare `this`; parenting to the frame ties this object's life to the frame
// that calls them.
LayoutDesignCommands::LayoutDesignCommands(AppFrame& frame, Workspace& ws, const ProgramSettings& settings)
    : QObject(&frame), m_frame(frame), m_ws(ws), m_settings(settings) {
  m_frame.setCommandHandler(cmd::DesignLabels, [this] { designLayoutCommand(LayoutKind::Label); });
  m_frame.setCommandHandler(cmd::DesignReport, [this] { designLayoutCommand(LayoutKind::Report); });
  m_frame.setCommandHandler(cmd::DesignForm, [this] { designFormCommand(); });
}

void LayoutDesignCommands::designLayoutCommand(LayoutKind kind) {
  // The cast gives null both with no active child and with a child of another kind, such as a
  // designer, so the command then does nothing.
  auto* window = dynamic_cast<DatabaseWindow*>(m_frame.activeChild());
  if (!window || !window->opened()) return;
  const int database = window->databaseNumber();
  OpenFileDialog::Handlers handlers;
  handlers.onHelp = [](int topic) { HelpWindow::shared()->showTopic(topic); };
  const std::optional<QString> chosen = OpenFileDialog::choose(
      &m_frame, QString(), kind == LayoutKind::Label ? QStringLiteral("*.LBL") : QStringLiteral("*.RPT"),
      true, m_frame.accessLevel(), handlers);
  if (!chosen) return;
  // An existing file is found whatever the case of its letters; a new one takes the name typed.
  const QFileInfo typed(*chosen);
  // encodeName gives the file system's 8-bit form of a name and decodeName undoes it. If "inv.lbl"
  // is typed and INV.LBL is found, the design is read from the found file.
  const std::string found = findExistingFile(QFile::encodeName(typed.absolutePath()).toStdString(),
                                             QFile::encodeName(typed.fileName()).toStdString());
  const QString path = found.empty() ? typed.absoluteFilePath() : QFile::decodeName(found.c_str());
  Layout layout;
  if (!readLayoutForDesign(m_ws, database, QFile::encodeName(path).toStdString(), kind,
                           m_settings.labelDefaults, m_settings.reportDefaults, layout)) {
    // A failed read ends here, before any window has been made.
    DialogRunner::message(&m_frame, QString::fromLatin1(kUnableToOpenLayout), QString(),
                          PromptIcon::Information);
    return;
  }
  // The caption comes from `path`, not from the typed text, so an existing file appears with the
  // letters it has on disk.
  openDesigner(database, layout, path, QFileInfo(path).fileName());
}

void LayoutDesignCommands::designFormCommand() {
  auto* window = dynamic_cast<DatabaseWindow*>(m_frame.activeChild());
  if (!window || !window->opened()) return;
  // A title "CUSTOMERS" gives "CUSTOMER"; a shorter one stays whole, and without a sub-window the
  // caption is empty.
  const QString caption =
      window->subWindow() ? window->subWindow()->windowTitle().left(kFormCaptionLength) : QString();
  openDesigner(window->databaseNumber(), formLayout(m_ws, window->database()), QString(), caption);
}

DesignWindow* LayoutDesignCommands::openDesigner(int database, const Layout& layout, const QString& path,
                                                 const QString& caption) {
  // The order matters: addDesignWindow yields the sub-window that showAsSubWindow needs, and the
  // menus and status are refreshed once the designer is in place.
  auto* designer = new DesignWindow(m_frame, m_ws, m_settings, database, layout, path);
  QMdiSubWindow* sub = m_frame.addDesignWindow(designer, caption, layout.kind);
  designer->showAsSubWindow(sub);
  m_frame.updateMenus();
  m_frame.redrawStatus();
  return designer;
}

}  // namespace qb::ui
