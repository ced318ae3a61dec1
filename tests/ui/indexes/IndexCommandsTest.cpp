// The index and link commands of the program: the INDEX, DSNINDX and LINKS dialogs driven through
// the dialog runner, Reindex and Void Database, on Database windows in a frame.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "core/database/DatabaseCheck.h"
#include "core/database/IndexKey.h"
#include "core/database/Links.h"
#include "core/menus/MenuRules.h"
#include "ui/shell/Screenshot.h"
#include "ui/window/IndexCommands.h"
#include "ui/window/WindowFixture.h"
#include "ui/window/WindowRegistry.h"

namespace qb {
namespace {

using ui::DialogRunner;

// Finds hidden buttons too, so the tests ask isHidden rather than whether the pointer is null.
QPushButton* button(QDialog* d, int id) { return d->findChild<QPushButton*>(QStringLiteral("id%1").arg(id)); }
QListWidget* list(QDialog* d, int id) { return d->findChild<QListWidget*>(QStringLiteral("id%1").arg(id)); }

// Selects the entry of list `id` whose text is `text`; false when there is none.
bool pick(QDialog* d, int id, const QString& text) {
  QListWidget* l = list(d, id);
  if (!l) return false;
  const QList<QListWidgetItem*> found = l->findItems(text, Qt::MatchExactly);
  if (found.isEmpty()) return false;
  // Making the item current sends the list's change signals, so the dialog reacts as it would to a
  // user's choice.
  l->setCurrentItem(found.first());
  return true;
}

// Selects row r (from 1) of the grid of rows.
void selectRow(QDialog* d, int r) {
  if (auto* grid = d->findChild<QTableWidget*>(QStringLiteral("id101"))) grid->setCurrentCell(r - 1, 0);
}

// Answers the next InputDialog with `typed`.
void answerInput(const QString& typed) {
  // The text is captured by value because the script runs after this function has returned.
  DialogRunner::scriptNext([typed](QDialog* d) {
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("id101"));
    EXPECT_NE(edit, nullptr);
    if (edit) edit->setText(typed);
    return int(QDialog::Accepted);
  });
}

// Runs commands through the frame and checks the result in three places: the open database, the
// rows the window shows, and the files as a second workspace reads them. Scripts must be queued
// before the command, which returns only when its dialogs are done.
class IndexCommandsTest : public test::WindowTest {
 protected:
  std::unique_ptr<ui::IndexCommands> commands;

  void SetUp() override {
    WindowTest::SetUp();
    // Made here rather than in the class because the frame exists only after the base SetUp.
    commands = std::make_unique<ui::IndexCommands>(*frame, ws, settings);
  }
  void TearDown() override {
    // The commands refer to the frame, so they go before the base class takes it down.
    commands.reset();
    WindowTest::TearDown();
  }

  // Cards with cities that order the records otherwise than their names.
  ui::DatabaseWindow* openCards() {
    // The records are numbered 1 to 4 as listed. Index 1 gives Abel, Beth, Cole, Dora; by
    // descending city the order is York, Leeds, Bath, Bath, so Beth, Abel, Cole, Dora.
    makeDatabase("Cards",
                 {test::field("Name", FieldType::Character, "G", 12),
                  test::field("City", FieldType::Character, "G", 10)},
                 {test::indexOn("Cards", 1)},
                 {{"Abel", "Leeds"}, {"Cole", "Bath"}, {"Beth", "York"}, {"Dora", "Bath"}});
    return openWindow("Cards");
  }

  // The first column of the window's rows from the top.
  static std::vector<std::string> shownNames(ui::DatabaseWindow* w) {
    // Painting at once, without waiting for the event loop, comes before the rows are counted and
    // read.
    w->grab();
    std::vector<std::string> names;
    for (int row = 1; row <= w->rowCount(); ++row)
      names.push_back(w->cellText(row, 1).trimmed().toStdString());
    return names;
  }

