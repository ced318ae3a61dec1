#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/host/JobHost.h"
#include "core/values/FieldType.h"

namespace qb {

class Workspace;
struct Database;

// Saving a design, carrying a Database's records into a changed design, and voiding a Database.

inline constexpr const char* kFieldWidthsTooSmall = "Field Widths must total at least 14.";
inline constexpr const char* kKeepLayoutQuestion = "Keep previous Table and Form?";
inline constexpr const char* kDesignCaption = "Database Design";
inline constexpr const char* kDesignChangedQuestion =
    "Changes have been made to the Database design!  Data may be lost or altered!  Continue anyway?";
inline constexpr const char* kUnableToSaveDesign = "Unable to save this Design.";
inline constexpr const char* kRedesignCaption = "Redesigning Database";
inline constexpr const char* kRedesignCancelQuestion = "Cancel processing?";
inline constexpr const char* kVoidQuestion =
    "If this command is carried out, all data in the active Database will be destroyed.  Void anyway?";
inline constexpr const char* kWarningCaption = "Warning!";
// The stem of the temporary Database a redesign builds beside the one it changes.
inline constexpr const char* kTemporaryDatabaseName = "$$$$$$$$";
inline constexpr int kMinimumTotalWidth = 14;

// One row of the design dialog, as its OK hands it over.
struct DesignRow {
  std::string name;               // without trailing blanks
  std::optional<FieldType> type;  // none for a row not in use
  std::string format;  // the format text a field keeps (FieldFormats.h formatText: decimals included)
  int width = 0;
  int oldField = 0;  // the number the field had when the dialog opened; 0 for a new field

  bool inUse() const { return type.has_value(); }
};

// Runs one long job under a progress display titled `title` (the program: the progress dialog;
// qbsutil: a line on stderr) and gives the job's result.
using JobRunner =
    std::function<JobResult(const std::string& title, const std::function<JobResult(JobHost&)>& job)>;

enum class SaveResult {
  Ok,      // the design was saved: close the dialog (the Database may have been reopened)
  Cancel,  // nothing was changed: close the dialog
  Stay     // refused ("Field Widths must total at least 14."): keep the dialog open
};

// Whether the rows in use change what the Database's records hold: another field count, a new
// field, a field at another position, or another type, width, format letter (not for Date
// fields) or Numeric decimals.
bool designChanged(const Database& db, const std::vector<DesignRow>& rows);

// The OK of the design dialog for the Database in `slot`.
// - Slot 0 without fields (a new Database): its design becomes the rows and is written.
// - Unchanged design: asks "Keep previous Table and Form?" (No rebuilds both), renames the
//   fields and takes the Date formats; the data files are not touched.
// - Changed design: asks "... Continue anyway?" (No: Cancel), takes the safety copy of the
//   Database's files (SafetyCopy.h; when it cannot be made: Cancel, nothing changed), asks
//   whether to keep the table and form, builds the temporary Database "$$$$$$$$" in slot 0, converts every
//   record into it with redesignRecords under `runJob` ("Redesigning Database:  " and the name), puts its
//   files in the place of the old ones, opens the Database again in `slot` and rebuilds every index
//   ("Reindexing Database:  " and the name). The Database record in `slot` is a new one then
//   (the window fetches it again); the slot is empty when the Database could not be opened again
//   ("Unable to open this Database." was shown).
//   A cancelled conversion removes the temporary files and leaves the Database as it was: its
//   files, the index files included, are not touched before the conversion has ended.
SaveResult saveDesign(Workspace& ws, int slot, const std::vector<DesignRow>& rows, const JobRunner& runJob);

// Converts every record in use of `from` into the empty Database `to`, whose field i came from
// field oldFields[i - 1] of `from` (0: a new field, left empty): Numeric and Time values through
// their number into the new format, other values cut or padded, long texts copied into the new
// long-text file, Capitalized fields upper-cased. Records are numbered densely from 1; the
// indexes of `to` are not kept. One step per record; on a cancel request it asks "Cancel
// processing?" and Yes ends it, Cancelled.
JobResult redesignRecords(Database& from, Database& to, const std::vector<int>& oldFields, JobHost& host);

// The Void Database command on the Database in `slot` (the window has ended any edit): asks
// "... Void anyway?" (Warning!, No preselected); Yes takes the safety copy of the Database's
// files (SafetyCopy.h; when it cannot be made nothing is voided), then reads the design again,
// deletes the data, index and long-text files and makes them anew, empty, keeping the design,
// the table, the form and the current index. True when the Database was voided.
bool voidDatabase(Workspace& ws, int slot);

// The copy dialog (COPYDSN): a new name of at most `length` - 1 characters and the choice
// between copying the design only (the start) and all data. File management does the copy.
class CopyDialogModel {
 public:
  CopyDialogModel(std::string caption, const std::string& name, int length);

  const std::string& caption() const { return m_caption; }
  const std::string& name() const { return m_name; }
  int maxLength() const { return m_maxLength; }
  bool allData() const { return m_allData; }

  // The edit box: text beyond the limit is cut.
  void setName(const std::string& name);
  // The two radio buttons exclude each other.
  void chooseDesignOnly() { m_allData = false; }
  void chooseAllData() { m_allData = true; }

 private:
  std::string m_caption;
  std::string m_name;
  int m_maxLength;
  bool m_allData = false;
};

}  // namespace qb
