// qbsutil layout: a layout written from a text source, read back through the engine, and
// described; sources and files it must refuse.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/CliRun.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Links.h"
#include "core/database/Workspace.h"
#include "core/formulas/Formula.h"
#include "core/layout/LayoutFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

// Owners (Name, Born, Price) linked to its slave Pets (Owner, Pet) through Pets' index Byowner.
class LayoutCommandTest : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir scratch;

  CliOutcome run(const std::vector<std::string>& args) { return runQbsutil(args, scratch.path()); }
  // An ASSERT in a helper returns from the helper only: after a failure here the calling test is
  // marked as failed but goes on.
  void ok(const std::vector<std::string>& args) {
    const CliOutcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string owners() const { return dir.file("Owners"); }
  // Each call overwrites the same source.txt, so only the latest source can be used. The stream is
  // a temporary, closed at the end of its statement, so the text is on disk before the path is
  // returned.
  std::string source(const std::string& text) {
    const std::string path = scratch.file("source.txt");
    std::ofstream(path) << text;
    return path;
  }

  void SetUp() override {
    // Pets is made first, so that it and its index Byowner exist when Owners names them in --link.
    ok({"create", dir.file("Pets"), "Owner:C:10", "Pet:C:10", "--index", "Byowner=Owner"});
    ok({"create", owners(), "Name:C:10", "Born:D:A", "Price:N:F2:7", "--link", "Pets:Byowner=Name"});
  }
};

// Items refer to lines by their order from 1: pagehead 1, group1head 2, record 3, sub:Pets 4,
// group1foot 5. Columns count from 0.
constexpr const char* kReport =
    "# owners and their pets\n"
    "options left=2 top=1 width=60 lines=50 group1=Name\n"
    "line pagehead \"Owners   Page\"\n"
    "line group1head \"\"\n"
    "line record \"Owner:\"\n"
    "line sub:Pets \"\"\n"
    "line group1foot \"Total\"\n"
    "item \"{Page #}\" line=1 col=14 width=4\n"
    "item Name line=3 col=7 width=10 trim changed\n"
    "item <Calcultd> line=3 col=20 width=8 type=N format=2 decimals=1 formula=\"{Price}*2\"\n"
    "item Pets~Pet line=4 col=4 width=10\n"
    "item <Sum> line=5 col=20 width=9 of=Price cumulative\n";