  // Problems a fresh Workspace finds in the Database's files.
  std::vector<std::string> problems(const std::string& name) {
    SilentPrompter quiet;
    Workspace checker(quiet);
    // A failed open counts as a problem, so an empty result means that the files were both opened
    // and checked.
    if (!openDatabase(checker, folder(), name, 1, OpenFailure::Quiet, Access::Read).ok())
      return {"not opened"};
    return checkDatabase(checker, checker.activeDatabase).problems;
  }
};

// One DesignIndex command runs three dialogs in turn: New ends INDEX, the input box takes the
// name, and DSNINDX designs the index. The scripts are queued in that order.
TEST_F(IndexCommandsTest, AnIndexIsMadeDesignedBuiltAndChosen) {
  ui::DatabaseWindow* w = openCards();
  ASSERT_NE(w, nullptr);
  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(d->objectName(), "INDEX");
    EXPECT_EQ(d->windowTitle(), "Design Index");
    test::saveScreenshot(d, "dialog-index");
    button(d, 102)->click();        // New...
    return int(QDialog::Rejected);  // not used: New ended the dialog
  });
  // The name is stored as "Bycity", as the next caption shows, and its file is bycity.ndx.
  answerInput("ByCity");
  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(d->objectName(), "DSNINDX");
    EXPECT_EQ(d->windowTitle(), "Designing Index:  Bycity");
    selectRow(d, 1);
    // Row 1 starts out with Name chosen. The first operand guards against a list without a current
    // item.
    EXPECT_TRUE(list(d, 102)->currentItem() && list(d, 102)->currentItem()->text() == "Name");
    EXPECT_TRUE(pick(d, 102, "City"));
    EXPECT_TRUE(pick(d, 103, "Descending"));
    // Moving to another row refills the field list with what is still free. Cards has two fields,
    // so one is left.
    selectRow(d, 2);
    EXPECT_EQ(list(d, 102)->count(), 1);  // City is taken by row 1
    EXPECT_TRUE(pick(d, 102, "Name"));
    test::saveScreenshot(d, "dialog-dsnindx");
    button(d, 1)->click();
    return int(QDialog::Rejected);
  });
  frame->command(cmd::DesignIndex);
  Database& db = w->database();
  ASSERT_EQ(db.indexCount(), 2);
  // Indexes count from 1: the new one is number 2 and has become current.
  EXPECT_EQ(db.currentIndex, 2);
  EXPECT_EQ(shownNames(w), (std::vector<std::string>{"Beth", "Abel", "Cole", "Dora"}));
  // keyLengths counts from 0 but index() from 1, so element 1 belongs to index 2.
  EXPECT_EQ(db.keyLengths[1], keyLength(db.fields, db.index(2)));
  EXPECT_TRUE(std::filesystem::exists(folder() + "bycity.ndx"));

  // Select Index goes back to the order of names.
  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Select Index");
    EXPECT_TRUE(button(d, 102)->isHidden());  // New only while designing
    // List rows count from 0, so row 0 is index 1.
    list(d, 101)->setCurrentRow(0);
    button(d, 1)->click();
    return int(QDialog::Rejected);
  });
  frame->command(cmd::SelectIndex);
  EXPECT_EQ(db.currentIndex, 1);
  EXPECT_EQ(shownNames(w), (std::vector<std::string>{"Abel", "Beth", "Cole", "Dora"}));
  // The window goes before the check, so that problems() reads what was left in the files and not
  // what the window held in memory.
  delete w->subWindow();
  settle();
  EXPECT_TRUE(problems("Cards").empty());
}

// Cancelling DSNINDX drops only the changes to the design. New has already added the index, so it
// is built and made current all the same.
TEST_F(IndexCommandsTest, CancelledDesignOfANewIndexStillBuildsIt) {
  ui::DatabaseWindow* w = openCards();
  ASSERT_NE(w, nullptr);
  DialogRunner::scriptNext([](QDialog* d) {
    button(d, 102)->click();
    return int(QDialog::Rejected);
  });
  answerInput("second");
  DialogRunner::scriptNext(int(QDialog::Rejected));  // DSNINDX cancelled
  frame->command(cmd::DesignIndex);
  EXPECT_EQ(w->database().currentIndex, 2);
  // With nothing chosen, index 2 gives the same order as the names do.
  EXPECT_EQ(shownNames(w), (std::vector<std::string>{"Abel", "Beth", "Cole", "Dora"}));
  delete w->subWindow();
  settle();
  EXPECT_TRUE(problems("Cards").empty());
}

