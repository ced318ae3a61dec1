#pragma once

#include <cstdint>
#include <string>

namespace qb {

struct Database;
class Workspace;

// The page of the table view: the rows shown (db.rowRecords and db.rowKeys, at most 50), the top
// record (db.topRecord/topKey), the current row (db.currentRow) and the bottom record (the record
// in the last row filled). Every vertical move of the table view is decided here; the window only
// draws what the move says changed. Only the page shown is held: no move reads more than one page
// of records plus a constant, so a Database of a million records browses as fast as one of ten.
//
// Rows count from 1. A page is built forward from the top record, or, after Page Up, backward from
// the bottom record; a page that runs out of records before it is full is pulled down (or up)
// until it is full or the first (last) record is at its edge. Stepping passes the filter
// (DatabaseTable's stepping); a filter that finds no record is switched off while stepping, which
// build() reports so that the window reloads.
class TablePage {
 public:
  // What a move changed, for the window to draw the least it must.
  enum class Change {
    None,          // nothing moved
    Row,           // another row of the same page became current: redraw the old and new rows
    ScrolledDown,  // the page moved one row towards the end: move the pixels up one row, draw the last row
    ScrolledUp,    // the page moved one row towards the start: move the pixels down one row, draw row 1
    Page,          // a new page: repaint it all
  };

  TablePage(Workspace& ws, Database& db);

  // 1 … 50; 0 for a window too low for one row (only the header is drawn, no move does anything).
  void setRowsPerPage(int rows);
  int rowsPerPage() const { return m_rowsPerPage; }

  // Builds the page from the Database's topRecord (0: backward from the bottom record), placing
  // currentRow on currentRecord (or currentRecord on currentRow's record when it is 0). False
  // when filterActive changed while stepping: the caller reloads (reload()).
  bool build();

  // Rows that hold a record (the rest of the page is empty).
  int filledRows() const;
  int32_t rowRecord(int row) const;
  // The row showing `record`; 0 when it is not on the page.
  int rowOf(int32_t record) const;
  int32_t bottomRecord() const { return m_bottomRecord; }
  const std::string& bottomKey() const { return m_bottomKey; }

  // The vertical thumb: 0 at the first page (topRecord is firstRecord), 2 at the last (the bottom
  // record is lastRecord), 1 otherwise; never any other position.
  int thumbPosition() const;

  // The moves of the scroll bar and the keys; each leaves currentRecord/currentKey on the new
  // current row's record. `editing`: Page Down in Edit state makes the old bottom record current.
  Change lineUp();
  Change lineDown();
  Change pageUp();
  Change pageDown(bool editing);
  Change thumbTo(int position);  // 0 first page, 2 last page, 1 nothing
  Change topOfPage();
  Change bottomOfPage();
  Change selectRow(int row);  // a row without a record: None
  // Going to a record (a marker, the found record): a record on the page makes its row current,
  // any other becomes the top record in row 1 with its key in the current index.
  Change goToRecord(int32_t record);
  // The reload of the window: index `index` becomes current (setIndex), `record` current; 0, a
  // record the filter refuses, or one on the free chain land on firstRecord; the current record
  // becomes the top record in row 1. True when the current record changed.
  bool reload(int index, int32_t record);
  // After reload(): a saved window's top record `top` becomes the top again when it still comes
  // at most a page (50 rows) before the current record in the current order, so the window shows
  // the rows it showed; otherwise the current record stays the top. Reads at most 50 records.
  void restoreTop(int32_t top);

 private:
  void clearRows();
  void setRow(int row, int32_t record, const std::string& key);
  void makeCurrent(int row);
  // Top and bottom record from the rows filled.
  void noteEnds();
  void emptyPage();
  bool buildForward();
  bool buildBackward();
  Change moveToRow(int row);
  // Whether the top and bottom keys are still in the index; when not, the page is built again.
  bool edgesHeld();

  Workspace& m_ws;
  Database& m_db;
  int m_rowsPerPage = 0;
  int32_t m_bottomRecord = 0;
  std::string m_bottomKey;
};

}  // namespace qb
