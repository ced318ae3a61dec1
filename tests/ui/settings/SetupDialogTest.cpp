// SETUP and the security prompt driven through their controls, against a qbs.cfg in a
// temporary folder.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "SettingsTestSupport.h"
#include "core/config/ConfigFile.h"
#include "core/platform/File.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"
#include "ui/settings/LabelOptionsDialog.h"
#include "ui/settings/ReportOptionsDialog.h"
#include "ui/settings/SecurityPrompt.h"
#include "ui/settings/SetupDialog.h"

namespace qb {
namespace {

using ui::DialogRunner;
using ui::SetupDialog;

// Supplies code keys in a fixed sequence, so that the scrambling of the code lists in qbs.cfg does
// not change from run to run.
class FixedKeys final : public CodeKeySource {
 public:
  // The remainder keeps the keys within 0 to 128. The run starts 40, 41 and goes on to 128; the
  // counter value 129 then gives 0. The counter is a single byte, so after 255, which gives 126,
  // it wraps round to 0.
  uint8_t nextKey() override { return m_next++ % 129; }

 private:
  uint8_t m_next = 40;
};

// Finds a control by its class as well as its object name, so asking for id 102 as a check box
// when it is a radio button gives null too. The check does not end the test: null is still
// returned, and a caller that uses the result at once fails on it after the message is logged.
template <typename T>
T* control(QWidget* dialog, int id) {
  T* widget = dialog->findChild<T*>(QStringLiteral("id%1").arg(id));
  EXPECT_NE(widget, nullptr) << "no control " << id;
  return widget;
}

// Gives each test its own temporary folder, which holds no qbs.cfg until writeConfig is called.
// Tests that skip that call see the dialogs as they are without a settings file.
class SetupDialogTest : public test::DialogTest {
 protected:
  // Writes qbs.cfg with `settings` (and, when asked, a saved file status of one window).
  void writeConfig(ProgramSettings settings, bool withFileStatus = false) {
    FrameState frame{0, 0, 640, 480, "", false};
    WindowState window;
    window.directory = m_dir.path().string() + "/";
    window.name = "PEOPLE";
    // The frame pointer decides whether the file status goes in; the one-window list is passed
    // either way.
    const auto image =
        encodeConfigFile(settings, withFileStatus ? &frame : nullptr, {window}, m_dir.path().string());
    // The bytes go straight to disk, past m_config and m_faulty, so preparing a file does not
    // touch the planned failures.
    test::writeAllBytes(m_dir.file("qbs.cfg"), image);
  }
  size_t fileSize() const { return test::readAllBytes(m_dir.file("qbs.cfg")).size(); }