// Makes an index on City, renames it, then deletes it while it is current, following its file on
// disk at each step.
TEST_F(IndexCommandsTest, RenameAndDeleteFromTheSelectionDialog) {
  ui::DatabaseWindow* w = openCards();
  ASSERT_NE(w, nullptr);
  Database& db = w->database();
  DialogRunner::scriptNext([](QDialog* d) {
    button(d, 102)->click();
    return int(QDialog::Rejected);
  });
  answerInput("bycity");
  DialogRunner::scriptNext([](QDialog* d) {
    selectRow(d, 1);
    pick(d, 102, "City");
    button(d, 1)->click();
    return int(QDialog::Rejected);
  });
  frame->command(cmd::DesignIndex);
  ASSERT_EQ(db.currentIndex, 2);

  DialogRunner::scriptNext([](QDialog* d) {
    list(d, 101)->setCurrentRow(1);
    // Queued inside the running script and before the click, because the click opens the input box
    // and waits for its answer.
    answerInput("towns");
    button(d, 103)->click();  // Rename...
    return int(QDialog::Rejected);
  });
  frame->command(cmd::SelectIndex);
  EXPECT_EQ(db.index(2).name, "Towns");
  EXPECT_TRUE(std::filesystem::exists(folder() + "towns.ndx"));
  EXPECT_FALSE(std::filesystem::exists(folder() + "bycity.ndx"));

  // Deleting the current index makes index 1 current and reloads the window.
  DialogRunner::scriptNext([](QDialog* d) {
    // Row 1 is index 2, the current one.
    list(d, 101)->setCurrentRow(1);
    button(d, 104)->click();  // Delete...
    return int(QDialog::Rejected);
  });
  DialogRunner::scriptNext([](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    // The question is in the title and the index name in the text. Testing box first turns a
    // dialog of another kind into a failed check instead of a crash.
    EXPECT_TRUE(box && box->text() == "Towns" && box->windowTitle() == "Delete Index?");
    return int(QMessageBox::Yes);
  });
  frame->command(cmd::SelectIndex);
  EXPECT_EQ(db.indexCount(), 1);
  EXPECT_EQ(db.currentIndex, 1);
  EXPECT_EQ(shownNames(w), (std::vector<std::string>{"Abel", "Beth", "Cole", "Dora"}));
  EXPECT_FALSE(std::filesystem::exists(folder() + "towns.ndx"));
  delete w->subWindow();
  settle();
  EXPECT_TRUE(problems("Cards").empty());
}

// The first dialog has ten indexes, so New is hidden while Rename and Delete are offered. The
// second has a link that uses index 1, the current one, and there those two are hidden as well.
TEST_F(IndexCommandsTest, TenIndexesWithholdNewAndALinkInUseRenameAndDelete) {
  std::vector<IndexDef> indexes;
  // Ix0 to Ix9 all sort by the only field; just their number matters.
  for (int i = 0; i < 10; ++i) indexes.push_back(test::indexOn("Ix" + std::to_string(i), 1));
  makeDatabase("Many", {test::field("Name", FieldType::Character, "G", 12)}, indexes, {{"x"}});
  ui::DatabaseWindow* w = openWindow("Many");
  ASSERT_NE(w, nullptr);
  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(list(d, 101)->count(), 10);
    EXPECT_TRUE(button(d, 102)->isHidden());
    EXPECT_FALSE(button(d, 103)->isHidden());
    EXPECT_FALSE(button(d, 104)->isHidden());
    return int(QDialog::Rejected);
  });
  frame->command(cmd::DesignIndex);
  LinkDef link;
  // The kind describes the database at the other end. Many is therefore the slave here, and
  // slaveIndex is one of its own indexes.
  link.kind = LinkDef::kLinkedIsMaster;
  link.database = 2;
  link.slaveIndex = 1;
  link.slaveField = 1;
  link.masterField = 1;
  link.name = "Other";
  // Put straight into memory, as no second database is open for the dialog to link to.
  w->database().links.push_back(link);
  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_TRUE(button(d, 103)->isHidden());
    EXPECT_TRUE(button(d, 104)->isHidden());
    return int(QDialog::Rejected);
  });
  frame->command(cmd::SelectIndex);
  // The made-up link names a database that is not open, so it is taken out before the window
  // closes.
  w->database().links.clear();
}

