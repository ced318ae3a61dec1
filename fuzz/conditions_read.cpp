// Fuzz target: arbitrary bytes taken as a condition set (a .cnd file or the set a saved window
// carries), evaluated against every record of a small Database, then put through the condition
// dialog's OK (every value parsed and prepared) and evaluated again. Nothing may crash, and a
// set that OK has prepared must save and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "core/selection/ConditionEditor.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/ConditionLayout.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

qb::FieldDef field(const char* name, qb::FieldType type, const char* format, int width) {
  qb::FieldDef f;
  f.name = name;
  f.type = type;
  f.format = format;
  f.width = static_cast<uint8_t>(width);
  return f;
}

struct Fixture {
  qb::SilentPrompter prompter;
  qb::Workspace ws{prompter};
  std::string folder;
  qb::Database* db = nullptr;

  Fixture() {
    char pattern[] = "/tmp/qb-fuzz-cnd-XXXXXX";
    folder = std::string(mkdtemp(pattern)) + "/";
    auto design = qb::constructDatabase(ws, folder, "People", 0, 1);
    design->fields = {field("Name", qb::FieldType::Character, "Genera", 10),
                      field("Amount", qb::FieldType::Numeric, "Fix. 2", 8),
                      field("Born", qb::FieldType::Date, "A", 10), field("Took", qb::FieldType::Time, "A", 9),
                      field("Notes", qb::FieldType::Extended, "E", 4)};
    qb::IndexDef index;
    index.name = "People";
    index.keyFieldCount = 1;
    index.keyFields[0] = 1;
    index.keyOrders[0] = 'A';
    design->indexes = {index};
    require(qb::writeDesign(*design));
    ws.slot(0).reset();
    require(qb::openDatabase(ws, folder, "People", 1).ok());
    db = ws.database(ws.activeDatabase);
    for (const auto& values :
         {std::vector<std::string>{"Smith     ", "   12.50", "07-04-1990", "  1:02:03"},
          std::vector<std::string>{"          ", "        ", "          ", "         "}}) {
      for (int f = 1; f <= 4; ++f)
        db->editValues[static_cast<size_t>(f - 1)] = values[static_cast<size_t>(f - 1)];
      db->editValues[4] = std::string(4, '\0');
      int32_t record = 0;
      qb::writeRecord(*db, record, true);
    }
  }
  ~Fixture() {
    qb::closeDatabase(ws, db->databaseNumber);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fx;
  qb::ConditionBytes bytes{};
  for (size_t i = 0; i < bytes.size() && i < size; ++i) bytes[i] = data[i];
  qb::Database& db = *fx.db;
  db.conditions = qb::decodeConditionSet(bytes);
  db.conditionsSpanLinks = size > bytes.size() && (data[bytes.size()] & 1);
  for (int32_t r = 1; r <= 2; ++r) (void)qb::recordPasses(fx.ws, db.databaseNumber, r);

  qb::ConditionEditor editor(fx.ws, db.databaseNumber);
  (void)editor.accept();
  for (int32_t r = 1; r <= 2; ++r) (void)qb::recordPasses(fx.ws, db.databaseNumber, r);
  require(qb::decodeConditionSet(qb::encodeConditionSet(db.conditions)) == db.conditions);
  return 0;
}
