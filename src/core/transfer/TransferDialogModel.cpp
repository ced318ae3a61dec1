/*
 * Keeps the transfer dialog's choices consistent with each other and with the active Database, and
 * checks the chosen file before a transfer. A click is ignored if its button is disabled;
 * otherwise it changes the shared TransferChoices, and a type or format click then runs refresh,
 * which derives the format and conditions in effect from the type, the filter and the last clicked
 * values. The model writes straight into the caller's choices, so these must outlive it. The free
 * functions at the end hold no state and supply the file check, the job title and the file
 * dialog's settings.
 */
#include "core/transfer/TransferDialogModel.h"

#include <filesystem>

#include "core/database/Database.h"
#include "core/platform/FileNames.h"
#include "core/platform/FileSystem.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

bool isIn(TransferType type) { return type == TransferType::Import || type == TransferType::AddIn; }
bool isFileType(TransferType type) { return type == TransferType::Import || type == TransferType::Export; }
bool isMerge(TransferFormat format) {
  return format == TransferFormat::WordMerge || format == TransferFormat::WordPerfectMerge;
}

fs::path resolvedFolder(const std::string& folder) {
  std::error_code error;
  // Resolves links in the part of the path that exists and normalizes the rest, so a folder not
  // yet created can be compared too. On an error the path is only tidied as text, with no
  // exception thrown.
  const fs::path resolved = fs::weakly_canonical(folder.empty() ? "." : folder, error);
  return error ? fs::path(folder).lexically_normal() : resolved;
}

}  // namespace

bool sameFolder(const std::string& a, const std::string& b) { return resolvedFolder(a) == resolvedFolder(b); }

TransferDatabaseState transferDatabaseState(const Database& db) {
  TransferDatabaseState state;
  state.hasRecords = db.firstRecord != 0;
  state.oneRecord = db.firstRecord == db.lastRecord;
  state.filterActive = db.filterActive;
  return state;
}

TransferDialogModel::TransferDialogModel(TransferChoices& choices, const TransferDatabaseState& database)
    : m_choices(&choices), m_database(database) {
  // Both flags must be set before typeEnabled is called below, since it reads them. They are not
  // worked out again while the dialog is open.
  m_moveDisabled = database.oneRecord || !database.hasRecords;
  m_outDisabled = !database.hasRecords;
  // A remembered choice whose button is now disabled falls back to the first one, so OK never
  // starts a transfer the dialog shows as unavailable.
  if (!typeEnabled(m_choices->type)) m_choices->type = TransferType::Import;
  refresh();
}

bool TransferDialogModel::typeEnabled(TransferType type) const {
  switch (type) {
    case TransferType::Move:
      return !m_moveDisabled;
    case TransferType::Export:
    case TransferType::CopyOut:
      return !m_outDisabled;
    default:
      // Import and Add in need no records here, which makes Import a fallback that is available
      // even for an empty Database.
      return true;
  }
}

bool TransferDialogModel::formatEnabled(TransferFormat format) const {
  if (format == TransferFormat::None) return false;
  // Merge files can be written but not imported, so they need Export; the other formats are open
  // to Import as well.
  if (isMerge(format)) return type() == TransferType::Export;
  return formatGroupEnabled();
}

bool TransferDialogModel::formatGroupEnabled() const { return isFileType(type()); }

bool TransferDialogModel::conditionsEnabled() const {
  // Move is left out because refresh settles its conditions by itself, leaving nothing to click.
  return (type() == TransferType::Export || type() == TransferType::CopyOut) && !m_moveDisabled &&
         !m_database.filterActive;
}

void TransferDialogModel::clickType(TransferType type) {
  if (!typeEnabled(type)) return;
  m_choices->type = type;
  if (isIn(type)) m_choices->useConditions = false;
  refresh();
}

