#include "core/config/AccessLevel.h"

#include <array>
#include <utility>

namespace qb {
namespace {

// The one table of what each level withholds: a privilege is granted from its level upwards.
constexpr std::array<std::pair<Privilege, AccessLevel>, 11> kMinimumLevels{{
    {Privilege::SecurityCodes, AccessLevel::Security},
    {Privilege::DesignMenu, AccessLevel::Design},
    {Privilege::CreateDatabase, AccessLevel::Design},
    {Privilege::FileButtons, AccessLevel::Design},
    {Privilege::IndexManagement, AccessLevel::Design},
    {Privilege::EditMode, AccessLevel::Edit},
    {Privilege::SaveConditions, AccessLevel::Edit},
    {Privilege::OpenDatabase, AccessLevel::View},
    {Privilege::PrinterSetup, AccessLevel::View},
    {Privilege::ProgramSetup, AccessLevel::View},
    {Privilege::RestoreFileStatus, AccessLevel::View},
}};

}  // namespace

AccessLevel minimumLevel(Privilege privilege) {
  for (const auto& [entry, level] : kMinimumLevels)
    if (entry == privilege) return level;
  return AccessLevel::Security;  // an unlisted privilege is withheld from all but Security
}

}  // namespace qb
