/*
 * Keeps the program responsive during a search that runs in the user-interface thread. The
 * outermost Scope calls begin and end, which switch the cursor and status text; between them the
 * search calls interrupted, which at intervals processes waiting events with this object as the
 * application's event filter. The filter only sets flags: interrupted turns Esc or a close request
 * into a stop, and end carries out the held repaints and the close. The Workspace's filter search
 * is wrapped so that each filtered move follows the same path.
 */
#include "ui/window/SearchWatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWindow>

#include "core/database/Workspace.h"
#include "ui/shell/AppFrame.h"

namespace qb::ui {

SearchWatch::SearchWatch(AppFrame& frame, Workspace& ws) : m_frame(frame), m_ws(ws) {
  // Must come before the wrapping below, which copies the search function found in the Workspace
  // at that moment. The copy is what keeps the new function from calling itself.
  installSelection(ws, interrupt());
  // Every move under a filter is a search of its own.
  ws.filterSearch = [this, search = ws.filterSearch](Database& db, int32_t start, bool forward,
                                                     std::string& key) {
    Scope scope(*this);
    return search(db, start, forward, key);
  };
}

SearchWatch::~SearchWatch() {
  // The Workspace outlives the frame and this watch: its filter goes on without them.
  installSelection(m_ws);
}

SearchInterrupt SearchWatch::interrupt() {
  // The returned function points to this watch and must not be called after it is destroyed.
  return [this] { return interrupted(); };
}

bool SearchWatch::interrupted() {
  // A search started while the waiting events are taken (a paint that reads records, say) does
  // not take them again.
  if (m_polling) return false;
  if (!m_sincePoll.isValid()) m_sincePoll.start();
  // With the interval at 50 ms, calls at 10 and 30 ms skip the events and one at 55 ms takes them.
  // The restart comes afterwards, so time spent on events doesn't count towards the next look.
  if (m_sincePoll.elapsed() >= m_interval) {
    m_polling = true;
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    qApp->removeEventFilter(this);
    m_polling = false;
    m_sincePoll.restart();
  }
  if (!m_escape && !m_closeRequested) return false;
  // Esc is used up by one stop, but a close request stays set until end, so further searches in
  // the same Scope stop as well.
  m_escape = false;
  m_interrupted = true;
  return true;
}

bool SearchWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) m_escape = true;
      // Returning true drops the event for good; keys typed during a search don't take effect
      // later.
      return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
      return true;
    case QEvent::Close:
      // The request can arrive at the frame or at its native window, so both are checked. Other
      // windows may close as usual.
      if (watched == &m_frame || watched == m_frame.windowHandle()) {
        m_closeRequested = true;
        event->ignore();
        return true;
      }
      return false;
    case QEvent::Paint: {
      auto* widget = qobject_cast<QWidget*>(watched);
      QMdiArea* area = m_frame.mdiArea();
      // Only the area with the Database windows is held back; the status strip and other widgets
      // still paint.
      if (widget && area && (widget == area || area->isAncestorOf(widget))) {
        m_paintsHeld = true;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void SearchWatch::begin() {
  // Only the step from depth 0 to 1 sets things up. Clearing the flags in a nested Scope would
  // lose an Esc meant for the outer search.
  if (m_depth++ > 0) return;
  m_escape = false;
  m_interrupted = false;
  m_sincePoll.start();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_frame.redrawStatus(AppFrame::StatusItem::Searching);
}

void SearchWatch::end() {
  if (--m_depth > 0) return;
  QApplication::restoreOverrideCursor();
  m_frame.redrawStatus();
  if (m_interrupted) m_frame.updateMenus();
  if (m_paintsHeld) {
    m_paintsHeld = false;
    if (QMdiArea* area = m_frame.mdiArea()) {
      // update() only schedules painting, so no record is read before control returns to the event
      // loop.
      for (QMdiSubWindow* sub : area->subWindowList()) sub->update();
      area->viewport()->update();
    }
  }
  if (m_closeRequested) {
    m_closeRequested = false;
    // The close waits for the event loop, because the code that started the search is still on the
    // stack. With the frame as context, the call is dropped if the frame is destroyed first.
    QTimer::singleShot(0, &m_frame, [frame = &m_frame] { frame->close(); });
  }
}

SearchWatch::Scope::Scope(SearchWatch& watch) : m_watch(watch) { m_watch.begin(); }

SearchWatch::Scope::~Scope() { m_watch.end(); }

}  // namespace qb::ui
