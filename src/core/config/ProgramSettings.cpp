/*
 * Reads and writes the code lists as text over their fixed byte arrays, and builds the fallback
 * settings of the SETUP dialog.
 */
#include "core/config/ProgramSettings.h"

#include <algorithm>

namespace qb {

std::string ProgramSettings::codeListText(CodeList list) const {
  const CodeListBytes& bytes = codeLists[static_cast<int>(list)];
  // The search covers bytes 0 to 119, so a list with no zero there gives 120 characters.
  const auto end = std::find(bytes.begin(), bytes.begin() + kCodeListMaxLength, uint8_t{0});
  return std::string(bytes.begin(), end);
}

void ProgramSettings::setCodeListText(CodeList list, const std::string& text) {
  CodeListBytes& bytes = codeLists[static_cast<int>(list)];
  const size_t length = std::min<size_t>(text.size(), kCodeListMaxLength);
  std::copy_n(text.begin(), length, bytes.begin());
  bytes[length] = 0;
}

ProgramSettings setupDialogDefaults() {
  ProgramSettings settings;
  settings.labelDefaults.skipBlankLines = 1;
  return settings;
}

}  // namespace qb
