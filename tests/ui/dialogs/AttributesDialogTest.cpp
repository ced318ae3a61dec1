// DSNFLD: the field attributes dialog driven through its controls and the DialogRunner.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <set>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "support/TempDir.h"
#include "ui/dialogs/AttributesDialog.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/InputDialog.h"
#include "ui/shell/Screenshot.h"
#include "ui/shell/UiPrompter.h"
#include "ui/support/DesignBuilders.h"
#include "ui/support/DialogScriptTest.h"

namespace qb {
namespace {

using ui::DialogRunner;

// Finds a control by its object name, "id" and the number, so 122 looks for "id122". The result is
// null when no child has both that name and the type W.
template <typename W = QWidget>
W* control(QWidget* dialog, int id) {
  return dialog->findChild<W*>(QStringLiteral("id%1").arg(id));
}

// The numbered controls of 117..129 that the dialog shows.
std::set<int> shownControls(QWidget* dialog) {
  std::set<int> shown;
  // isVisible() is false for a child of a hidden dialog too, so this means something only while
  // the dialog is showing. Numbers without a control are skipped.
  for (int id = 117; id <= 129; ++id)
    if (QWidget* w = control(dialog, id); w && w->isVisible()) shown.insert(id);
  return shown;
}

// The text must match exactly one entry. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void doubleClick(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  list->setCurrentItem(found.front());
  // Making the item current does not send the double-click signal, so it is emitted by hand.
  emit list->itemDoubleClicked(found.front());
}

// Gives each test a database "Orders" on disk, opened in a workspace, whose four fields the dialog
// can offer. Members are destroyed in reverse order, so the workspace goes before the folder that
// holds its files.
class AttributesDialogTest : public test::DialogScriptTest {
 protected:
  test::TempDir dir;
  ui::UiPrompter prompter;
  Workspace ws{prompter};
  int orders = 0;

  void SetUp() override {
    DialogScriptTest::SetUp();
    auto design = constructDatabase(ws, dir.path().string() + "/", "Orders", 0, 1);
    design->fields = {test::field("Customer", FieldType::Character, "Genera", 12),
                      test::field("Amount", FieldType::Numeric, "Fix. 2", 9),
                      test::field("Ordered", FieldType::Date, "A - Mo", 10),
                      test::field("Spent", FieldType::Time, "A - Hr", 9)};
    ASSERT_TRUE(writeDesign(*design));
    // The object that wrote the design is released before the same name is opened from disk as an
    // ordinary database.
    design.reset();
    ASSERT_TRUE(openDatabase(ws, dir.path().string() + "/", "Orders", 1, OpenFailure::Quiet).ok());
    // Opening has made Orders the active database; its number is kept for the calls to the dialog.
    orders = ws.activeDatabase;
  }

