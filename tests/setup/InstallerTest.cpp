/*
 * Runs whole installations without a window or a desktop: runInstallation is given a recording
 * view, a recording group service and temporary folders. The view hands back the prepared answer
 * when asked for the target and keeps what it is shown; the group keeps the commands it is sent.
 * The tests then compare these records with the returned InstallResult and the files on disk. Both
 * recorders add up over calls, so a test that installs more than once has to reset them.
 */
#include <set>

#include "SetupFixture.h"
#include "setup/FileList.h"
#include "setup/Installer.h"
#include "setup/TargetFolder.h"

namespace fs = std::filesystem;

namespace qb::setup::test {
namespace {

// Answers the directory dialog and records what the installation showed.
class RecordingView : public InstallerView {
 public:
  std::optional<std::string> answer;  // nothing: Cancel
  std::string offered;
  bool windowShown = false;
  std::vector<std::string> files;
  std::vector<int> percents;
  int finished = 0;
  std::vector<std::string> notCopied;

  std::optional<std::string> askTarget(const std::string& defaultText) override {
    offered = defaultText;
    return answer;
  }
  void showCopying() override { windowShown = true; }
  void showFile(const std::string& name) override { files.push_back(name); }
  void showProgress(int percent) override { percents.push_back(percent); }
  void finish(const std::vector<std::string>& names) override {
    ++finished;
    notCopied = names;
  }
};

class RecordingGroup : public ProgramGroupService {
 public:
  std::vector<std::string> commands;
  bool execute(const std::string& command) override {
    commands.push_back(command);
    return false;  // a group service that never answers must not stop the installation
  }
};

class InstallerTest : public SetupFixture {
 protected:
  void SetUp() override {
    // The base has to run first: disk() and home() are built on the root path it sets.
    SetupFixture::SetUp();
    // The listed files come to 70000 + 5000 + 3000 + 1000 + 20000 = 99000 bytes, the total behind
    // the percentages checked below, so a changed size changes those figures too.
    writeFile(disk() / "qbs", 70000);
    writeFile(disk() / "qbs-help.html", 5000);
    writeFile(disk() / "cards.dsn", 3000);
    writeFile(disk() / "Cards.LBL", 1000);  // found whatever its case, copied under its listed name
    writeFile(disk() / "setup", 20000);
    writeFile(disk() / "notes.txt", 500);  // not listed: left behind
  }
  InstallResult install(const std::optional<std::string>& answer, FreeSpaceQuery freeSpace = {}) {
    // askTarget returns this during the run, so it has to be set beforehand; nullopt plays Cancel.
    view.answer = answer;
    return runInstallation(view, group, {disk(), home(), std::move(freeSpace)});
  }
  RecordingView view;
  RecordingGroup group;
};

TEST_F(InstallerTest, CopiesTheListedFilesInOrderAndMakesTheGroup) {
  InstallResult result = install(defaultTargetText(home()));
  EXPECT_EQ(view.offered, (home() / "quillcor").string());
  const std::vector<std::string> order{"qbs", "qbs-help.html", "cards.dsn", "cards.lbl", "setup"};
  EXPECT_EQ(result.copied, order);
  EXPECT_EQ(view.files, order);
  for (const std::string& name : order) {
    const fs::path source = name == "cards.lbl" ? disk() / "Cards.LBL" : disk() / name;
    EXPECT_EQ(readFile(home() / "quillcor" / name), readFile(source)) << name;
  }
  EXPECT_FALSE(fs::exists(home() / "quillcor/notes.txt"));
  EXPECT_TRUE(view.windowShown);
  EXPECT_EQ(view.finished, 1);

  // 99,000 bytes in 16 KiB blocks: 0 % first, then every block's figure, rising to 100 %.
  ASSERT_FALSE(view.percents.empty());
  EXPECT_EQ(view.percents.front(), 0);
  EXPECT_EQ(view.percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(view.percents.begin(), view.percents.end()));
  // In integer division this is 16, the figure after the first block of qbs.
  EXPECT_EQ(view.percents[1], 16384 * 100 / 99000);
  // One initial 0, then one call per block: 70000 bytes take 5 blocks, 5000, 3000 and 1000 take
  // one each and 20000 take 2, which makes 11.
  EXPECT_EQ(view.percents.size(), 1u + 5 + 1 + 1 + 1 + 2);

  EXPECT_EQ(group.commands,
            (std::vector<std::string>{"[CreateGroup(Quillcor)]", "[ShowGroup(Quillcor,1)]",
                                      "[AddItem(" + (home() / "quillcor/qbs").string() + ",Quillbase)]"}));
}

TEST_F(InstallerTest, TheSourceFolderItselfCopiesNothingButMakesTheGroup) {
  // Three ways to name the source folder, which must act alike: nothing is copied onto itself, and
  // the group item points at the program on the disk.
  for (const std::string& text : {std::string(), disk().string(), disk().string() + "/"}) {
    SCOPED_TRACE("text: " + text);
    view = RecordingView();
    group.commands.clear();
    InstallResult result = install(text);
    EXPECT_TRUE(result.copied.empty());
    EXPECT_FALSE(view.windowShown);
    EXPECT_EQ(view.finished, 1) << "Installation complete. is shown";
    EXPECT_EQ(group.commands,
              (std::vector<std::string>{"[CreateGroup(Quillcor)]", "[ShowGroup(Quillcor,1)]",
                                        "[AddItem(" + (disk() / "qbs").string() + ",Quillbase)]"}));
  }
}

TEST_F(InstallerTest, NoRoomForTheMainProgramMeansNoGroup) {
  // Room for every file but the 70,000-byte program.
  InstallResult result = install("~/quillcor", [](const fs::path&) { return std::uintmax_t{60000}; });
  EXPECT_EQ(result.copied, (std::vector<std::string>{"qbs-help.html", "cards.dsn", "cards.lbl", "setup"}));
  EXPECT_EQ(result.notCopied, std::vector<std::string>{"qbs"});
  EXPECT_EQ(view.notCopied, std::vector<std::string>{"qbs"});
  EXPECT_FALSE(fs::exists(home() / "quillcor/qbs"));
  EXPECT_TRUE(group.commands.empty());
  EXPECT_EQ(view.percents.back(), 100) << "the bar ends full though a file was skipped";
  EXPECT_EQ(view.finished, 1);
}

TEST_F(InstallerTest, CancelEndsAtOnce) {
  InstallResult result = install(std::nullopt);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(view.finished, 0) << "no message";
  EXPECT_FALSE(view.windowShown);
  EXPECT_TRUE(group.commands.empty());
  EXPECT_FALSE(fs::exists(home() / "quillcor"));
}

}  // namespace
}  // namespace qb::setup::test
