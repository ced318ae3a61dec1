/*
 * Checks the commands that summarize, redesign and empty a database by running the tool and
 * comparing its output and the files it leaves. SetUp builds Cards with a deleted record in the
 * middle, which must stay out of the totals and whose number a redesign gives to the next record.
 * Successful changes are followed by the tool's own check command or a look at the data file;
 * refused ones must leave the folder's snapshot as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "cli/CliRun.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

class SummaryRedesignTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Handed to the tool runs and kept apart from dir, so that nothing put here can appear in
  // snapshot().
  TempDir scratch;

  std::string db(const std::string& name = "Cards") const { return dir.file(name); }
  CliOutcome run(const std::vector<std::string>& args) { return runQbsutil(args, scratch.path()); }

  // Maps file name to full contents. The map sorts by name, so two snapshots compare equal
  // whatever order the directory is read in.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path())) files[e.path().filename()] = fileText(e.path());
    return files;
  }

  // Cards with three records, the second deleted.
  void SetUp() override {
    // A failed ASSERT in SetUp makes the framework skip the test body, so no test runs on a
    // half-built database.
    CliOutcome r = run({"create", db(), "Name:C:12", "City:C:C:10", "Amount:N:F2:9", "Notes:E", "--index",
                        "Cards=Name", "--index", "Bycity=City,Amount/D"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(run({"add", db(), "smith", "PARIS", "     3.00", "a note"}).status, 0);
    ASSERT_EQ(run({"add", db(), "gone", "ROME", "     1.00", ""}).status, 0);
    ASSERT_EQ(run({"add", db(), "adams", "ROME", "   -12.50", ""}).status, 0);
    ASSERT_EQ(run({"delete", db(), "2"}).status, 0);
  }
};

TEST_F(SummaryRedesignTest, SummaryPrintsTheViewAsText) {
  const CliOutcome r = run({"summary", db()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Count 5, Minimum, Average and Maximum 7, Sum 5 ("-9.50"): 53 characters.
  EXPECT_EQ(r.out, "Field Field Name Count Minimum Average Maximum   Sum\n" + std::string(53, '-') +
                       "\n"
                       "  1 C Name           2\n"
                       "  2 C City           2\n"
                       "  3 N Amount         2  -12.50   -4.75    3.00 -9.50\n"
                       "  4 E Notes          1\n");

  // Only the records passing the conditions count.
  const CliOutcome rome = run({"summary", db(), "--where", "City = ROME"});
  ASSERT_EQ(rome.status, 0) << rome.err;
  // With one record left, minimum, average and maximum coincide. The deleted record was in ROME
  // too and must not count.
  EXPECT_NE(rome.out.find("  3 N Amount         1  -12.50  -12.50  -12.50"), std::string::npos) << rome.out;
  EXPECT_NE(rome.out.find("  1 C Name           1\n"), std::string::npos) << rome.out;
  EXPECT_EQ(run({"summary", db(), "--where", "Nowhere = 1"}).status, 1);
}

TEST_F(SummaryRedesignTest, RedesignMovesConvertsAndRenumbers) {
  // Name becomes Capitalized, amount (any case) gets 3 decimals, City moves last, Notes goes,
  // Code is new.
  CliOutcome r = run({"redesign", db(), "Name:C:C:12", "amount:N:F3:10", "Code:C:4", "City:C:10"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = run({"list", "--tsv", db()});
  // Adams was record 3 and is now 2, because the deleted record is not carried over. The field
  // takes the spelling given in the command, "amount".
  EXPECT_EQ(r.out,
            "#\tName\tamount\tCode\tCity\n"
            "2\tADAMS\t   -12.500\t\tROME\n"
            "1\tSMITH\t     3.000\t\tPARIS\n");
  EXPECT_EQ(run({"check", db()}).status, 0);
  // Neither the work file of the redesign nor the file for Extended fields may remain, as Notes
  // was the only Extended field.
  EXPECT_FALSE(fs::exists(dir.file("$$$$$$$$.dsn")));
  EXPECT_FALSE(fs::exists(dir.file("cards.ext")));
  // The index on City and Amount keeps both, now fields 4 and 2.
  r = run({"list", "--tsv", "--index", "Bycity", db()});
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
            "1\tSMITH\t     3.000\t\tPARIS\n2\tADAMS\t   -12.500\t\tROME\n");
  // Removing every key field of an index leaves it without one.
  ASSERT_EQ(run({"redesign", db(), "amount:N:F3:10", "Code:C:4"}).status, 0);
  r = run({"info", db()});
  // Index Cards had Name alone and falls back to record numbers but stays in the list. Bycity
  // loses City and keeps its second key, still descending.
  EXPECT_NE(r.out.find("  1   Cards    (record number)\n  2   Bycity   amount descending\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(run({"check", db()}).status, 0);
}

// Another name is another field; the same name in other letters is the field renamed.
TEST_F(SummaryRedesignTest, RenamingLeavesTheDataAlone) {
  // Deleted record 2 still has its place in this file, so a redesign that copied the records, as
  // in the test above, would not leave the same bytes.
  const std::string data = fileText(dir.file("cards.dta"));
  ASSERT_EQ(run({"redesign", db(), "NAME:C:12", "City:C:C:10", "Amount:N:F2:9", "Notes:E"}).status, 0);
  EXPECT_EQ(fileText(dir.file("cards.dta")), data);
  EXPECT_EQ(run({"list", "--tsv", db()}).out.substr(0, 25), "#\tNAME\tCity\tAmount\tNotes\n");
}

TEST_F(SummaryRedesignTest, VoidEmptiesTheDatabase) {
  ASSERT_EQ(run({"void", db()}).status, 0);
  EXPECT_EQ(run({"list", "--tsv", db()}).out, "#\tName\tCity\tAmount\tNotes\n");
  EXPECT_EQ(run({"check", db()}).status, 0);
  // The command prints the new record's number: numbering starts again at 1 after a void.
  EXPECT_EQ(run({"add", db(), "new", "ROME", "1", ""}).out, "1\n");
}

TEST_F(SummaryRedesignTest, RefusedRedesignsChangeNothing) {
  // Must exist before the snapshot, since the second case tries to redesign this database with its
  // link.
  ASSERT_EQ(run({"create", db("Orders"), "Who:C:12", "Qty:N:5", "--link", "Cards:Cards=Who"}).status, 0);
  const auto before = snapshot();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"widths below 14", {"redesign", db(), "Name:C:6", "City:C:7"}, "Field Widths must total at least 14."},
      {"links in use", {"redesign", db("Orders"), "Who:C:20"}, "links"},
      {"a bad field", {"redesign", db(), "Name:Q:12"}, "type"},
      {"a name twice", {"redesign", db(), "Name:C:12", "NAME:C:12"}, "two fields"},
  };
  for (const Case& c : cases) {
    const CliOutcome r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // Compared inside the loop, so that a changed file is reported with the case that first
    // changed it.
    EXPECT_EQ(snapshot(), before) << c.what;
  }
}

}  // namespace
}  // namespace qb::test
