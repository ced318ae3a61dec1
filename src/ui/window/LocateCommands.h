#pragma once

#include <QObject>
#include <cstdint>

namespace qb {
class Workspace;
}

namespace qb::ui {

class AppFrame;
class DatabaseWindow;
class DatabaseWindows;
class SearchWatch;

// The Locate menu (Quick Search, Conditional Search, Next, Previous, Set and Unset Filter, Mark
// Record, Go to Marker) and Set Conditions of the summary view, on the active Database window.
// The frame lets the Locate commands through only in View and Edit mode (and filtering and
// marking not in a lookup); every search runs under the SearchWatch, so Esc can stop it.
class LocateCommands : public QObject {
  Q_OBJECT
 public:
  // All four must outlive this object.
  LocateCommands(AppFrame& frame, Workspace& ws, DatabaseWindows& windows, SearchWatch& watch);

  void quickSearch();
  // Conditional Search (402) asks for the conditions and searches from the first record; Next
  // (403) and Previous (404) search on from the current one.
  void conditionalSearch();
  void searchNext();
  void searchPrevious();
  void setFilter();
  void unsetFilter();
  void markRecord();
  void goToMarker();
  void summaryConditions();

 private:
  DatabaseWindow* activeWindow() const;
  void search(DatabaseWindow& window, int direction);
  // After a search: the window goes to the record found (0: none), and shows every record again
  // when an interruption switched its filter off.
  void showFound(DatabaseWindow& window, bool wasFiltered, int32_t found);
  void afterCommand();

  AppFrame& m_frame;
  Workspace& m_ws;
  DatabaseWindows& m_windows;
  SearchWatch& m_watch;
};

}  // namespace qb::ui