  // Members are set up in the order written here. m_config is built from the folder, the keys and
  // the file system, so it has to stay last; it is then also the first to be destroyed.
  test::TempDir m_dir;
  FixedKeys m_keys;
  test::FaultyFileSystem m_faulty;
  ConfigFile m_config{m_dir.path().string(), m_keys, m_faulty};
};

TEST_F(SetupDialogTest, StartsFoldedAndSecurityCodesUnfoldIt) {
  ProgramSettings settings;
  settings.setCodeListText(CodeList::View, "guest");
  settings.setCodeListText(CodeList::Security, "boss");
  writeConfig(settings);
  SetupDialog dialog(m_config, AccessLevel::Security);
  // isVisible is false for every control of a window not yet shown. Without this step the check on
  // the hidden field would pass for the wrong reason and the one on button 108 would fail.
  test::showActive(&dialog);
  EXPECT_EQ(dialog.objectName(), "SETUP");
  EXPECT_EQ(dialog.height(), dialog.fullHeight() / 2);
  EXPECT_FALSE(control<QLineEdit>(&dialog, 111)->isVisible());
  EXPECT_TRUE(control<QPushButton>(&dialog, 108)->isVisible());
  test::saveSettingsScreenshot(&dialog, "SETUP-folded");

  QTest::mouseClick(control<QPushButton>(&dialog, 108), Qt::LeftButton);
  EXPECT_TRUE(dialog.expanded());
  EXPECT_EQ(dialog.height(), dialog.fullHeight());
  EXPECT_FALSE(control<QPushButton>(&dialog, 108)->isEnabled());
  QLineEdit* view = control<QLineEdit>(&dialog, 111);
  for (int id : {111, 113, 115, 117}) {
    auto* field = control<QLineEdit>(&dialog, id);
    EXPECT_TRUE(field->isVisible()) << id;
    EXPECT_EQ(field->echoMode(), QLineEdit::Password) << id;
    EXPECT_EQ(field->maxLength(), 120) << id;
  }
  // The old text is selected along with the focus, so the first key typed replaces it. The focus
  // check needs the active window that showActive waited for.
  EXPECT_TRUE(view->hasFocus());
  EXPECT_EQ(view->text(), "guest");
  EXPECT_EQ(view->selectedText(), "guest");
  EXPECT_EQ(control<QLineEdit>(&dialog, 117)->text(), "boss");
  test::saveSettingsScreenshot(&dialog, "SETUP-expanded");
}

// A fresh dialog is built for each level, because the level is given at construction. It has to be
// shown first, or the button would count as invisible at the Security level as well.
TEST_F(SetupDialogTest, SecurityCodesAreOfferedOnlyAtTheSecurityLevel) {
  for (AccessLevel level : {AccessLevel::View, AccessLevel::Edit, AccessLevel::Design}) {
    SetupDialog dialog(m_config, level);
    test::showActive(&dialog);
    EXPECT_FALSE(control<QPushButton>(&dialog, 108)->isVisible()) << static_cast<int>(level);
  }
}

TEST_F(SetupDialogTest, ShowsTheFileSettings) {
  ProgramSettings settings;
  settings.usDates = false;
  settings.keepFileStatus = false;
  writeConfig(settings);
  SetupDialog dialog(m_config, AccessLevel::Security);
  test::showActive(&dialog);
  EXPECT_FALSE(control<QRadioButton>(&dialog, 102)->isChecked());
  EXPECT_TRUE(control<QRadioButton>(&dialog, 103)->isChecked());
  EXPECT_FALSE(control<QCheckBox>(&dialog, 104)->isChecked());
  // The test does not set this option, so the box shows the default of ProgramSettings.
  EXPECT_TRUE(control<QCheckBox>(&dialog, 105)->isChecked());
}

TEST_F(SetupDialogTest, OkWritesTheSettingsAloneWithTypedCodesInSmallLetters) {
  writeConfig(ProgramSettings{}, true);
  // Proves that the file starts with a file status of 89 + 2605 bytes behind the 508 bytes of
  // settings; otherwise the size check after OK would prove nothing.
  ASSERT_EQ(fileSize(), 508u + 89u + 2605u);
  SetupDialog dialog(m_config, AccessLevel::Security);
  test::showActive(&dialog);
  QTest::mouseClick(control<QRadioButton>(&dialog, 103), Qt::LeftButton);
  // A check box reacts only over its box and text. The middle of a wide control can lie beyond the
  // text, so the click is aimed near the left edge.
  QTest::mouseClick(control<QCheckBox>(&dialog, 105), Qt::LeftButton, {}, QPoint(8, 8));
  QTest::mouseClick(control<QPushButton>(&dialog, 108), Qt::LeftButton);
  QTest::keyClicks(control<QLineEdit>(&dialog, 117), "Boss,CHIEF");
  QTest::mouseClick(control<QPushButton>(&dialog, 1), Qt::LeftButton);

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.writeStatus().written);
  const auto bytes = test::readAllBytes(m_dir.file("qbs.cfg"));
  ASSERT_EQ(bytes.size(), 508u);  // the saved file status is dropped
  EXPECT_EQ(bytes[0], 0);         // International dates
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[2], 0);  // follow links off
  // The Security list unscrambled by hand: list 3 at 24 + 363, key at 23.
  std::string security;
  // A list takes 121 bytes, 120 characters and an end mark, so list 3 starts at 24 + 3 * 121 = 387
  // and ends with the file at 508. Example: with key 40 and j = 0 the mask is 43, a stored 182
  // gives 182 ^ 43 = 157, and 255 - 157 = 98 is 'b'. A plain value of 0 ends the list.
  for (int j = 0; j < 121; ++j) {
    const int plain = 255 - (bytes[24 + 363 + j] ^ ((3 + bytes[23] + j) % 256));
    if (plain == 0) break;
    security.push_back(static_cast<char>(plain));
  }
  EXPECT_EQ(security, "boss,chief");
}

