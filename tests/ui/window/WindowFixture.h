/*
 * Builds Databases on disk, opens them in windows inside a shown frame and reads the files back to
 * check what was stored. The building and reading helpers each use a Workspace of their own, so
 * they share nothing with the window's Workspace but the files in one temporary folder. A test
 * makes its data first, opens the window next, and deletes the window and runs the pending events
 * before reading records back.
 */
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/config/ProgramSettings.h"
#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "support/TempDir.h"
#include "ui/shell/AppFrame.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/UiPrompter.h"
#include "ui/support/DesignBuilders.h"
#include "ui/support/DialogScriptTest.h"
#include "ui/window/DatabaseWindow.h"
#include "ui/window/FieldEditor.h"

namespace qb::test {

// A frame with Database windows over Databases made by the engine in a temporary folder; every
// message and question goes through the DialogRunner, so the tests answer them by script.
class WindowTest : public DialogScriptTest {
 protected:
  TempDir dir;
  // Declared before the Workspace that is constructed with it, so it is also destroyed after it.
  ui::UiPrompter prompter;
  Workspace ws{prompter};
  ProgramSettings settings;
  std::unique_ptr<ui::AppFrame> frame;

  void SetUp() override {
    DialogScriptTest::SetUp();
    frame = std::make_unique<ui::AppFrame>();
    frame->resize(1000, 760);
    frame->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The frame goes first, while the Workspace and the settings that its windows were given still
    // exist; as members they live until the fixture itself is destroyed.
    frame.reset();
    DialogScriptTest::TearDown();
  }

  std::string folder() const { return dir.path().string() + "/"; }

  // Writes a design and adds `records` (values of the first fields; the rest empty).
  void makeDatabase(const std::string& name, const std::vector<FieldDef>& fields,
                    const std::vector<IndexDef>& indexes,
                    const std::vector<std::vector<std::string>>& records,
                    const std::vector<LinkDef>& links = {}, bool withForm = false) {
    // A separate Workspace keeps the Database numbers of ws untouched, so the first window a test
    // opens gets the first number there.
    SilentPrompter quiet;
    Workspace maker(quiet);
    {
      auto db = constructDatabase(maker, folder(), name, 0, 1);
      db->fields = fields;
      db->indexes = indexes;
      db->links = links;
      if (withForm) {
        for (int f = 1; f <= static_cast<int>(fields.size()); ++f) {
          // The second number is 2 * f, which gives 2, 4 and 6 for three fields. The form field
          // also names its Database field by a number counted from 1.
          db->formLabels.push_back(
              {4, static_cast<uint8_t>(2 * f), fields[static_cast<size_t>(f - 1)].name + ":"});
          db->formFields.push_back({18, static_cast<uint8_t>(2 * f), static_cast<uint8_t>(f)});
        }
      }
      // A failed ASSERT leaves only this helper, and the test goes on without its Database.
      ASSERT_TRUE(writeDesign(*db));
    }
    ASSERT_TRUE(openDatabase(maker, folder(), name, 1, OpenFailure::Quiet).ok());
    Database& db = *maker.database(maker.activeDatabase);
    for (const auto& values : records) {
      for (int f = 1; f <= db.fieldCount(); ++f) {
        FieldValue v = emptyValue(db.field(f));
        if (static_cast<size_t>(f) <= values.size() && db.field(f).type != FieldType::Extended) {
          const std::string& given = values[static_cast<size_t>(f - 1)];
          // Overwrites the front of the empty value and keeps its length: "Pen" in a field of 10
          // leaves the other 7 characters as they were, and a longer text is cut to the width.
          v.replace(0, std::min(given.size(), v.size()), given.substr(0, v.size()));
        }
        db.editValues[static_cast<size_t>(f - 1)] = v;
      }
      // Starts at 0 for each row, so no number of an earlier record is handed in and every row
      // becomes a new record.
      int32_t record = 0;
      ASSERT_TRUE(writeRecord(db, record, true).written);
    }
    // Closed here so that the test can open the same files through its own Workspace.
    ASSERT_TRUE(closeDatabase(maker, db.databaseNumber));
  }

  // Cards (Name, City, Born) indexed by Name, with `count` records "Name01" …
  void makeCards(int count, bool withForm = false) {
    std::vector<std::vector<std::string>> records;
    // Two digits keep name order equal to number order up to 99. The city repeats every 7 records:
    // Name01 and Name08 get City1, Name07 gets City0.
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Name%02d", i);
      records.push_back({name, "City" + std::to_string(i % 7)});
    }
    makeDatabase("Cards",
                 {field("Name", FieldType::Character, "G", 12), field("City", FieldType::Character, "C", 10),
                  field("Born", FieldType::Date, "A", 10)},
                 {indexOn("Byname", 1)}, records, {}, withForm);
  }

  // Opens a window on `name` in the frame, laid out and painted once.
  ui::DatabaseWindow* openWindow(const std::string& name, const WindowState& state = {}) {
    auto* w =
        new ui::DatabaseWindow(*frame, ws, settings, QString::fromStdString(name), folder(), name, state);
    if (!w->opened()) {
      // The window has not been added to the frame yet, so it is deleted here; callers check for
      // null.
      delete w;
      return nullptr;
    }
    QMdiSubWindow* sub = frame->addChild(w, QString::fromStdString(name));
    w->showAsSubWindow(sub);
    // The fixed size gives every test the same starting geometry, whatever size a saved state asks
    // for.
    sub->resize(700, 420);
    settle();
    w->grab();
    return w;
  }

  // Handling events can post new ones, so it runs three rounds. Deferred deletes are sent
  // explicitly because processEvents alone does not deliver them when called outside an event
  // loop.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // The first field of every record in index order, read by a fresh Workspace from the files.
  std::vector<std::string> storedNames(const std::string& name, int fieldNumber = 1) {
    SilentPrompter quiet;
    Workspace reader(quiet);
    std::vector<std::string> names;
    // The marker entry makes a comparison fail with a readable reason and keeps a failed open
    // apart from an empty Database.
    if (!openDatabase(reader, folder(), name, 1, OpenFailure::Quiet, Access::Read).ok())
      return {"<not opened>"};
    Database& db = *reader.database(reader.activeDatabase);
    // The loop also runs when stepFirst returns false but a current record is set. With no current
    // record, 0, the list stays empty.
    if (stepFirst(db) || db.currentRecord != 0) {
      do {
        loadRecord(db, db.currentRecord);
        // Works on a copy, so removing the padding leaves the loaded record as it is. Field
        // numbers count from 1, the values from 0.
        std::string v = db.currentValues[static_cast<size_t>(fieldNumber - 1)];
        while (!v.empty() && v.back() == ' ') v.pop_back();
        names.push_back(v);
      } while (stepNext(db));
    }
    closeDatabase(reader, db.databaseNumber);
    return names;
  }
};

}  // namespace qb::test