  // Runs the dialog to its end, so the script that drives it must be queued before this call. The
  // result is empty when the dialog is cancelled.
  std::optional<LayoutItem> run(const LayoutItem& item, LayoutKind kind, int room) {
    return ui::runAttributesDialog(item, kind, room, ws, orders, numberDatabaseRefs(ws, orders), true,
                                   nullptr);
  }
};

LayoutItem special(int code) { return placedSpecialItem(code, 10); }

TEST_F(AttributesDialogTest, ReportSummaryTakesWidthBoxesAndAFormulaAskedForAgain) {
  LayoutItem sum = special(kSumItem);
  // No function is called Foo, so this formula is refused when OK is clicked.
  sum.formula = "@Foo(1)";
  DialogRunner::scriptNext([](QDialog* d) {
    EXPECT_EQ(d->objectName(), "DSNFLD");
    EXPECT_EQ(d->windowTitle(), "Attributes of Field:  <Sum>");
    // Every number from 117 to 129 except 119.
    EXPECT_EQ(shownControls(d), (std::set<int>{117, 118, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129}));
    auto* types = control<QComboBox>(d, 101);
    EXPECT_TRUE(types->isEnabled());
    EXPECT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(1), "Time");
    EXPECT_EQ(control<QLabel>(d, 106)->text(), "1- 20");
    auto* summary = control<QListWidget>(d, 122);
    EXPECT_EQ(summary->count(), 3);  // <Calcultd>, then the Numeric and Time fields
    EXPECT_EQ(summary->currentRow(), 0);
    EXPECT_EQ(summary->item(2)->text(), "Spent");

    // The format Commas allows decimals; a width beyond the room is cut to it.
    control<QComboBox>(d, 102)->setCurrentIndex(2);
    // setCurrentIndex() from code does not send activated(), which stands for a choice made by the
    // user, so it is sent here.
    emit control<QComboBox>(d, 102)->activated(2);
    auto* decimals = control<QLineEdit>(d, 103);
    EXPECT_TRUE(decimals->isEnabled());
    EXPECT_EQ(control<QLabel>(d, 105)->text(), "0-18");
    decimals->setText("2");
    control<QLineEdit>(d, 104)->setText("99");
    // setText() does not count as leaving the box, so the end of editing is signalled by hand. The
    // 99 then falls to 20, the room given to run().
    emit control<QLineEdit>(d, 104)->editingFinished();
    EXPECT_EQ(control<QLineEdit>(d, 104)->text(), "20");
    control<QCheckBox>(d, 120)->setChecked(true);

    // Names go in at the cursor.
    auto* formula = control<QLineEdit>(d, 124);
    EXPECT_TRUE(formula->isEnabled());
    // From position 0, Abs puts in "@Abs(" and moves the cursor behind it, so "{Amount}" lands
    // between that and the old "@Foo(1)".
    formula->setCursorPosition(0);
    doubleClick(control<QListWidget>(d, 128), "Abs");
    doubleClick(control<QListWidget>(d, 126), "Amount");
    EXPECT_EQ(formula->text(), "@Abs({Amount}@Foo(1)");
    auto* functions = control<QListWidget>(d, 128);
    functions->setCurrentRow(24);  // Pi
    formula->setCursorPosition(formula->text().size());
    // Ctrl+Return in the list puts in the current function as a double click does, here at the
    // end, where the cursor was just set.
    QTest::keyClick(functions, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(formula->text(), "@Abs({Amount}@Foo(1)@Pi(");
    formula->setText("@Foo(1)");
    // Text set from code sends no textEdited(), so the dialog is told of the change here.
    emit formula->textEdited(formula->text());

    // OK asks for a corrected formula: the first answer is refused again, the second taken.
    DialogRunner::scriptNext([](QDialog* input) {
      EXPECT_EQ(input->windowTitle(), "Formula Error: Invalid Function Name");
      input->findChild<QLineEdit*>("id101")->setText("@Abs {Amount}");
      return int(QDialog::Accepted);
    });
    // Scripts are used in the order they are queued. "@Foo(1)" brings up the first input box, its
    // answer "@Abs {Amount}" the second, and "@Abs({Amount})" is accepted.
    DialogRunner::scriptNext([](QDialog* input) {
      EXPECT_EQ(input->windowTitle(), "Formula Error: No Parentheses after Function");
      input->findChild<QLineEdit*>("id101")->setText("@Abs({Amount})");
      return int(QDialog::Accepted);
    });
    test::saveScreenshot(d, "dsnfld-report-sum");
    // The input boxes run inside this click, so both of their scripts have to be queued before it.
    QTest::mouseClick(control<QPushButton>(d, 1), Qt::LeftButton);
    return int(QDialog::Accepted);
  });
  const std::optional<LayoutItem> done = run(sum, LayoutKind::Report, 20);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->formula, "@Abs({Amount})");
  // The item counts formats from 1, so index 2 in the combo box is stored as 3.
  EXPECT_EQ(done->format, 3);
  EXPECT_EQ(done->decimals, 2);
  EXPECT_EQ(done->valueWidth, 20);
  EXPECT_EQ(done->displayWidth, 20);
  EXPECT_EQ(done->cumulative, 1);
  // The summary list was left on its first row, <Calcultd>, which is stored as this special value
  // and not as a field number.
  EXPECT_EQ(done->summaryField, kCalculatedValue);

