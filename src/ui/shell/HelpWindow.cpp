/*
 * Shows help pages stored as Qt resources in one viewer window shared by the program. showIndex(),
 * showTopic() and showHelpOnHelp() put a page into the text browser and end in present(), which
 * shows and raises the window, while the browser keeps the history behind Back and Forward. The
 * shared viewer is held in a QPointer, so shared() makes a new one whenever the previous one has
 * been deleted.
 */
#include "ui/shell/HelpWindow.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/shell/Resources.h"

namespace qb::ui {
namespace {

QString topicUrl(int topic) { return QStringLiteral("qrc:/help/%1.html").arg(topic); }
const QString kIndexUrl = QStringLiteral("qrc:/help/index.html");
const QString kUsingUrl = QStringLiteral("qrc:/help/using.html");

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  ensureResources();
  setObjectName(QStringLiteral("HELP"));
  setWindowTitle(QStringLiteral("Quillbase Help"));
  resize(560, 520);

  auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
  contents->setObjectName(QStringLiteral("helpContents"));
  m_back = new QPushButton(QStringLiteral("&Back"), this);
  m_back->setObjectName(QStringLiteral("helpBack"));
  m_forward = new QPushButton(QStringLiteral("&Forward"), this);
  m_forward->setObjectName(QStringLiteral("helpForward"));
  auto* usingHelp = new QPushButton(QStringLiteral("&Using Help"), this);
  usingHelp->setObjectName(QStringLiteral("helpUsing"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {contents, m_back, m_forward, usingHelp}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();

  m_browser = new QTextBrowser(this);
  m_browser->setObjectName(QStringLiteral("helpText"));
  m_browser->setOpenLinks(true);
  m_browser->setOpenExternalLinks(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_browser);

  connect(contents, &QPushButton::clicked, this, &HelpWindow::showIndex);
  connect(usingHelp, &QPushButton::clicked, this, &HelpWindow::showHelpOnHelp);
  connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
  connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
  connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
  // The buttons follow the browser's signals from here on; with no history yet, both start
  // disabled.
  m_back->setEnabled(false);
  m_forward->setEnabled(false);
}

namespace {
QPointer<HelpWindow>& sharedViewer() {
  static QPointer<HelpWindow> viewer;
  return viewer;
}
}  // namespace

HelpWindow* HelpWindow::shared() {
  if (!sharedViewer()) sharedViewer() = new HelpWindow(nullptr);
  return sharedViewer();
}

HelpWindow* HelpWindow::sharedIfOpen() { return sharedViewer(); }

void HelpWindow::quit() {
  if (sharedViewer()) {
    sharedViewer()->close();
    // Deleting the viewer clears the QPointer, so a later shared() call starts with a fresh one.
    delete sharedViewer().data();
  }
}

// QFile takes the ":/" form of a resource path, while the browser is given the same page as a qrc:
// URL.
bool HelpWindow::hasTopic(int topic) { return QFile::exists(QStringLiteral(":/help/%1.html").arg(topic)); }

void HelpWindow::showIndex() { showSource(kIndexUrl); }

void HelpWindow::showTopic(int topic) {
  if (hasTopic(topic)) {
    showSource(topicUrl(topic));
    return;
  }
  m_browser->setHtml(QStringLiteral("<h2>Help</h2><p>There is no help for this item (topic %1).</p>"
                                    "<p><a href=\"qrc:/help/index.html\">Help topics</a></p>")
                         .arg(topic));
  present();
}

void HelpWindow::showHelpOnHelp() { showSource(kUsingUrl); }

// Returns 0 for the index and -1 when the page is not a numbered topic.
int HelpWindow::currentTopic() const {
  const QString url = m_browser->source().toString();
  if (url == kIndexUrl) return 0;
  if (url.isEmpty() || url == kUsingUrl) return -1;
  bool ok = false;
  // For qrc:/help/201.html the file name is 201.html and the part before the first dot gives 201;
  // a name that is not a number fails the conversion.
  const int topic = m_browser->source().fileName().section(QLatin1Char('.'), 0, 0).toInt(&ok);
  return ok ? topic : -1;
}

void HelpWindow::showSource(const QString& url) {
  m_browser->setSource(QUrl(url));
  present();
}

// Help asked for from a modal dialog must stay usable while the dialog is open: the viewer
// becomes a transient window of that dialog, which the dialog does not block.
void HelpWindow::present() {
  // Asking for the id creates the native window; before the first show windowHandle() would
  // otherwise be null and no transient parent could be set.
  winId();
  QWidget* modal = QApplication::activeModalWidget();
  // With no modal dialog open the transient parent is reset to null, so the viewer does not stay
  // tied to a dialog it served earlier.
  if (windowHandle())
    windowHandle()->setTransientParent(modal && modal != this ? modal->windowHandle() : nullptr);
  show();
  raise();
  activateWindow();
}

}  // namespace qb::ui
