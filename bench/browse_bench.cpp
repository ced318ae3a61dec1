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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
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
  BenchOptions options;
  if (!parseBenchOptions(argc, argv, options)) return 2;
  const std::string& keep = options.keep;
  const long records = options.records;
  const std::filesystem::path folder = benchFolder(options, "qb-browse-bench");
  std::filesystem::create_directories(folder);
  const std::string dir = folder.string() + "/";

  QuietPrompter prompter;
  CountingFileSystem files;
  qb::Workspace ws(prompter, qb::Workspace::kPageSlots, files);

  bool reuse = false;
  if (!readyDatabase(ws, folder, records, &reuse)) return 1;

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
  for (long i = 0; i < std::min(1000L, records / (4 * kRows)); ++i) page->pageDown(false);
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
