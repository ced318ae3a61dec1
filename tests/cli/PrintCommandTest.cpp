/*
 * Runs qbsutil print on a three-card Database and compares the printed labels and reports
 * character by character. The layouts are built in memory as Layout values and written with
 * encodeLayoutFile, so the tests do not depend on the layout command. runIn starts the program
 * through the shell in a chosen folder, which lets a test place a settings file where the program
 * looks for it. Printed text and messages are caught apart, since the messages go to stderr.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "core/config/ConfigFile.h"
#include "core/layout/Layout.h"
#include "core/layout/LayoutFile.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

class PrintCommandTest : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir scratch;

  // qbsutil run with `folder` as its current folder (where it looks for qbs.cfg).
  CliOutcome runIn(const fs::path& folder, const std::vector<std::string>& args) {
    const auto out = scratch.path() / "out";
    const auto err = scratch.path() / "err";
    // If cd fails the program is not started at all. QBSUTIL_PATH is used after the change of
    // folder, so it has to be valid from there.
    std::string command = "cd " + shellQuoted(folder.string()) + " && " + shellQuoted(QBSUTIL_PATH);
    for (const auto& a : args) command += " " + shellQuoted(a);
    // Input comes from /dev/null, so a question from the program finds end of file and cannot wait
    // for a key.
    command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string()) + " </dev/null";
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not an exit code. An end by signal is turned into -1, which
    // matches no expected status.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, fileText(out), fileText(err)};
  }
  // No test puts a qbs.cfg into scratch, so these runs have no settings file in their current
  // folder.
  CliOutcome run(const std::vector<std::string>& args) { return runIn(scratch.path(), args); }

  std::string db() const { return dir.file("Cards"); }

  // Cards: Name C 12, City C 10, Due D (format A), indexed by Name.
  void createCards() {
    ASSERT_EQ(run({"create", db(), "Name:C:12", "City:C:10", "Due:D:A", "--index", "Cards=Name"}).status, 0);
    // Added out of order on purpose: Zoë is record 1, but by Name the cards come as Adams, Brown,
    // Zoë. Only Zoë has a date.
    for (const std::vector<std::string>& card : {std::vector<std::string>{"Zoë", "PARIS", "7/4/1990"},
                                                 {"Adams", "ROME", ""},
                                                 {"Brown", "PARIS", ""}}) {
      std::vector<std::string> args = {"add", db()};
      args.insert(args.end(), card.begin(), card.end());
      ASSERT_EQ(run(args).status, 0);
    }
  }

  // code is the field's number, counted from 1, and column counts from 0. The numbers are narrowed
  // to one byte, so they have to stay within 0 to 255.
  static LayoutItem fieldItem(int code, int line, int column, int width, uint8_t type = 1) {
    LayoutItem item;
    item.databaseRef = kOwnDatabaseRef;
    item.code = static_cast<uint8_t>(code);
    item.type = type;
    item.valueWidth = item.displayWidth = static_cast<uint8_t>(width);
    item.column = static_cast<uint8_t>(column);
    item.line = static_cast<uint8_t>(line);
    return item;
  }

  // A label 16 wide and 2 high, two across with 1 space between: Name on line 1, "in" and City
  // on line 2, left margin 2.
  void writeLabel(const std::string& path) {
    Layout l;
    l.kind = LayoutKind::Label;
    l.labelOptions = {2, 0, 2, 60, 16, 1, 2, 0, 0};
    l.width = 16;
    l.lineCount = 2;
    l.line(1) = std::string(16, ' ');
    // Line texts are padded to the full label width: 2 + 14 = 16.
    l.line(2) = "in" + std::string(14, ' ');
    l.items[0] = fieldItem(1, 1, 0, 12);
    // Column 3 leaves one blank after "in", which covers columns 0 and 1.
    l.items[1] = fieldItem(2, 2, 3, 10);
    // The path may lie in a folder that does not exist yet, such as old.rpt; one that exists
    // already is left alone.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << encodeLayoutFile(l);
  }
};

TEST_F(PrintCommandTest, PrintsLabelsFromALayoutFileTellingTheKindByItsExtension) {
  createCards();
  // A "." in a folder name decides nothing; the extension in capitals still means labels.
  const std::string label = dir.file("old.rpt/CARDS.LBL");
  writeLabel(label);
  const std::string out = scratch.file("labels.txt");
  CliOutcome r = run({"print", db(), label, "--out", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  // The second label starts at column 2 + 16 + 1 = 19. Zoë is left alone in the second row, blanks
  // at the ends of lines are dropped, and a form feed closes the page.
  EXPECT_EQ(fileText(out),
            "  Adams            Brown\n"
            "  in ROME          in PARIS\n"
            "  Zoë\n"
            "  in PARIS\n\f");
  EXPECT_EQ(r.err, "qbsutil: Printing: 3 Records printed.\n");

  // Conditions and copies; standard output; the stored bytes with --raw.
  r = run({"print", db(), label, "--where", "City = PARIS", "--copies", "2", "--raw"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string copy = "  Brown            Zo\x89\n  in PARIS         in PARIS\n\f";
  // Copies repeat the whole run, not each label in turn, and the message counts the 2 records
  // once, not 4.
  EXPECT_EQ(r.out, copy + copy);
  EXPECT_EQ(r.err, "qbsutil: Printing: 2 Records printed.\n");
}

TEST_F(PrintCommandTest, UnreadableLayoutIsRefusedAndWritesNothing) {
  createCards();
  const std::string label = dir.file("cards.lbl");
  writeLabel(label);
  std::string bytes = fileText(label);
  bytes[0] = 1;  // a format byte other than 0
  std::ofstream(label, std::ios::binary) << bytes;
  const std::string out = scratch.file("never.txt");
  const CliOutcome r = run({"print", db(), label, "--out", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Unable to open this File."), std::string::npos) << r.err;
  // The layout has to be read before the output file is opened, or a refusal would leave an empty
  // file behind.
  EXPECT_FALSE(fs::exists(out));

  EXPECT_EQ(run({"print", db(), "cards"}).status, 1);  // neither a listing nor a layout file
  EXPECT_EQ(run({"print", db(), "table", "--copies", "256"}).status, 1);
}

TEST_F(PrintCommandTest, DatesFollowTheCurrentFoldersSettingsUnlessInternational) {
  createCards();
  const std::string report = dir.file("due.rpt");
  Layout l;
  l.kind = LayoutKind::Report;
  l.reportOptions = {0, 0, 30, 60, {2, 0, 0, 0}};  // grouped by City: not the index's order
  l.width = 30;
  l.lineCount = 1;
  l.line(1) = std::string(30, ' ');
  l.lineTypes[0] = kRecordLine;
  l.items[0] = fieldItem(1, 1, 0, 12);
  // Due starts at column 13, so 10 blanks stand between "Zoë" and the date in the expected lines.
  l.items[1] = fieldItem(3, 1, 13, 10, 3);
  std::ofstream(report, std::ios::binary) << encodeLayoutFile(l);
  // Prints the report from the given folder and returns Zoë's line. If she is missing the result
  // is empty, so the comparison fails instead of substr() throwing.
  const auto printed = [&](const fs::path& folder, std::vector<std::string> extra) {
    std::vector<std::string> args = {"print", db(), report};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliOutcome r = runIn(folder, args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The grouping by City draws a question, which is answered Yes without input and noted on
    // stderr, and the report is printed all the same.
    EXPECT_NE(
        r.err.find("Report group Fields do not correspond exactly to the current Index.  Print anyway? Yes"),
        std::string::npos)
        << r.err;
    const size_t zoe = r.out.find("Zoë");
    return zoe == std::string::npos ? std::string() : r.out.substr(zoe, r.out.find('\n', zoe) - zoe);
  };
  // Stored from 7/4/1990, the 4th of July: month first here, day first with --international.
  EXPECT_EQ(printed(scratch.path(), {}), "Zoë          07-04-1990");
  EXPECT_EQ(printed(scratch.path(), {"--international"}), "Zoë          04.07.1990");

  TempDir european;
  ProgramSettings settings;
  settings.usDates = false;
  const std::vector<unsigned char> image = encodeConfigFile(settings, nullptr, {}, european.path().string());
  // Written with an explicit size, because the image is binary and may hold zero bytes.
  std::ofstream(european.file("qbs.cfg"), std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // The same record and command as in the first case; only the qbs.cfg in the current folder
  // differs.
  EXPECT_EQ(printed(european.path(), {}), "Zoë          04.07.1990");
}

}  // namespace
}  // namespace qb::test
