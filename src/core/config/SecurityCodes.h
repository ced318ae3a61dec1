#pragma once

#include <optional>
#include <string>

#include "core/config/AccessLevel.h"
#include "core/config/ProgramSettings.h"

namespace qb {

class Prompter;

// The security prompt takes at most this many characters.
inline constexpr int kSecurityCodeMaxLength = 10;

// The prompt runs only when a Security code list is set; without one the run is Security.
bool securityPromptNeeded(const ProgramSettings& settings);

// The level the typed code grants: starting with the Security list and going down through
// Design, Edit and View, the first list that is empty or holds the code (a whole
// comma-separated entry, ignoring letter case) gives its level; no match gives None. Empty
// entries between commas are no codes and match nothing.
AccessLevel accessLevelForCode(const ProgramSettings& settings, const std::string& typed);

// The whole prompt at start: Security when no prompt is needed, otherwise the level of the
// code typed into the masked input ("Security Code:", caption "Quillbase"). Nothing when the
// person cancels; the program then ends without saving anything. The typed code is never
// kept, logged or shown.
std::optional<AccessLevel> runSecurityPrompt(const ProgramSettings& settings, Prompter& prompter);

}  // namespace qb
