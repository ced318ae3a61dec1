#pragma once

// The transfer dialog: which way records go (type), in which file format, and whether transfer
// conditions are asked for; the rules that enable and mark its buttons; and the checks of the
// chosen file on OK, each with its message.

#include <cstdint>
#include <string>

#include "core/transfer/FileTransfer.h"

namespace qb {

struct Database;
class FileSystem;

enum class TransferType : uint8_t {
  Import = 1,   // from a text or dBASE file
  AddIn = 2,    // from another Database
  Export = 3,   // to a text, merge or dBASE file
  CopyOut = 4,  // to another Database
  Move = 5,     // to another Database, removed from this one
};

inline constexpr const char* kTransferDialogCaption = "Transfer Data";
inline constexpr const char* kTransferConditionsCaption = "Transfer Conditions";
inline constexpr const char* kSameFileMessage = "Unable to copy to the same File.";
inline constexpr const char* kNonExistentSourceMessage = "Unable to copy from this non-existent File.";
inline constexpr const char* kReservedExtensionMessage = "This Extension is reserved by Quillbase.";
inline constexpr const char* kUnableToCreateMessage = "Unable to create this File.";

// The dialog's choices; the program keeps one for its whole run so the dialog reopens with them.
struct TransferChoices {
  TransferType type = TransferType::Import;
  TransferFormat format = TransferFormat::FixedLength;
  bool useConditions = false;
  TransferFormat lastFormat = TransferFormat::FixedLength;  // the format last clicked
  bool lastConditions = true;                               // the conditions box as last clicked
};

// What the dialog needs to know of the active Database.
struct TransferDatabaseState {
  bool hasRecords = false;  // at least one record in the browsing order
  bool oneRecord = false;   // its first and last records are the same (at most one record)
  bool filterActive = false;
};
TransferDatabaseState transferDatabaseState(const Database& db);

// The dialog's state over the program's choices. Opening refreshes it; every click on a type or
// a format refreshes it again. A click on a disabled button does nothing.
class TransferDialogModel {
 public:
  TransferDialogModel(TransferChoices& choices, const TransferDatabaseState& database);

  TransferType type() const { return m_choices->type; }
  TransferFormat format() const { return m_choices->format; }
  bool useConditions() const { return m_choices->useConditions; }

  bool typeEnabled(TransferType type) const;
  bool formatEnabled(TransferFormat format) const;
  bool formatGroupEnabled() const;
  bool conditionsEnabled() const;

  void clickType(TransferType type);
  void clickFormat(TransferFormat format);
  void clickConditions();

 private:
  void refresh();

  TransferChoices* m_choices;
  TransferDatabaseState m_database;
  bool m_moveDisabled = false;  // at most one record: Move and the conditions box, decided on opening
  bool m_outDisabled = false;   // no records: Export and Copy out, decided on opening
};

// The outcome of checking the chosen file on OK.
struct TransferFileCheck {
  const char* message = nullptr;  // the refusal (shown with the information icon, no title)
  bool createTarget = false;      // Copy out or Move to a Database that does not exist yet
  bool ok() const { return message == nullptr; }
};

// Checks the file chosen for a transfer of `type` from or to the Database `db`, in order: the
// Database's own design file; a file that does not exist (refused for Import and Add in, a new
// Database for Copy out and Move, made by Export); for Import and Export a file with an
// extension of a Database's files (dsn, dta, ndx, ext; letter case ignored). The extension is
// the file name's last one, so a folder with a "." in its name does not count.
TransferFileCheck checkTransferFile(const Database& db, TransferType type, const std::string& path,
                                    FileSystem& fileSystem);

// Whether two folders are one (compared as the paths they resolve to, links followed).
bool sameFolder(const std::string& a, const std::string& b);

// The progress dialog's title: "Importing to Database:  " and the like, then the Database's name.
std::string transferJobTitle(TransferType type, const std::string& databaseName);

// The Open File dialog for the chosen file: its title ("Source File" / "Target File"), its
// filter ("*.DSN", "*.DBF" or "*.TXT") and its default extension (none for "*.TXT").
struct TransferFileChoice {
  std::string title;
  std::string filter;
  std::string defaultExtension;
};
TransferFileChoice transferFileChoice(TransferType type, TransferFormat format);

}  // namespace qb
