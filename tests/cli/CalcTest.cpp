// qbsutil calc: a calculated item put on a Database's form, read back through the engine.
#include <gtest/gtest.h>

#include "cli/CliRun.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Workspace.h"
#include "core/formulas/Formula.h"
#include "support/ScriptedPrompter.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

// Owners (Name, Born) linked to its slave Pets (Owner, Pet) through Pets' index Byowner.
class CalcTest : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir scratch;

  CliOutcome run(const std::vector<std::string>& args) { return runQbsutil(args, scratch.path()); }
  void ok(const std::vector<std::string>& args) {
    const CliOutcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string owners() const { return dir.file("Owners"); }

  void SetUp() override {
    // Pets has to exist before Owners, because the link given to the second create names Pets and
    // its index Byowner.
    ok({"create", dir.file("Pets"), "Owner:C:10", "Pet:C:10", "--index", "Byowner=Owner"});
    ok({"create", owners(), "Name:C:10", "Born:D:A", "Price:N:F2:7", "--link", "Pets:Byowner=Name"});
  }
};

TEST_F(CalcTest, TheItemAndItsLabelAreAddedToTheFormOfTheDesign) {
  // No --column is given here, so this item shows the default place, column 16, while the next one
  // sets its column to 30.
  ok({"calc", owners(), "7", "Age:N:F0:3", "@Year(@Today())-@Year({Born})"});
  ok({"calc", owners(), "9", "Pet:C:C:10", "{Pets~Pet}", "--column", "30"});

  ScriptedPrompter prompter;
  Workspace ws(prompter);
  ASSERT_TRUE(
      openDatabase(ws, dir.path().string() + "/", "Owners", 1, OpenFailure::Quiet, Access::Read).ok());
  // The pointer can be followed because the ASSERT above ends the test when the open fails.
  Database& db = *ws.database(ws.activeDatabase);
  // The default form of the three fields (rows 1, 3, 5) stays as it was.
  ASSERT_EQ(db.formFields.size(), 3u);
  ASSERT_EQ(db.formulas.size(), 2u);
  const FormFormula& age = db.formulas[0];
  EXPECT_EQ(age.type, FieldType::Numeric);
  // Just the leading picture letter is compared, not the rest of the stored format.
  EXPECT_EQ(age.format.substr(0, 1), "F");
  EXPECT_EQ(age.width, 3);
  EXPECT_EQ(age.column, 16);
  EXPECT_EQ(age.row, 7);
  // The design keeps the formula in an encoded form; decoding it against the Database's fields has
  // to give back the text as typed.
  EXPECT_EQ(decodeFormula(age.formula, db), "@Year(@Today())-@Year({Born})");
  EXPECT_EQ(db.formulas[1].column, 30);
  EXPECT_EQ(db.formulas[1].row, 9);
  // The labels end one column before their items, as the default form's do.
  ASSERT_EQ(db.formLabels.size(), 5u);
  // Labels 0 to 2 belong to the default form's three fields, so the new ones follow at 3 and 4.
  // The first four characters are compared, whatever comes after them in the stored text.
  EXPECT_EQ(db.formLabels[3].text.substr(0, 4), "Age:");
  // The item starts at column 16 and "Age:" has 4 characters, so the label starts at 11, fills 11
  // to 14 and leaves column 15 blank.
  EXPECT_EQ(db.formLabels[3].column, 16 - 1 - 4);
  EXPECT_EQ(db.formLabels[3].row, 7);
  EXPECT_EQ(db.formLabels[4].text.substr(0, 4), "Pet:");
  EXPECT_EQ(db.formLabels[4].column, 30 - 1 - 4);
  EXPECT_TRUE(closeDatabase(ws, db.databaseNumber));
}

TEST_F(CalcTest, RefusedItemsLeaveTheDesignAsItWas) {
  // The design's bytes are taken before the first refusal and compared once after the loop, so a
  // change made by one of the cases would show there.
  const std::string before = fileText(dir.file("owners.dsn"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each case gives the row, the item's description and the formula, then options. Column 91 lies
  // within the allowed 3 to 92, so that case is refused for its width of 3, whereas column 2 is
  // refused for the range itself.
  const Case cases[] = {
      {{"0", "Age:N:3", "1"}, "the row is 1 to 255"},
      {{"256", "Age:N:3", "1"}, "the row is 1 to 255"},
      {{"3", "Note:E", "1"}, "of type C, N, D or T"},
      {{"3", "Age:X:3", "1"}, "is not one of C, N, D, T, E"},
      {{"3", "Age:N:3", "1", "--column", "91"}, "does not fit"},
      {{"3", "Age:N:3", "1", "--column", "2"}, "--column is 3 to 92"},
      {{"3", "Age:N:3", "@Year({Born}"}, "Formula Error: Unbalanced Parentheses"},
      {{"3", "Age:N:3", "{Nosuch}+1"}, "Formula Error: Invalid Field Name"},
      {{"3", "Pet:C:10", "{Cats~Pet}"}, "Formula Error: Invalid Field Name"},
      {{"3", "Age:N:3", ""}, "1 to 255 characters"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"calc", owners()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliOutcome r = run(args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(fileText(dir.file("owners.dsn")), before);
  // Nothing was left open: the Database opens for writing again.
  ok({"add", owners(), "Smith", "", "1"});
}

}  // namespace
}  // namespace qb::test
