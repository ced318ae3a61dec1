// Reads arbitrary bytes as qbs.cfg. Reading must never fail, and whatever it gives must be
// usable: option records in their ranges, at most the saved-window limit, and writable again.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/config/ConfigFile.h"
#include "core/config/ConfigLayout.h"
#include "core/config/SecurityCodes.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string start = "/";
  const qb::LoadedConfig config = qb::decodeConfigFile(std::span(data, size), start);

  require(config.settingsRead == (size >= qb::configlayout::kProgramConfigSize));
  require(config.settings.labelDefaults == qb::corrected(config.settings.labelDefaults));
  require(config.settings.reportDefaults == qb::corrected(config.settings.reportDefaults));
  require(config.windows.size() <= static_cast<size_t>(qb::kMaxSavedWindows));
  for (const qb::WindowState& window : config.windows) require(window.name.size() <= 8);

  (void)qb::accessLevelForCode(config.settings, "code");
  const auto image =
      qb::encodeConfigFile(config.settings, config.frame ? &*config.frame : nullptr, config.windows, start);
  require(image.size() >= qb::configlayout::kProgramConfigSize);
  // The settings block read back from its own image gives the same settings.
  const qb::LoadedConfig again = qb::decodeConfigFile(image, start);
  require(again.settings.codeLists == config.settings.codeLists);
  require(again.settings.labelDefaults == config.settings.labelDefaults);
  return 0;
}
