/*
 * Evaluates formulas with qbsutil eval against a small linked pair of Databases and compares the
 * printed text to the last blank. SetUp builds Pets and then Owners, whose link needs Pets and its
 * index. Most tests go through eval(), which works on record 1 and expects success; those that
 * look for errors or want another record call run() directly. Since widths and pictures shape the
 * output, the padding in the expected strings is part of what is tested.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/CliRun.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

using EvalRun = CliOutcome;

// Owners (Name, Price, Qty, Start, Due) with its slave Pets (Owner, Pet) through Pets' index
// Byowner. Owners records: 1 Smith, 2 Brown; the first in index order is Brown.
class EvalTest : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir scratch;

  EvalRun run(const std::vector<std::string>& args) { return runQbsutil(args, scratch.path()); }
  void ok(const std::vector<std::string>& args) {
    const EvalRun r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string owners() const { return dir.file("Owners"); }

  void SetUp() override {
    ok({"create", dir.file("Pets"), "Owner:C:10", "Pet:C:10", "--index", "Byowner=Owner"});
    // The names test how the link finds its record. Starting from Smith it must not stop at
    // SMITHSON, which merely begins the same, and of SMITH and smith, equal but for case, it takes
    // the one added first: Tom.
    for (const auto& [owner, pet] : std::vector<std::pair<std::string, std::string>>{
             {"SMITHSON", "Rex"}, {"SMITH", "Tom"}, {"smith", "Kit"}})
      ok({"add", dir.file("Pets"), owner, pet});
    ok({"create", owners(), "Name:C:10", "Price:N:F2:7", "Qty:N:5", "Start:D", "Due:D", "--link",
        "pets:Byowner=Name"});
    ok({"add", owners(), "Smith", "12.50", "3", "01-15-1992", "03-01-1992"});
    ok({"add", owners(), "Brown", "1", "1", "", ""});
  }

  // The printed result of a formula for record 1 (Smith), without the newline.
  std::string eval(const std::string& formula, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"eval", "--record", "1"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(owners());
    // Ends the options, so that a formula such as -{Qty} is not taken for one.
    args.push_back("--");
    args.push_back(formula);
    const EvalRun r = run(args);
    EXPECT_EQ(r.status, 0) << formula << ": " << r.err;
    EXPECT_TRUE(!r.out.empty() && r.out.back() == '\n') << formula;
    // The expectation above does not stop the function, so empty output is handled here; size() -
    // 1 would otherwise wrap round.
    return r.out.substr(0, r.out.empty() ? 0 : r.out.size() - 1);
  }
};

TEST_F(EvalTest, RewritingOrderEndToEnd) {
  // Powers group from the left: 2^3 is 8 and 8^2 is 64, where grouping from the right would give
  // 512. Due less Start is 16 days to the end of January, 29 for February 1992 and 1 more, 46. The
  // result of @Day counts as 0 in a numeric item until @Value turns it into a number.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2+3*4", "    14"},
      {"10-4+3", "     9"},
      {"(2+3)*4", "    20"},
      {"8/2*2", "     8"},
      {"2^3^2", "    64"},
      {"3*(2-7)", "    -5"},
      {"7%3", "     1"},
      {"7/0", "     0"},
      {"3*-2", "    -2"},
      {"-{Qty}", "    -3"},
      {"{Price}*{Qty}", "  37.5"},
      {"{Due}-{Start}", "    46"},
      {"@Value(@Day({Start}))", "    15"},
      {"@Day({Start})", "     0"},
  };
  for (const auto& [formula, expected] : cases)
    EXPECT_EQ(eval(formula, {"--width", "6"}), expected) << formula;
}

TEST_F(EvalTest, TypesFormatsAndDefaults) {
  EXPECT_EQ(eval("{Price}*{Qty}"), "                 37.500000000000000000");  // default picture
  EXPECT_EQ(eval("{Price}*{Qty}", {"--format", "F2", "--width", "8"}), "   37.50");
  // 12.50 times 100000 is 1250000.00, ten characters for a width of 8, so stars fill the places
  // and the decimal point stays.
  EXPECT_EQ(eval("{Price}*100000", {"--format", "F2", "--width", "8"}), "*****.**");
  EXPECT_EQ(eval("{Name}+ +{Name}", {"--type", "C", "--width", "12"}), "SmithSmith  ");
  EXPECT_EQ(eval("{Name}", {"--type", "C", "--format", "C", "--width", "6"}), "SMITH ");  // Capitalized
  // Without --width a text result is padded to 76 characters: 8 for Saturday and 68 blanks.
  EXPECT_EQ(eval("@Dayname(01-01-2000)", {"--type", "c"}), "Saturday" + std::string(68, ' '));
  // A day that the target month lacks becomes the first of the next month, with no further days
  // carried over: February 31, 1992 gives March 1, not March 2. The next line does the same for
  // February 29 in 1993.
  EXPECT_EQ(eval("@Addmonths(01-31-1992,1)", {"--type", "D"}), "03-01-1992");
  EXPECT_EQ(eval("@Addyears(02-29-1992,1)", {"--type", "D"}), "03-01-1993");
  // A number added to a date with + leaves the date as it was; @Adddays is what moves it, from
  // January 15 by 30 days to February 14.
  EXPECT_EQ(eval("{Due}+30", {"--type", "D"}), "03-01-1992");
  EXPECT_EQ(eval("@Adddays({Start},30)", {"--type", "D"}), "02-14-1992");
  EXPECT_EQ(eval("7/4/90", {"--type", "D"}), "07-04-1990");  // a constant date is normalised
  // Hours are not wrapped at 24 in this format.
  EXPECT_EQ(eval("@Hours(36)", {"--type", "T", "--format", "A", "--width", "9"}), " 36:00:00");
  EXPECT_EQ(eval("@Hours(1.5)", {"--type", "T", "--width", "9"}), "  1:30:00");  // format A
  EXPECT_EQ(eval("@Hours(1.5)", {"--type", "T"}), "    0:01:30:00");             // default picture
  EXPECT_EQ(eval("", {"--width", "4"}), "    ");
}

TEST_F(EvalTest, LinksAreFollowedForTheRecord) {
  EXPECT_EQ(eval("{Pets~Pet}", {"--type", "C", "--width", "10"}), "Tom       ");
  // Link and field names are found whatever their case.
  EXPECT_EQ(eval("@Ucase({pets~pet})", {"--type", "C", "--width", "4"}), "TOM ");
  // The first record in index order is Brown, who has no pets.
  const EvalRun r = run({"eval", "--type", "C", "--width", "12", owners(), "[{Pets~Pet}]"});
  EXPECT_EQ(r.status, 0) << r.err;
  // With no pet found, the field still takes its full width of 10 blanks, which with the two
  // brackets makes 12.
  EXPECT_EQ(r.out, "[          ]\n");
  const EvalRun info = run({"info", owners()});
  // The link is listed in the spelling given to --link, lower-case pets, not the name Pets was
  // created with.
  EXPECT_NE(info.out.find("Links: 1\n  pets is the Slave of this Database, through field Name"),
            std::string::npos)
      << info.out;
}

TEST_F(EvalTest, FormulaErrorsPrintTheMessageAndExit1) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"@Foo(1)", "Formula Error: Invalid Function Name"},
      {"@Abs 1", "Formula Error: No Parentheses after Function"},
      {"@Abs((1)", "Formula Error: Unbalanced Parentheses"},
      {"@Pi(1)", "Formula Error: Wrong Number of Parameters"},
      {"{Price", "Formula Error: Unbalanced Braces"},
      {"{Nosuch}", "Formula Error: Invalid Field Name"},
  };
  for (const auto& [formula, message] : cases) {
    const EvalRun r = run({"eval", owners(), formula});
    EXPECT_EQ(r.status, 1) << formula;
    EXPECT_EQ(r.err, message + "\n") << formula;
    EXPECT_EQ(r.out, "") << formula;
  }
  // The formula itself is accepted here; it is the result that cannot be read as the date or time
  // asked for by --type.
  EvalRun r = run({"eval", "--type", "D", owners(), "13/45/90"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Invalid Date Entry\n");
  r = run({"eval", "--type", "T", owners(), "1:75:00"});
  EXPECT_EQ(r.err, "Invalid Time Entry\n");
  // Refused options and records.
  EXPECT_EQ(run({"eval", "--record", "9", owners(), "1"}).status, 1);
  EXPECT_EQ(run({"eval", "--type", "X", owners(), "1"}).status, 1);
  EXPECT_EQ(run({"eval", "--format", "Q", owners(), "1"}).status, 1);
  // One character more than the 255 a formula may have.
  EXPECT_EQ(run({"eval", owners(), std::string(256, '1')}).status, 1);
}

TEST_F(EvalTest, CreateRefusesBadLinks) {
  // In turn: no such Database, no such index, no such field in the master, a numeric field against
  // a text key, no index or field given, and the same link twice in one option.
  for (const std::string link : {"Nobody:Byowner=Name", "Pets:Noindex=Name", "Pets:Byowner=Nosuch",
                                 "Pets:Byowner=Qty", "Pets", "Pets:1=Name,Pets:1=Name"}) {
    const EvalRun r = run({"create", dir.file("Other"), "Name:C:10", "Qty:N:5", "--link", link});
    EXPECT_EQ(r.status, 1) << link;
  }
  // The same pair in two separate options; PETS differs just in case and still counts as the same
  // link.
  const EvalRun twice = run({"create", dir.file("Other"), "Name:C:10", "Qty:N:5", "--link", "Pets:1=Name",
                             "--link", "PETS:1=Name"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("Such a Link already exists."), std::string::npos);
}

}  // namespace
}  // namespace qb::test