TEST_F(SetupDialogTest, ACodeListOf120CharactersSurvivesASave) {
  std::string list;
  // Ten entries of 6 characters and nine of 7 make 123, so the cut to 120 ends the list in
  // "code17,code". That fills a code field to its maximum length.
  for (int i = 0; list.size() < 120; ++i) list += "code" + std::to_string(i) + ",";
  list.resize(120);
  ProgramSettings settings;
  settings.setCodeListText(CodeList::Design, list);
  writeConfig(settings);

  // Answers are used in order, so one left over would be given to SETUP instead of the one
  // scripted below.
  ASSERT_EQ(DialogRunner::pendingAnswers(), 0);
  // OK is pressed without unfolding the code fields, so the list has to come through a save in
  // which nobody saw or touched it.
  DialogRunner::scriptNext([](QDialog* d) {
    QTest::mouseClick(d->findChild<QPushButton*>("id1"), Qt::LeftButton);
    return QDialog::Accepted;
  });
  EXPECT_TRUE(ui::runSetupDialog(m_config, AccessLevel::Security));
  EXPECT_EQ(m_config.load().settings.codeListText(CodeList::Design), list);
}

TEST_F(SetupDialogTest, LabelDefaultsAreEditedInLblopt) {
  SetupDialog dialog(m_config, AccessLevel::Security);
  test::showActive(&dialog);
  QString caption;
  bool skipChecked = false;
  // The answer is queued before the click on 106, since the dialog opens and ends within that
  // click. Ids belong to one dialog: 117 is a check box here but the Security list in SETUP.
  DialogRunner::scriptNext([&](QDialog* d) {
    caption = d->windowTitle();
    EXPECT_EQ(d->objectName(), "LBLOPT");
    skipChecked = d->findChild<QCheckBox*>("id117")->isChecked();
    auto* height = d->findChild<QLineEdit*>("id114");
    height->selectAll();
    QTest::keyClicks(height, "300");
    QTest::mouseClick(d->findChild<QPushButton*>("id1"), Qt::LeftButton);
    return QDialog::Accepted;
  });
  QTest::mouseClick(control<QPushButton>(&dialog, 106), Qt::LeftButton);
  EXPECT_EQ(caption, "Label Defaults");
  EXPECT_TRUE(skipChecked);  // no qbs.cfg: the dialog's own default skips blank lines
  // 300 was typed and 200 comes back, the limit for this field. In the file the height is a single
  // byte, which could not hold 300.
  EXPECT_EQ(dialog.settings().labelDefaults.labelHeight, 200);
  // After the inner dialog Return must mean OK again, not open LBLOPT a second time.
  EXPECT_TRUE(control<QPushButton>(&dialog, 1)->isDefault());
  EXPECT_EQ(dialog.focusWidget(), control<QRadioButton>(&dialog, 102));

  DialogRunner::scriptNext(QDialog::Rejected);  // Cancel keeps what was there
  QTest::mouseClick(control<QPushButton>(&dialog, 106), Qt::LeftButton);
  EXPECT_EQ(dialog.settings().labelDefaults.labelHeight, 200);

  // Up to here the new label options exist only in the dialog; OK creates the file. They start at
  // byte 3, behind the three one-byte settings.
  QTest::mouseClick(control<QPushButton>(&dialog, 1), Qt::LeftButton);
  const auto bytes = test::readAllBytes(m_dir.file("qbs.cfg"));
  ASSERT_EQ(bytes.size(), 508u);
  EXPECT_EQ(bytes[3 + 6], 200);  // label height
  EXPECT_EQ(bytes[3 + 8], 1);    // skip lines with blank fields
}

