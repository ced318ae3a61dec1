// LBLOPT and RPTOPT driven through their controls.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "SettingsTestSupport.h"
#include "ui/settings/LabelOptionsDialog.h"
#include "ui/settings/ReportOptionsDialog.h"

namespace qb {
namespace {

using test::typeAndLeave;
using ui::LabelOptionsDialog;
using ui::ReportOptionsDialog;

// Controls are found by object name, so id 114 looks up "id114". A missing one is reported without
// stopping the test, since a fatal assertion cannot return a value; null still reaches the caller,
// which dereferences it, so read the "no control" message first.
template <typename T>
T* control(QWidget* dialog, int id) {
  T* widget = dialog->findChild<T*>(QStringLiteral("id%1").arg(id));
  EXPECT_NE(widget, nullptr) << "no control " << id;
  return widget;
}

class LabelOptionsDialogTest : public test::DialogTest {};

// Corrections run on focus loss, one box at a time, and OK then encodes the corrected values.
TEST_F(LabelOptionsDialogTest, BoxesAreCorrectedWhenTheyLoseTheFocus) {
  LabelOptionsDialog dialog(LabelOptions{}, "Label Options");
  test::showActive(&dialog);
  EXPECT_EQ(dialog.objectName(), "LBLOPT");
  EXPECT_EQ(dialog.windowTitle(), "Label Options");
  // The padding fills the box to its maximum length: three characters here, so 5 gets two blanks,
  // while box 106 holds one character and gets none.
  EXPECT_EQ(control<QLineEdit>(&dialog, 114)->text(), "  5");  // shown right-aligned
  EXPECT_EQ(control<QLineEdit>(&dialog, 114)->maxLength(), 3);
  EXPECT_EQ(control<QLineEdit>(&dialog, 106)->maxLength(), 1);

  struct Case {
    int id;
    const char* typed;
    const char* shown;
  };
  // 300 is cut to the upper limit of 200, 0 is raised to the lower limit of 1, and 72 and 4 are in
  // range and only padded to their box. A lone "-" is not a number and reads as 0.
  const Case cases[] = {{114, "300", "200"}, {106, "0", "1"}, {108, "0", "  1"},
                        {110, "72", " 72"},  {102, "4", "4"}, {116, "-", "0"}};
  QWidget* elsewhere = control<QCheckBox>(&dialog, 117);
  for (const Case& c : cases) {
    QLineEdit* box = control<QLineEdit>(&dialog, c.id);
    typeAndLeave(box, c.typed, elsewhere);
    EXPECT_EQ(box->text(), c.shown) << "control " << c.id << " typed " << c.typed;
  }
  // Clicks near the corner, where the check mark is; the middle of a wide check box can lie beyond
  // its text, where a click does not toggle it.
  QTest::mouseClick(control<QCheckBox>(&dialog, 117), Qt::LeftButton, {}, QPoint(8, 8));
  test::saveSettingsScreenshot(&dialog, "LBLOPT");
  QTest::mouseClick(control<QPushButton>(&dialog, 1), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The 4, 72 and 200 are the texts of boxes 102, 110 and 114 after correction, not what was
  // typed.
  EXPECT_EQ(encodeLabelOptions(dialog.options()), (std::array<uint8_t, 9>{4, 0, 1, 1, 72, 1, 200, 0, 1}));
}

TEST_F(LabelOptionsDialogTest, OkTakesTheBoxThatStillHasTheFocus) {
  LabelOptionsDialog dialog(LabelOptions{}, "Label Options");
  test::showActive(&dialog);
  QLineEdit* width = control<QLineEdit>(&dialog, 110);
  width->setFocus();
  // Selected so that the typed digits replace the present text instead of joining it.
  width->selectAll();
  QTest::keyClicks(width, "999");
  QTest::keyClick(width, Qt::Key_Return);  // the default button, without leaving the box
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // 999 is held to 255, the most one byte can store.
  EXPECT_EQ(dialog.options().labelWidth, 255);
}

// Group levels store a field's one-based place in this list, with 0 for none: NAME is 1, STATE 3,
// CITY 4 and ZIP 5. NOTES keeps its number though it is not offered, so a row in the dialog's list
// is not a field number.
class ReportOptionsDialogTest : public test::DialogTest {
 protected:
  // Field 2 is Extended.
  std::vector<GroupFieldCandidate> m_fields{
      {"NAME      ", false}, {"NOTES", true}, {"STATE", false}, {"CITY", false}, {"ZIP", false}};
};

TEST_F(ReportOptionsDialogTest, MarginIsCorrectedAndGroupLevelsArePackedOnOk) {
  ReportOptionsDialog dialog(ReportOptions{}, ReportOptionsDialog::Purpose::Design, m_fields);
  test::showActive(&dialog);
  EXPECT_EQ(dialog.windowTitle(), "Report Options");
  auto* levels = control<QListWidget>(&dialog, 110);
  auto* fields = control<QListWidget>(&dialog, 116);
  EXPECT_EQ(test::entries(levels), (QStringList{"1", "2", "3", "4"}));
  EXPECT_EQ(levels->currentRow(), 0);
  // Extended fields are never offered; names are shown without their blanks.
  EXPECT_EQ(test::entries(fields), (QStringList{"NAME", "STATE", "CITY", "ZIP"}));

  typeAndLeave(control<QLineEdit>(&dialog, 102), "150", control<QLineEdit>(&dialog, 104));
  EXPECT_EQ(control<QLineEdit>(&dialog, 102)->text(), "99");

  // A click in the field list sets the field of the level selected at that moment, so the level
  // must be clicked first.
  ASSERT_TRUE(test::clickEntry(fields, "STATE"));  // level 1
  ASSERT_TRUE(test::clickEntry(levels, "3"));
  ASSERT_TRUE(test::clickEntry(fields, "CITY"));
  EXPECT_EQ(control<QLabel>(&dialog, 111)->text(), "STATE");
  EXPECT_EQ(control<QLabel>(&dialog, 112)->text(), "");
  EXPECT_EQ(control<QLabel>(&dialog, 113)->text(), "CITY");
  // A field set at another level is not offered.
  ASSERT_TRUE(test::clickEntry(levels, "2"));
  EXPECT_EQ(test::entries(fields), (QStringList{"NAME", "ZIP"}));
  test::saveSettingsScreenshot(&dialog, "RPTOPT-design");

  QTest::mouseClick(control<QPushButton>(&dialog, 1), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Levels {3, 0, 4, 0} close up to {3, 4, 0, 0}; the gap at level 2 lasts until OK.
  EXPECT_EQ(encodeReportOptions(dialog.options()), (std::array<uint8_t, 8>{99, 0, 80, 60, 3, 4, 0, 0}));
}

TEST_F(ReportOptionsDialogTest, InsertDeleteAndClearMoveTheLevels) {
  ReportOptions options;
  options.groupFields = {1, 3, 4, 0};  // NAME, STATE, CITY
  ReportOptionsDialog dialog(options, ReportOptionsDialog::Purpose::Design, m_fields);
  test::showActive(&dialog);
  // The labels for levels 1 to 4 have ids 111 to 114.
  auto text = [&](int level) { return control<QLabel>(&dialog, 110 + level)->text(); };
  auto* fields = control<QListWidget>(&dialog, 116);
  EXPECT_EQ(fields->currentItem()->text(), "NAME");  // level 1's field is selected

  // The later levels move up: {1, 3, 4, 0} becomes {3, 4, 0, 0}.
  QTest::mouseClick(control<QPushButton>(&dialog, 323), Qt::LeftButton);  // delete level 1
  EXPECT_EQ((QStringList{text(1), text(2), text(3), text(4)}), (QStringList{"STATE", "CITY", "", ""}));
  // Clicking another push button can make it the default; OK must remain what Return presses.
  EXPECT_TRUE(control<QPushButton>(&dialog, 1)->isDefault());

  ASSERT_TRUE(test::clickEntry(control<QListWidget>(&dialog, 110), "2"));
  QTest::mouseClick(control<QPushButton>(&dialog, 322), Qt::LeftButton);  // insert at 2
  // CITY moves down to level 3 and leaves level 2 empty.
  EXPECT_EQ((QStringList{text(1), text(2), text(3), text(4)}), (QStringList{"STATE", "", "CITY", ""}));
  EXPECT_EQ(control<QListWidget>(&dialog, 110)->currentRow(), 1);  // the level stays
  // NAME is offered again because the deletion freed it.
  EXPECT_EQ(test::entries(fields), (QStringList{"NAME", "ZIP"}));

  QTest::mouseClick(control<QPushButton>(&dialog, 324), Qt::LeftButton);  // clear
  EXPECT_EQ((QStringList{text(1), text(2), text(3), text(4)}), (QStringList{"", "", "", ""}));
  QTest::mouseClick(control<QPushButton>(&dialog, 1), Qt::LeftButton);
  EXPECT_EQ(dialog.options().groupFields, (GroupFields{0, 0, 0, 0}));
}

// No field list is given here, so stored field numbers must survive without being looked up.
TEST_F(ReportOptionsDialogTest, DefaultsHideTheGroupSectionAndKeepTwoThirds) {
  ReportOptions options;
  options.groupFields = {0, 7, 0, 2};
  ReportOptionsDialog dialog(options, ReportOptionsDialog::Purpose::Defaults);
  test::showActive(&dialog);
  EXPECT_EQ(dialog.windowTitle(), "Report Defaults");
  // The controls are hidden, not absent: each must still be found, or the call on null would
  // crash.
  for (int id : {109, 110, 111, 112, 113, 114, 115, 116, 322, 323, 324})
    EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("id%1").arg(id))->isVisible()) << id;
  EXPECT_EQ(dialog.height(), dialog.fullHeight() * 2 / 3);
  // A child of a hidden window also counts as invisible, so this shows that the checks above
  // passed because of the section itself.
  EXPECT_TRUE(control<QLineEdit>(&dialog, 108)->isVisible());
  test::saveSettingsScreenshot(&dialog, "RPTOPT-defaults");
  QTest::mouseClick(control<QPushButton>(&dialog, 1), Qt::LeftButton);
  EXPECT_EQ(dialog.options().groupFields, (GroupFields{7, 2, 0, 0}));  // passed through, packed
}

}  // namespace
}  // namespace qb
