/*
 * Repeats the check of a typed value until it is accepted or the person cancels.
 * normaliseWithReentry runs the loop; the other functions word the caption and prompt for the type
 * at hand. The entry string is both input and result, and each answer replaces it before the next
 * check.
 */
#include "core/values/ReentryPrompt.h"

#include <algorithm>
#include <array>

#include "core/values/FieldFormats.h"
#include "core/values/ValueEntry.h"

namespace qb {
namespace {

std::string_view timeHint(char formatLetter) {
  constexpr std::array<std::string_view, 6> kHints = {"hhhhh:mm:ss)", "hhhhh:mm)",    "mmmmm:ss)",
                                                      "ddddd:hh)",    "ddddd:hh:mm)", "ddddd:hh:mm:ss)"};
  // This test also keeps the index below within the six hints.
  if (formatLetter < 'A' || formatLetter > 'F') return kHints[0];
  return kHints[static_cast<std::size_t>(formatLetter - 'A')];
}

}  // namespace

std::string dateReentryPrompt(bool usDates) {
  return std::string("New Date:  (in format ") + (usDates ? "mm-dd-yyyy)" : "dd.mm.yyyy)");
}

std::string timeReentryPrompt(char formatLetter, int width) {
  const std::string_view hint = timeHint(formatLetter);
  // The extra character is the closing parenthesis: width 8 with format A keeps 9 characters,
  // "hh:mm:ss)". The clamp stops a wide field from asking for more than the hint holds.
  const auto keep = static_cast<std::size_t>(std::clamp(width + 1, 0, static_cast<int>(hint.size())));
  return std::string("New Time:   (in format ").append(hint.substr(hint.size() - keep));
}

std::string_view reentryCaption(FieldType type) {
  if (type == FieldType::Numeric) return kNumberTooLargeCaption;
  return type == FieldType::Date ? kInvalidDateCaption : kInvalidTimeCaption;
}

bool normaliseWithReentry(Prompter& prompter, std::string& entry, FieldType type, std::string_view formatText,
                          std::string_view picture, int width, bool databaseUsDates, bool settingsUsDates) {
  // There is no limit on attempts; the loop ends only with an accepted entry or a cancelled
  // prompt.
  while (!normaliseEntry(entry, type, formatText, picture, width, databaseUsDates)) {
    const std::string caption(reentryCaption(type));
    const std::string prompt = type == FieldType::Numeric ? std::string(kNumberReentryPrompt)
                               : type == FieldType::Date
                                   ? dateReentryPrompt(settingsUsDates)
                                   : timeReentryPrompt(formatText.empty() ? 'A' : formatText.front(), width);
    auto answer = prompter.input(caption, prompt, entry, width, false);
    // Leaving before the assignment keeps the refused text in the entry for the caller.
    if (!answer) return false;
    entry = std::move(*answer);
  }
  return true;
}

}  // namespace qb