void TransferDialogModel::clickFormat(TransferFormat format) {
  if (!formatEnabled(format)) return;
  // lastFormat outlives a change of type: format becomes None for Add in, Copy out and Move, and
  // refresh brings the clicked one back afterwards.
  m_choices->format = m_choices->lastFormat = format;
  refresh();
}

void TransferDialogModel::clickConditions() {
  if (!conditionsEnabled()) return;
  m_choices->useConditions = !m_choices->useConditions;
  // Both flags flip together so that the next refresh, which copies lastConditions into
  // useConditions, keeps this click.
  m_choices->lastConditions = !m_choices->lastConditions;
}

void TransferDialogModel::refresh() {
  TransferChoices& c = *m_choices;
  // The substitute for a merge format under Import is not written to lastFormat. With WordMerge
  // clicked under Export, Import shows FixedLength, and going back to Export shows WordMerge
  // again.
  if (isFileType(c.type))
    c.format =
        c.type == TransferType::Import && isMerge(c.lastFormat) ? TransferFormat::FixedLength : c.lastFormat;
  else
    c.format = TransferFormat::None;
  // The filter is tested first and so wins over Move, which otherwise has its conditions switched
  // on.
  if (m_database.filterActive)
    c.useConditions = false;
  else if (c.type == TransferType::Move)
    c.useConditions = true;
  else if (isIn(c.type))
    c.useConditions = false;
  else
    c.useConditions = c.lastConditions;
}

TransferFileCheck checkTransferFile(const Database& db, TransferType type, const std::string& path,
                                    FileSystem& fileSystem) {
  TransferFileCheck check;
  const fs::path chosen(path);
  // A bare file name is looked up in the current folder.
  const std::string folder = chosen.has_parent_path() ? chosen.parent_path().string() : ".";
  const std::string fileName = chosen.filename().string();
  // Comes before the other checks, so the Database's own design file gets this message for every
  // type, even where its extension would be refused below.
  if (equalsIgnoringCase(fileName, db.name + ".dsn") && sameFolder(folder, db.directory)) {
    check.message = kSameFileMessage;
    return check;
  }
  if (fileName.empty() || findExistingFile(folder, fileName, fileSystem).empty()) {
    if (isIn(type)) {
      check.message = kNonExistentSourceMessage;
      return check;
    }
    // A missing target for Export leaves this false and still passes, unless its extension is
    // reserved.
    check.createTarget = type == TransferType::CopyOut || type == TransferType::Move;
  }
  if (isFileType(type)) {
    // Lower case makes SALES.DTA match as .dta. Add in, Copy out and Move skip this test because
    // they work with .dsn files.
    const std::string extension = asciiLower(chosen.extension().string());
    if (extension == ".dsn" || extension == ".dta" || extension == ".ndx" || extension == ".ext") {
      check.message = kReservedExtensionMessage;
      check.createTarget = false;
    }
  }
  return check;
}

std::string transferJobTitle(TransferType type, const std::string& databaseName) {
  const char* title = "Importing to Database:  ";
  switch (type) {
    case TransferType::Import:
      break;
    case TransferType::AddIn:
      title = "Adding to Database:  ";
      break;
    case TransferType::Export:
      title = "Exporting from Database:  ";
      break;
    case TransferType::CopyOut:
      title = "Copying from Database:  ";
      break;
    case TransferType::Move:
      title = "Moving from Database:  ";
      break;
  }
  return title + databaseName;
}

TransferFileChoice transferFileChoice(TransferType type, TransferFormat format) {
  TransferFileChoice choice;
  choice.title = isIn(type) ? "Source File" : "Target File";
  // The format is looked at only for Import and Export; the Database transfers get the design file
  // filter whatever it holds.
  if (!isFileType(type)) {
    choice.filter = "*.DSN";
    choice.defaultExtension = "DSN";
  } else if (format == TransferFormat::DBase) {
    choice.filter = "*.DBF";
    choice.defaultExtension = "DBF";
  } else {
    choice.filter = "*.TXT";
  }
  return choice;
}

}  // namespace qb