TEST_F(SetupDialogTest, ReportDefaultsAreEditedInTheFoldedRptopt) {
  SetupDialog dialog(m_config, AccessLevel::Security);
  test::showActive(&dialog);
  DialogRunner::scriptNext([&](QDialog* d) {
    // A lambda that returns a value cannot use the ASSERT macros, so the cast is checked with
    // EXPECT and the height is compared only when it succeeded.
    auto* rptopt = qobject_cast<ui::ReportOptionsDialog*>(d);
    EXPECT_NE(rptopt, nullptr);
    EXPECT_EQ(d->windowTitle(), "Report Defaults");
    EXPECT_FALSE(d->findChild<QWidget*>("id110")->isVisible());
    if (rptopt) {
      EXPECT_EQ(d->height(), rptopt->fullHeight() * 2 / 3);
    }
    auto* margin = d->findChild<QLineEdit*>("id102");
    margin->selectAll();
    QTest::keyClicks(margin, "150");
    QTest::mouseClick(d->findChild<QPushButton*>("id1"), Qt::LeftButton);
    return QDialog::Accepted;
  });
  QTest::mouseClick(control<QPushButton>(&dialog, 107), Qt::LeftButton);
  // The typed 150 is held to 99.
  EXPECT_EQ(dialog.settings().reportDefaults.leftMargin, 99);
}

