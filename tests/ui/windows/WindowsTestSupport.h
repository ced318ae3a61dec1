#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <string>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "support/ScriptedPrompter.h"
#include "ui/shell/AppFrame.h"
#include "ui/support/DesignBuilders.h"

namespace qb::test {

// A link of `master` field to `slave` through the slave's index `slaveIndex` on `slaveField`.
inline LinkDef linkTo(const std::string& slave, int slaveIndex, int slaveField, int masterField) {
  LinkDef link;
  link.kind = LinkDef::kLinkedIsSlave;
  link.database = 1;  // from an earlier session: opening finds it again by name
  link.slaveIndex = static_cast<uint8_t>(slaveIndex);
  link.slaveField = static_cast<uint8_t>(slaveField);
  link.masterField = static_cast<uint8_t>(masterField);
  link.name = slave;
  return link;
}

// Writes a Database design (and, opening it once, its empty files) in `folder` with records of
// the given first-field values, as the design dialog and data entry would.
inline void makeDatabase(const std::string& folder, const std::string& name,
                         const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes,
                         const std::vector<LinkDef>& links = {},
                         const std::vector<std::vector<std::string>>& records = {}) {
  ScriptedPrompter quiet;
  Workspace ws(quiet);
  auto design = constructDatabase(ws, folder, name, 0, 1);
  design->fields = fields;
  design->indexes = indexes;
  design->links = links;
  ASSERT_TRUE(writeDesign(*design));
  ASSERT_TRUE(openDatabase(ws, folder, name, 1, OpenFailure::Quiet).ok());
  Database& db = *ws.database(ws.activeDatabase);
  for (const auto& values : records) {
    for (int f = 1; f <= db.fieldCount(); ++f) {
      FieldValue v = emptyValue(db.field(f));
      const std::string given =
          static_cast<size_t>(f) <= values.size() ? values[static_cast<size_t>(f - 1)] : "";
      v.replace(0, std::min(given.size(), v.size()), given.substr(0, v.size()));
      db.editValues[static_cast<size_t>(f - 1)] = v;
    }
    int32_t record = 0;
    ASSERT_TRUE(writeRecord(db, record, true).written);
  }
  ASSERT_TRUE(closeDatabase(ws, db.databaseNumber));
}

// Lets the frame finish what it queued (deferred deletes of closed windows, menu updates).
inline void settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(5);
  }
}

inline QStringList captions(ui::AppFrame& frame) {
  QStringList all;
  for (QMdiSubWindow* w : frame.mdiArea()->subWindowList(QMdiArea::CreationOrder)) all << w->windowTitle();
  return all;
}

inline int openSlots(Workspace& ws) {
  int count = 0;
  for (int n = 1; n <= Workspace::kMaxOpen; ++n)
    if (ws.database(n)) ++count;
  return count;
}

}  // namespace qb::test
