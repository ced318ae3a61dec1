// The engine side by side with SQLite on the same work: the same generated rows loaded into a
// Database with three indexes and into an SQLite table with the same three indexes, then
// reindexed, looked up, walked in index order, filtered, summarised, exported to comma-delimited
// text and imported back. Each run of each engine is a child process of its own, so its peak
// memory and its system calls are its own; the runs alternate between the engines.
//
// Durability on both sides: every bulk job of the engine ends with syncDatabase (reindex syncs
// each index itself); SQLite runs each job in one transaction with synchronous=FULL. Both get
// the same page-cache budget (the engine's cache size; SQLite's cache_size in KiB).
//
//   QB_BENCH_SIZES   record counts, comma-separated (default 100000,1000000)
//   QB_BENCH_RUNS    runs per engine and size (default 5)
//   QB_BENCH_DIR     the scratch folder (default the temporary folder)
//   QB_PAGE_CACHE_MIB  the engine's page cache, as in the program (default 64), and SQLite's
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/LongText.h"
#include "core/database/Reindex.h"
#include "core/database/Workspace.h"
#include "core/host/JobHost.h"
#include "core/host/Prompter.h"
#include "core/selection/ConditionEditor.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/Search.h"
#include "core/selection/Summary.h"
#include "core/transfer/FileTransfer.h"

namespace fs = std::filesystem;

