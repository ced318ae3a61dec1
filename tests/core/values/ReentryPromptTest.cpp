/*
 * Normalises a typed entry and, while it is refused, opens an input box holding the refused text,
 * until an answer is accepted or the box is cancelled. The scripted prompter plays the user: it
 * hands out queued answers in order and records the boxes, so captions, prompts, limits and the
 * final entry can be checked without a screen.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/values/ReentryPrompt.h"
#include "support/ScriptedPrompter.h"

namespace qb {
namespace {

using test::ScriptedPrompter;

// The re-entry loop only ever opens plain input boxes: no message, no question, no masking.
void expectOnlyPlainInputs(const ScriptedPrompter& prompter) {
  EXPECT_TRUE(prompter.messages.empty()) << "message";
  EXPECT_TRUE(prompter.questions.empty()) << "ask";
  for (const auto& a : prompter.asked) EXPECT_FALSE(a.masked);
}

// The leading unit's letter is repeated to fill the width left by the fixed tail. For 'A' at 9,
// ":mm:ss" takes six, so three remain and the prompt shows "hhh:mm:ss"; for 'F' at 10, ":hh:mm:ss"
// takes nine and leaves a single "d".
TEST(ReentryPrompt, Texts) {
  EXPECT_EQ(kInvalidDateCaption, "Invalid Date Entry");
  EXPECT_EQ(kInvalidTimeCaption, "Invalid Time Entry");
  EXPECT_EQ(dateReentryPrompt(true), "New Date:  (in format mm-dd-yyyy)");
  EXPECT_EQ(dateReentryPrompt(false), "New Date:  (in format dd.mm.yyyy)");
  const struct {
    char letter;
    int width;
    const char* tail;
  } cases[] = {
      {'A', 9, "hhh:mm:ss)"},       {'A', 11, "hhhhh:mm:ss)"}, {'B', 4, "h:mm)"},
      {'C', 8, "mmmmm:ss)"},        {'D', 6, "ddd:hh)"},       {'E', 7, "d:hh:mm)"},
      {'F', 14, "ddddd:hh:mm:ss)"}, {'F', 10, "d:hh:mm:ss)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    EXPECT_EQ(timeReentryPrompt(c.letter, c.width), std::string("New Time:   (in format ") + c.tail);
  }
}

// Two boxes are expected for two refusals: month 13 opens the first, and its answer, February 30,
// opens the second.
TEST(ReentryPrompt, AsksAgainUntilAccepted) {
  ScriptedPrompter prompter;
  prompter.answers = {std::string("2/30/90"), std::string("2/28/90")};
  std::string entry = "13/1/90";
  EXPECT_TRUE(normaliseWithReentry(prompter, entry, FieldType::Date, "A - Mo", "##-##-####", 10, true, true));
  EXPECT_EQ(entry, "02-28-1990");
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[0].caption, "Invalid Date Entry");
  EXPECT_EQ(prompter.asked[0].prompt, "New Date:  (in format mm-dd-yyyy)");
  EXPECT_EQ(prompter.asked[0].text, "13/1/90");
  EXPECT_EQ(prompter.asked[0].limit, 10);
  // The second box starts from the latest refused answer, not from the first entry, so the user
  // corrects what was just typed.
  EXPECT_EQ(prompter.asked[1].text, "2/30/90");
  expectOnlyPlainInputs(prompter);
}

TEST(ReentryPrompt, InternationalPromptAndCancel) {
  ScriptedPrompter prompter;  // no answers: the box is cancelled
  std::string entry = "31.2.90";
  EXPECT_FALSE(
      normaliseWithReentry(prompter, entry, FieldType::Date, "A - Mo", "##-##-####", 10, false, false));
  // A cancel returns false and leaves the refused text in place, so a caller must look at the
  // result before using the entry as a stored value.
  EXPECT_EQ(entry, "31.2.90");
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].prompt, "New Date:  (in format dd.mm.yyyy)");
  expectOnlyPlainInputs(prompter);
}

// "90:00" is refused because the picture needs two colons. The answer's points are read as colons
// and the result is padded to the nine positions of the picture.
TEST(ReentryPrompt, TimeFieldAndAcceptedEntriesAskNothing) {
  ScriptedPrompter prompter;
  prompter.answers = {std::string("1.30.00")};
  std::string entry = "90:00";
  EXPECT_TRUE(normaliseWithReentry(prompter, entry, FieldType::Time, "A - Hr", "###:mm:ss", 9, true, true));
  EXPECT_EQ(entry, "  1:30:00");
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].caption, "Invalid Time Entry");
  EXPECT_EQ(prompter.asked[0].prompt, "New Time:   (in format hhh:mm:ss)");
  EXPECT_EQ(prompter.asked[0].limit, 9);

  // The same prompter is used again, so the count of boxes must stay at 1: an entry that fits is
  // rendered without asking.
  std::string number = "12";
  EXPECT_TRUE(normaliseWithReentry(prompter, number, FieldType::Numeric, "Fix. 0", "####", 4, true, true));
  EXPECT_EQ(number, "  12");
  EXPECT_EQ(prompter.asked.size(), 1u);
  expectOnlyPlainInputs(prompter);
}

// "9999999.99" needs ten characters, but "###,###.##" holds nine once its separator is left out.
// The answer "99999" becomes "99999.00", which fits, and gains its comma and a leading blank.
TEST(ReentryPrompt, NumberTooLargeIsOfferedAgain) {
  ScriptedPrompter prompter;
  prompter.answers = {std::string("99999")};
  std::string entry = "9999999.99";
  EXPECT_TRUE(
      normaliseWithReentry(prompter, entry, FieldType::Numeric, "Com. 2", "###,###.##", 10, true, true));
  EXPECT_EQ(entry, " 99,999.00");
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].caption, "Number too large for this field");
  EXPECT_EQ(prompter.asked[0].text, "9999999.99");
  EXPECT_EQ(prompter.asked[0].limit, 10);
  expectOnlyPlainInputs(prompter);
}

}  // namespace
}  // namespace qb
