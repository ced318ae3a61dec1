/*
 * Exercises the file chooser against a small folder tree on disk that the fixture builds and makes
 * the working directory. Helpers find the dialog's widgets by object name and then type, click or
 * read list entries, mostly from callbacks queued with DialogRunner::scriptNext. The tests follow
 * a name or pattern from the edit field to its outcome, which is a new listing, a file request or
 * a full path. The working directory is shared state: the dialog lists relative to it and can move
 * it, so some tests set it back between steps.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "QtPrinters.h"
#include "Screenshot.h"
#include "support/TempDir.h"
#include "ui/shell/DialogRunner.h"
#include "ui/shell/OpenFileDialog.h"
#include "ui/support/DialogScriptTest.h"

using qb::ui::DialogRunner;
using qb::ui::FileRequest;
using qb::ui::OpenFileDialog;

namespace {

// A missing list gives an empty result, so the caller's comparison fails instead of the test
// crashing.
QStringList itemsOf(QDialog* d, const char* name) {
  QStringList texts;
  auto* list = d->findChild<QListWidget*>(name);
  for (int i = 0; list && i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

QLineEdit* nameEdit(QDialog* d) { return d->findChild<QLineEdit*>("id100"); }

// Returns null when no entry has exactly this text. The list itself must exist, as it is not
// checked.
QListWidgetItem* itemNamed(QDialog* d, const char* list, const QString& text) {
  const auto found = d->findChild<QListWidget*>(list)->findItems(text, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.first();
}

// The ASSERT leaves this helper but not the calling test, which carries on after the failure.
// Clicks go to the viewport because item rectangles are given in its coordinates. The position is
// taken before the first click, so the item is not touched again if that click rebuilds the list.
void clickItem(QDialog* d, const char* list, const QString& text, bool doubleClick = false) {
  auto* widget = d->findChild<QListWidget*>(list);
  QListWidgetItem* item = itemNamed(d, list, text);
  ASSERT_NE(item, nullptr) << text.toStdString();
  const QPoint at = widget->visualItemRect(item).center();
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at);
  if (doubleClick) QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, at);
}

void typeName(QDialog* d, const QString& text) {
  nameEdit(d)->clear();
  QTest::keyClicks(nameEdit(d), text);
}

void pressOk(QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("id1"), Qt::LeftButton); }

class OpenFileDialogTest : public qb::test::DialogScriptTest {
 protected:
  void SetUp() override {
    DialogScriptTest::SetUp();
    m_saved = QDir::currentPath();
    const std::filesystem::path root = m_temp.path();
    // Mixed letter case and names with a leading dot are deliberate: the expected lists sort
    // without regard to case and leave out the hidden entries.
    for (const char* folder : {"Letters", "archive", ".secret"}) {
      std::filesystem::create_directory(root / folder);
    }
    for (const char* file : {"People.DSN", "stock.dsn", "stock.dta", "notes.txt", "README", ".hidden.dsn",
                             "Letters/memo.dsn", "archive/old.txt"}) {
      // The temporary stream is closed at the end of the statement, so the file is complete before
      // a dialog lists the folder.
      std::ofstream(root / file) << "x";
    }
    // Resolves symbolic links in the temporary path, since the tests compare it as text with the
    // paths the dialog reports.
    m_root = QDir(QString::fromStdString(root.string())).canonicalPath();
    QDir::setCurrent(m_root);
  }
  void TearDown() override {
    // The working directory belongs to the whole process, so later tests would inherit it if it
    // were not put back.
    QDir::setCurrent(m_saved);
    DialogScriptTest::TearDown();
  }

  qb::test::TempDir m_temp;
  QString m_saved;
  QString m_root;
};

TEST_F(OpenFileDialogTest, ListsFilesByPatternIgnoringCaseAndFoldersWithParentHomeAndRoot) {
  OpenFileDialog dialog("", "*.DSN", true, qb::AccessLevel::Security);
  EXPECT_EQ(dialog.objectName(), "OPENFILE");
  EXPECT_EQ(dialog.windowTitle(), "Open File");
  EXPECT_EQ(itemsOf(&dialog, "id102"), (QStringList{"People.DSN", "stock.dsn"}));
  // The parent comes first, then the folders sorted ignoring case, so that "archive/" precedes
  // "Letters/", and last home and root.
  EXPECT_EQ(itemsOf(&dialog, "id103"), (QStringList{"../", "archive/", "Letters/", "~/", "/"}));
  EXPECT_EQ(dialog.findChild<QLabel*>("id101")->text(), m_root + "/");
  EXPECT_EQ(dialog.defaultExtension(), ".DSN");
  EXPECT_EQ(nameEdit(&dialog)->text(), "*.DSN");
  EXPECT_EQ(nameEdit(&dialog)->selectedText(), "*.DSN");
  for (const char* id : {"id1", "id2", "id1000", "id322", "id323", "id324"}) {
    EXPECT_NE(dialog.findChild<QPushButton*>(id), nullptr) << id;
  }
  // A pattern behind a folder starts in that folder; a folder that does not exist lists all.
  OpenFileDialog inFolder("", "archive/*.TXT", true, qb::AccessLevel::Security);
  EXPECT_EQ(inFolder.folder(), m_root + "/archive/");
  EXPECT_EQ(nameEdit(&inFolder)->text(), "*.TXT");
  EXPECT_EQ(itemsOf(&inFolder, "id102"), QStringList{"old.txt"});
  OpenFileDialog missing("", "nosuch/*.TXT", true, qb::AccessLevel::Security);
  // The working directory was m_root at the start, but the dialog before this one moved it to
  // archive. An unknown folder leaves it there and the pattern falls back to "*.*".
  EXPECT_EQ(missing.folder(), m_root + "/archive/");
  EXPECT_EQ(missing.pattern(), "*.*");
  QDir::setCurrent(m_root);

  OpenFileDialog everything("Transfer", "*.*", true, qb::AccessLevel::Security);
  EXPECT_EQ(everything.windowTitle(), "Transfer");
  // README is listed although it has no dot, so "*.*" stands for all names here, and its wildcard
  // extension yields no default one.
  EXPECT_EQ(itemsOf(&everything, "id102"),
            (QStringList{"notes.txt", "People.DSN", "README", "stock.dsn", "stock.dta"}));
  EXPECT_EQ(everything.defaultExtension(), "");
}

TEST_F(OpenFileDialogTest, ChosenNameBecomesAFullPathWithALowerCaseNameAndTheDefaultExtension) {
  struct Case {
    const char* name;
    const char* pattern;
    bool givesExtension;
    std::function<void(QDialog*)> act;
    QString expected;  // relative to the temporary folder
  };
  // The file name is put into lower case but a typed folder keeps its case: "Letters/Memo" with
  // "*.LBL" becomes "Letters/memo.lbl". The extension is taken from the pattern when the name has
  // none and givesExtension is true.
  const Case cases[] = {
      {"typed without extension", "*.DSN", true,
       [](QDialog* d) {
         typeName(d, "NewBase");
         pressOk(d);
       },
       "newbase.dsn"},
      {"typed with extension", "*.DSN", true,
       [](QDialog* d) {
         typeName(d, "Mail.TXT");
         pressOk(d);
       },
       "mail.txt"},
      {"no default extension asked", "*.DSN", false,
       [](QDialog* d) {
         typeName(d, "NewBase");
         pressOk(d);
       },
       "newbase"},
      {"pattern with wildcard extension", "*.*", true,
       [](QDialog* d) {
         typeName(d, "plain");
         pressOk(d);
       },
       "plain"},
      {"in a sub-folder", "*.LBL", true,
       [](QDialog* d) {
         typeName(d, "Letters/Memo");
         pressOk(d);
       },
       "Letters/memo.lbl"},
      {"clicked then OK", "*.DSN", true,
       [](QDialog* d) {
         clickItem(d, "id102", "People.DSN");
         // The list shows the name as it is on disk, while clicking it already writes the
         // lower-case form.
         EXPECT_EQ(nameEdit(d)->text(), "people.dsn");
         pressOk(d);
       },
       "people.dsn"},
      {"double-clicked", "*.dsn", true, [](QDialog* d) { clickItem(d, "id102", "stock.dsn", true); },
       "stock.dsn"},
      {"Return after Help", "*.DSN", true,
       [](QDialog* d) {
         typeName(d, "People");
         auto* help = d->findChild<QPushButton*>("id1000");
         QTest::mouseClick(help, Qt::LeftButton);
         help->setFocus(Qt::MouseFocusReason);  // where a person's click leaves the focus
         // Return must take the typed name although the Help button has the focus, instead of
         // pressing Help again.
         QTest::keyClick(help, Qt::Key_Return);
       },
       "people.dsn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogRunner::scriptNext([&](QDialog* d) {
      c.act(d);
      return QDialog::Rejected;  // not used when the dialog chose a file
    });
    const auto chosen =
        OpenFileDialog::choose(nullptr, "", c.pattern, c.givesExtension, qb::AccessLevel::Security);
    // The cases after the one in Letters still expect paths under m_root, so choosing a file in a
    // sub-folder must not leave the working directory there. A cancelled dialog shows up as
    // readable text in the failure.
    EXPECT_EQ(chosen.value_or("(cancelled)"), m_root + "/" + c.expected);
  }
  DialogRunner::scriptNext(QDialog::Rejected);
  EXPECT_EQ(OpenFileDialog::choose(nullptr, "", "*.DSN", true, qb::AccessLevel::Security), std::nullopt);
}

TEST_F(OpenFileDialogTest, FoldersAndPatternsTypedOrClickedListInsteadOfClosing) {
  OpenFileDialog dialog("", "*.DSN", true, qb::AccessLevel::Security);
  DialogRunner::scriptNext([&](QDialog* d) {
    // Moving the focus into a list chooses nothing.
    auto* files = d->findChild<QListWidget*>("id102");
    // A widget has no focus until its window is active, so the hasFocus check below depends on
    // this wait.
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    files->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(files->hasFocus());
    EXPECT_EQ(nameEdit(d)->text(), "*.DSN");
    // Arrow keys choose as clicks do.
    QTest::keyClick(files, Qt::Key_Down);
    // Down lands on the second file, so the first was already current without having been chosen.
    EXPECT_EQ(nameEdit(d)->text(), "stock.dsn");
    // A folder name, in another letter case.
    typeName(d, "letters");
    pressOk(d);
    EXPECT_TRUE(d->isVisible());
    // The typed "letters" is reported as "Letters", the spelling on disk.
    EXPECT_EQ(dialog.folder(), m_root + "/Letters/");
    EXPECT_EQ(itemsOf(d, "id102"), QStringList{"memo.dsn"});
    EXPECT_EQ(nameEdit(d)->text(), "*.DSN");
    // Up again through "..".
    clickItem(d, "id103", "../");
    // A single click just writes the folder in front of the current pattern; entering it takes the
    // double click that follows.
    EXPECT_EQ(nameEdit(d)->text(), "../*.DSN");
    clickItem(d, "id103", "../", true);
    EXPECT_EQ(dialog.folder(), m_root + "/");
    // A folder with a new pattern.
    typeName(d, "archive/*.TXT");
    pressOk(d);
    EXPECT_EQ(dialog.folder(), m_root + "/archive/");
    EXPECT_EQ(dialog.pattern(), "*.TXT");
    EXPECT_EQ(itemsOf(d, "id102"), QStringList{"old.txt"});
    // A folder ending in "/" that does not exist changes nothing.
    typeName(d, "../nosuch/");
    pressOk(d);
    EXPECT_EQ(dialog.folder(), m_root + "/archive/");
    // The root folder has no "..".
    clickItem(d, "id103", "/", true);
    EXPECT_EQ(dialog.folder(), "/");
    EXPECT_FALSE(itemsOf(d, "id103").contains("../"));
    // The default extension stays the one the dialog was opened with.
    QDir::setCurrent(m_root);
    // The working directory was changed behind the dialog's back, so its lists have to be read
    // again before a name is entered.
    dialog.refreshLists();
    typeName(d, "fresh");
    qb::test::saveScreenshot(d, "openfile");
    pressOk(d);
    return QDialog::Rejected;
  });
  // The OK press has already accepted the dialog, and that result wins over the Rejected returned
  // by the callback.
  EXPECT_EQ(DialogRunner::run(&dialog), QDialog::Accepted);
  // The last pattern in use was "*.TXT", yet "fresh" gets ".dsn" from the opening pattern, in
  // lower case.
  EXPECT_EQ(dialog.path(), m_root + "/fresh.dsn");
}

TEST_F(OpenFileDialogTest, FileButtonsAreForDesignAccessAndSendTheirRequests) {
  {
    OpenFileDialog viewer("", "*.DSN", true, qb::AccessLevel::Edit);
    DialogRunner::scriptNext([](QDialog* d) {
      for (const char* id : {"id322", "id323", "id324"}) {
        EXPECT_FALSE(d->findChild<QPushButton*>(id)->isVisible()) << id;
      }
      typeName(d, "stock.dsn");
      // With design access the same name enables this button, so here it is the access level that
      // keeps it disabled.
      EXPECT_FALSE(d->findChild<QPushButton*>("id322")->isEnabled());
      return QDialog::Rejected;
    });
    DialogRunner::run(&viewer);
  }
  std::vector<std::pair<FileRequest, QString>> requests;
  OpenFileDialog::Handlers handlers;
  // The name arrives as typed, with neither a path nor lower case. Removing it works because the
  // working directory is the listed folder, and the file must really go for the new listing to be
  // checked.
  handlers.onFileRequest = [&](OpenFileDialog&, FileRequest request, const QString& name) {
    requests.emplace_back(request, name);
    if (request == FileRequest::Delete) QFile::remove(name);
  };
  int helpTopic = 0;
  handlers.onHelp = [&](int topic) { helpTopic = topic; };
  DialogRunner::scriptNext([](QDialog* d) {
    auto* rename = d->findChild<QPushButton*>("id322");
    auto* remove = d->findChild<QPushButton*>("id323");
    auto* copy = d->findChild<QPushButton*>("id324");
    auto* ok = d->findChild<QPushButton*>("id1");
    EXPECT_TRUE(rename->isVisible());
    // The three file buttons need a single plain name: "*" and "?" disable them, and an empty
    // field disables OK too.
    EXPECT_FALSE(rename->isEnabled());  // "*.DSN" is a pattern
    typeName(d, "stock.dsn");
    EXPECT_TRUE(rename->isEnabled() && remove->isEnabled() && copy->isEnabled());
    typeName(d, "st?ck.dsn");
    EXPECT_FALSE(remove->isEnabled());
    typeName(d, "");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(copy->isEnabled());
    typeName(d, "People.DSN");
    QTest::mouseClick(rename, Qt::LeftButton);
    QTest::mouseClick(copy, Qt::LeftButton);
    typeName(d, "stock.dsn");
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(itemsOf(d, "id102"), QStringList{"People.DSN"});  // listed again after the delete
    QTest::mouseClick(d->findChild<QPushButton*>("id1000"), Qt::LeftButton);
    return QDialog::Rejected;
  });
  // The requests leave the dialog open: all three are made in one showing, and it ends with the
  // callback's Rejected, which choose turns into nullopt.
  EXPECT_EQ(OpenFileDialog::choose(nullptr, "", "*.DSN", true, qb::AccessLevel::Design, handlers),
            std::nullopt);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], std::make_pair(FileRequest::Rename, QString("People.DSN")));
  EXPECT_EQ(requests[1], std::make_pair(FileRequest::Copy, QString("People.DSN")));
  EXPECT_EQ(requests[2], std::make_pair(FileRequest::Delete, QString("stock.dsn")));
  // Pins the numeric values, so renumbering the enumeration fails here.
  EXPECT_EQ(static_cast<int>(FileRequest::Rename), 0x400);
  EXPECT_EQ(static_cast<int>(FileRequest::Copy), 0x402);
  EXPECT_EQ(helpTopic, 15);
}

TEST(FilePatternTest, MatchesIgnoringCaseAndStarDotStarMatchesAll) {
  // A pattern has to cover the whole name, so "people.dsnx" fails "*.DSN". A "?" takes exactly one
  // character: "a?c.*" accepts "abc.txt" but not "abbc.txt".
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"People.DSN", "*.dsn", true}, {"people.dsn", "*.DSN", true},   {"people.dsnx", "*.DSN", false},
      {"README", "*.*", true},       {"abc.txt", "a?c.*", true},      {"abbc.txt", "a?c.*", false},
      {"x.lbl", "*.RPT", false},     {"report1.rpt", "REPORT*", true}};
  for (const auto& [name, pattern, expected] : cases) {
    EXPECT_EQ(qb::ui::matchesFilePattern(name, pattern), expected) << name << " " << pattern;
  }
}

}  // namespace
