// Transfer Data in the program: the TRANSFER dialog following its model's rules, and command 309
// carrying a Move, an Add in and an export through the file dialog, the conditions and the
// progress dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QMessageBox>
#include <QRadioButton>

#include "core/menus/MenuRules.h"
#include "support/TempDir.h"
#include "ui/dialogs/TransferDialog.h"
#include "ui/locate/LocateFixture.h"
#include "ui/shell/Screenshot.h"
#include "ui/window/TransferCommands.h"

namespace qb {
namespace {

using test::LocateTest;
using ui::DialogRunner;

class TransferTest : public LocateTest {
 protected:
  void SetUp() override {
    LocateTest::SetUp();
    m_previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder()));  // where the file dialog starts
  }
  void TearDown() override {
    QDir::setCurrent(m_previous);
    LocateTest::TearDown();
  }

  static QRadioButton* radio(QDialog* d, int id) { return control<QRadioButton>(d, id); }

  // Answers the transfer dialog: clicks the controls `ids` in turn, then OK.
  static void answerTransfer(std::vector<int> ids) {
    DialogRunner::scriptNext([ids](QDialog* d) {
      EXPECT_EQ(d->objectName(), "TRANSFER");
      for (int id : ids)
        QTest::mouseClick(d->findChild<QAbstractButton*>(QStringLiteral("id%1").arg(id)), Qt::LeftButton, {},
                          QPoint(4, 4));
      click(d, 1);
      return int(QDialog::Accepted);
    });
  }

  // Answers the file dialog with a typed name, keeping its caption.
  static void answerFile(const QString& name, QString* caption) {
    DialogRunner::scriptNext([name, caption](QDialog* d) {
      *caption = d->windowTitle();
      auto* edit = control<QLineEdit>(d, 100);
      edit->clear();
      QTest::keyClicks(edit, name);
      click(d, 1);
      return int(QDialog::Rejected);  // not used: OK chose the file
    });
  }

  static void answerMessage(QString* text) {
    DialogRunner::scriptNext([text](QDialog* d) {
      if (auto* box = qobject_cast<QMessageBox*>(d)) *text = box->windowTitle() + ": " + box->text();
      return int(QMessageBox::Ok);
    });
  }

  // The names the window's table shows, top to bottom.
  static std::vector<std::string> shownNames(ui::DatabaseWindow* w) {
    std::vector<std::string> names;
    for (int r = 1; r <= w->rowCount(); ++r)
      if (const QString text = w->cellText(r, 1).trimmed(); !text.isEmpty())
        names.push_back(text.toStdString());
    return names;
  }

  QString m_previous;
};

TEST_F(TransferTest, DialogMarksAndEnablesAsTheModelSays) {
  makePeople(sixPeople());
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  TransferChoices choices;
  TransferDialogModel model(choices, transferDatabaseState(w->database()));
  ui::TransferDialog dialog(model, frame.get());
  dialog.show();
  QDialog* d = &dialog;
  EXPECT_EQ(d->windowTitle(), "Transfer Data");
  EXPECT_TRUE(radio(d, 108)->isChecked());
  EXPECT_TRUE(radio(d, 114)->isChecked());
  EXPECT_FALSE(radio(d, 117)->isEnabled());
  EXPECT_FALSE(control<QCheckBox>(d, 120)->isEnabled());

  QTest::mouseClick(radio(d, 110), Qt::LeftButton, {}, QPoint(4, 4));  // Export
  EXPECT_TRUE(radio(d, 110)->isChecked());
  EXPECT_FALSE(radio(d, 108)->isChecked());
  QTest::mouseClick(radio(d, 117), Qt::LeftButton, {}, QPoint(4, 4));  // MS Word Merge
  EXPECT_TRUE(radio(d, 117)->isChecked());
  EXPECT_FALSE(radio(d, 114)->isChecked());
  EXPECT_TRUE(control<QCheckBox>(d, 120)->isChecked());
  test::saveScreenshot(d, "dialog-transfer-export");

  QTest::mouseClick(radio(d, 108), Qt::LeftButton, {}, QPoint(4, 4));  // back to Import
  EXPECT_TRUE(radio(d, 114)->isChecked());                             // merge is not imported
  EXPECT_FALSE(radio(d, 117)->isChecked());
  QTest::mouseClick(radio(d, 112), Qt::LeftButton, {}, QPoint(4, 4));  // Move
  EXPECT_FALSE(control<QGroupBox>(d, 113)->isEnabled());
  for (int id = 114; id <= 119; ++id) EXPECT_FALSE(radio(d, id)->isChecked()) << id;
  EXPECT_TRUE(control<QCheckBox>(d, 120)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(d, 120)->isEnabled());
  test::saveScreenshot(d, "dialog-transfer-move");
  dialog.reject();
}

