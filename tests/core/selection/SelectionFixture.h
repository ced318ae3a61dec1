#pragma once

#include <string>
#include <vector>

#include "core/database/DatabaseFixture.h"
#include "core/host/JobHost.h"
#include "core/selection/ConditionEditor.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/Search.h"

namespace qb::test {

// A condition row as the person would enter it: link, field name, operator, value.
struct RowInput {
  uint8_t link = 0;  // 0 none, 1 and, 2 or; a row with an empty field and link 1 is a separator
  std::string field;
  uint8_t op = 0;
  std::string value;
};

// A host that asks to cancel at step `cancelAt` (never when 0).
struct CancellingHost : JobHost {
  long cancelAt = 0;
  long last = -1;
  void setTotalSteps(long) override {}
  void stepProgress(long done) override { last = done; }
  void setDetail(const std::string&) override {}
  bool cancelRequested() override { return cancelAt != 0 && last + 1 >= cancelAt; }
};

// People (Name C 10, Amount N Fixed 2 width 8, Born D, Flag C 1), indexed by Name,
// in a temporary folder, with the selection engine installed.
struct SelectionFixture : DatabaseFixture {
  SelectionFixture() { installSelection(ws); }

  Database* openPeople(int dateStyle = 1) {
    if (!openDatabase(ws, folder(), "People", dateStyle)) return nullptr;
    return ws.database(ws.activeDatabase);
  }

  void makePeople() {
    makeDesign(
        "People",
        {makeField("Name", FieldType::Character, "Genera", 10),
         makeField("Amount", FieldType::Numeric, "Fix. 2", 8), makeField("Born", FieldType::Date, "A", 10),
         makeField("Flag", FieldType::Character, "Genera", 1)},
        {makeIndex("People", {{1, 'A'}})});
  }

  // Enters the rows in a fresh editor (as the dialog would) and presses OK.
  bool setConditions(Database& db, const std::vector<RowInput>& rows) {
    ConditionEditor editor(ws, db.databaseNumber);
    editor.clear();
    int n = 1;
    for (const RowInput& in : rows) {
      if (!editor.setLink(n, in.link)) return false;
      if (!in.field.empty()) {
        const int entry = findConditionField(editor.fieldEntries(), in.field);
        if (entry < 0 || !editor.setField(n, entry) || !editor.setOperator(n, in.op)) return false;
        if (!in.value.empty() && !editor.setValue(n, in.value)) return false;
      }
      ++n;
    }
    editor.accept();
    return true;
  }

  // The records of `db` that pass its conditions, by record number.
  std::vector<int32_t> passing(Database& db) {
    std::vector<int32_t> records;
    for (int32_t r = 1; r < db.dataFile.recordCount(); ++r)
      if (isLiveRecord(db, r) && recordPasses(ws, db.databaseNumber, r)) records.push_back(r);
    return records;
  }
};

}  // namespace qb::test
