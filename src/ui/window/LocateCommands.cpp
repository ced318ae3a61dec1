/*
 * Carries out the searches, filters and markers of the active Database window, and the summary's
 * conditions. The constructor hooks a handler to each command; a handler first asks activeWindow
 * for an opened window in a fitting state, then works directly on its Database. Searches note
 * whether a filter was on, run inside a SearchWatch::Scope and pass their result to showFound,
 * which brings the window in line with the Database. Filter changes end in a reload of the window,
 * since changing filterActive alone moves nothing on screen.
 */
#include "ui/window/LocateCommands.h"

#include <algorithm>
#include <array>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/menus/MenuRules.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/Search.h"
#include "ui/dialogs/ConditionsDialog.h"
#include "ui/dialogs/MarkersDialog.h"
#include "ui/dialogs/QuickDialog.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/window/DatabaseWindow.h"
#include "ui/window/DatabaseWindows.h"
#include "ui/window/SearchWatch.h"

namespace qb::ui {
namespace {

// The marker number the window's go-to request uses for the record found by the last search.
constexpr int kFoundRecord = 10;

}  // namespace

// The frame becomes the QObject parent and deletes this object with itself. The handlers below
// hold a bare `this`, so they must not be called once this object is gone.
LocateCommands::LocateCommands(AppFrame& frame, Workspace& ws, DatabaseWindows& windows, SearchWatch& watch)
    : QObject(&frame), m_frame(frame), m_ws(ws), m_windows(windows), m_watch(watch) {
  m_frame.setCommandHandler(cmd::QuickSearch, [this] { quickSearch(); });
  m_frame.setCommandHandler(cmd::ConditionalSearch, [this] { conditionalSearch(); });
  m_frame.setCommandHandler(cmd::SearchNext, [this] { searchNext(); });
  m_frame.setCommandHandler(cmd::SearchPrevious, [this] { searchPrevious(); });
  m_frame.setCommandHandler(cmd::SetFilter, [this] { setFilter(); });
  m_frame.setCommandHandler(cmd::UnsetFilter, [this] { unsetFilter(); });
  m_frame.setCommandHandler(cmd::MarkRecord, [this] { markRecord(); });
  m_frame.setCommandHandler(cmd::GoToMarker, [this] { goToMarker(); });
  m_frame.setCommandHandler(cmd::SummaryConditions, [this] { summaryConditions(); });
}

// The cast gives null both for no active child and for a child of another kind, and an unopened
// window counts as none, so callers need only one null test.
DatabaseWindow* LocateCommands::activeWindow() const {
  auto* window = dynamic_cast<DatabaseWindow*>(m_frame.activeChild());
  return window && window->opened() ? window : nullptr;
}

void LocateCommands::afterCommand() {
  m_frame.updateMenus();
  m_frame.redrawStatus();
}

void LocateCommands::quickSearch() {
  DatabaseWindow* window = activeWindow();
  // The test relies on the order of the window's states: whatever is declared after Edit is
  // refused. A new state placed before Edit would be let through.
  if (!window || window->state() > DatabaseWindow::Edit) return;
  Database& db = window->database();
  QuickDialog dialog(db, &m_frame);
  if (DialogRunner::run(&dialog) != QDialog::Accepted) return;
  // Read before the search because the search itself can switch the filter off; showFound needs
  // both the old and the new value to notice that.
  const bool filtered = db.filterActive;
  int32_t found = 0;
  {
    // The block ends the Scope before the record is loaded and the window moved, so the wait
    // cursor and the status text are gone by then.
    SearchWatch::Scope scope(m_watch);
    // The qb:: is needed: inside this class the plain name means the member, which takes no
    // arguments.
    found = qb::quickSearch(db, dialog.texts(), m_watch.interrupt());
  }
  // The search laid the typed key over the current values; the current record takes its own back.
  if (db.currentRecord != 0) loadRecord(db, db.currentRecord);
  showFound(*window, filtered, found);
}

void LocateCommands::showFound(DatabaseWindow& window, bool wasFiltered, int32_t found) {
  Database& db = window.database();
  if (wasFiltered && !db.filterActive) {
    // An interrupted search switched the filter off: the window shows every record again.
    window.reload(db.currentIndex, db.currentRecord);
  }
  // Moving comes after the reload above, so the found record has the last word. `found` serves
  // only as a yes or no here: the window is asked for number 10, one past the markers 0 to 9.
  if (found > 0) window.goToMarker(kFoundRecord);
  afterCommand();
}

// `direction` is a SearchDirection passed as an int and cast back unchecked, so callers must pass
// one of its values.
void LocateCommands::search(DatabaseWindow& window, int direction) {
  Database& db = window.database();
  const bool filtered = db.filterActive;
  int32_t found = 0;
  {
    SearchWatch::Scope scope(m_watch);
    found = locateRecord(db, static_cast<SearchDirection>(direction), m_watch.interrupt());
  }
  showFound(window, filtered, found);
}

void LocateCommands::conditionalSearch() {
  DatabaseWindow* window = activeWindow();
  if (!window || window->state() > DatabaseWindow::Edit) return;
  // Without accepted conditions no search runs, but the menus and the status strip are still
  // refreshed.
  if (!runConditionsDialog(m_ws, window->databaseNumber(), QStringLiteral("Search Conditions"),
                           m_frame.accessLevel(), &m_frame)) {
    afterCommand();
    return;
  }
  search(*window, static_cast<int>(SearchDirection::Forward));
}

void LocateCommands::searchNext() {
  if (DatabaseWindow* window = activeWindow(); window && window->state() <= DatabaseWindow::Edit)
    search(*window, static_cast<int>(SearchDirection::Next));
}

void LocateCommands::searchPrevious() {
  if (DatabaseWindow* window = activeWindow(); window && window->state() <= DatabaseWindow::Edit)
    search(*window, static_cast<int>(SearchDirection::Previous));
}

void LocateCommands::setFilter() {
  DatabaseWindow* window = activeWindow();
  if (!window || window->state() > DatabaseWindow::Edit || window->inLookup()) return;
  Database& db = window->database();
  // The filter goes off before the dialog opens and comes back only when the dialog is accepted
  // with at least one condition. Cancelling therefore leaves every record showing.
  db.filterActive = false;
  if (runConditionsDialog(m_ws, window->databaseNumber(), QStringLiteral("Filter Conditions"),
                          m_frame.accessLevel(), &m_frame))
    db.filterActive = hasConditions(db.conditions);
  {
    // The reload finds the order under the filter (and switches it off when nothing passes).
    SearchWatch::Scope scope(m_watch);
    // Filtered moves open a Scope of their own; inside this outer one they merely raise the depth,
    // so the whole reload counts as one search and one Esc is not forgotten between moves.
    window->reload(db.currentIndex, db.currentRecord);
  }
  afterCommand();
}

void LocateCommands::unsetFilter() {
  DatabaseWindow* window = activeWindow();
  if (!window || window->state() > DatabaseWindow::Edit || window->inLookup()) return;
  Database& db = window->database();
  // Must come before the reload, which would otherwise still pick records by the filter.
  db.filterActive = false;
  window->reload(db.currentIndex, db.currentRecord);
  afterCommand();
}

void LocateCommands::markRecord() {
  DatabaseWindow* window = activeWindow();
  if (!window || window->state() > DatabaseWindow::Edit || window->inLookup()) return;
  Database& db = window->database();
  // Every marker is offered, used or not; choosing a used one overwrites it.
  std::array<bool, 10> all;
  all.fill(true);
  const int n = MarkersDialog::choose(QStringLiteral("Place which Marker?"), all, &m_frame);
  // A negative n means nothing was chosen. With record 37 current, choosing 2 sets markers[2] to
  // 37.
  if (n >= 0) db.markers[static_cast<size_t>(n)] = db.currentRecord;
  afterCommand();
}

void LocateCommands::goToMarker() {
  DatabaseWindow* window = activeWindow();
  if (!window || window->state() > DatabaseWindow::Edit) return;
  Database& db = window->database();
  std::array<bool, 10> set;
  // Zero stands for an unplaced marker: markers 0, 37, 0 give false, true, false, which tells the
  // dialog the markers that are set.
  std::transform(db.markers.begin(), db.markers.end(), set.begin(), [](int32_t m) { return m != 0; });
  const int n = MarkersDialog::choose(QStringLiteral("Go to which Marker?"), set, &m_frame);
  if (n >= 0) window->goToMarker(n);
  afterCommand();
}

// Set Conditions (703) in the summary view: the summary is calculated again over the records that
// pass the new conditions, the filter switched off.
void LocateCommands::summaryConditions() {
  DatabaseWindow* window = activeWindow();
  if (!window || window->state() != DatabaseWindow::Summary) return;
  Database& db = window->database();
  if (!runConditionsDialog(m_ws, window->databaseNumber(), QStringLiteral("Summary Conditions"),
                           m_frame.accessLevel(), &m_frame))
    return;
  // Reached only after the dialog is accepted, so cancelling keeps both the filter and the old
  // summary.
  if (db.filterActive) qb::unsetFilter(db);
  // The flag is a plain true because filterActive is off by now and can no longer tell that
  // conditions apply.
  m_windows.recalculateSummary(*window, true);
  afterCommand();
}

}  // namespace qb::ui
