/*
 * Drives the open-file dialog, and the rename, copy and delete commands behind its buttons,
 * against real database files in a temporary folder. The fixture writes a small database, closes
 * it and makes its folder the current one, since the tests type bare file names. Answers are
 * queued before the dialog runs and are used in that order: the first script works the file
 * dialog, and the later ones answer the boxes that its clicks open. The files on disk are checked
 * once the dialog has returned.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "core/database/DatabaseFixture.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/OpenFileDialog.h"
#include "ui/shell/Screenshot.h"
#include "ui/shell/UiPrompter.h"
#include "ui/support/DialogScriptTest.h"
#include "ui/window/FileCommands.h"

namespace qb::test {
namespace {

using ui::DialogRunner;
using ui::OpenFileDialog;

QStringList filesListed(QDialog* d) {
  QStringList names;
  auto* list = d->findChild<QListWidget*>("id102");
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  return names;
}

// The edit is cleared first because keyClicks adds to the text already there.
void typeName(QDialog* d, const QString& text) {
  auto* edit = d->findChild<QLineEdit*>("id100");
  edit->clear();
  QTest::keyClicks(edit, text);
}

// The click is handled before mouseClick returns, including any dialog it opens, so the caller can
// read the refreshed list straight away.
void click(QDialog* d, const char* id) { QTest::mouseClick(d->findChild<QPushButton*>(id), Qt::LeftButton); }

// Cards with two records in a temporary folder that is the current folder; the program's
// Workspace answers through the message boxes, and the file commands serve every file dialog.
class FileCommandsTest : public DialogScriptTest {
 protected:
  DatabaseFixture fx;
  ui::UiPrompter prompter;
  // Built from prompter, as commands is from ws, so these members must stay in this order.
  Workspace ws{prompter};
  ui::FileCommands commands{ws};
  QString saved;

  void SetUp() override {
    DialogScriptTest::SetUp();
    ASSERT_TRUE(fx.makeDesign("Cards",
                              {makeField("Name", FieldType::Character, "Genera", 12),
                               makeField("City", FieldType::Character, "Genera", 10)},
                              {makeIndex("Cards", {{1, 'A'}}), makeIndex("Bycity", {{2, 'A'}})}));
    Database* db = fx.open("Cards");
    ASSERT_NE(db, nullptr);
    fx.add(*db, {"Smith", "Leeds"});
    fx.add(*db, {"Adams", "York"});
    // Closed so that the fixture's own workspace has no hold on the files that the commands
    // rename, copy and delete.
    ASSERT_TRUE(closeDatabase(fx.ws, db->databaseNumber));
    saved = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(fx.folder()));
  }
  void TearDown() override {
    // The current folder belongs to the whole process, so later tests would otherwise start in
    // this one.
    QDir::setCurrent(saved);
    DialogScriptTest::TearDown();
  }

  // Gives nullopt when the dialog is rejected, which is how the file dialog's script ends in each
  // test here.
  std::optional<QString> runDialog(const QString& pattern) {
    return OpenFileDialog::choose(nullptr, "", pattern, true, AccessLevel::Design);
  }
  bool exists(const char* name) const { return std::filesystem::exists(fx.dir.file(name)); }
};

TEST_F(FileCommandsTest, RenameAsksForTheNewNameAndListsTheFolderAgain) {
  DialogRunner::scriptNext([](QDialog* d) {
    typeName(d, "cards.dsn");
    click(d, "id322");
    // The click has already run the INPUT script below, so the list shows the new name. The
    // pattern *.DSN matches lower-case names and keeps the data and index files out.
    EXPECT_EQ(filesListed(d), QStringList{"members.dsn"});
    return QDialog::Rejected;
  });
  DialogRunner::scriptNext([](QDialog* input) {
    EXPECT_EQ(input->objectName(), "INPUT");
    EXPECT_TRUE(input->windowTitle().endsWith("/cards.dsn")) << input->windowTitle().toStdString();
    EXPECT_EQ(input->findChild<QLabel*>("id100")->text(), "New Database name:");
    auto* edit = input->findChild<QLineEdit*>("id101");
    EXPECT_EQ(edit->text(), "cards");
    // The extension is left off here, as in the name offered, and the file still becomes
    // members.dsn.
    edit->setText("members");
    click(input, "id1");
    return QDialog::Accepted;
  });
  EXPECT_EQ(runDialog("*.DSN"), std::nullopt);
  // The files named after the database follow its new name, while bycity.ndx, named after its
  // index, stays.
  EXPECT_TRUE(exists("members.dta"));
  EXPECT_TRUE(exists("members.ndx"));
  EXPECT_TRUE(exists("bycity.ndx"));
  EXPECT_FALSE(exists("cards.dsn"));
}

TEST_F(FileCommandsTest, CopyOfADatabaseRunsTheCopyDialog) {
  DialogRunner::scriptNext([](QDialog* d) {
    typeName(d, "cards.dsn");
    click(d, "id324");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(filesListed(d), (QStringList{"backup.dsn", "cards.dsn"}));
    saveScreenshot(d, "files-open-file-after-copy");
    return QDialog::Rejected;
  });
  DialogRunner::scriptNext([](QDialog* copy) {
    EXPECT_EQ(copy->objectName(), "COPYDSN");
    auto* name = copy->findChild<QLineEdit*>("id101");
    EXPECT_TRUE(name->text().endsWith("/cards")) << name->text().toStdString();
    name->setText("backup");
    copy->findChild<QRadioButton*>("id103")->click();
    saveScreenshot(copy, "files-copydsn");
    click(copy, "id1");
    return QDialog::Accepted;
  });
  EXPECT_EQ(runDialog("*.DSN"), std::nullopt);
  EXPECT_TRUE(exists("backup.dta"));
  Database* copy = fx.open("Backup");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(DatabaseFixture::order(*copy).size(), 2u);
  ASSERT_EQ(copy->indexCount(), 1);  // every index file name was taken in this folder
  EXPECT_EQ(copy->index(1).name, "Backup");
}

TEST_F(FileCommandsTest, DeleteAsksAndAPartOfADatabaseIsRefused) {
  DialogRunner::scriptNext([](QDialog* d) {
    // cards.ndx belongs to a database, so it is refused with a message; cards.dsn may go, but only
    // after a question. The two answers queued below match these clicks in order.
    typeName(d, "cards.ndx");
    click(d, "id323");
    typeName(d, "cards.dsn");
    click(d, "id323");
    // The pattern is *.*, so an empty list means that the data and both index files went with the
    // design.
    EXPECT_TRUE(filesListed(d).isEmpty()) << filesListed(d).join(' ').toStdString();
    return QDialog::Rejected;
  });
  DialogRunner::scriptNext(QMessageBox::Ok);   // Unable to delete this File.
  DialogRunner::scriptNext(QMessageBox::Yes);  // ... Delete anyway?
  EXPECT_EQ(runDialog("*.*"), std::nullopt);
  const QStringList shown = DialogRunner::shownTexts();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], "Unable to delete this File.");
  EXPECT_EQ(shown[1],
            "If cards.dsn is deleted, all data in this Database will be destroyed.  Delete anyway?");
  EXPECT_FALSE(exists("cards.dta"));
}

}  // namespace
}  // namespace qb::test
