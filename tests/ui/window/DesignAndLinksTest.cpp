// Table design, links between windows and the lookup in a slave Database's window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QTest>

#include "core/browse/TableColumns.h"
#include "core/database/Links.h"
#include "core/menus/MenuRules.h"
#include "ui/shell/Screenshot.h"
#include "ui/window/FieldsDialog.h"
#include "ui/window/WindowFixture.h"
#include "ui/window/WindowRegistry.h"

namespace qb {
namespace {

using test::WindowTest;
using ui::DialogRunner;

// Answers the width prompt with `typed`, remembering its caption and prompt.
void answerWidth(const QString& typed, QString* prompt = nullptr) {
  // Queues the answer, so it must be called before the command that opens the prompt. The lambda
  // writes through `prompt` when the dialog runs; the string must still exist then, and it stays
  // as it was if no label matches.
  DialogRunner::scriptNext([typed, prompt](QDialog* d) {
    if (prompt) {
      for (QLabel* label : d->findChildren<QLabel*>()) {
        if (label->text().startsWith("New Column")) *prompt = label->text();
      }
    }
    auto* edit = d->findChild<QLineEdit*>("id101");
    EXPECT_NE(edit, nullptr);
    if (edit) {
      // Typing then replaces the width already shown instead of adding digits to it.
      edit->selectAll();
      QTest::keyClicks(edit, typed);
    }
    return int(QDialog::Accepted);
  });
}

TEST_F(WindowTest, TableDesignDeletesDownToOneAndBringsWidthsIntoRange) {
  makeCards(3);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::DesignTable);
  EXPECT_EQ(w->state(), ui::DatabaseWindow::TableDesign);
  EXPECT_EQ(frame->mode(), ProgramMode::TableDesign);
  EXPECT_EQ(frame->currentMenu(), MenuId::Table);
  EXPECT_TRUE(w->subWindow()->isMaximized());
  test::saveScreenshot(frame.get(), "window-table-design");

  struct Case {
    QString typed;
    int width;
  };
  // Widths outside 1 to 12 are brought to the nearer end, not refused: 0 becomes 1, 99 becomes 12,
  // and 5 stays.
  for (const Case& c : {Case{"0", 1}, Case{"99", 12}, Case{"5", 5}}) {
    QString prompt;
    answerWidth(c.typed, &prompt);
    frame->command(cmd::ColumnWidth);
    EXPECT_EQ(prompt, "New Column Width:  (1-12)");
    EXPECT_EQ(w->columns().widthOf(1), c.width) << c.typed.toStdString();
  }
  // Column 1 is current, so the first delete takes Name and the second City. Born, field 3, moves
  // up to be the one column left.
  frame->command(cmd::DeleteField);
  frame->command(cmd::DeleteField);
  EXPECT_EQ(w->columns().columnCount(), 1);
  frame->updateMenus();
  // The greyed item is one guard. The command sent directly below must also leave the last column
  // in place.
  EXPECT_FALSE(frame->menuAction(MenuId::Table, cmd::DeleteField)->isEnabled());
  frame->command(cmd::DeleteField);
  EXPECT_EQ(w->columns().columnCount(), 1);

  // Insert offers the fields that are not columns; at the last column it asks where.
  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(d->objectName(), "FIELDS");
    EXPECT_EQ(d->windowTitle(), "Insert Column");
    auto* list = d->findChild<QListWidget*>();
    EXPECT_EQ(list ? list->count() : 0, 2);
    if (list) list->setCurrentRow(1);  // City (Name and City are offered; Born is the column left)
    return int(QDialog::Accepted);
  });
  // Scripted answers are used in the order they were queued: the field list first, then the
  // question about the end of the table. Yes puts City behind Born.
  DialogRunner::scriptNext(QMessageBox::Yes);
  frame->command(cmd::InsertField);
  EXPECT_TRUE(DialogRunner::shownTexts().contains("Insert at end of Table?"));
  ASSERT_EQ(w->columns().columnCount(), 2);
  // Columns map to fields in any order: column 1 shows field 3 (Born) and column 2 shows field 2
  // (City).
  EXPECT_EQ(w->columns().fieldOf(1), 3);
  EXPECT_EQ(w->columns().fieldOf(2), 2);
  answerWidth("4");
  frame->command(cmd::ColumnWidth);  // the current column is still Born

  frame->command(cmd::TableSave);
  EXPECT_EQ(w->state(), ui::DatabaseWindow::View);
  EXPECT_EQ(frame->mode(), ProgramMode::View);
  // Deleting the sub-window destroys `w` with it. The window opened afterwards has to get its
  // columns from what was saved, so the checks below cover storage and not just memory.
  delete w->subWindow();
  settle();
  ui::DatabaseWindow* again = openWindow("Cards");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->columns().columnCount(), 2);
  EXPECT_EQ(again->columnName(1), "Born");
  EXPECT_EQ(again->columns().widthOf(1), 4);
  EXPECT_EQ(again->columnName(2), "City");
}

TEST_F(WindowTest, TableDesignAbortKeepsTheColumns) {
  makeCards(3);
  ui::DatabaseWindow* w = openWindow("Cards");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::DesignTable);
  frame->command(cmd::DeleteField);
  EXPECT_EQ(w->columns().columnCount(), 2);
  // The window's own close is refused in table design.
  w->subWindow()->close();
  settle();
  // The refused close must leave the window registered under its number; this stops the test
  // before `w` is used if it is gone.
  ASSERT_EQ(ui::windowOf(w->databaseNumber()), w);
  frame->command(cmd::TableAbort);
  EXPECT_EQ(w->columns().columnCount(), 3);
  EXPECT_EQ(w->state(), ui::DatabaseWindow::View);
}

