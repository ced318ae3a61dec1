/*
 * Follows the program group from command text to files on disk. The first test checks the
 * bracketed commands that groupCommands builds for a target folder; the DesktopMenu tests feed
 * commands of the same form to execute() and read back the entry, directory, menu and icon files
 * it writes. DesktopMenu remembers the group between calls, so CreateGroup has to come before
 * ShowGroup and AddItem. The last test checks how a program path is written as an Exec value.
 */
#include <QProcess>
#include <QStandardPaths>

#include "SetupFixture.h"
#include "setup/DesktopMenu.h"
#include "setup/ProgramGroup.h"

namespace fs = std::filesystem;

namespace qb::setup::test {
namespace {

using ProgramGroupTest = SetupFixture;

TEST_F(ProgramGroupTest, CommandsNameTheGroupAndEachProgramInTheTarget) {
  const fs::path target = home() / "quillcor/";
  fs::create_directories(target);
  const std::vector<std::string> groupOnly{"[CreateGroup(Quillcor)]", "[ShowGroup(Quillcor,1)]"};
  EXPECT_EQ(groupCommands(target), groupOnly) << "no program in the target: no item";

  writeFile(target / "qbs", 10);
  std::vector<std::string> withItem = groupOnly;
  withItem.push_back("[AddItem(" + target.string() + "qbs,Quillbase)]");
  EXPECT_EQ(groupCommands(target), withItem);
  // `[AddItem(` is 9 characters long, so the absolute path starts right after it. The match also
  // shows that the target's closing slash is not doubled.
  EXPECT_EQ(withItem.back().find(home().string() + "/quillcor/qbs,"), 9u);
}

class DesktopMenuTest : public SetupFixture {
 protected:
  DesktopMenu::Folders folders() const { return {home() / "data", home() / "config"}; }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Text after the last newline is dropped: "a\nb" gives only "a". The last line of an entry
    // file is therefore found only if it ends in a newline.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    return out;
  }
  // desktop-file-validate's complaints about `file`; empty when it accepts it.
  static QString validate(const fs::path& file) {
    QProcess process;
    process.start(QStringLiteral("desktop-file-validate"), {QString::fromStdString(file.string())});
    process.waitForFinished();
    QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // Output counts even when the exit code is 0, so a mere warning fails the test as well. A
    // failing exit gets its code in front, so the result is not empty even if the tool printed
    // nothing.
    return process.exitCode() == 0 ? output.trimmed()
                                   : QStringLiteral("exit %1: ").arg(process.exitCode()) + output;
  }
};

TEST_F(DesktopMenuTest, MakesTheFolderAndAnEntryPerProgram) {
  DesktopMenu menu(folders(), "PNG-BYTES");
  // The space in `my apps` is why Exec is expected in quotes, while Path takes the folder bare and
  // without its closing slash. Neither this folder nor qbs is created: the menu works from the
  // command text alone.
  const fs::path target = home() / "my apps/quillcor/";
  EXPECT_TRUE(menu.execute("[CreateGroup(Quillcor)]"));
  EXPECT_TRUE(menu.execute("[ShowGroup(Quillcor,1)]"));
  EXPECT_TRUE(menu.execute("[AddItem(" + target.string() + "qbs,Quillbase)]"));

  const fs::path entry = home() / "data/applications/quillcor-qbs.desktop";
  ASSERT_EQ(menu.entryFile("Quillcor", "qbs"), entry);
  const std::vector<std::string> entryLines = lines(readFile(entry));
  for (const std::string& expected :
       {std::string("[Desktop Entry]"), std::string("Type=Application"), std::string("Name=Quillbase"),
        "Exec=\"" + target.string() + "qbs\"", "Path=" + (home() / "my apps/quillcor").string(),
        std::string("Icon=quillbase"), std::string("Categories=Office;Database;")}) {
    EXPECT_NE(std::find(entryLines.begin(), entryLines.end(), expected), entryLines.end()) << expected;
  }
  const std::string directory = readFile(home() / "data/desktop-directories/Quillcor.directory");
  EXPECT_NE(directory.find("Type=Directory\nName=Quillcor\n"), std::string::npos) << directory;
  EXPECT_EQ(readFile(home() / "data/icons/hicolor/64x64/apps/quillbase.png"), "PNG-BYTES");
  const std::string merge = readFile(home() / "config/menus/applications-merged/quillcor.menu");
  EXPECT_NE(merge.find("<Directory>Quillcor.directory</Directory>"), std::string::npos) << merge;
  EXPECT_NE(merge.find("<Filename>quillcor-qbs.desktop</Filename>"), std::string::npos) << merge;

  // Nothing outside the two folders it was given.
  std::vector<std::string> written;
  for (const auto& item : fs::recursive_directory_iterator(home())) {
    if (item.is_regular_file()) written.push_back(fs::relative(item.path(), home()).string());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"config/menus/applications-merged/quillcor.menu",
                                               "data/applications/quillcor-qbs.desktop",
                                               "data/desktop-directories/Quillcor.directory",
                                               "data/icons/hicolor/64x64/apps/quillbase.png"}));

  // The skip comes last so that the checks above still count on machines without the tool.
  if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
    GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
  EXPECT_EQ(validate(entry), QString());
  EXPECT_EQ(validate(home() / "data/desktop-directories/Quillcor.directory"), QString());
}

TEST_F(DesktopMenuTest, RefusesWhatItCannotCarryOut) {
  DesktopMenu menu(folders(), "");
  EXPECT_FALSE(menu.execute("[AddItem(/opt/q/qbs,Quillbase)]")) << "no group yet";
  EXPECT_FALSE(menu.execute("[ShowGroup(Quillcor,1)]"));
  EXPECT_FALSE(menu.execute("[Reload()]"));
  // The group name becomes part of file names such as Quillcor.directory, so `../x` could lead out
  // of the given folders.
  EXPECT_FALSE(menu.execute("[CreateGroup(../x)]"));
  EXPECT_FALSE(fs::exists(home() / "data"));
  EXPECT_TRUE(menu.execute("[CreateGroup(Quillcor)]"));
  EXPECT_FALSE(menu.execute("[AddItem(no title)]"));

  // A home whose data folder is a plain file cannot take the entries: refused, not reported done.
  writeFile(home() / "blocked", 1);
  DesktopMenu blocked({home() / "blocked", home() / "config"}, "");
  EXPECT_FALSE(blocked.execute("[CreateGroup(Quillcor)]"));
}

TEST(DesktopExecTest, ProgramPathsAreQuotedAndEscaped) {
  struct Case {
    std::string path, exec;
  };
  // In the last case the value holds two backslashes before the quote and before the dollar sign:
  // reading the entry turns the two into one, and that one escapes the character inside the
  // quotes. A percent sign is doubled because a single one starts a field code in Exec.
  const Case cases[] = {
      {"/home/ann/quillcor/qbs", "/home/ann/quillcor/qbs"},
      {"/home/ann/my apps/qbs", "\"/home/ann/my apps/qbs\""},
      {"/home/ann/100%/qbs", "\"/home/ann/100%%/qbs\""},
      {"/home/ann/a\"b$c/qbs", "\"/home/ann/a\\\\\"b\\\\$c/qbs\""},
  };
  for (const Case& c : cases) EXPECT_EQ(desktopExecValue(c.path), c.exec) << c.path;
}

}  // namespace
}  // namespace qb::setup::test