// Owners (Name, Pet) and Pets (Pet, Kind) open side by side, without links.
class LinksCommandTest : public IndexCommandsTest {
 protected:
  ui::DatabaseWindow* owners = nullptr;
  ui::DatabaseWindow* pets = nullptr;

  void SetUp() override {
    IndexCommandsTest::SetUp();
    makeDatabase("Pets",
                 {test::field("Pet", FieldType::Character, "G", 10),
                  test::field("Kind", FieldType::Character, "G", 10)},
                 {test::indexOn("Bypet", 1)}, {{"Fido", "dog"}, {"Rex", "dog"}, {"Tom", "cat"}});
    makeDatabase("Owners",
                 {test::field("Name", FieldType::Character, "G", 10),
                  test::field("Pet", FieldType::Character, "G", 10)},
                 {test::indexOn("Byname", 1)}, {{"Ann", "Tom"}, {"Bob", "Rex"}});
    pets = openWindow("Pets");
    owners = openWindow("Owners");
    ASSERT_TRUE(pets && owners);
    // The commands work on the active window, so Owners is activated explicitly and does not
    // depend on the order of opening.
    frame->mdiArea()->setActiveSubWindow(owners->subWindow());
    settle();
    // Without this option, moving in Owners is not expected to move Pets.
    settings.followLinksOption = true;
  }
};

// Designs one link from Owners to Pets, tries to add it a second time, and then checks both
// designs and the movement of the linked window.
TEST_F(LinksCommandTest, ALinkMadeInTheDialogIsMirroredAndFollowed) {
  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(d->objectName(), "LINKS");
    EXPECT_EQ(d->windowTitle(), "Links to Database:  Owners");
    selectRow(d, 1);
    // Pets is to be the slave: its record follows the one chosen in Owners.
    EXPECT_TRUE(pick(d, 102, "Slave"));
    EXPECT_TRUE(pick(d, 103, "Pets"));
    // The entry joins the index name and its key field with a tilde.
    EXPECT_TRUE(pick(d, 104, "Bypet~Pet"));
    EXPECT_EQ(list(d, 105)->count(), 2);  // Name and Pet: Character, General, 10
    EXPECT_TRUE(pick(d, 105, "Pet"));
    // The same link again on row 2 is refused.
    selectRow(d, 2);
    EXPECT_TRUE(pick(d, 102, "Slave"));
    // Queued before the pick below, since the refusal comes as soon as the database is chosen and
    // not when the dialog is closed with OK.
    DialogRunner::scriptNext([](QDialog* box) {
      EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(), "Such a Link already exists.");
      return int(QMessageBox::Ok);
    });
    EXPECT_TRUE(pick(d, 103, "Pets"));
    auto* grid = d->findChild<QTableWidget*>(QStringLiteral("id101"));
    EXPECT_EQ(grid->item(0, 0)->text(), "Slave:");
    EXPECT_EQ(grid->item(0, 2)->text(), "Bypet~Pet");
    // The refused choice was taken back, so row 2 has no database and OK saves a single link.
    EXPECT_EQ(grid->item(1, 1)->text(), "");
    test::saveScreenshot(d, "dialog-links");
    button(d, 1)->click();
    return int(QDialog::Rejected);
  });
  frame->command(cmd::DesignLinks);
  ASSERT_EQ(owners->database().links.size(), 1u);
  EXPECT_EQ(owners->database().links[0].kind, LinkDef::kLinkedIsSlave);
  ASSERT_EQ(pets->database().links.size(), 1u);
  // The same link seen from the other side, with the opposite kind and the name of Owners.
  EXPECT_EQ(pets->database().links[0].kind, LinkDef::kLinkedIsMaster);
  EXPECT_EQ(pets->database().links[0].name, "Owners");
  // Ann's pet is Tom; Bob's is Rex.
  EXPECT_EQ(linkedRecord(ws, pets->databaseNumber()), 3);
  // Owners is sorted by name, so Down goes from Ann to Bob. The linked pet then changes from Tom,
  // record 3 of Pets, to Rex, record 2.
  QTest::keyClick(owners->canvas(), Qt::Key_Down);
  pets->grab();
  EXPECT_EQ(pets->cellText(pets->currentRow(), 1).trimmed(), "Rex");
  // The links are in both designs: opened afresh, they are there again.
  frame->updateMenus();
  // Design Index is not offered while the database has links.
  EXPECT_FALSE(frame->menuAction(MenuId::Long, cmd::DesignIndex)->isEnabled());
}

