#pragma once

#include <string>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "core/host/Prompter.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

namespace qb::test {

using RecordingPrompter = ScriptedPrompter;

inline FieldDef makeField(const std::string& name, FieldType type, const std::string& format, int width) {
  FieldDef f;
  f.name = name;
  f.type = type;
  f.format = format;
  f.width = static_cast<uint8_t>(width);
  return f;
}

inline IndexDef makeIndex(const std::string& name, const std::vector<std::pair<int, char>>& keys) {
  IndexDef index;
  index.name = name;
  index.keyFieldCount = static_cast<uint8_t>(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    index.keyFields[k] = static_cast<uint8_t>(keys[k].first);
    index.keyOrders[k] = keys[k].second;
  }
  return index;
}

// A workspace over a temporary folder with a recording prompter.
struct DatabaseFixture {
  TempDir dir;
  RecordingPrompter prompter;
  Workspace ws{prompter};

  std::string folder() const { return dir.path().string() + "/"; }

  // Writes a design through slot 0 as the design dialog does.
  bool makeDesign(const std::string& name, const std::vector<FieldDef>& fields,
                  const std::vector<IndexDef>& indexes = {}) {
    auto db = constructDatabase(ws, folder(), name, 0, 1);
    db->fields = fields;
    db->indexes = indexes;
    return writeDesign(*db);
  }

  // Opens and returns the Database, or null.
  Database* open(const std::string& name) {
    if (!openDatabase(ws, folder(), name, 1)) return nullptr;
    return ws.database(ws.activeDatabase);
  }

  // Adds a record of blank-padded values; fields beyond the given values are empty.
  int32_t add(Database& db, const std::vector<std::string>& values) {
    for (int f = 1; f <= db.fieldCount(); ++f) {
      FieldValue v = emptyValue(db.field(f));
      const std::string given =
          static_cast<size_t>(f) <= values.size() ? values[static_cast<size_t>(f - 1)] : "";
      v.replace(0, std::min(given.size(), v.size()), given.substr(0, v.size()));
      db.editValues[static_cast<size_t>(f - 1)] = v;
    }
    int32_t record = 0;
    writeRecord(db, record, true);
    return record;
  }

  // Links open Database `master` to open Database `slave` (named `name` in the link), field 1
  // to field 1 through the slave's first index, as the link dialog stores it.
  void linkSlave(int master, int slave, const std::string& name) {
    LinkDef link;
    link.kind = LinkDef::kLinkedIsSlave;
    link.database = static_cast<uint8_t>(slave);
    link.slaveIndex = link.slaveField = link.masterField = 1;
    link.name = name;
    ws.database(master)->links.push_back(link);
  }

  // Record numbers in the order of the current index, first to last.
  static std::vector<int32_t> order(Database& db) {
    std::vector<int32_t> records;
    stepFirst(db);
    if (db.currentRecord == 0) return records;
    records.push_back(db.currentRecord);
    while (stepNext(db)) records.push_back(db.currentRecord);
    return records;
  }
};

}  // namespace qb::test
