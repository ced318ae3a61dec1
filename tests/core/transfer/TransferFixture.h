#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/database/DatabaseFixture.h"
#include "core/transfer/FileTransfer.h"
#include "support/FakeJobHost.h"
#include "support/FaultyFileSystem.h"

namespace qb::test {

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Cards (Name C 10, Amount N Commas 2 width 9, Born D), indexed by Name, in a temporary folder.
struct TransferFixture : DatabaseFixture {
  FakeJobHost host;

  std::string path(const std::string& file) const { return folder() + file; }

  Database* makeCards() {
    makeDesign(
        "Cards",
        {makeField("Name", FieldType::Character, "Genera", 10),
         makeField("Amount", FieldType::Numeric, "Com. 2", 9), makeField("Born", FieldType::Date, "A", 10)},
        {makeIndex("Cards", {{1, 'A'}})});
    return open("Cards");
  }

  TransferOutcome exportTo(Database& db, const std::string& file, TransferFormat format,
                           bool international = false, bool useConditions = false) {
    return exportFile(ws, db.databaseNumber, path(file), format, useConditions, international, host,
                      prompter);
  }

  TransferOutcome importFrom(Database& db, const std::string& file, TransferFormat format) {
    return importFile(ws, db.databaseNumber, path(file), format, host, prompter);
  }

  // Each record in use, in record number order (the order an import adds them), as its stored
  // field texts.
  static std::vector<ValueArray> records(Database& db) {
    std::vector<ValueArray> all;
    for (int32_t r = 1; r < db.dataFile.recordCount(); ++r) {
      if (!isLiveRecord(db, r)) continue;
      loadRecord(db, r);
      all.push_back(db.currentValues);
    }
    return all;
  }
};

// Adds a record of blank-padded values; fields beyond the given values are empty.
inline bool addRecord(Database& db, const std::vector<std::string>& values) {
  for (int f = 1; f <= db.fieldCount(); ++f) {
    const std::string given =
        static_cast<size_t>(f) <= values.size() ? values[static_cast<size_t>(f - 1)] : "";
    db.editValues[static_cast<size_t>(f - 1)] =
        db.field(f).type == FieldType::Extended ? emptyValue(db.field(f))
                                                : (given + std::string(76, ' ')).substr(0, db.field(f).width);
  }
  int32_t record = 0;
  return writeRecord(db, record, true).written;
}

// A Workspace whose files can fail: Names (Name C 10, Amount N Fixed 2 width 8), indexed by Name.
struct FaultyFixture {
  TempDir dir;
  FaultyFileSystem fs;
  ScriptedPrompter prompter;
  Workspace ws{prompter, Workspace::kPageSlots, fs};
  FakeJobHost host;

  std::string folder() const { return dir.path().string() + "/"; }
  Database* makeNames() {
    auto design = constructDatabase(ws, folder(), "Names", 0, 1);
    design->fields = {makeField("Name", FieldType::Character, "Genera", 10),
                      makeField("Amount", FieldType::Numeric, "Fix. 2", 8)};
    design->indexes = {makeIndex("Names", {{1, 'A'}})};
    if (!writeDesign(*design) || !openDatabase(ws, folder(), "Names", 1)) return nullptr;
    return ws.database(ws.activeDatabase);
  }
};

}  // namespace qb::test