// Move from Edit mode: the target is made, the conditions are asked under "Transfer
// Conditions", the count is shown; the window shows what stayed and is in Edit mode again.
TEST_F(TransferTest, MoveThroughTheCommandLeavesOnlyTheOtherRecords) {
  makePeople(sixPeople());
  ui::TransferCommands commands(*frame, ws);
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  frame->command(cmd::EditMode);
  ASSERT_EQ(w->state(), ui::DatabaseWindow::Edit);

  QString fileCaption, conditionsCaption, count;
  answerTransfer({112});
  answerFile("archive", &fileCaption);
  answerConditions([](QDialog* d) { setRow(d, 1, "", "City", "= ", "Leeds"); }, &conditionsCaption);
  answerMessage(&count);
  frame->command(cmd::TransferData);
  settle();
  EXPECT_EQ(fileCaption, "Target File");
  EXPECT_EQ(conditionsCaption, "Transfer Conditions");
  EXPECT_EQ(count, "Transferring Data: 2 Records transferred.");
  EXPECT_EQ(storedNames("Archive"), (std::vector<std::string>{"Adams", "Clark"}));
  EXPECT_EQ(shownNames(w), (std::vector<std::string>{"Baker", "Davis", "Evans", "Fox"}));
  EXPECT_EQ(currentName(w).substr(0, 5), "Baker");
  EXPECT_EQ(w->state(), ui::DatabaseWindow::Edit);
  EXPECT_EQ(commands.choices().type, TransferType::Move);

  // Add in from the archive: both come back; adding the Database to itself is refused.
  answerTransfer({109});
  answerFile("archive", &fileCaption);
  answerMessage(&count);
  frame->command(cmd::TransferData);
  settle();
  EXPECT_EQ(fileCaption, "Source File");
  EXPECT_EQ(count, "Transferring Data: 2 Records transferred.");
  EXPECT_EQ(shownNames(w), (std::vector<std::string>{"Adams", "Baker", "Clark", "Davis", "Evans", "Fox"}));

  QString refusal;
  answerTransfer({111});
  answerFile("people", &fileCaption);
  answerMessage(&refusal);
  frame->command(cmd::TransferData);
  EXPECT_EQ(refusal, ": Unable to copy to the same File.");
}

// Export as comma-delimited text through the dialog: the file holds every record.
TEST_F(TransferTest, ExportWritesTheChosenFile) {
  makePeople(sixPeople());
  ui::TransferCommands commands(*frame, ws);
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  QString fileCaption, count, refusal;
  answerTransfer({110, 116, 120});  // Export, Comma Delimited, conditions off
  answerFile("people.dta", &fileCaption);
  answerMessage(&refusal);
  frame->command(cmd::TransferData);
  EXPECT_EQ(refusal, ": This Extension is reserved by Quillbase.");

  answerTransfer({});  // the dialog remembers Export, Comma Delimited, no conditions
  answerFile("people.txt", &fileCaption);
  answerMessage(&count);
  frame->command(cmd::TransferData);
  settle();
  EXPECT_EQ(count, "Transferring Data: 6 Records transferred.");
  const std::vector<unsigned char> bytes = test::readAllBytes(dir.path() / "people.txt");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("Adams"), std::string::npos);
  EXPECT_NE(text.find("Fox"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

}  // namespace
}  // namespace qb
