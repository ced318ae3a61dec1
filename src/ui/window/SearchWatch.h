#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "core/selection/Search.h"

namespace qb {
class Workspace;
}

namespace qb::ui {

class AppFrame;

// What the person sees and can do while a search runs. Searches run in the user-interface
// thread; between records they ask the interrupt, which now and then lets the program take its
// waiting events under a filter: an Esc key ends the search, a request to close the program ends
// it too (and is carried out once the search is over), every other key and mouse event is
// dropped, and the Database windows are not painted (they would read the records the search is
// stepping through). Meanwhile the status strip says "Searching...  Press ESC to cancel" and the
// wait cursor shows.
//
// Made once in main: it gives the Workspace's filter the condition search with this interrupt,
// each filtered move running as a search.
class SearchWatch : public QObject {
  Q_OBJECT
 public:
  SearchWatch(AppFrame& frame, Workspace& ws);
  ~SearchWatch() override;
  SearchWatch(const SearchWatch&) = delete;
  SearchWatch& operator=(const SearchWatch&) = delete;

  // The interrupt to hand to a search.
  SearchInterrupt interrupt();
  // Asked by a search between records: true when it should stop.
  bool interrupted();

  // While a Scope lives a search is running (scopes nest; the outermost one counts). Its end
  // redraws the status strip, and after an interruption (which may have switched a filter off)
  // the menus too.
  class Scope {
   public:
    explicit Scope(SearchWatch& watch);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    SearchWatch& m_watch;
  };

  bool searching() const { return m_depth > 0; }
  // How long a search runs before it first looks at the waiting events, and between looks.
  void setPollInterval(int milliseconds) { m_interval = milliseconds; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void begin();
  void end();

  AppFrame& m_frame;
  Workspace& m_ws;
  int m_depth = 0;
  int m_interval = 50;
  bool m_polling = false;
  bool m_escape = false;
  bool m_closeRequested = false;
  bool m_interrupted = false;
  bool m_paintsHeld = false;
  QElapsedTimer m_sincePoll;
};

}  // namespace qb::ui
