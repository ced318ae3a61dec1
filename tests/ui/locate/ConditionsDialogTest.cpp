// The condition dialog CNDTNS: building a set through its controls, the row edits it refuses,
// the insert lists, and condition files saved and loaded under either date setting.
#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>

#include "core/menus/MenuRules.h"
#include "ui/locate/LocateFixture.h"
#include "ui/shell/Screenshot.h"

namespace qb {
namespace {

using test::LocateTest;
using ui::ConditionsDialog;
using ui::DialogRunner;

// Rows: Name .. "a", or City = York, a separator ("and" without a field), Born < 06-15-1989.
void fillFourRows(QDialog* d) {
  LocateTest::setRow(d, 1, "", "Name", "..", "a");
  LocateTest::setRow(d, 2, "or ", "City", "= ", "York");
  LocateTest::setRow(d, 3, "and", "", "", "");
  LocateTest::setRow(d, 4, "", "Born", "< ", "06-15-1989");
}

TEST_F(LocateTest, ConditionSetBuiltSavedAndLoadedUnderTheOtherDateSetting) {
  makePeople(sixPeople());
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  Database& db = w->database();
  const QString file = QString::fromStdString(folder() + "mine.cnd");

  // Built, shown row by row, saved as it stands, then taken with OK.
  std::vector<std::vector<QString>> shown;
  answerConditions([&](QDialog* d) {
    fillFourRows(d);
    for (int n = 1; n <= 5; ++n) shown.push_back(rowTexts(d, n));
    answerFile(file);
    click(d, 325);
    test::saveScreenshot(d, "dialog-cndtns");
  });
  ASSERT_TRUE(
      ui::runConditionsDialog(ws, db.databaseNumber, "Search Conditions", AccessLevel::Edit, frame.get()));
  const std::vector<std::vector<QString>> expectedShown = {{"   ", "Name", "..", "a"},
                                                           {"or ", "City", "= ", "York"},
                                                           {"and", "", "  ", ""},
                                                           {"   ", "Born", "< ", "06-15-1989"},
                                                           {"   ", "", "  ", ""}};
  EXPECT_EQ(shown, expectedShown);
  EXPECT_EQ(db.conditions[0].rowKind, ConditionRow::kCondition);
  EXPECT_EQ(db.conditions[1].link, ConditionRow::kOr);
  EXPECT_EQ(db.conditions[2].rowKind, ConditionRow::kSeparator);
  EXPECT_EQ(db.conditions[3].valueText, "06-15-1989");

  // The file holds the rows as they stood: one record of 16 rows of 153 bytes.
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  ASSERT_EQ(bytes.size(), 2448);
  const int row = 153;
  EXPECT_EQ(bytes[0 * row + 0], 0);   // row 1: no link
  EXPECT_EQ(bytes[0 * row + 3], 7);   // ".."
  EXPECT_EQ(bytes[1 * row + 0], 2);   // row 2: "or"
  EXPECT_EQ(bytes[1 * row + 2], 2);   // City
  EXPECT_EQ(bytes[2 * row + 0], 1);   // row 3: "and" without a field, not yet a separator
  EXPECT_EQ(bytes[2 * row + 4], 0);   // (OK makes it one)
  EXPECT_EQ(bytes[3 * row + 6], 10);  // row 4's value: length byte, then the text
  EXPECT_EQ(bytes.mid(3 * row + 7, 10), QByteArray("06-15-1989"));
  EXPECT_EQ(bytes[3 * row + 57], 6);  // the field's Database by name
  EXPECT_EQ(bytes.mid(3 * row + 58, 6), QByteArray("People"));

  // Under the International setting the loaded date reads day first; OK stores it month first
  // again, and Conditional Search, Next and Previous find the two records that pass: (a in the
  // name or York) and born before 15 June 1989.
  db.dateFormatFlag = 0;
  db.conditions = ConditionSet{};
  std::vector<QString> loadedRow4;
  answerConditions([&](QDialog* d) {
    answerFile(file);
    click(d, 326);
    loadedRow4 = rowTexts(d, 4);
    EXPECT_EQ(control<QListWidget>(d, 102)->currentRow(), 0);
    EXPECT_EQ(control<QLineEdit>(d, 110)->text(), "a");
  });
  w->handleKey(Qt::Key_End, Qt::ControlModifier);
  frame->command(cmd::ConditionalSearch);
  EXPECT_EQ(loadedRow4, (std::vector<QString>{"   ", "Born", "< ", "15.06.1989"}));
  EXPECT_EQ(db.conditions[3].valueText, "06-15-1989");
  EXPECT_EQ(db.conditions[2].rowKind, ConditionRow::kSeparator);
  EXPECT_EQ(currentName(w), "Adams");
  frame->command(cmd::SearchNext);
  EXPECT_EQ(currentName(w), "Evans");
  DialogRunner::scriptNext(QMessageBox::Ok);
  frame->command(cmd::SearchNext);
  EXPECT_EQ(lastMessage(), "No Record found.");
  EXPECT_EQ(currentName(w), "Evans");
  frame->command(cmd::SearchPrevious);
  EXPECT_EQ(currentName(w), "Adams");
}

TEST_F(LocateTest, ConditionDialogCancelKeepsTheSetAndRefusedEditsChangeNothing) {
  makePeople(sixPeople());
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  Database& db = w->database();
  db.conditions[0] = ConditionRow{};
  db.conditions[0].databaseNumber = static_cast<uint8_t>(db.databaseNumber);
  db.conditions[0].fieldNumber = 1;
  db.conditions[0].operatorNumber = ConditionRow::kEqual;
  db.conditions[0].rowKind = ConditionRow::kCondition;
  db.conditions[0].valueText = "Baker";
  const ConditionSet before = db.conditions;

  DialogRunner::scriptNext([](QDialog* d) {
    // Save is withheld below Edit.
    EXPECT_FALSE(control<QPushButton>(d, 325)->isVisibleTo(d));
    EXPECT_TRUE(control<QPushButton>(d, 326)->isVisibleTo(d));
    // Row 3 cannot take a link (row 2 has no field) nor a field (no link before it).
    setRow(d, 3, "or ", "City", "", "");
    EXPECT_EQ(rowTexts(d, 3), (std::vector<QString>{"   ", "", "  ", ""}));
    // Row 2 takes a field but no value before it has an operator.
    setRow(d, 2, "and", "City", "", "Bath");
    EXPECT_EQ(rowTexts(d, 2), (std::vector<QString>{"and", "City", "  ", ""}));
    EXPECT_EQ(control<QLineEdit>(d, 110)->text(), "");
    // Insert and Delete shift the rows; the row moving to the top loses its link.
    control<QListWidget>(d, 102)->setCurrentRow(0);
    click(d, 322);
    EXPECT_EQ(rowTexts(d, 2), (std::vector<QString>{"   ", "Name", "= ", "Baker"}));
    click(d, 323);
    click(d, 323);
    EXPECT_EQ(rowTexts(d, 1), (std::vector<QString>{"   ", "City", "  ", ""}));
    click(d, 324);
    EXPECT_EQ(rowTexts(d, 1), (std::vector<QString>{"   ", "", "  ", ""}));
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(
      ui::runConditionsDialog(ws, db.databaseNumber, "Filter Conditions", AccessLevel::View, frame.get()));
  EXPECT_EQ(db.conditions, before);
}

TEST_F(LocateTest, InsertListsFillTheValueAndCtrlEnterDoesNotEndTheDialog) {
  makePeople(sixPeople());
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  Database& db = w->database();
  answerConditions([](QDialog* d) {
    setRow(d, 1, "", "Born", ">=", "");
    // The functions offered suit a Date field.
    auto* functions = control<QListWidget>(d, 115);
    QStringList offered;
    for (int i = 0; i < functions->count(); ++i) offered << functions->item(i)->text();
    EXPECT_EQ(offered, (QStringList{"Adddays", "Addmonths", "Addyears", "Today"}));
    // Ctrl+Enter on "Addyears" starts the call; a field name goes in at the caret.
    functions->setCurrentRow(2);
    QTest::keyClick(functions, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(d->isVisible());
    auto* value = control<QLineEdit>(d, 110);
    EXPECT_EQ(value->text(), "@Addyears(");
    auto* names = control<QListWidget>(d, 113);
    names->setCurrentRow(2);
    emit names->itemDoubleClicked(names->currentItem());
    EXPECT_EQ(value->text(), "@Addyears({Born}");
    QTest::keyClicks(value, ",1)");
    // On a Character field the list changes and a name replaces an empty value.
    setRow(d, 2, "and", "City", "<>", "");
    EXPECT_EQ(functions->count(), 9);
    names->setCurrentRow(0);
    QTest::keyClick(names, Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(value->text(), "{Name}");
  });
  ASSERT_TRUE(
      ui::runConditionsDialog(ws, db.databaseNumber, "Search Conditions", AccessLevel::Edit, frame.get()));
  EXPECT_EQ(db.conditions[0].valueText, "@Addyears({Born},1)");
  EXPECT_NE(db.conditions[0].functionNumber, 0);
  EXPECT_EQ(db.conditions[0].argumentFields[0], 3);
  EXPECT_EQ(db.conditions[1].argumentFields[0], 1);
}

TEST_F(LocateTest, ConditionDialogAsksAgainForARefusedValue) {
  makePeople(sixPeople());
  ui::DatabaseWindow* w = openWindow("People");
  ASSERT_NE(w, nullptr);
  Database& db = w->database();
  answerConditions([](QDialog* d) { setRow(d, 1, "", "Born", "= ", "13-45-1990"); });
  QString caption;
  DialogRunner::scriptNext([&caption](QDialog* d) {
    caption = d->windowTitle();
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("id101"));
    edit->setText("12-24-1990");
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(
      ui::runConditionsDialog(ws, db.databaseNumber, "Search Conditions", AccessLevel::Edit, frame.get()));
  EXPECT_EQ(caption, "Invalid Date Entry");
  EXPECT_EQ(db.conditions[0].valueText, "12-24-1990");
}

}  // namespace
}  // namespace qb