  // Choosing a field to sum empties and disables the formula; Cancel hands back nothing.
  DialogRunner::scriptNext([](QDialog* d) {
    control<QListWidget>(d, 122)->setCurrentRow(2);
    EXPECT_FALSE(control<QLineEdit>(d, 124)->isEnabled());
    EXPECT_EQ(control<QLineEdit>(d, 124)->text(), "");
    EXPECT_FALSE(control<QListWidget>(d, 126)->isEnabled());
    QTest::mouseClick(control<QPushButton>(d, 1), Qt::LeftButton);
    return int(QDialog::Accepted);
  });
  const std::optional<LayoutItem> summed = run(*done, LayoutKind::Report, 20);
  ASSERT_TRUE(summed.has_value());
  EXPECT_EQ(summed->summaryRef, kOwnDatabaseRef);
  // The list leaves out fields that cannot be summed, so its row is not the field number: row 2 is
  // Spent, the fourth field of Orders.
  EXPECT_EQ(summed->summaryField, 4);
  EXPECT_EQ(summed->formula, "");
  // A script that is only a result ends the dialog with it, without touching a control.
  DialogRunner::scriptNext(QDialog::Rejected);
  EXPECT_FALSE(run(*done, LayoutKind::Report, 20).has_value());
}

TEST_F(AttributesDialogTest, FormCalculatedItemShowsOnlyTheFormulaPartAndCancelledReentryEmptiesIt) {
  LayoutItem calculated = special(kCalculatedItem);
  // This reads as plain text until the type becomes Date below; month 13 and day 45 then make it
  // invalid.
  calculated.formula = "13/45/90";
  // Declared outside the scripts because the second dialog's height is compared with the first
  // one's.
  int fullHeight = 0;
  DialogRunner::scriptNext([&](QDialog* d) {
    EXPECT_EQ(shownControls(d), (std::set<int>{123, 124, 125, 126, 127, 128, 129}));
    auto* types = control<QComboBox>(d, 101);
    EXPECT_TRUE(types->isEnabled());
    EXPECT_EQ(types->count(), 4);
    EXPECT_EQ(control<QListWidget>(d, 128)->count(), 41);
    EXPECT_EQ(control<QListWidget>(d, 126)->count(), 4);
    // Index 2 is Date, stored as type 3. The choice also refills the format list, which then
    // starts with a date format.
    types->setCurrentIndex(2);
    emit types->activated(2);
    EXPECT_EQ(control<QComboBox>(d, 102)->itemText(0), "A - Mo-Da-Year");
    EXPECT_FALSE(control<QLineEdit>(d, 103)->isEnabled());
    fullHeight = d->height();
    test::saveScreenshot(d, "dsnfld-form-calculated");
    DialogRunner::scriptNext([](QDialog* input) {
      EXPECT_EQ(input->windowTitle(), "Invalid Date Entry");
      // Cancelling the correction does not cancel the attributes dialog: it still closes as
      // accepted, with the formula emptied.
      return int(QDialog::Rejected);
    });
    QTest::mouseClick(control<QPushButton>(d, 1), Qt::LeftButton);
    return int(QDialog::Accepted);
  });
  const std::optional<LayoutItem> done = run(calculated, LayoutKind::Form, 30);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->type, 3);
  EXPECT_EQ(done->formula, "");

  // A field of a label: the upper half only, one type (the focus starts in the formats), no
  // "Print Only when Changed".
  LayoutItem customer;
  // An item for field 1 of the database itself, in contrast to the special items above.
  customer.databaseRef = kOwnDatabaseRef;
  customer.code = 1;
  customer.type = 1;
  customer.name = "Customer";
  customer.valueWidth = customer.displayWidth = 12;
  DialogRunner::scriptNext([&](QDialog* d) {
    EXPECT_EQ(shownControls(d), (std::set<int>{117, 118}));
    EXPECT_FALSE(control<QComboBox>(d, 101)->isEnabled());
    EXPECT_EQ(d->focusWidget(), control(d, 102));
    // The formula part is not just hidden; the dialog shrinks by it.
    EXPECT_LT(d->height(), fullHeight);
    test::saveScreenshot(d, "dsnfld-label-field");
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(run(customer, LayoutKind::Label, 12).has_value());
}

}  // namespace
}  // namespace qb
