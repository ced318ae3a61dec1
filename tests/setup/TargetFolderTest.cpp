/*
 * Checks how the text typed for the target becomes a folder and how a listed file is found in one.
 * chooseTarget resolves the text against the disk and home folders, makes the folder if it is
 * missing and tells whether it is the source; findFile looks a name up in a folder. The tests use
 * real folders under the fixture's root.
 */
#include "SetupFixture.h"
#include "setup/TargetFolder.h"

namespace fs = std::filesystem;

namespace qb::setup::test {
namespace {

using TargetFolderTest = SetupFixture;

TEST_F(TargetFolderTest, DefaultIsQuillcorInTheHomeFolder) {
  EXPECT_EQ(defaultTargetText("/home/ann"), "/home/ann/quillcor");
}

TEST_F(TargetFolderTest, TextsBecomeFoldersEndingInASlash) {
  struct Case {
    std::string text;
    fs::path expected;  // relative to root()
    bool isSource;
  };
  const Case cases[] = {
      {"", "disk/", true},
      {"~/quillcor", "home/quillcor/", false},
      {"~", "home/", false},
      {"apps/quillcor", "home/apps/quillcor/", false},  // relative: inside the home folder
      {(root() / "other/deep/").string(), "other/deep/", false},
      {(root() / "disk").string(), "disk/", true},
      {(root() / "home/../disk/.").string(), "disk/", true},
      {(root() / "disklink").string(), "disklink/", true},  // a link to the disk is the disk
  };
  fs::create_directory_symlink(disk(), root() / "disklink");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TargetFolder target = chooseTarget(c.text, disk(), home());
    // Paths compare by their text, so the closing slash counts, and the link keeps its own name
    // although isSource is true for it.
    EXPECT_EQ(target.folder, root() / c.expected);
    EXPECT_EQ(target.isSource, c.isSource);
    EXPECT_TRUE(target.exists);
    EXPECT_TRUE(fs::is_directory(target.folder)) << "a missing folder is made";
  }
}

TEST_F(TargetFolderTest, AFolderThatCannotBeMadeIsReported) {
  // With a plain file as its parent, `sub` cannot be created.
  writeFile(root() / "plain", 3);
  TargetFolder target = chooseTarget((root() / "plain/sub").string(), disk(), home());
  EXPECT_FALSE(target.exists);
  EXPECT_FALSE(target.isSource);
}

TEST_F(TargetFolderTest, FilesAreFoundWhateverTheCaseOfTheirLetters) {
  writeFile(disk() / "Cards.LBL", 1);
  writeFile(disk() / "qbs", 1);
  // Directory order is unspecified, so with both spellings present the exact one has to be
  // preferred on purpose.
  writeFile(disk() / "QBS", 1);
  EXPECT_EQ(findFile(disk(), "cards.lbl"), disk() / "Cards.LBL");
  EXPECT_EQ(findFile(disk(), "qbs"), disk() / "qbs") << "the exact spelling first";
  EXPECT_TRUE(findFile(disk(), "read.me").empty());
  fs::create_directory(disk() / "setup");
  EXPECT_TRUE(findFile(disk(), "setup").empty()) << "a folder is not a file";
}

}  // namespace
}  // namespace qb::setup::test
