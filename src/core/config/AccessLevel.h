#pragma once

#include <cstdint>

namespace qb {

// What the security code typed at start grants for the whole run. Each level withholds also
// everything the levels above it withhold. A run without a Security code list is Security.
enum class AccessLevel : uint8_t { None = 0, View = 1, Edit = 2, Design = 3, Security = 4 };

// Everything some access level withholds. The front ends ask `isGranted` before offering one.
enum class Privilege {
  SecurityCodes,      // the "&Security Codes >>" button of the SETUP dialog
  DesignMenu,         // the Design submenu of the Mode menu
  CreateDatabase,     // designing a new Database from the Open Database command
  FileButtons,        // Rename, Delete and Copy in the Open File dialog
  IndexManagement,    // New, Rename and Delete in the index selection dialog
  EditMode,           // Edit mode
  SaveConditions,     // the "&Save..." button of the conditions dialog
  OpenDatabase,       // the Open Database command
  PrinterSetup,       // the Printer Setup command
  ProgramSetup,       // the Quillbase Setup command (SETUP dialog)
  RestoreFileStatus,  // reopening the Databases saved at the last exit
};

// The lowest level that is granted `privilege`.
AccessLevel minimumLevel(Privilege privilege);

inline bool isGranted(AccessLevel level, Privilege privilege) {
  return static_cast<uint8_t>(level) >= static_cast<uint8_t>(minimumLevel(privilege));
}

inline bool canManageSecurityCodes(AccessLevel level) { return isGranted(level, Privilege::SecurityCodes); }
inline bool canDesign(AccessLevel level) { return isGranted(level, Privilege::DesignMenu); }
inline bool canEdit(AccessLevel level) { return isGranted(level, Privilege::EditMode); }
inline bool canOpenDatabases(AccessLevel level) { return isGranted(level, Privilege::OpenDatabase); }

}  // namespace qb
