#include "core/browse/TablePage.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/IndexKey.h"
#include "core/database/Workspace.h"
#include "core/selection/ConditionEvaluation.h"

namespace qb {

namespace {

constexpr int kMaxRows = 50;

size_t slot(int row) { return static_cast<size_t>(row - 1); }

// One step from (record, key) through the current order, with the filter, without disturbing the
// Database's current record: the stepping of DatabaseTable works on currentRecord/currentKey.
bool stepFrom(Database& db, int32_t& record, std::string& key, bool forward) {
  const int32_t savedRecord = db.currentRecord;
  std::string savedKey = std::move(db.currentKey);
  db.currentRecord = record;
  db.currentKey = key;
  const bool moved = forward ? stepNext(db) : stepPrevious(db);
  if (moved) {
    record = db.currentRecord;
    key = std::move(db.currentKey);
  }
  db.currentRecord = savedRecord;
  db.currentKey = std::move(savedKey);
  return moved;
}

// Whether `key` is in the current index: a page is built only from a key the index holds, since
// stepping from one it cannot find again takes the index for damaged.
bool indexHolds(Database& db, const std::string& key) {
  const int n = db.currentIndex;
  if (n < 1 || n > db.indexCount() || !db.indexFiles[static_cast<size_t>(n - 1)]) return false;
  int32_t record = 0;
  return db.indexFile(n).locateExact(key, record);
}

}  // namespace

TablePage::TablePage(Workspace& ws, Database& db) : m_ws(ws), m_db(db) {}

void TablePage::setRowsPerPage(int rows) { m_rowsPerPage = std::clamp(rows, 0, kMaxRows); }

int TablePage::filledRows() const {
  int n = 0;
  while (n < m_rowsPerPage && m_db.rowRecords[slot(n + 1)] != 0) ++n;
  return n;
}

int32_t TablePage::rowRecord(int row) const {
  if (row < 1 || row > m_rowsPerPage) return 0;
  return m_db.rowRecords[slot(row)];
}

int TablePage::thumbPosition() const {
  if (m_db.topRecord == m_db.firstRecord) return 0;
  if (m_bottomRecord == m_db.lastRecord) return 2;
  return 1;
}

void TablePage::clearRows() {
  for (int r = 1; r <= kMaxRows; ++r) {
    m_db.rowRecords[slot(r)] = 0;
    m_db.rowKeys[slot(r)].clear();
  }
}

void TablePage::setRow(int row, int32_t record, const std::string& key) {
  m_db.rowRecords[slot(row)] = record;
  m_db.rowKeys[slot(row)] = key;
}

void TablePage::makeCurrent(int row) {
  m_db.currentRow = row;
  m_db.currentRecord = m_db.rowRecords[slot(row)];
  m_db.currentKey = m_db.rowKeys[slot(row)];
}

void TablePage::noteEnds() {
  const int filled = filledRows();
  if (filled == 0) {
    m_bottomRecord = 0;
    m_bottomKey.clear();
    return;
  }
  m_db.topRecord = m_db.rowRecords[0];
  m_db.topKey = m_db.rowKeys[0];
  m_bottomRecord = m_db.rowRecords[slot(filled)];
  m_bottomKey = m_db.rowKeys[slot(filled)];
}

void TablePage::emptyPage() {
  clearRows();
  m_bottomRecord = 0;
  m_bottomKey.clear();
  m_db.topRecord = 0;
  m_db.topKey.clear();
  m_db.currentRecord = 0;
  m_db.currentKey.clear();
  m_db.currentRow = 1;
}

bool TablePage::build() {
  const bool filterWas = m_db.filterActive;
  if (m_rowsPerPage == 0) {
    clearRows();
    return true;
  }
  if (m_db.firstRecord == 0) {
    emptyPage();
    return true;
  }
  if (m_db.currentRow < 1) m_db.currentRow = 1;

  if (m_db.topRecord != 0 && !indexHolds(m_db, m_db.topKey)) {
    // The top record left the order (deleted, or its key changed): start from the current record
    // when the index still holds it, else from the first.
    if (m_db.currentRecord != 0 && indexHolds(m_db, m_db.currentKey)) {
      m_db.topRecord = m_db.currentRecord;
      m_db.topKey = m_db.currentKey;
    } else {
      m_db.topRecord = m_db.currentRecord = m_db.firstRecord;
      m_db.topKey = m_db.currentKey = m_db.firstKey;
    }
    m_db.currentRow = 1;
  }
  if (m_db.topRecord == 0 && (m_bottomRecord == 0 || !indexHolds(m_db, m_bottomKey))) {
    m_bottomRecord = m_db.lastRecord;
    m_bottomKey = m_db.lastKey;
  }
  const bool built = m_db.topRecord != 0 ? buildForward() : buildBackward();
  if (!built || m_db.filterActive != filterWas) return false;

  if (m_db.currentRecord == 0) {
    // The current row lies below the records: the bottom record becomes current.
    const int filled = filledRows();
    if (filled > 0) makeCurrent(filled);
  }
  return true;
}

bool TablePage::buildForward() {
  const bool filterWas = m_db.filterActive;
  // A current row below the page (the window became lower): the page ends at the current record.
  if (m_db.currentRow > m_rowsPerPage) {
    if (m_db.currentRecord != 0 && indexHolds(m_db, m_db.currentKey)) {
      int32_t record = m_db.currentRecord;
      std::string key = m_db.currentKey;
      for (int i = 1; i < m_rowsPerPage && stepFrom(m_db, record, key, false); ++i) {
      }
      if (m_db.filterActive != filterWas) return false;
      m_db.topRecord = record;
      m_db.topKey = key;
    }
    m_db.currentRow = m_rowsPerPage;
  }

  clearRows();
  int32_t record = m_db.topRecord;
  std::string key = m_db.topKey;
  int filled = 0;
  bool currentFound = false;
  while (true) {
    setRow(++filled, record, key);
    if (record == m_db.currentRecord) {
      m_db.currentRow = filled;
      currentFound = true;
    }
    if (filled == m_rowsPerPage || record == m_db.lastRecord) break;
    if (!stepFrom(m_db, record, key, true)) break;
    if (m_db.filterActive != filterWas) return false;
  }
  if (!currentFound) {
    // No current record (or one not on this page): the record in the current row becomes current.
    if (m_db.currentRow <= filled) {
      makeCurrent(m_db.currentRow);
      currentFound = true;
    } else {
      m_db.currentRecord = 0;
      m_db.currentKey.clear();
    }
  }

  // Pulled down: records before the top fill the page from above.
  record = m_db.rowRecords[0];
  key = m_db.rowKeys[0];
  while (filled < m_rowsPerPage && record != m_db.firstRecord) {
    if (!stepFrom(m_db, record, key, false)) break;
    if (m_db.filterActive != filterWas) return false;
    for (int r = filled; r >= 1; --r) {
      m_db.rowRecords[slot(r + 1)] = m_db.rowRecords[slot(r)];
      m_db.rowKeys[slot(r + 1)] = std::move(m_db.rowKeys[slot(r)]);
    }
    setRow(1, record, key);
    ++filled;
    if (currentFound) ++m_db.currentRow;
  }
  noteEnds();
  return true;
}

bool TablePage::buildBackward() {
  const bool filterWas = m_db.filterActive;
  clearRows();
  int32_t record = m_bottomRecord;
  std::string key = m_bottomKey;
  int row = m_rowsPerPage;
  while (true) {
    setRow(row, record, key);
    if (row == 1 || record == m_db.firstRecord) break;
    if (!stepFrom(m_db, record, key, false)) break;
    if (m_db.filterActive != filterWas) return false;
    --row;
  }
  int filled = m_rowsPerPage;
  if (row > 1) {
    // The first record came before row 1: the rows move up and the page is completed forward.
    const int shift = row - 1;
    for (int r = row; r <= m_rowsPerPage; ++r) {
      m_db.rowRecords[slot(r - shift)] = m_db.rowRecords[slot(r)];
      m_db.rowKeys[slot(r - shift)] = std::move(m_db.rowKeys[slot(r)]);
      m_db.rowRecords[slot(r)] = 0;
      m_db.rowKeys[slot(r)].clear();
    }
    filled = m_rowsPerPage - shift;
    record = m_db.rowRecords[slot(filled)];
    key = m_db.rowKeys[slot(filled)];
    while (filled < m_rowsPerPage && record != m_db.lastRecord) {
      if (!stepFrom(m_db, record, key, true)) break;
      if (m_db.filterActive != filterWas) return false;
      setRow(++filled, record, key);
    }
  }
  if (m_db.currentRow > filled) m_db.currentRow = filled;
  makeCurrent(m_db.currentRow);
  noteEnds();
  return true;
}

int TablePage::rowOf(int32_t record) const {
  if (record == 0) return 0;
  const int filled = filledRows();
  for (int r = 1; r <= filled; ++r)
    if (m_db.rowRecords[slot(r)] == record) return r;
  return 0;
}

TablePage::Change TablePage::moveToRow(int row) {
  if (row < 1 || row > filledRows()) return Change::None;
  if (row == m_db.currentRow && m_db.currentRecord == m_db.rowRecords[slot(row)]) return Change::None;
  makeCurrent(row);
  return Change::Row;
}

bool TablePage::edgesHeld() {
  if (indexHolds(m_db, m_db.topKey) && indexHolds(m_db, m_bottomKey)) return true;
  // A record at the page's edge changed its key or left the order since the page was built
  // (a record written or deleted): stepping from its old key would take the index for damaged, so
  // the page is built again instead of moved.
  build();
  return false;
}

TablePage::Change TablePage::lineUp() {
  const int filled = filledRows();
  if (filled == 0) return Change::None;
  if (!edgesHeld()) return Change::Page;
  if (m_db.currentRow > 1) return moveToRow(m_db.currentRow - 1);
  if (m_db.topRecord == m_db.firstRecord) return Change::None;
  int32_t record = m_db.topRecord;
  std::string key = m_db.topKey;
  if (!stepFrom(m_db, record, key, false)) return Change::None;
  // The rows move down one; the last one leaves the page when it is full.
  const int last = std::min(filled + 1, m_rowsPerPage);
  for (int r = last; r >= 2; --r) {
    m_db.rowRecords[slot(r)] = m_db.rowRecords[slot(r - 1)];
    m_db.rowKeys[slot(r)] = std::move(m_db.rowKeys[slot(r - 1)]);
  }
  setRow(1, record, key);
  noteEnds();
  makeCurrent(1);
  return Change::ScrolledUp;
}

TablePage::Change TablePage::lineDown() {
  const int filled = filledRows();
  if (filled == 0) return Change::None;
  if (!edgesHeld()) return Change::Page;
  if (m_db.currentRow < filled) return moveToRow(m_db.currentRow + 1);
  if (m_bottomRecord == m_db.lastRecord) return Change::None;
  int32_t record = m_bottomRecord;
  std::string key = m_bottomKey;
  if (!stepFrom(m_db, record, key, true)) return Change::None;
  if (filled < m_rowsPerPage) {
    // Room left below (the page ended early): the record only fills the next row.
    setRow(filled + 1, record, key);
    noteEnds();
    makeCurrent(filled + 1);
    return Change::Row;
  }
  for (int r = 1; r < m_rowsPerPage; ++r) {
    m_db.rowRecords[slot(r)] = m_db.rowRecords[slot(r + 1)];
    m_db.rowKeys[slot(r)] = std::move(m_db.rowKeys[slot(r + 1)]);
  }
  setRow(m_rowsPerPage, record, key);
  noteEnds();
  makeCurrent(m_rowsPerPage);
  return Change::ScrolledDown;
}

TablePage::Change TablePage::pageUp() {
  if (filledRows() == 0) return Change::None;
  if (!edgesHeld()) return Change::Page;
  if (m_db.topRecord == m_db.firstRecord) return moveToRow(1);
  m_bottomRecord = m_db.topRecord;
  m_bottomKey = m_db.topKey;
  m_db.topRecord = 0;
  m_db.topKey.clear();
  build();
  return Change::Page;
}

TablePage::Change TablePage::pageDown(bool editing) {
  const int filled = filledRows();
  if (filled == 0) return Change::None;
  if (!edgesHeld()) return Change::Page;
  if (m_bottomRecord == m_db.lastRecord) return moveToRow(filled);
  m_db.topRecord = m_bottomRecord;
  m_db.topKey = m_bottomKey;
  if (editing) {
    m_db.currentRecord = m_bottomRecord;
    m_db.currentKey = m_bottomKey;
  } else {
    // The current row stays where it is and shows the record that now stands in it.
    m_db.currentRecord = 0;
    m_db.currentKey.clear();
  }
  build();
  return Change::Page;
}

TablePage::Change TablePage::thumbTo(int position) {
  if (filledRows() == 0) return Change::None;
  if (position == 0) {
    if (m_db.topRecord == m_db.firstRecord) return moveToRow(1);
    m_db.topRecord = m_db.currentRecord = m_db.firstRecord;
    m_db.topKey = m_db.currentKey = m_db.firstKey;
    m_db.currentRow = 1;
    build();
    return Change::Page;
  }
  if (position == 2) {
    if (m_bottomRecord == m_db.lastRecord) return moveToRow(filledRows());
    m_bottomRecord = m_db.lastRecord;
    m_bottomKey = m_db.lastKey;
    m_db.topRecord = 0;
    m_db.topKey.clear();
    m_db.currentRow = m_rowsPerPage;
    build();
    // The last record stands in the last row filled.
    const int filled = filledRows();
    if (filled > 0) makeCurrent(filled);
    return Change::Page;
  }
  return Change::None;
}

TablePage::Change TablePage::topOfPage() { return moveToRow(1); }

TablePage::Change TablePage::bottomOfPage() { return moveToRow(filledRows()); }

TablePage::Change TablePage::selectRow(int row) { return moveToRow(row); }

TablePage::Change TablePage::goToRecord(int32_t record) {
  if (record == 0 || record == m_db.currentRecord || m_rowsPerPage == 0) return Change::None;
  if (const int row = rowOf(record); row != 0) return moveToRow(row);
  const int n = m_db.currentIndex;
  if (n < 1 || n > m_db.indexCount() || !isLiveRecord(m_db, record)) return Change::None;
  std::string key = buildKey(m_db, m_db.currentValues, record, n);
  if (!indexHolds(m_db, key)) return Change::None;
  m_db.currentRecord = m_db.topRecord = record;
  m_db.currentKey = m_db.topKey = key;
  m_db.currentRow = 1;
  build();
  return Change::Page;
}

bool TablePage::reload(int index, int32_t record) {
  const int32_t before = m_db.currentRecord;
  setIndex(m_db, index);
  int32_t target = record;
  std::string key;
  const int n = m_db.currentIndex;
  const bool indexed = n >= 1 && n <= m_db.indexCount() && m_db.indexFiles[static_cast<size_t>(n - 1)];
  if (target != 0 && indexed && isLiveRecord(m_db, target) &&
      (!m_db.filterActive || recordPasses(m_ws, m_db.databaseNumber, target))) {
    // recordPasses leaves the record loaded, as isLiveRecord does.
    key = buildKey(m_db, m_db.currentValues, target, n);
    if (!indexHolds(m_db, key)) target = 0;
  } else {
    target = 0;
  }
  if (target == 0) {
    // Nothing given, refused by the filter, or no longer a record: the first record.
    target = m_db.firstRecord;
    key = m_db.firstKey;
    if (target != 0) loadRecord(m_db, target);
  }
  m_db.currentRecord = m_db.topRecord = target;
  m_db.currentKey = m_db.topKey = key;
  m_db.currentRow = 1;
  if (target == 0) {
    emptyPage();
  } else if (!build()) {
    // The filter was switched off while the page was built: once more without it.
    setIndex(m_db, m_db.currentIndex);
    m_db.topRecord = m_db.currentRecord;
    m_db.topKey = m_db.currentKey;
    if (m_db.topRecord == 0 || !indexHolds(m_db, m_db.topKey)) {
      m_db.topRecord = m_db.currentRecord = m_db.firstRecord;
      m_db.topKey = m_db.currentKey = m_db.firstKey;
    }
    m_db.currentRow = 1;
    build();
  }
  return m_db.currentRecord != before;
}

void TablePage::restoreTop(int32_t top) {
  if (top == 0 || top == m_db.currentRecord || m_db.currentRecord == 0) return;
  const int n = m_db.currentIndex;
  if (n < 1 || n > m_db.indexCount() || !isLiveRecord(m_db, top)) return;
  if (m_db.filterActive && !recordPasses(m_ws, m_db.databaseNumber, top)) return;
  const std::string topKey = buildKey(m_db, m_db.currentValues, top, n);
  if (!indexHolds(m_db, topKey)) return;
  int32_t record = top;
  std::string key = topKey;
  const bool filterWas = m_db.filterActive;
  for (int row = 2; row <= kMaxRows; ++row) {
    if (!stepFrom(m_db, record, key, true) || m_db.filterActive != filterWas) break;
    if (record == m_db.currentRecord) {
      m_db.topRecord = top;
      m_db.topKey = topKey;
      m_db.currentRow = row;
      break;
    }
  }
  // The loads of the walk left another record in the current values.
  loadRecord(m_db, m_db.currentRecord);
  if (m_rowsPerPage > 0) build();
}

}  // namespace qb
