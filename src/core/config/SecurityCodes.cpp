/*
 * Turns a typed code into an access level by trying the comma-separated lists from Security down
 * to View. With an empty Security list the prompt is skipped and the Security level given; a
 * cancelled prompt gives no level at all.
 */
#include "core/config/SecurityCodes.h"

#include <array>

#include "core/host/Prompter.h"
#include "core/platform/FileNames.h"

namespace qb {
namespace {

bool listHoldsCode(const std::string& list, const std::string& typed) {
  size_t begin = 0;
  // After a trailing comma, begin equals the size and one last empty entry is cut out. Empty
  // entries are skipped, and spaces around a comma count as part of the code.
  while (begin <= list.size()) {
    size_t end = list.find(',', begin);
    if (end == std::string::npos) end = list.size();
    const std::string code = list.substr(begin, end - begin);
    if (!code.empty() && equalsIgnoringCase(code, typed)) return true;
    begin = end + 1;
  }
  return false;
}

}  // namespace

bool securityPromptNeeded(const ProgramSettings& settings) {
  return !settings.codeListText(CodeList::Security).empty();
}

AccessLevel accessLevelForCode(const ProgramSettings& settings, const std::string& typed) {
  constexpr std::array<std::pair<CodeList, AccessLevel>, 4> kFromTop{{
      {CodeList::Security, AccessLevel::Security},
      {CodeList::Design, AccessLevel::Design},
      {CodeList::Edit, AccessLevel::Edit},
      {CodeList::View, AccessLevel::View},
  }};
  for (const auto& [list, level] : kFromTop) {
    const std::string codes = settings.codeListText(list);
    // The first hit wins, so a code in several lists gives the highest level. An empty list grants
    // its level to whatever was typed.
    if (codes.empty() || listHoldsCode(codes, typed)) return level;
  }
  return AccessLevel::None;
}

std::optional<AccessLevel> runSecurityPrompt(const ProgramSettings& settings, Prompter& prompter) {
  if (!securityPromptNeeded(settings)) return AccessLevel::Security;
  std::optional<std::string> typed =
      prompter.input("Quillbase", "Security Code:", "", kSecurityCodeMaxLength, true);
  if (!typed) return std::nullopt;
  if (typed->size() > static_cast<size_t>(kSecurityCodeMaxLength)) typed->resize(kSecurityCodeMaxLength);
  return accessLevelForCode(settings, *typed);
}

}  // namespace qb