namespace {

// The values index the arrays in RunResult and kOpNames, so both lists must keep the same order
// and kOps must stay last.
enum Op { Load, Reindex, Lookup, Walk, Filter, Summary, Export, Import, kOps };
const char* const kOpNames[kOps] = {"bulk add",      "reindex", "10,000 lookups", "ordered walk",
                                    "filter (~1 %)", "summary", "export (comma)", "import (comma)"};
constexpr int kLookups = 10'000;
// An amount at or above this passes the filter: about 1 % of the amounts 0.00 .. 99999.99.
constexpr long kFilterCents = 9'900'000;

// What a child reports to the parent through a pipe.
struct RunResult {
  // The struct crosses the pipe as raw bytes, so it must hold plain values: a string or a pointer
  // would mean nothing in the parent.
  bool ok = false;
  double seconds[kOps] = {};
  uint64_t calls[kOps] = {};  // read and write system calls (/proc/self/io syscr + syscw)
  uint64_t fileBytes = 0;     // the table's files after the reindex
  long peakKiB = 0;           // filled in by the parent from the child's rusage
};

// ---- the generated rows ----

uint64_t mix(uint64_t x) {
  // These are the SplitMix64 steps. Each one is reversible modulo 2^64, so different inputs give
  // different outputs, and the same input gives the same row in every process.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

const char* const kFirst[16] = {"Anna", "Ben",   "Clara", "David", "Eva",   "Frank", "Greta", "Hugo",
                                "Ida",  "Jonas", "Karla", "Lukas", "Maria", "Nils",  "Olga",  "Paul"};
const char* const kLast[16] = {"Adler",  "Becker", "Claus",  "Dorn",   "Engel", "Fischer", "Graf", "Hahn",
                               "Illner", "Jung",   "Keller", "Lorenz", "Meyer", "Neumann", "Otto", "Peters"};
const char* const kWords[8] = {"order", "delivered", "late", "invoice", "called", "paid", "returned", "note"};

struct Row {
  std::string name;  // unique: the number ends it
  std::string city;
  long cents = 0;
  int year = 0, month = 0, day = 0;
  std::string note;  // a long text on every tenth row
};

// The row depends on nothing but i. Both engines therefore load identical data, and a lookup can
// rebuild the row it expects instead of keeping all rows in memory.
Row makeRow(long i) {
  const uint64_t h = mix(static_cast<uint64_t>(i));
  const uint64_t g = mix(h);
  Row row;
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %07ld", kLast[h % 16], kFirst[(h >> 4) % 16], i);
  row.name = text;
  std::snprintf(text, sizeof text, "Town %03d", static_cast<int>((h >> 8) % 250));
  row.city = text;
  // Amounts run from 0 to 9,999,999 cents; the 100,000 values from kFilterCents upwards are 1 % of
  // them.
  row.cents = static_cast<long>(g % 10'000'000);
  row.year = 1950 + static_cast<int>((g >> 24) % 75);
  row.month = 1 + static_cast<int>((g >> 32) % 12);
  // Days stop at 28 so that the date exists in every month.
  row.day = 1 + static_cast<int>((g >> 40) % 28);
  if (i % 10 == 0)
    for (int w = 0; row.note.size() < 300; ++w) {
      // The shift stays within 0 to 55, which is valid for 64 bits however many words are needed.
      // The last word may pass the limit: 299 characters plus "delivered " make 309.
      row.note += kWords[(g >> (w % 56)) % 8];
      row.note += ' ';
    }
  return row;
}

// ---- measuring ----

uint64_t systemCalls() {
  // If the file cannot be opened the loop does not run and the total is 0. Reading it costs a few
  // read calls itself, which show up in the next total, equally for both engines.
  std::ifstream io("/proc/self/io");
  std::string name;
  uint64_t value = 0, total = 0;
  while (io >> name >> value)
    if (name == "syscr:" || name == "syscw:") total += value;
  return total;
}

// The clock and the call count are taken when a Meter is created, and its destructor stores the
// differences. The braces around a job thus set what is measured, an early return included.
// Objects declared after the Meter are destroyed before it, so finalizing a Statement counts
// towards its job.
struct Meter {
  RunResult& result;
  Op op;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  uint64_t calls = systemCalls();
  ~Meter() {
    result.seconds[op] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.calls[op] = systemCalls() - calls;
  }
};

bool syncPath(const std::string& path) {
  // Mode "r+" opens an existing file without truncating it. fdatasync works on the file, not just
  // on what this descriptor wrote, so it also flushes data written and closed elsewhere.
  FILE* f = std::fopen(path.c_str(), "r+");
  if (!f) return false;
  const bool ok = fdatasync(fileno(f)) == 0;
  std::fclose(f);
  return ok;
}

// Every file in the folder (measured while it holds one table's files and nothing else).
uint64_t bytesOf(const fs::path& folder) {
  // Subfolders are not entered. Both engines call this right after the reindex, before the export
  // text and the second table add to the folder.
  uint64_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

bool fail(const char* what) {
  std::fprintf(stderr, "  failed: %s\n", what);
  return false;
}

// ---- the engine ----

class SilentPrompter : public qb::Prompter {
 public:
  // Only the failures of the jobs are shown; the counts of transfers and the like are not.
  void message(const std::string& text, const std::string& caption, qb::PromptIcon icon) override {
    // A message with the error caption is printed even when its icon is Information.
    if (icon != qb::PromptIcon::Information || caption == qb::kErrorCaption)
      std::fprintf(stderr, "  %s: %s\n", caption.c_str(), text.c_str());
  }
  // Answering with the default keeps a job from waiting for a user.
  bool ask(const std::string&, const std::string&, qb::PromptIcon, bool defaultYes) override {
    return defaultYes;
  }
  std::optional<std::string> input(const std::string&, const std::string&, const std::string&, int,
                                   bool) override {
    return std::nullopt;
  }
};

class NoHost : public qb::JobHost {
 public:
  void setTotalSteps(long) override {}
  void stepProgress(long) override {}
  void setDetail(const std::string&) override {}
  // No job is cancelled from here, so a result other than Completed counts as a failure.
  bool cancelRequested() override { return false; }
};

qb::FieldDef field(const char* name, qb::FieldType type, const char* format, int width) {
  qb::FieldDef f;
  f.name = name;
  f.type = type;
  f.format = format;
  // The width is narrowed to 8 bits, so it must not exceed 255.
  f.width = static_cast<uint8_t>(width);
  return f;
}

// Each pair is a field number, counted from 1, and its sort order: {{2, 'A'}, {3, 'D'}} is City
// ascending, then Amount descending.
qb::IndexDef index(const char* name, std::vector<std::pair<int, char>> keys) {
  qb::IndexDef def;
  def.name = name;
  def.keyFieldCount = static_cast<uint8_t>(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    def.keyFields[k] = static_cast<uint8_t>(keys[k].first);
    def.keyOrders[k] = keys[k].second;
  }
  return def;
}

// Makes and opens a Database of the benchmark's design; its slot, or 0.
int makeEngineTable(qb::Workspace& ws, const std::string& dir, const std::string& name) {
  auto design = qb::constructDatabase(ws, dir, name, 0, 1);
  design->fields = {field("Name", qb::FieldType::Character, "Genera", 30),
                    field("City", qb::FieldType::Character, "Genera", 20),
                    field("Amount", qb::FieldType::Numeric, "Fix. 2", 10),
                    field("Born", qb::FieldType::Date, "A", 10),
                    field("Notes", qb::FieldType::Extended, "Extend", 4)};
  // Index files are named after their indexes, so each table's names start with its own letter.
  const std::string letter = name.substr(0, 1);
  // For "people" the indexes are people, pbycity and pbyborn; for "imported" they are imported,
  // ibycity and ibyborn, so both tables can share the folder. The jobs select them by position: 1
  // is by name, 2 by city and amount.
  design->indexes = {index(name.c_str(), {{1, 'A'}}),
                     index((letter + "bycity").c_str(), {{2, 'A'}, {3, 'D'}}),
                     index((letter + "byborn").c_str(), {{4, 'A'}})};
  if (!qb::writeDesign(*design)) return 0;
  if (!qb::openDatabase(ws, dir, name, 1, qb::OpenFailure::Quiet)) return 0;
  // The slot is handed back because opening the second table changes activeDatabase while the
  // first is still in use.
  return ws.activeDatabase;
}

// For text that is empty or all spaces, find_last_not_of returns npos, and npos + 1 wraps to 0,
// which gives an empty string.
std::string trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// Runs the jobs in the order of Op, each under its own Meter, and stops at the first failure. The
// order matters: the import reads the text that the export wrote, and the file sizes are taken
// before either adds to the folder.
bool engineRun(long n, const std::string& dir, RunResult& r) {
  SilentPrompter prompter;
  NoHost host;
  qb::Workspace ws(prompter, qb::Workspace::pageSlotsFor(qb::Workspace::pageCacheMiB()));
  qb::installSelection(ws);
  int slot = 0;
  {
    Meter m{r, Load};
    slot = makeEngineTable(ws, dir, "people");
    if (slot == 0) return fail("open");
    qb::Database& db = *ws.database(slot);
    char text[32];
    for (long i = 1; i <= n; ++i) {
      const Row row = makeRow(i);
      db.editValues[0] = row.name;
      db.editValues[1] = row.city;
      // The amount is right-aligned to the field's width of 10: 1250 cents become "     12.50".
      std::snprintf(text, sizeof text, "%10.2f", static_cast<double>(row.cents) / 100.0);
      db.editValues[2] = text;
      std::snprintf(text, sizeof text, "%02d-%02d-%04d", row.month, row.day, row.year);
      db.editValues[3] = text;
      // The long text needs the record's number, which is not known until writeRecord has run. The
      // field therefore starts with the value for 0, and storeExtendedText follows once the record
      // exists.
      db.editValues[4] = qb::extendedValueOf(0);
      int32_t record = 0;
      if (!qb::writeRecord(db, record, true).written) return fail("add");
      if (!row.note.empty() && !qb::storeExtendedText(db, 5, record, row.note)) return fail("long text");
    }
    // The sync lies inside the measured block, so the load pays for durability as SQLite's COMMIT
    // does.
    if (!qb::syncDatabase(db)) return fail("sync");
  }
  qb::Database& db = *ws.database(slot);
  {
    Meter m{r, Reindex};
    if (qb::reindex(db, 1, db.indexCount(), host) != qb::JobResult::Completed) return fail("reindex");
  }
  r.fileBytes = bytesOf(dir);
  {
    Meter m{r, Lookup};
    qb::setIndex(db, 1);
    // sqliteRun starts from the same number and chains it through mix in the same way, so both
    // engines look up the same names in the same order. The remainder plus 1 stays within 1 to n.
    uint64_t h = 12345;
    for (int k = 0; k < kLookups; ++k) {
      h = mix(h);
      const Row row = makeRow(1 + static_cast<long>(h % static_cast<uint64_t>(n)));
      // A nonzero record number is not enough: the record is loaded and its name compared, with
      // trailing spaces ignored. This also makes the engine fetch the whole record, as SELECT *
      // does.
      const int32_t record = qb::quickSearch(db, {row.name});
      if (record == 0 || !qb::loadRecord(db, record) || trimmed(db.currentValues[0]) != row.name)
        return fail("lookup");
    }
  }
  {
    Meter m{r, Walk};
    qb::setIndex(db, 2);
    qb::stepFirst(db);
    long seen = 0;
    // The first record is read before the first stepNext, so the loop needs at least one record;
    // sizesFrom lets through no size below 1.
    do {
      if (!qb::loadRecord(db, db.currentRecord)) return fail("walk read");
      ++seen;
    } while (qb::stepNext(db));
    // A different count means that the index skipped or repeated entries.
    if (seen != n) return fail("walk count");
  }
  {
    Meter m{r, Filter};
    qb::ConditionEditor editor(ws, slot);
    editor.clear();
    editor.setField(1, qb::findConditionField(editor.fieldEntries(), "Amount"));
    editor.setOperator(1, qb::ConditionRow::kGreaterOrEqual);
    char value[32];
    // 9,900,000 cents become "99000.00", the same limit that sqliteRun binds as a number.
    std::snprintf(value, sizeof value, "%.2f", static_cast<double>(kFilterCents) / 100.0);
    editor.setValue(1, value);
    if (!editor.accept()) return fail("conditions");
    long passed = 0;
    // This goes through the records by number, without an index.
    for (int32_t record = 1; record < db.dataFile.recordCount(); ++record) {
      const bool passes = qb::recordPasses(ws, slot, record);
      const unsigned char* image = ws.recordBuffer();
      if (passes && image[0] == 0 && image[1] == 0 && image[2] == 0 && image[3] == 0) ++passed;
    }
    // With about 1 % passing, a very small size may have no match at all, and the run then counts
    // as failed. The number of matches is not compared between the engines.
    if (passed == 0) return fail("filter");
    // The condition is taken off again because the export below has to deliver all n records.
    editor.clear();
    editor.accept();
  }
  {
    Meter m{r, Summary};
    if (qb::calculateSummary(db, host) != qb::JobResult::Completed) return fail("summary");
  }
  const std::string text = dir + "people.txt";
  {
    Meter m{r, Export};
    // Selecting the name index matches the ORDER BY name of the SQLite export.
    qb::setIndex(db, 1);
    const auto outcome =
        qb::exportFile(ws, slot, text, qb::TransferFormat::CommaDelimited, false, false, host, prompter);
    // The text is forced to disk before the clock stops, as in sqliteRun, but only after the
    // export itself has succeeded.
    if (outcome.result != qb::JobResult::Completed || outcome.count != n || !syncPath(text))
      return fail("export");
  }
  {
    Meter m{r, Import};
    // Making the second table belongs to the import time on both sides, so its three indexes are
    // maintained during the import rather than built beforehand.
    const int into = makeEngineTable(ws, dir, "imported");
    if (into == 0) return fail("open imported");
    const auto outcome = qb::importFile(ws, into, text, qb::TransferFormat::CommaDelimited, host, prompter);
    if (outcome.result != qb::JobResult::Completed || outcome.count != n) {
      std::fprintf(stderr, "  imported %ld of %ld, result %d\n", outcome.count, n,
                   static_cast<int>(outcome.result));
      return fail("import");
    }
    // Closing the new table is timed too, so work left until then still counts as import.
    if (!qb::closeDatabase(ws, into)) return fail("close imported");
  }
  if (!qb::closeDatabase(ws, slot)) return fail("close");
  return true;
}

// ---- SQLite ----

struct Sql {
  // The connection must outlive its statements, because sqlite3_close refuses to close while any
  // are unfinalized. In sqliteRun each Statement sits in an inner block and is gone by then.
  sqlite3* db = nullptr;
  ~Sql() { sqlite3_close(db); }
  bool exec(const char* statement) {
    char* error = nullptr;
    // One call may hold several statements separated by semicolons; SQLite stops at the first that
    // fails. The message is allocated by SQLite and has to go back through sqlite3_free.
    if (sqlite3_exec(db, statement, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::fprintf(stderr, "  sqlite: %s: %s\n", statement, error ? error : "?");
    sqlite3_free(error);
    return false;
  }
};

struct Statement {
  sqlite3_stmt* s = nullptr;
  // The result is not checked here. If preparing fails, s stays null and sqlite3_step returns an
  // error code, which callers notice as a missing row, a wrong count or a failed insert.
  Statement(sqlite3* db, const char* text) { sqlite3_prepare_v2(db, text, -1, &s, nullptr); }
  ~Statement() { sqlite3_finalize(s); }
};

bool makeSqlTable(Sql& sql, const char* name) {
  char text[512];
  // The name is pasted into the text because SQL parameters cannot stand for identifiers. It also
  // prefixes the index names, which must be unique within the database and not just within a
  // table.
  std::snprintf(text, sizeof text,
                "CREATE TABLE %s(name TEXT, city TEXT, amount REAL, born TEXT, notes TEXT);"
                "CREATE INDEX %s_name ON %s(name);"
                "CREATE INDEX %s_city ON %s(city, amount DESC);"
                "CREATE INDEX %s_born ON %s(born);",
                name, name, name, name, name, name, name);
  return sql.exec(text);
}

// Reads every column of the statement's row, as the engine reads every field of a record.
size_t readColumns(sqlite3_stmt* s) {
  size_t bytes = 0;
  for (int c = 0; c < sqlite3_column_count(s); ++c) {
    // Asking for text makes SQLite fetch and convert the value, and it must come before
    // sqlite3_column_bytes so that the size is that of the text. NULL, as in most notes, gives a
    // null pointer and adds nothing.
    const unsigned char* v = sqlite3_column_text(s, c);
    if (v) bytes += static_cast<size_t>(sqlite3_column_bytes(s, c));
  }
  return bytes;
}

// One line of comma-delimited text into its cells ("..." quoted, "" a quote inside).
void splitLine(const std::string& line, std::vector<std::string>& cells) {
  // The line "Town 004",12.50, gives three cells: Town 004, 12.50 and an empty one after the last
  // comma. A carriage return outside quotes is dropped, which removes the end of a CRLF line.
  cells.clear();
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes, two quote marks stand for one, so "a""b" becomes a"b. The extra step over
      // the second mark keeps it from ending the cell.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.push_back(cell);
      cell.clear();
    } else if (c != '\r') {
      cell += c;
    }
  }
  // No comma follows the last cell, so it is added here; an empty line therefore gives one empty
  // cell.
  cells.push_back(cell);
}

bool sqliteRun(long n, const std::string& dir, long cacheKiB, RunResult& r) {
  Sql sql;
  const std::string path = dir + "people.db";
  if (sqlite3_open(path.c_str(), &sql.db) != SQLITE_OK) return fail("sqlite open");
  // A negative cache_size is a size in KiB, a positive one a number of pages: 64 MiB becomes
  // -65536.
  const std::string pragmas = "PRAGMA synchronous=FULL; PRAGMA cache_size=-" + std::to_string(cacheKiB) + ";";
  if (!sql.exec(pragmas.c_str())) return false;
  {
    Meter m{r, Load};
    // Without the explicit transaction each insert would commit, and sync, on its own.
    if (!makeSqlTable(sql, "people") || !sql.exec("BEGIN")) return false;
    Statement insert(sql.db, "INSERT INTO people VALUES(?,?,?,?,?)");
    char date[16];
    for (long i = 1; i <= n; ++i) {
      const Row row = makeRow(i);
      // Year first makes the text sort by date, which the index on born relies on.
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", row.year, row.month, row.day);
      // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on the
      // life of row or on the reuse of date.
      sqlite3_bind_text(insert.s, 1, row.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert.s, 2, row.city.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert.s, 3, static_cast<double>(row.cents) / 100.0);
      sqlite3_bind_text(insert.s, 4, date, -1, SQLITE_TRANSIENT);
      // sqlite3_reset keeps the old bindings, so without the explicit NULL row 11 would get the
      // note of row 10.
      if (row.note.empty())
        sqlite3_bind_null(insert.s, 5);
      else
        sqlite3_bind_text(insert.s, 5, row.note.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert.s) != SQLITE_DONE) return fail("sqlite insert");
      sqlite3_reset(insert.s);
    }
    if (!sql.exec("COMMIT")) return false;
  }
  {
    Meter m{r, Reindex};
    if (!sql.exec("BEGIN; REINDEX people; COMMIT")) return false;
  }
  r.fileBytes = bytesOf(dir);
  {
    Meter m{r, Lookup};
    Statement find(sql.db, "SELECT * FROM people WHERE name = ?");
    uint64_t h = 12345;
    for (int k = 0; k < kLookups; ++k) {
      h = mix(h);
      const Row row = makeRow(1 + static_cast<long>(h % static_cast<uint64_t>(n)));
      sqlite3_bind_text(find.s, 1, row.name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(find.s) != SQLITE_ROW) return fail("sqlite lookup");
      readColumns(find.s);
      // A statement that has returned a row must be reset before a new value can be bound to it.
      sqlite3_reset(find.s);
    }
  }
  {
    Meter m{r, Walk};
    // The same order as the engine's second index, with every column read for each row.
    Statement walk(sql.db, "SELECT * FROM people ORDER BY city, amount DESC");
    long seen = 0;
    while (sqlite3_step(walk.s) == SQLITE_ROW) {
      readColumns(walk.s);
      ++seen;
    }
    if (seen != n) return fail("sqlite walk");
  }
  {
    Meter m{r, Filter};
    // No index begins with amount, so this compares scans on both sides.
    Statement filter(sql.db, "SELECT * FROM people WHERE amount >= ?");
    sqlite3_bind_double(filter.s, 1, static_cast<double>(kFilterCents) / 100.0);
    long passed = 0;
    while (sqlite3_step(filter.s) == SQLITE_ROW) {
      readColumns(filter.s);
      ++passed;
    }
    if (passed == 0) return fail("sqlite filter");
  }
  {
    Meter m{r, Summary};
    Statement sum(sql.db,
                  "SELECT count(amount), min(amount), avg(amount), max(amount), sum(amount) FROM people");
    // An aggregate without GROUP BY returns exactly one row, even for an empty table.
    if (sqlite3_step(sum.s) != SQLITE_ROW) return fail("sqlite summary");
    readColumns(sum.s);
  }
  const std::string text = dir + "people.txt";
  {
    Meter m{r, Export};
    FILE* out = std::fopen(text.c_str(), "w");
    if (!out) return fail("sqlite export file");
    std::vector<char> buffer(64 * 1024);
    // The buffer has to be set before the first write and must live until fclose, which is why the
    // vector is declared in the same block.
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    Statement all(sql.db, "SELECT name, city, amount, born FROM people ORDER BY name");
    long count = 0;
    while (sqlite3_step(all.s) == SQLITE_ROW) {
      // Generated names and towns contain no quote marks, so none need doubling. The comma before
      // the line end leaves an empty last cell in place of the notes.
      std::fprintf(out, "\"%s\",\"%s\",%.2f,\"%s\",\r\n", sqlite3_column_text(all.s, 0),
                   sqlite3_column_text(all.s, 1), sqlite3_column_double(all.s, 2),
                   sqlite3_column_text(all.s, 3));
      ++count;
    }
    // fflush comes first because fdatasync sees only what has already left the stdio buffer.
    const bool ok = std::fflush(out) == 0 && fdatasync(fileno(out)) == 0;
    std::fclose(out);
    if (!ok || count != n) return fail("sqlite export");
  }
  {
    Meter m{r, Import};
    if (!makeSqlTable(sql, "imported") || !sql.exec("BEGIN")) return false;
    Statement insert(sql.db, "INSERT INTO imported VALUES(?,?,?,?,NULL)");
    std::ifstream in(text, std::ios::binary);
    std::string line;
    std::vector<std::string> cells;
    long count = 0;
    while (std::getline(in, line)) {
      splitLine(line, cells);
      // A short line is skipped rather than inserted half empty, and the count check after the
      // COMMIT then reports the loss.
      if (cells.size() < 4) continue;
      sqlite3_bind_text(insert.s, 1, cells[0].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert.s, 2, cells[1].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert.s, 3, std::strtod(cells[2].c_str(), nullptr));
      sqlite3_bind_text(insert.s, 4, cells[3].c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert.s) != SQLITE_DONE) return fail("sqlite import insert");
      sqlite3_reset(insert.s);
      ++count;
    }
    if (!sql.exec("COMMIT") || count != n) return fail("sqlite import");
  }
  return true;
}

// ---- the runs ----

// Runs one engine's jobs in a child process on a fresh folder; the child's peak memory comes from
// its rusage.
RunResult runChild(bool engine, long n, const fs::path& base, long cacheKiB) {
  RunResult result;
  const fs::path dir = base / (engine ? "engine" : "sqlite");
  // Leftovers of an interrupted run would otherwise be opened or counted as part of this one.
  fs::remove_all(dir);
  fs::create_directories(dir);
  int fds[2];
  // An early return hands back ok = false, so the caller treats it as a failed run.
  if (pipe(fds) != 0) return result;
  // Output still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    RunResult r;
    const std::string folder = dir.string() + "/";
    r.ok = engine ? engineRun(n, folder, r) : sqliteRun(n, folder, cacheKiB, r);
    const bool sent = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    // _exit leaves without running the exit handlers or flushing the stdio buffers inherited from
    // the parent.
    _exit(sent ? 0 : 1);
  }
  // The parent must give up its write end: otherwise read would wait forever if the child died
  // without writing. As it is, read returns 0 and the run counts as failed.
  close(fds[1]);
  if (child > 0) {
    if (read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result.ok = false;
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, whereas RUSAGE_CHILDREN would give the largest peak
    // of all children so far. The peak is stored after the read, which overwrites the whole
    // result. Linux reports ru_maxrss in KiB.
    wait4(child, &status, 0, &usage);
    result.peakKiB = usage.ru_maxrss;
  }
  close(fds[0]);
  fs::remove_all(dir);
  return result;
}

// Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 2, 3, 4 gives
// 2.5. The list must not be empty, which holds because at least one run is made.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

std::vector<long> sizesFrom(const char* text) {
  std::vector<long> sizes;
  // Unset and empty both mean the default sizes.
  if (!text || !*text) return {100'000, 1'000'000};
  for (const char* p = text; *p;) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    // Parsing stops at the first text that is not a number: "1000,x,5" gives just 1000. Zero and
    // negative numbers are skipped, so the list can end up empty and then nothing is run.
    if (end == p) break;
    if (n > 0) sizes.push_back(n);
    p = *end == ',' ? end + 1 : end;
  }
  return sizes;
}

bool benchSize(long n, int runs, const fs::path& base, long cacheKiB) {
  std::printf("\n%ld records, %d runs per engine (engine page cache and SQLite cache %ld KiB)\n", n, runs,
              cacheKiB);
  std::fflush(stdout);
  std::vector<RunResult> results[2];  // 0 engine, 1 SQLite
  for (int run = 0; run < runs; ++run)
    for (int k = 0; k < 2; ++k) {
      // In run 0 the engine goes first, in run 1 SQLite, and so on, so neither gains from a fixed
      // place in the order.
      const bool engine = (run % 2 == 0) == (k == 0);  // alternate which engine goes first
      RunResult r = runChild(engine, n, base, cacheKiB);
      if (!r.ok) {
        std::printf("run %d of %s failed\n", run + 1, engine ? "the engine" : "SQLite");
        // One failed run ends this size without a table, since the minimum and median need results
        // from both engines.
        return false;
      }
      results[engine ? 0 : 1].push_back(r);
      std::fprintf(stderr, "  run %d %s done\n", run + 1, engine ? "engine" : "sqlite");
    }
  std::printf("%-16s %10s %10s %10s %10s %8s %10s %10s\n", "operation", "engine min", "median", "SQLite min",
              "median", "ratio", "calls/rec", "SQLite");
  for (int op = 0; op < kOps; ++op) {
    std::vector<double> t[2];
    std::vector<double> calls[2];
    for (int e = 0; e < 2; ++e)
      for (const RunResult& r : results[e]) {
        t[e].push_back(r.seconds[op]);
        calls[e].push_back(static_cast<double>(r.calls[op]));
      }
    // Calls are divided by the lookups made or by the records handled: 250,000 calls for 100,000
    // records show as 2.50.
    const double per = op == Lookup ? kLookups : static_cast<double>(n);
    // The ratio is the engine's median time over SQLite's, so a value below 1 means the engine was
    // faster.
    std::printf("%-16s %10.3f %10.3f %10.3f %10.3f %8.2f %10.2f %10.2f\n", kOpNames[op], minimum(t[0]),
                median(t[0]), minimum(t[1]), median(t[1]), median(t[0]) / median(t[1]),
                median(calls[0]) / per, median(calls[1]) / per);
  }
  std::vector<double> peak[2], bytes[2];
  for (int e = 0; e < 2; ++e)
    for (const RunResult& r : results[e]) {
      peak[e].push_back(static_cast<double>(r.peakKiB) / 1024.0);
      bytes[e].push_back(static_cast<double>(r.fileBytes) / (1024.0 * 1024.0));
    }
  // The columns show the lowest peaks but the ratio uses the medians, so it need not equal the
  // quotient of the two printed numbers.
  std::printf("%-16s %10.1f %10s %10.1f %10s %8.2f\n", "peak memory MiB", minimum(peak[0]), "",
              minimum(peak[1]), "", median(peak[0]) / median(peak[1]));
  std::printf("%-16s %10.1f %10s %10.1f %10s %8.2f\n", "files MiB", median(bytes[0]), "", median(bytes[1]),
              "", median(bytes[0]) / median(bytes[1]));
  std::printf("(lookups: calls per lookup; files: data, long texts and indexes after the reindex)\n");
  std::fflush(stdout);
  return true;
}

}  // namespace

int main() {
  const std::vector<long> sizes = sizesFrom(std::getenv("QB_BENCH_SIZES"));
  const char* runsText = std::getenv("QB_BENCH_RUNS");
  // Text that is not a number reads as 0 and is raised to one run.
  const int runs = runsText ? std::max(1, std::atoi(runsText)) : 5;
  const char* dirText = std::getenv("QB_BENCH_DIR");
  // A subfolder of its own lets the final remove_all clear everything without touching what else
  // is in the chosen folder.
  const fs::path base = fs::path(dirText ? dirText : fs::temp_directory_path().string()) / "qb-sqlite-bench";
  const long cacheKiB = qb::Workspace::pageCacheMiB() * 1024;
  bool ok = true;
  // benchSize stands before "&& ok", so the remaining sizes are still measured after one has
  // failed.
  for (long n : sizes) ok = benchSize(n, runs, base, cacheKiB) && ok;
  fs::remove_all(base);
  return ok ? 0 : 1;
}