// Typing and gaining the focus are tried separately, with the clipboard filled again in between.
// The fields are unfolded before the first fill, because unfolding itself puts the focus into a
// code field.
TEST_F(SetupDialogTest, CodeFieldsEmptyTheClipboard) {
  SetupDialog dialog(m_config, AccessLevel::Security);
  test::showActive(&dialog);
  QTest::mouseClick(control<QPushButton>(&dialog, 108), Qt::LeftButton);
  QApplication::clipboard()->setText("pasted");
  QTest::keyClicks(control<QLineEdit>(&dialog, 113), "x");
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  QApplication::clipboard()->setText("pasted");
  control<QLineEdit>(&dialog, 115)->setFocus();
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(SetupDialogTest, HelpAsksForTopic23) {
  SetupDialog dialog(m_config, AccessLevel::Security);
  test::showActive(&dialog);
  // The spy has to be connected before the click, as it records only signals sent later.
  QSignalSpy help(&dialog, &SetupDialog::helpRequested);
  QTest::mouseClick(control<QPushButton>(&dialog, 1000), Qt::LeftButton);
  ASSERT_EQ(help.count(), 1);
  EXPECT_EQ(help.front().front().toInt(), 23);
}

// Help shows a topic and nothing more: Return afterwards is OK, for every dialog with Help.
TEST_F(SetupDialogTest, ReturnAfterHelpPressesOk) {
  SetupDialog setup(m_config, AccessLevel::Security);
  ui::LabelOptionsDialog labels(LabelOptions{}, "Label Defaults");
  ui::ReportOptionsDialog report(ReportOptions{}, ui::ReportOptionsDialog::Purpose::Design, {});
  // The three dialogs have different classes, so the list type is spelled out to turn them into a
  // common pointer.
  for (QDialog* dialog : std::initializer_list<QDialog*>{&setup, &labels, &report}) {
    int helpClicks = 0;
    DialogRunner::scriptNext([&](QDialog* d) {
      auto* help = control<QPushButton>(d, 1000);
      QObject::connect(help, &QPushButton::clicked, d, [&] { ++helpClicks; });
      QTest::mouseClick(help, Qt::LeftButton);
      help->setFocus(Qt::MouseFocusReason);  // where a person's click leaves the focus
      // Were Help still the default button, Return would press it again: helpClicks would reach 2
      // and the dialog would end with the Rejected returned below.
      QTest::keyClick(help, Qt::Key_Return);
      return int(QDialog::Rejected);  // only when Return did not end the dialog
    });
    EXPECT_EQ(DialogRunner::run(dialog), int(QDialog::Accepted)) << dialog->objectName().toStdString();
    EXPECT_EQ(helpClicks, 1) << dialog->objectName().toStdString();
  }
}

// Both halves compare whole files. The starting file carries a file status, which a successful
// save would drop, so even an unchanged set of options could not be written unnoticed.
TEST_F(SetupDialogTest, CancelWritesNothingAndAFailedWriteIsReportedWithTheFile) {
  writeConfig(ProgramSettings{}, true);
  const auto before = test::readAllBytes(m_dir.file("qbs.cfg"));
  DialogRunner::scriptNext(QDialog::Rejected);
  EXPECT_FALSE(ui::runSetupDialog(m_config, AccessLevel::Security));
  EXPECT_EQ(test::readAllBytes(m_dir.file("qbs.cfg")), before);
  EXPECT_TRUE(DialogRunner::shownTexts().isEmpty());

  DialogRunner::scriptNext([this](QDialog* d) {
    // The failure is armed once the dialog is open and lifted right after the click, so it covers
    // just the write made by OK. The answer for the message is queued before that click.
    m_faulty.failWrite(1);
    DialogRunner::scriptNext(QMessageBox::Ok);  // the failure message
    QTest::mouseClick(d->findChild<QPushButton*>("id1"), Qt::LeftButton);
    m_faulty.clear();
    return QDialog::Accepted;
  });
  // The result is true although nothing was saved: it tells that the user chose OK, while the
  // failure is reported by the message.
  EXPECT_TRUE(ui::runSetupDialog(m_config, AccessLevel::Security));
  EXPECT_EQ(DialogRunner::shownTexts(),
            QStringList{"Unable to write " + QString::fromStdString(m_config.path()) +
                        ": the settings were not saved.\nNo space left on device"});
  EXPECT_EQ(test::readAllBytes(m_dir.file("qbs.cfg")), before);
  EXPECT_EQ(DialogRunner::pendingAnswers(), 0);
}

// Needs no folder or ConfigFile, because the prompt takes its code lists straight from a
// ProgramSettings.
class SecurityPromptTest : public test::DialogTest {};

TEST_F(SecurityPromptTest, TheTypedCodeGivesTheLevel) {
  ProgramSettings settings;
  settings.setCodeListText(CodeList::View, "vw");
  settings.setCodeListText(CodeList::Edit, "clerk");
  settings.setCodeListText(CodeList::Design, "ds");
  settings.setCodeListText(CodeList::Security, "boss");
  struct Case {
    const char* typed;
    std::optional<AccessLevel> expected;
  };
  // "CLERK" matches "clerk", so capitals do not matter. An unknown code gives the level None,
  // whereas Cancel gives no level; callers have to tell the two apart.
  const Case cases[] = {{"CLERK", AccessLevel::Edit},
                        {"boss", AccessLevel::Security},
                        {"someone", AccessLevel::None},
                        {nullptr, std::nullopt}};
  for (const Case& c : cases) {
    DialogRunner::scriptNext([&](QDialog* d) {
      EXPECT_EQ(d->windowTitle(), "Quillbase");
      auto* edit = d->findChild<QLineEdit*>("id101");
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      EXPECT_EQ(edit->maxLength(), 10);
      if (!c.typed) return int(QDialog::Rejected);
      QTest::keyClicks(edit, c.typed);
      QTest::mouseClick(d->findChild<QPushButton*>("id1"), Qt::LeftButton);
      return int(QDialog::Accepted);
    });
    EXPECT_EQ(ui::askSecurityLevel(settings), c.expected) << (c.typed ? c.typed : "Cancel");
  }
}

// A View list alone protects nothing: without a Security list the full level is given. A dialog
// opened here would have no scripted answer and would be listed as unanswered.
TEST_F(SecurityPromptTest, NoSecurityListAsksNothing) {
  ProgramSettings settings;
  settings.setCodeListText(CodeList::View, "vw");
  EXPECT_EQ(ui::askSecurityLevel(settings), AccessLevel::Security);
  EXPECT_TRUE(DialogRunner::unanswered().isEmpty());
}

}  // namespace
}  // namespace qb
