#pragma once

// Shared by the import fuzz targets: arbitrary bytes imported in one format into a fresh
// Database of every field type with two indexes. The import must end without reading outside a
// buffer, and what it reports must be what the Database holds: every record it counts is in use,
// in every index, and the files check clean.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/database/DatabaseCheck.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "core/host/JobHost.h"
#include "core/host/Prompter.h"
#include "core/transfer/FileTransfer.h"

namespace qbfuzz {

struct QuietHost : qb::JobHost {
  void setTotalSteps(long) override {}
  void stepProgress(long) override {}
  void setDetail(const std::string&) override {}
  bool cancelRequested() override { return false; }
};

// The input, read in pieces of varying size as a pipe delivers it.
class MemorySource final : public qb::ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  int64_t read(void* buffer, size_t size) override {
    const size_t n = std::min({size, m_size - m_at, static_cast<size_t>(1 + m_at % 4099)});
    if (n > 0) std::memcpy(buffer, m_data + m_at, n);
    m_at += n;
    return static_cast<int64_t>(n);
  }
  int64_t size() override { return static_cast<int64_t>(m_size); }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

inline int importOne(qb::TransferFormat format, const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char pattern[] = "/tmp/qb-fuzz-import-XXXXXX";
    return std::string(mkdtemp(pattern)) + "/";
  }();
  qb::SilentPrompter prompter;
  qb::Workspace ws(prompter);
  {
    auto design = qb::constructDatabase(ws, folder, "Target", 0, 1);
    design->fields = {{"Name", qb::FieldType::Character, "Genera", 10},
                      {"Amount", qb::FieldType::Numeric, "Com. 2", 9},
                      {"Born", qb::FieldType::Date, "A - Mo", 10},
                      {"Notes", qb::FieldType::Extended, "Extend", 4},
                      {"Took", qb::FieldType::Time, "A - Hr", 8}};
    design->indexes.push_back({"Target", 1, {1}, {'A'}});
    design->indexes.push_back({"Byborn", 2, {3, 2}, {'A', 'D'}});
    for (const char* file : {"target.dta", "target.ndx", "byborn.ndx", "target.ext"})
      std::filesystem::remove(folder + file);
    if (!qb::writeDesign(*design)) std::abort();
  }
  if (!qb::openDatabase(ws, folder, "Target", 1)) std::abort();
  const int slot = ws.activeDatabase;
  QuietHost host;
  MemorySource source(data, size);
  const qb::TransferOutcome outcome = qb::importStream(ws, slot, source, format, host, prompter);
  if (outcome.result == qb::JobResult::Failed) std::abort();  // nothing can fail on a sound disk
  const qb::DatabaseCheckReport report = qb::checkDatabase(ws, slot);
  if (!report.problems.empty() || report.recordsInUse != outcome.count) std::abort();
  return 0;
}

}  // namespace qbfuzz
