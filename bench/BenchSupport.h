#pragma once

// What the browsing benchmarks share: a Database of many records made with the engine, the real
// files with every read of a data or index file counted, a Prompter that answers nothing, and the
// process's CPU clock.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "core/host/Prompter.h"
#include "core/platform/FileSystem.h"

namespace {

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

// The options both browsing benchmarks take: --keep FOLDER (make the Database there and keep it
// for the next run) and --records N (default a million).
struct BenchOptions {
  std::string keep;
  long records = 1'000'000;
};

// False (after the usage line) for an option it does not know.
inline bool parseBenchOptions(int argc, char** argv, BenchOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--keep" && i + 1 < argc) {
      options.keep = argv[++i];
    } else if (a == "--records" && i + 1 < argc) {
      options.records = std::atol(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--keep FOLDER] [--records N]\n", argv[0]);
      return false;
    }
  }
  return true;
}

// The folder of the Database: the kept one, or `scratch` in the temporary folder.
inline std::filesystem::path benchFolder(const BenchOptions& options, const char* scratch) {
  return options.keep.empty() ? std::filesystem::temp_directory_path() / scratch
                              : std::filesystem::path(options.keep);
}

// The Database "browse" of `records` records in `folder`: reused when the folder holds one of that
// many records, otherwise made afresh. `reused` tells which. False (with a message) when it could
// not be made.
inline bool readyDatabase(qb::Workspace& ws, const std::filesystem::path& folder, long records,
                          bool* reused = nullptr) {
  const std::string dir = folder.string() + "/";
  bool reuse = false;
  if (std::filesystem::exists(folder / "browse.dsn") && std::filesystem::exists(folder / "browse.dta")) {
    if (qb::openDatabase(ws, dir, "browse", 1, qb::OpenFailure::Quiet)) {
      qb::Database& db = *ws.database(ws.activeDatabase);
      reuse = db.dataFile.liveRecordCount() == records;
      qb::closeDatabase(ws, db.databaseNumber);
    }
  }
  if (reused) *reused = reuse;
  if (reuse) return true;
  for (const char* name : {"browse.dsn", "browse.dta", "browse.ndx"}) std::filesystem::remove(folder / name);
  std::fprintf(stderr, "making %ld records in %s\n", records, dir.c_str());
  const double start = cpuMs();
  if (!makeDatabase(ws, dir, records)) {
    std::fprintf(stderr, "could not make the Database\n");
    return false;
  }
  std::fprintf(stderr, "  made in %.1f s of CPU\n", (cpuMs() - start) / 1e3);
  return true;
}

}  // namespace
