#include <QDir>
#include <set>
#include <string>

#include "SetupFixture.h"
#include "setup/FileList.h"

namespace qb::setup::test {
namespace {

TEST(FileListTest, FiftyFiveDistinctNamesWithTheProgramsWhereExpected) {
  std::set<std::string_view> names(kFileList.begin(), kFileList.end());
  EXPECT_EQ(names.size(), kFileList.size());
  EXPECT_EQ(names.count(""), 0u);
  EXPECT_EQ(kFileList.front(), "qbs");
  EXPECT_EQ(kFileList[50], "skyglss");
  EXPECT_EQ(kFileList[53], "setup");
  for (std::string_view name : kFileList) {
    EXPECT_EQ(isProgramFile(name), name == "qbs" || name == "skyglss") << name;
  }
}

// The 48 sample names of the list (after the program and its help book) are exactly the files
// the build's sample script writes, ignoring letter case.
TEST(FileListTest, TheSampleNamesAreTheFilesTheSampleScriptWrites) {
  QDir samples(QStringLiteral(QB_SAMPLES_DIR));
  ASSERT_TRUE(samples.exists()) << QB_SAMPLES_DIR;
  std::set<std::string> written;
  for (const QString& name : samples.entryList(QDir::Files)) written.insert(name.toLower().toStdString());
  std::set<std::string> listed(kFileList.begin() + 2, kFileList.begin() + 50);
  EXPECT_EQ(listed.size(), 48u);
  EXPECT_EQ(written, listed);
}

}  // namespace
}  // namespace qb::setup::test
