/*
 * Checks how a typed security code becomes an access level and what a level may do. The lookup
 * tests pass settings built from four comma-separated lists straight to accessLevelForCode. The
 * prompt tests put a scripted answer in front, so the same lookup is reached through
 * runSecurityPrompt and the dialog request can be inspected afterwards. The last test needs no
 * settings: it compares privileges with level numbers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/config/AccessLevel.h"
#include "core/config/SecurityCodes.h"
#include "core/host/Prompter.h"
#include "support/ScriptedPrompter.h"

namespace qb {
namespace {

// The lists go in from the lowest level to the highest. An empty string leaves a level without
// codes, which is a case of its own in the lookup and not a list that matches nothing.
ProgramSettings withLists(const std::string& view, const std::string& edit, const std::string& design,
                          const std::string& security) {
  ProgramSettings s;
  s.setCodeListText(CodeList::View, view);
  s.setCodeListText(CodeList::Edit, edit);
  s.setCodeListText(CodeList::Design, design);
  s.setCodeListText(CodeList::Security, security);
  return s;
}

TEST(SecurityCodes, LevelOfATypedCode) {
  // The lists are tried from Security downwards. For "gamma", alpha and beta fail, then the empty
  // Design list accepts it, so the result is Design although View and Edit are empty too.
  const ProgramSettings twoCodesNoDesign = withLists("", "", "", "alpha,beta");
  const ProgramSettings oneEach = withLists("vw", "ed", "ds", "sc");
  struct Case {
    const char* name;
    // Held by reference, so both settings objects must be declared before the cases and outlive
    // them.
    const ProgramSettings& settings;
    std::string typed;
    AccessLevel expected;
  };
  const std::vector<Case> cases{
      {"first security code", twoCodesNoDesign, "alpha", AccessLevel::Security},
      {"second code in capitals", twoCodesNoDesign, "BETA", AccessLevel::Security},
      {"no match falls to the empty Design list", twoCodesNoDesign, "gamma", AccessLevel::Design},
      {"a text that begins with a code", twoCodesNoDesign, "alphabet", AccessLevel::Design},
      {"part of a code", twoCodesNoDesign, "alp", AccessLevel::Design},
      {"nothing typed", twoCodesNoDesign, "", AccessLevel::Design},
      {"view code", oneEach, "vw", AccessLevel::View},
      {"edit code mixed case", oneEach, "eD", AccessLevel::Edit},
      {"design code", oneEach, "ds", AccessLevel::Design},
      {"security code", oneEach, "SC", AccessLevel::Security},
      {"unlisted code", oneEach, "xx", AccessLevel::None},
      {"nothing typed against full lists", oneEach, "", AccessLevel::None},
      {"the commas themselves", oneEach, ",", AccessLevel::None},
  };
  for (const Case& c : cases) EXPECT_EQ(accessLevelForCode(c.settings, c.typed), c.expected) << c.name;
}

TEST(SecurityCodes, EmptyEntriesBetweenCommasAreNoCodes) {
  // The gaps in "a,,b," must not equal an empty typed text; if they did, the first check would
  // give Security. The last check fills the other lists, so no empty list is left to match and the
  // result is None.
  const ProgramSettings s = withLists("", "", "d", "a,,b,");
  EXPECT_EQ(accessLevelForCode(s, ""), AccessLevel::Edit);  // Edit list empty: matches all
  EXPECT_EQ(accessLevelForCode(s, "b"), AccessLevel::Security);
  EXPECT_EQ(accessLevelForCode(withLists("v", "e", "d", "a,,b,"), ""), AccessLevel::None);
}

// A prompter whose input box is answered with `answer` (nothing: Cancel).
test::ScriptedPrompter answering(std::optional<std::string> answer) {
  test::ScriptedPrompter prompter;
  prompter.answers = {std::move(answer)};
  return prompter;
}

TEST(SecurityPrompt, NoSecurityListMeansNoPromptAndFullAccess) {
  test::ScriptedPrompter prompter = answering("anything");
  // The other three lists are filled to show that an empty Security list alone decides.
  const ProgramSettings s = withLists("v", "e", "d", "");
  EXPECT_FALSE(securityPromptNeeded(s));
  EXPECT_EQ(runSecurityPrompt(s, prompter), AccessLevel::Security);
  EXPECT_EQ(prompter.calls(), 0u);
}

TEST(SecurityPrompt, AsksOnceMaskedForTenCharactersAtMost) {
  test::ScriptedPrompter prompter = answering("ED");
  EXPECT_EQ(runSecurityPrompt(withLists("vw", "ed", "ds", "sc"), prompter), AccessLevel::Edit);
  EXPECT_EQ(prompter.calls(), 1u);
  EXPECT_EQ(prompter.asked.at(0).caption, "Quillbase");
  EXPECT_EQ(prompter.asked.at(0).prompt, "Security Code:");
  EXPECT_EQ(prompter.asked.at(0).text, "");
  EXPECT_EQ(prompter.asked.at(0).limit, 10);
  EXPECT_TRUE(prompter.asked.at(0).masked);
}

TEST(SecurityPrompt, CancelGivesNoLevel) {
  test::ScriptedPrompter prompter = answering(std::nullopt);
  // If Cancel were taken as an empty code, the empty Design list would match it and give Design.
  // nullopt keeps a cancelled prompt apart from every level, None included.
  EXPECT_EQ(runSecurityPrompt(withLists("", "", "", "sc"), prompter), std::nullopt);
}

TEST(SecurityPrompt, OnlyTheFirstTenCharactersCount) {
  // Thirteen characters are answered and the listed code has ten; the match shows that XYZ is
  // dropped before the comparison.
  test::ScriptedPrompter prompter = answering("abcdefghijXYZ");
  EXPECT_EQ(runSecurityPrompt(withLists("v", "e", "d", "abcdefghij"), prompter), AccessLevel::Security);
}

TEST(AccessLevel, EachPrivilegeFromItsLowestLevelUp) {
  const std::vector<std::pair<Privilege, int>> lowest{
      {Privilege::SecurityCodes, 4},  {Privilege::DesignMenu, 3},        {Privilege::CreateDatabase, 3},
      {Privilege::FileButtons, 3},    {Privilege::IndexManagement, 3},   {Privilege::EditMode, 2},
      {Privilege::SaveConditions, 2}, {Privilege::OpenDatabase, 1},      {Privilege::PrinterSetup, 1},
      {Privilege::ProgramSetup, 1},   {Privilege::RestoreFileStatus, 1},
  };
  // Tries the levels 0 to 4 on both sides of each threshold: EditMode, with 2, must be refused at
  // 0 and 1 and granted at 2, 3 and 4.
  for (const auto& [privilege, level] : lowest)
    for (int l = 0; l <= 4; ++l)
      EXPECT_EQ(isGranted(static_cast<AccessLevel>(l), privilege), l >= level)
          << "privilege " << static_cast<int>(privilege) << " at level " << l;
  EXPECT_TRUE(canDesign(AccessLevel::Design));
  EXPECT_FALSE(canManageSecurityCodes(AccessLevel::Design));
  EXPECT_FALSE(canEdit(AccessLevel::View));
  EXPECT_FALSE(canOpenDatabases(AccessLevel::None));
}

}  // namespace
}  // namespace qb
