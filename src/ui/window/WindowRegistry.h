#pragma once

namespace qb::ui {

class DatabaseWindow;

// The window showing each open Database, by database number (1 … 20): how a window finds the
// window of a linked Database (to follow links, look up a value or close it with its master).
// Each DatabaseWindow sets its own entry when it opens and clears it when it goes.
DatabaseWindow* windowOf(int databaseNumber);
void setWindowOf(int databaseNumber, DatabaseWindow* window);

}  // namespace qb::ui