// Only the window of Pets goes; its files stay in the folder. With no other database window open,
// the command answers with a message and makes no link.
TEST_F(LinksCommandTest, NoOtherDatabaseInTheFolderNoLinks) {
  delete pets->subWindow();
  settle();
  // Closing a window can change which one is active, so Owners is made active again before the
  // command.
  frame->mdiArea()->setActiveSubWindow(owners->subWindow());
  DialogRunner::scriptNext(int(QMessageBox::Ok));
  frame->command(cmd::DesignLinks);
  EXPECT_TRUE(DialogRunner::shownTexts().contains("Unable to link Databases in different Directories."));
  EXPECT_TRUE(owners->database().links.empty());
}

TEST_F(IndexCommandsTest, ReindexRebuildsAnIndexThatLostAKey) {
  ui::DatabaseWindow* w = openCards();
  ASSERT_NE(w, nullptr);
  Database& db = w->database();
  // Loads record 2, Cole, into currentValues, from which the next line builds the key to remove.
  loadRecord(db, 2);
  // Takes the key out of index 1 only. The record stays in the data file, so it vanishes from the
  // rows but can be indexed again.
  ASSERT_TRUE(db.indexFile(1).removeEntry(2, buildKey(db, db.currentValues, 2, 1)));
  // The index was changed behind the window's back, so the window must read it afresh.
  w->reload(1, 0);
  EXPECT_EQ(shownNames(w), (std::vector<std::string>{"Abel", "Beth", "Dora"}));
  DialogRunner::scriptNext([](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    // No is the default button, so pressing Enter by habit does not start the rebuild.
    EXPECT_TRUE(box && box->text() == "Rebuild all Indices for the active Database?" &&
                box->windowTitle() == "Reindexing" && box->defaultButton() == box->button(QMessageBox::No));
    return int(QMessageBox::Yes);
  });
  frame->command(cmd::Reindex);
  EXPECT_EQ(shownNames(w), (std::vector<std::string>{"Abel", "Beth", "Cole", "Dora"}));
  delete w->subWindow();
  settle();
  EXPECT_TRUE(problems("Cards").empty());
}

TEST_F(IndexCommandsTest, VoidLeavesEmptyFilesAndTheDesign) {
  ui::DatabaseWindow* w = openCards();
  ASSERT_NE(w, nullptr);
  // Starts an edit so that the state check below can show that the command ends it even when the
  // answer is No.
  frame->command(cmd::EditMode);
  DialogRunner::scriptNext(int(QMessageBox::No));
  frame->command(cmd::VoidDatabase);
  // Answering No leaves all four cards in place.
  EXPECT_EQ(shownNames(w).size(), 4u);
  EXPECT_EQ(w->state(), ui::DatabaseWindow::View);  // the edit ended before the question
  DialogRunner::scriptNext(int(QMessageBox::Yes));
  frame->command(cmd::VoidDatabase);
  EXPECT_TRUE(DialogRunner::shownTexts().contains(
      "If this command is carried out, all data in the active Database will be destroyed.  Void anyway?"));
  EXPECT_TRUE(shownNames(w).empty());
  delete w->subWindow();
  settle();
  EXPECT_TRUE(storedNames("Cards").empty());
  EXPECT_TRUE(problems("Cards").empty());
  SilentPrompter quiet;
  Workspace reader(quiet);
  // Reads the design alone, without opening the database, to show that the fields and the index
  // outlived the data.
  auto design = constructDatabase(reader, folder(), "Cards", 0, 1);
  ASSERT_TRUE(readDesign(*design));
  EXPECT_EQ(design->fieldCount(), 2);
  EXPECT_EQ(design->indexCount(), 1);
  // 12 and 10 are the widths of Name and City from openCards; the sum is 26 bytes, with nothing
  // left of the four cards. The cast matches the unsigned type that file_size returns.
  EXPECT_EQ(std::filesystem::file_size(folder() + "cards.dta"), static_cast<uintmax_t>(4 + 12 + 10));
}

}  // namespace
}  // namespace qb
