// Browsing a Database of a million records as the table view does: opening it and building and
// formatting the first page of 40 rows, Page Down, End (the last page) and one-row scrolling at
// the page edge. Prints the CPU time of each step beside the 16 ms target, with the records and
// index pages read from the files (counted by a FileSystem that passes everything through).
//
//   bench_browse_bench [--keep FOLDER] [--records N]
//
// The Database is made with the engine in FOLDER (default: a temporary folder, removed at the
// end); with --keep it stays there and a later run with the same count reuses it.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/browse/TableColumns.h"
#include "core/browse/TablePage.h"
#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "core/host/Prompter.h"
#include "core/platform/FileSystem.h"

namespace {

constexpr int kRows = 40;
constexpr int kCharsPerRow = 100;
constexpr double kTargetMs = 16.0;

struct Counts {
  uint64_t recordReads = 0;
  uint64_t pageReads = 0;
};

bool endsWith(const std::string& path, const char* extension) {
  const std::string e(extension);
  if (path.size() < e.size()) return false;
  std::string tail = path.substr(path.size() - e.size());
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == e;
}

// The real files, with every read of a data file or an index file counted.
class CountingHandle : public qb::FileHandle {
 public:
  CountingHandle(std::unique_ptr<qb::FileHandle> inner, uint64_t* counter)
      : m_inner(std::move(inner)), m_counter(counter) {}
  int64_t readAt(int64_t offset, void* buffer, size_t size) override {
    if (m_counter) ++*m_counter;
    return m_inner->readAt(offset, buffer, size);
  }
  int64_t writeAt(int64_t offset, const void* buffer, size_t size) override {
    return m_inner->writeAt(offset, buffer, size);
  }
  int64_t size() override { return m_inner->size(); }
  int sync() override { return m_inner->sync(); }
  int lock(qb::FileLock kind) override { return m_inner->lock(kind); }

 private:
  std::unique_ptr<qb::FileHandle> m_inner;
  uint64_t* m_counter;
};

class CountingFileSystem : public qb::FileSystem {
 public:
  Counts counts;
  std::unique_ptr<qb::FileHandle> open(const std::string& path, qb::OpenMode mode, int& error) override {
    auto handle = qb::realFileSystem().open(path, mode, error);
    if (!handle) return handle;
    uint64_t* counter = endsWith(path, ".dta")   ? &counts.recordReads
                        : endsWith(path, ".ndx") ? &counts.pageReads
                                                 : nullptr;
    return std::make_unique<CountingHandle>(std::move(handle), counter);
  }
  int rename(const std::string& from, const std::string& to) override {
    return qb::realFileSystem().rename(from, to);
  }
  int remove(const std::string& path) override { return qb::realFileSystem().remove(path); }
  qb::PathKind kind(const std::string& path) override { return qb::realFileSystem().kind(path); }
  std::vector<std::string> list(const std::string& directory) override {
    return qb::realFileSystem().list(directory);
  }
};

class QuietPrompter : public qb::Prompter {
 public:
  void message(const std::string& text, const std::string& caption, qb::PromptIcon) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
  bool ask(const std::string&, const std::string&, qb::PromptIcon, bool defaultYes) override {
    return defaultYes;
  }
  std::optional<std::string> input(const std::string&, const std::string&, const std::string&, int,
                                   bool) override {
    return std::nullopt;
  }
};

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

qb::FieldDef field(const char* name, qb::FieldType type, const char* format, int width) {
  qb::FieldDef f;
  f.name = name;
  f.type = type;
  f.format = format;
  f.width = static_cast<uint8_t>(width);
  return f;
}

// Makes the Database "browse" of `records` records in `folder`, ordered by Name.
bool makeDatabase(qb::Workspace& ws, const std::string& folder, long records) {
  {
    auto design = qb::constructDatabase(ws, folder, "browse", 0, 1);
    design->fields = {field("Name", qb::FieldType::Character, "Genera", 20),
                      field("Amount", qb::FieldType::Numeric, "Fix. 2", 10),
                      field("Born", qb::FieldType::Date, "A", 10),
                      field("City", qb::FieldType::Character, "Genera", 24)};
    qb::IndexDef index;
    index.name = "browse";
    index.keyFieldCount = 1;
    index.keyFields[0] = 1;
    index.keyOrders[0] = 'A';
    design->indexes = {index};
    if (!qb::writeDesign(*design)) return false;
  }
  if (!qb::openDatabase(ws, folder, "browse", 1)) return false;
  qb::Database& db = *ws.database(ws.activeDatabase);
  char text[64];
  for (long n = 1; n <= records; ++n) {
    std::snprintf(text, sizeof text, "Person %013ld", n);
    db.editValues[0] = text;
    std::snprintf(text, sizeof text, "%10.2f", static_cast<double>(n % 100000) / 100.0);
    db.editValues[1] = text;
    std::snprintf(text, sizeof text, "%02ld-%02ld-%04ld", n % 12 + 1, n % 28 + 1, 1900 + n % 120);
    db.editValues[2] = text;
    std::snprintf(text, sizeof text, "City %-19ld", n % 997);
    db.editValues[3] = text;
    int32_t record = 0;
    if (!qb::writeRecord(db, record, true).written) return false;
    if (n % 100000 == 0) std::fprintf(stderr, "  %ld records\n", n);
  }
  return qb::closeDatabase(ws, db.databaseNumber);
}

struct Step {
  const char* name;
  double ms;
  Counts counts;
  int rowsFormatted;
};

// Formats the rows the window would draw after a move: the whole page, or only the new row.
int drawRows(qb::Database& db, const qb::TablePage& page, const qb::TableColumns& columns, int from, int to,
             std::string& sink) {
  int n = 0;
  for (int r = from; r <= to; ++r) {
    const int32_t record = page.rowRecord(r);
    if (record == 0) continue;
    qb::loadRecord(db, record);
    sink += columns.rowText(db.currentValues, 0, kCharsPerRow);
    ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  std::string keep;
  long records = 1'000'000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a == "--records" && i + 1 < argc) {
      records = std::atol(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--keep FOLDER] [--records N]\n", argv[0]);
      return 2;
    }
  }
  const std::filesystem::path folder =
      keep.empty() ? std::filesystem::temp_directory_path() / "qb-browse-bench" : std::filesystem::path(keep);
  std::filesystem::create_directories(folder);
  const std::string dir = folder.string() + "/";

