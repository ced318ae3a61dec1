// The copy dialog (COPYDSN) on its own.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ui/dialogs/CopyDialog.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/Screenshot.h"
#include "ui/support/DialogScriptTest.h"

namespace qb {
namespace {

using CopyDialogTest = test::DialogScriptTest;

TEST_F(CopyDialogTest, NameLimitChoiceAndResult) {
  // The limit of 9 leaves room for 8 characters in the edit, as maxLength shows below.
  CopyDialogModel model("Copy cards.dsn", "cards", 9);
  ui::CopyDialog dialog(model);
  ui::DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(d->objectName(), "COPYDSN");
    EXPECT_EQ(d->windowTitle(), "Copy cards.dsn");
    auto* name = d->findChild<QLineEdit*>("id101");
    auto* designOnly = d->findChild<QRadioButton*>("id102");
    auto* allData = d->findChild<QRadioButton*>("id103");
    EXPECT_TRUE(name && designOnly && allData);
    // EXPECT lets the script run on, and ASSERT cannot be used in a lambda that returns a value,
    // so the null pointers are caught here.
    if (!name || !designOnly || !allData) return int(QDialog::Rejected);
    EXPECT_EQ(name->selectedText(), "cards");  // fully selected: typing replaces it
    EXPECT_EQ(name->maxLength(), 8);
    EXPECT_TRUE(designOnly->isChecked());
    EXPECT_FALSE(allData->isChecked());
    test::saveScreenshot(d, "dialog-copydsn");
    // Eleven characters are typed over the selected name; the first eight, "archive1", are kept.
    QTest::keyClicks(name, "archive1234");
    EXPECT_EQ(name->text(), "archive1");
    allData->click();
    EXPECT_FALSE(designOnly->isChecked());
    // This ends the dialog as accepted, so the Rejected returned next has no effect on the result.
    d->findChild<QPushButton*>("id1")->click();
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(ui::DialogRunner::run(&dialog), QDialog::Accepted);
  EXPECT_EQ(model.name(), "archive1");
  EXPECT_TRUE(model.allData());

  // Cancel leaves the model as it was.
  CopyDialogModel other("Copy", "pets", 9);
  // The script changes both controls before rejecting, which shows that the model takes their
  // values only when the dialog is accepted.
  ui::CopyDialog cancelled(other);
  ui::DialogRunner::scriptNext([](QDialog* d) {
    d->findChild<QLineEdit*>("id101")->setText("zz");
    d->findChild<QRadioButton*>("id103")->click();
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(ui::DialogRunner::run(&cancelled), QDialog::Rejected);
  EXPECT_EQ(other.name(), "pets");
  EXPECT_FALSE(other.allData());
}

}  // namespace
}  // namespace qb