TEST_F(LayoutCommandTest, ASourceIsWrittenAsTheEngineReadsIt) {
  const std::string file = dir.file("Owners.rpt");
  ok({"layout", file, "--from", source(kReport), "--db", owners()});

  ScriptedPrompter prompter;
  Workspace ws(prompter);
  ASSERT_TRUE(
      openDatabase(ws, dir.path().string() + "/", "Owners", 1, OpenFailure::Quiet, Access::Read).ok());
  // The slot is kept before the links are followed, because opening Pets may make another Database
  // the active one, and the layout has to be read for Owners.
  const int ownersSlot = ws.activeDatabase;
  resolveLinks(ws, ownersSlot, [&](const std::string& directory, const std::string& name) {
    return openDatabase(ws, directory, name, 1, OpenFailure::Quiet, Access::Read).ok();
  });
  Layout layout;
  ASSERT_TRUE(readLayoutForDesign(ws, ownersSlot, file, LayoutKind::Report, {}, {}, layout));
  EXPECT_EQ(layout.width, 60);
  EXPECT_EQ(layout.reportOptions.leftMargin, 2);
  EXPECT_EQ(layout.reportOptions.groupFields[0], 1);
  ASSERT_EQ(layout.lineCount, 5);
  EXPECT_EQ(layout.lineType(4), 15);  // Pets, the first Database the links reach
  // Line texts are filled with blanks to the layout's width: 13 characters and 47 blanks make 60.
  EXPECT_EQ(layout.line(1), "Owners   Page" + std::string(47, ' '));
  ASSERT_EQ(layout.usedSlots(), 5);
  EXPECT_EQ(layout.item(1).code, kPageNumberItem);
  EXPECT_EQ(layout.item(2).code, 1);
  EXPECT_EQ(layout.item(2).trim, 1);
  EXPECT_EQ(layout.item(2).onlyWhenChanged, 1);
  EXPECT_EQ(layout.item(3).formula, "{Price}*2");
  // The letter N of the source is read back as the number 2.
  EXPECT_EQ(layout.item(3).type, 2);
  EXPECT_EQ(layout.item(3).format, 2);
  EXPECT_EQ(layout.item(3).decimals, 1);
  // Pets~Pet becomes two numbers: 15 for the Database, the same as the type of the sub:Pets line,
  // and 2 for Pet, the second field of Pets.
  EXPECT_EQ(layout.item(4).databaseRef, 15);
  EXPECT_EQ(layout.item(4).code, 2);
  // The field after "of=" is split in the same way: the layout's own Database, and 3 because Price
  // is the third field of Owners.
  EXPECT_EQ(layout.item(5).summaryRef, kOwnDatabaseRef);
  EXPECT_EQ(layout.item(5).summaryField, 3);
  EXPECT_EQ(layout.item(5).cumulative, 1);

  const CliOutcome described = run({"layout", file, "--db", owners()});
  ASSERT_EQ(described.status, 0) << described.err;
  for (const char* expected :
       {"Report layout: width 60, 5 lines, 5 item slots", "Group 1: Name", "Pets ",
        "Pets~Pet: line 4, column 4, width 10", "formula {Price}*2", "<Sum>: line 5, column 20, width 9",
        "of Price, cumulative", "trim, only when changed"})
    EXPECT_NE(described.out.find(expected), std::string::npos) << expected << "\n" << described.out;
  // Without the Database the fields are shown by number.
  const CliOutcome bare = run({"layout", file});
  ASSERT_EQ(bare.status, 0) << bare.err;
  // These are the two numbers checked above for item 4, which a run with --db shows as Pets~Pet.
  EXPECT_NE(bare.out.find("ref 15 field 2: line 4"), std::string::npos) << bare.out;
}

TEST_F(LayoutCommandTest, BadSourcesAndUnreadableFilesAreRefused) {
  const std::string file = dir.file("Owners.lbl");
  // Name is 10 wide. Starting at column 5 it would end at 15, past a width of 10; in the overlap
  // case it covers columns 0 to 9 while Price starts at 5.
  const std::vector<std::pair<std::string, std::string>> sources = {
      {"no field", "line \"\"\nitem Colour line=1 col=0\n"},
      {"past the width", "options width=10\nline \"\"\nitem Name line=1 col=5\n"},
      {"overlap", "options width=40\nline \"\"\nitem Name line=1 col=0\nitem Price line=1 col=5\n"},
      {"no line", "options width=40\n"},
      {"unknown statement", "label \"x\"\n"},
      {"formula of nothing", "line \"\"\nitem <Calcultd> line=1 col=0 width=5 formula=\"{Colour}\"\n"},
  };
  for (const auto& [what, text] : sources) {
    const CliOutcome r = run({"layout", file, "--from", source(text), "--db", owners()});
    EXPECT_EQ(r.status, 1) << what;
    // No case may leave a file, so this also shows that the refusals before it wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(file)) << what;
  }

  // A good layout is written first and then only its first byte is changed, so that byte alone can
  // be the reason for the refusals below.
  ok({"layout", file, "--from", source("line \"Hello\"\n"), "--db", owners()});
  std::string bytes = fileText(file);
  bytes[0] = 1;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  // The file must be refused both with and without a Database to look the fields up in, and no
  // part of a description may reach standard output.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"layout", file},
                                               std::vector<std::string>{"layout", file, "--db", owners()}}) {
    const CliOutcome r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unable to open this File."), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  EXPECT_EQ(run({"layout", dir.file("Owners.txt")}).status, 1);
  EXPECT_EQ(run({"layout", dir.file("Missing.rpt"), "--db", owners()}).status, 1);
}

}  // namespace
}  // namespace qb::test