  QuietPrompter prompter;
  CountingFileSystem files;
  qb::Workspace ws(prompter, qb::Workspace::kPageSlots, files);

  bool reuse = false;
  if (std::filesystem::exists(folder / "browse.dsn") && std::filesystem::exists(folder / "browse.dta")) {
    if (qb::openDatabase(ws, dir, "browse", 1, qb::OpenFailure::Quiet)) {
      qb::Database& db = *ws.database(ws.activeDatabase);
      reuse = db.dataFile.liveRecordCount() == records;
      qb::closeDatabase(ws, db.databaseNumber);
    }
  }
  if (!reuse) {
    for (const char* name : {"browse.dsn", "browse.dta", "browse.ndx"})
      std::filesystem::remove(folder / name);
    std::fprintf(stderr, "making %ld records in %s\n", records, dir.c_str());
    const double start = cpuMs();
    if (!makeDatabase(ws, dir, records)) {
      std::fprintf(stderr, "could not make the Database\n");
      return 1;
    }
    std::fprintf(stderr, "  made in %.1f s of CPU\n", (cpuMs() - start) / 1e3);
  }

  std::vector<Step> steps;
  std::string sink;
  qb::Database* db = nullptr;
  std::unique_ptr<qb::TablePage> page;
  std::unique_ptr<qb::TableColumns> columns;
  const auto measure = [&](const char* name, auto&& body) {
    const Counts before = files.counts;
    const double start = cpuMs();
    const int rows = body();
    const double ms = cpuMs() - start;
    steps.push_back(
        {name,
         ms,
         {files.counts.recordReads - before.recordReads, files.counts.pageReads - before.pageReads},
         rows});
  };

  bool ok = true;
  measure("open + first page + 40 rows", [&] {
    if (!qb::openDatabase(ws, dir, "browse", 1)) {
      ok = false;
      return 0;
    }
    db = ws.database(ws.activeDatabase);
    page = std::make_unique<qb::TablePage>(ws, *db);
    columns = std::make_unique<qb::TableColumns>(*db);
    page->setRowsPerPage(kRows);
    db->topRecord = db->currentRecord = db->firstRecord;
    db->topKey = db->currentKey = db->firstKey;
    db->currentRow = 1;
    page->build();
    return drawRows(*db, *page, *columns, 1, kRows, sink);
  });
  if (!ok) {
    std::fprintf(stderr, "could not open the Database\n");
    return 1;
  }
  measure("Page Down + 40 rows", [&] {
    page->pageDown(false);
    return drawRows(*db, *page, *columns, 1, kRows, sink);
  });
  measure("End (thumb to 2) + 40 rows", [&] {
    page->thumbTo(2);
    return drawRows(*db, *page, *columns, 1, kRows, sink);
  });
  const bool onLast = db->currentRecord == db->lastRecord && page->thumbPosition() == 2;
  // One row down at the bottom of a page in the middle of the order.
  page->thumbTo(0);
  for (int i = 0; i < 1000; ++i) page->pageDown(false);
  page->bottomOfPage();
  const int32_t edgeRecord = db->currentRecord;
  measure("line down at the page edge + 1 row", [&] {
    const qb::TablePage::Change change = page->lineDown();
    ok = change == qb::TablePage::Change::ScrolledDown && ok;
    return drawRows(*db, *page, *columns, kRows, kRows, sink);
  });
  const bool scrolled = db->currentRecord != edgeRecord && db->currentRow == kRows;
  measure("1000 x line down at the edge", [&] {
    int n = 0;
    for (int i = 0; i < 1000; ++i) {
      ok = page->lineDown() == qb::TablePage::Change::ScrolledDown && ok;
      n += drawRows(*db, *page, *columns, kRows, kRows, sink);
    }
    return n;
  });

  std::printf("browsing %ld records (%s), pages of %d rows, %d characters per row\n", records,
              reuse ? "reused" : "made now", kRows, kCharsPerRow);
  std::printf("  %-36s %10s %8s %13s %11s %12s\n", "step", "CPU ms", "target", "rows drawn", "records read",
              "index reads");
  for (const Step& s : steps) {
    const bool repeated = s.rowsFormatted > kRows;
    std::printf("  %-36s %10.3f %8s %13d %11llu %12llu\n", s.name, s.ms, repeated ? "16/each" : "16",
                s.rowsFormatted, static_cast<unsigned long long>(s.counts.recordReads),
                static_cast<unsigned long long>(s.counts.pageReads));
    if (!repeated && s.ms > kTargetMs) std::printf("    ABOVE TARGET\n");
  }
  const bool closed = qb::closeDatabase(ws, db->databaseNumber);
  if (keep.empty()) std::filesystem::remove_all(folder);
  if (!ok || !onLast || !scrolled || !closed) {
    std::printf("  WRONG: moves %s, End on the last record %s, scrolled %s, closed %s\n",
                ok ? "ok" : "failed", onLast ? "yes" : "no", scrolled ? "yes" : "no", closed ? "yes" : "no");
    return 1;
  }
  return 0;
}
