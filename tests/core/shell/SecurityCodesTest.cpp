/*
 * Checks how a typed security code becomes an access level, how the prompt obtains that code, and
 * which privileges each level opens. The lists are tried from Security down through Design and
 * Edit to View, and the first match decides; an empty list matches any text. A scripted prompter
 * stands in for the dialog, recording what it was asked and handing back a fixed answer.
 */
#include "core/shell/SecurityCodes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/shell/AccessLevel.h"
#include "core/shell/Prompter.h"

namespace qb {
namespace {

// The arguments run from the lowest level to the highest, each a list of codes separated by
// commas.
ProgramSettings withLists(const std::string& view, const std::string& edit,
                          const std::string& design, const std::string& security) {
  ProgramSettings s;
  s.setCodeListText(CodeList::View, view);
  s.setCodeListText(CodeList::Edit, edit);
  s.setCodeListText(CodeList::Design, design);
  s.setCodeListText(CodeList::Security, security);
  return s;
}

// A code must match whole, ignoring case. With only Security filled, "alphabet" and "alp" miss
// both codes and then meet the empty Design list, which accepts them; with all four lists filled,
// a miss ends at None.
TEST(SecurityCodes, LevelOfATypedCode) {
  const ProgramSettings twoCodesNoDesign = withLists("", "", "", "alpha,beta");
  const ProgramSettings oneEach = withLists("vw", "ed", "ds", "sc");
  struct Case {
    const char* name;
    // Held by reference, so both settings objects must outlive the table of cases.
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
  for (const Case& c : cases)
    EXPECT_EQ(accessLevelForCode(c.settings, c.typed), c.expected) << c.name;
}

TEST(SecurityCodes, EmptyEntriesBetweenCommasAreNoCodes) {
  const ProgramSettings s = withLists("", "", "d", "a,,b,");
  // Typing nothing does not match the gaps in "a,,b,", nor "d", and so falls to Edit. The last
  // check fills all the lists, and the same input ends at None.
  EXPECT_EQ(accessLevelForCode(s, ""), AccessLevel::Edit);  // Edit list empty: matches all
  EXPECT_EQ(accessLevelForCode(s, "b"), AccessLevel::Security);
  EXPECT_EQ(accessLevelForCode(withLists("v", "e", "d", "a,,b,"), ""), AccessLevel::None);
}

// Every kind of dialog raises the count, so zero calls means that nothing was shown at all. The
// answer comes back unaltered whatever the limit, and nullopt stands for Cancel.
class ScriptedPrompter final : public Prompter {
 public:
  explicit ScriptedPrompter(std::optional<std::string> answer) : m_answer(std::move(answer)) {}
  void message(const std::string&, const std::string&, PromptIcon) override { ++calls; }
  bool ask(const std::string&, const std::string&, PromptIcon, bool) override {
    ++calls;
    return false;
  }
  std::optional<std::string> input(const std::string& caption, const std::string& prompt,
                                   const std::string& text, int limit, bool masked) override {
    ++calls;
    m_caption = caption;
    m_prompt = prompt;
    m_text = text;
    m_limit = limit;
    m_masked = masked;
    return m_answer;
  }

  int calls = 0;
  std::string m_caption, m_prompt, m_text;
  int m_limit = 0;
  bool m_masked = false;

 private:
  std::optional<std::string> m_answer;
};

// An empty Security list switches protection off, even though the other three hold codes.
TEST(SecurityPrompt, NoSecurityListMeansNoPromptAndFullAccess) {
  ScriptedPrompter prompter("anything");
  const ProgramSettings s = withLists("v", "e", "d", "");
  EXPECT_FALSE(securityPromptNeeded(s));
  EXPECT_EQ(runSecurityPrompt(s, prompter), AccessLevel::Security);
  EXPECT_EQ(prompter.calls, 0);
}

TEST(SecurityPrompt, AsksOnceMaskedForTenCharactersAtMost) {
  ScriptedPrompter prompter("ED");
  EXPECT_EQ(runSecurityPrompt(withLists("vw", "ed", "ds", "sc"), prompter), AccessLevel::Edit);
  EXPECT_EQ(prompter.calls, 1);
  EXPECT_EQ(prompter.m_caption, "Quillbase");
  EXPECT_EQ(prompter.m_prompt, "Security Code:");
  EXPECT_EQ(prompter.m_text, "");
  EXPECT_EQ(prompter.m_limit, 10);
  EXPECT_TRUE(prompter.m_masked);
}

// The empty lists would give at least Design to any text, even an empty one, so nullopt here shows
// that Cancel is kept apart from typing nothing.
TEST(SecurityPrompt, CancelGivesNoLevel) {
  ScriptedPrompter prompter(std::nullopt);
  EXPECT_EQ(runSecurityPrompt(withLists("", "", "", "sc"), prompter), std::nullopt);
}

// The prompter ignores the limit and returns 13 characters, so the cut to "abcdefghij" has to
// happen in runSecurityPrompt; uncut, the text would match no list.
TEST(SecurityPrompt, OnlyTheFirstTenCharactersCount) {
  ScriptedPrompter prompter("abcdefghijXYZ");
  EXPECT_EQ(runSecurityPrompt(withLists("v", "e", "d", "abcdefghij"), prompter),
            AccessLevel::Security);
}

// Tries 11 privileges at five levels. The casts rely on the levels being numbered 0 to 4 in rising
// order, so a new level or a new numbering means revising this table.
TEST(AccessLevel, EachPrivilegeFromItsLowestLevelUp) {
  const std::vector<std::pair<Privilege, int>> lowest{
      {Privilege::SecurityCodes, 4},  {Privilege::DesignMenu, 3},   {Privilege::CreateDatabase, 3},
      {Privilege::FileButtons, 3},    {Privilege::IndexManagement, 3}, {Privilege::EditMode, 2},
      {Privilege::SaveConditions, 2}, {Privilege::OpenDatabase, 1}, {Privilege::PrinterSetup, 1},
      {Privilege::ProgramSetup, 1},   {Privilege::RestoreFileStatus, 1},
  };
  for (const auto& [privilege, level] : lowest)
    for (int l = 0; l <= 4; ++l)
      EXPECT_EQ(isGranted(static_cast<AccessLevel>(l), privilege), l >= level)
          << "privilege " << static_cast<int>(privilege) << " at level " << l;
  // Ties the named helpers to the same limits, mostly just below the level that is needed.
  EXPECT_TRUE(canDesign(AccessLevel::Design));
  EXPECT_FALSE(canManageSecurityCodes(AccessLevel::Design));
  EXPECT_FALSE(canEdit(AccessLevel::View));
  EXPECT_FALSE(canOpenDatabases(AccessLevel::None));
}

}  // namespace
}  // namespace qb