// Owners (Name, Pet) with a link from Pet to the slave Pets (Pet, Kind) through its index on Pet.
class LinkedWindowsTest : public WindowTest {
 protected:
  // Both windows go away with their sub-windows. A test that closes the master leaves these two
  // pointers dangling and has to check the result by other means.
  ui::DatabaseWindow* owners = nullptr;
  ui::DatabaseWindow* pets = nullptr;

  void SetUp() override {
    WindowTest::SetUp();
    makeDatabase("Pets",
                 {test::field("Pet", FieldType::Character, "G", 10),
                  test::field("Kind", FieldType::Character, "G", 10)},
                 {test::indexOn("Bypet", 1)}, {{"Fido", "dog"}, {"Rex", "dog"}, {"Tom", "cat"}});
    LinkDef link;
    // The link joins field 2 of Owners to field 1 of Pets through index 1, Bypet. Bob's Pet value
    // Rex therefore leads to the Rex record in Pets.
    link.kind = LinkDef::kLinkedIsSlave;
    link.database = 1;
    link.slaveIndex = 1;
    link.slaveField = 1;
    link.masterField = 2;
    link.name = "Pets";
    makeDatabase("Owners",
                 {test::field("Name", FieldType::Character, "G", 10),
                  test::field("Pet", FieldType::Character, "G", 10)},
                 {test::indexOn("Byname", 1)}, {{"Ann", "Tom"}, {"Bob", "Rex"}}, {link});
    owners = openWindow("Owners");
    ASSERT_NE(owners, nullptr);
    // The callback opens the slave's window and reports whether that worked. `pets` is set nowhere
    // else, so the check below also proves that the link was followed.
    resolveLinks(ws, owners->databaseNumber(), [&](const std::string& directory, const std::string& name) {
      pets = openWindow(name);
      (void)directory;
      return pets != nullptr;
    });
    ASSERT_NE(pets, nullptr);
    // The slave was opened last. Making the master active again lets frame commands such as
    // EditMode reach Owners.
    frame->mdiArea()->setActiveSubWindow(owners->subWindow());
    settle();
  }
};

TEST_F(LinkedWindowsTest, TheSlaveFollowsTheMastersCurrentRecord) {
  EXPECT_EQ(ws.activeDatabase, owners->databaseNumber());
  QTest::keyClick(owners->canvas(), Qt::Key_Down);  // Bob -> Rex
  // grab() paints the slave at once, so its current row is read after a repaint without waiting
  // for a paint event.
  pets->grab();
  EXPECT_EQ(pets->cellText(pets->currentRow(), 1), "Rex");
  QTest::keyClick(owners->canvas(), Qt::Key_Up);  // Ann -> Tom
  pets->grab();
  EXPECT_EQ(pets->cellText(pets->currentRow(), 1), "Tom");
}

TEST_F(LinkedWindowsTest, LookupReturnsTheChosenValue) {
  frame->command(cmd::EditMode);
  QTest::keyClick(owners->fieldEditor(), Qt::Key_Tab);  // the Pet field, the master field
  EXPECT_EQ(owners->currentColumn(), 2);
  frame->command(cmd::LookupField);
  EXPECT_TRUE(pets->inLookup());
  EXPECT_EQ(frame->currentMenu(), MenuId::Lookup);
  // Ann's pet is Tom, so the slave starts on its third row; moving to Fido makes the returned
  // value differ from the old one.
  QTest::keyClick(pets->canvas(), Qt::Key_Up, Qt::ControlModifier);  // top of page: Fido
  test::saveScreenshot(frame.get(), "window-lookup");
  frame->command(cmd::SaveKey);  // F2 in lookup: Select
  EXPECT_FALSE(pets->inLookup());
  // Selecting only fills the editor and marks it changed. The second SaveKey, outside lookup,
  // stores the record: Ann then has Fido while Bob keeps Rex.
  EXPECT_EQ(owners->fieldEditor()->text(), "Fido");
  EXPECT_TRUE(owners->fieldEditor()->changed());
  frame->command(cmd::SaveKey);
  delete owners->subWindow();  // closes the slave too
  settle();
  EXPECT_EQ(ui::windowOf(1), nullptr);
  EXPECT_EQ(ui::windowOf(2), nullptr);
  EXPECT_EQ(frame->databaseWindowCount(), 0);
  EXPECT_EQ(storedNames("Owners", 2), (std::vector<std::string>{"Fido", "Rex"}));
}

TEST_F(LinkedWindowsTest, LookupAbortReturnsNothing) {
  frame->command(cmd::EditMode);
  QTest::keyClick(owners->fieldEditor(), Qt::Key_Tab);
  frame->command(cmd::LookupField);
  ASSERT_TRUE(pets->inLookup());
  frame->command(cmd::AbortKey);
  EXPECT_FALSE(pets->inLookup());
  // Ann's own value is still in the editor, and the changed mark stays off, so leaving the lookup
  // has not made the record look edited.
  EXPECT_EQ(owners->fieldEditor()->text(), "Tom");
  EXPECT_FALSE(owners->fieldEditor()->changed());
  frame->command(cmd::ViewMode);
}

TEST_F(LinkedWindowsTest, ClosingTheMasterClosesItsSlave) {
  // A QPointer becomes null when its object is destroyed, so it can still be tested after the
  // close, where `pets` would dangle.
  QPointer<QMdiSubWindow> slave = pets->subWindow();
  owners->subWindow()->close();
  settle();
  EXPECT_TRUE(slave.isNull());
  EXPECT_EQ(frame->databaseWindowCount(), 0);
  // Closing has to release the databases in the workspace as well as the windows, for master and
  // slave alike.
  EXPECT_EQ(ws.database(1), nullptr);
  EXPECT_EQ(ws.database(2), nullptr);
}

}  // namespace
}  // namespace qb
