#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/database/DesignRecords.h"

namespace qb {

class Workspace;
struct Database;

// The rules of the links dialog: a working copy of the 12 links of the active Database, edited
// row by row, and the application of the result to every open Database it concerns. Messages go
// through the Workspace's Prompter.

inline constexpr const char* kLinkDirectoriesDiffer = "Unable to link Databases in different Directories.";
inline constexpr const char* kLinkExists = "Such a Link already exists.";
inline constexpr const char* kNoLinkableFields = "No linkable Fields in Master Database.";

// The texts of one row of the links grid.
struct LinkRowText {
  std::string kind;         // "Master:", "Slave:" or ""
  std::string database;     // the linked Database's name
  std::string slaveIndex;   // the slave index's name, "~" and its first key field's name
  std::string masterField;  // the master field's name
};

// A choice of a list: the number it stands for and the text shown.
struct LinkChoice {
  int number = 0;
  std::string text;
};

class LinksModel {
 public:
  static constexpr int kRows = kMaxLinks;

  // The links of Database `active` (which must be open in `ws`).
  LinksModel(Workspace& ws, int active);

  // The other open Databases in the same folder, by slot number. The dialog cannot be used
  // without one: "Unable to link Databases in different Directories.".
  const std::vector<int>& candidates() const { return m_candidates; }
  // False, after "Unable to link Databases in different Directories.", when there is none.
  bool checkCandidates() const;
  std::vector<LinkChoice> databaseChoices() const;

  // Row r (1..12).
  const LinkDef& row(int r) const { return m_rows[static_cast<size_t>(r - 1)]; }
  LinkRowText rowText(int r) const;

  // The row's kind (LinkDef::kLinkedIsMaster or kLinkedIsSlave). Another row of that kind with
  // the same Database gives "Such a Link already exists." and clears the row's kind and
  // Database. The slave index and both fields are reset.
  void chooseKind(int r, int kind);
  // The row's Database (one of the candidates). Another row of the same kind with it gives
  // "Such a Link already exists." and clears the row's Database. The slave index and both
  // fields are reset.
  void chooseDatabase(int r, int number);

  // The Database of the slave side (this one for kind Master, the chosen one for kind Slave)
  // and of the master side; 0 while the row lacks what decides it.
  int slaveDatabase(int r) const;
  int masterDatabase(int r) const;
  // The slave Database's indexes, shown as name "~" first key field.
  std::vector<LinkChoice> slaveIndexChoices(int r) const;
  // Sets the slave index and the slave field (its first key field, 0 when it has none), resets
  // the master field. When the master Database has no field that can look up the slave field,
  // "No linkable Fields in Master Database." is shown and the slave index and field are cleared.
  void chooseSlaveIndex(int r, int index);
  // The master Database's fields that can look up the row's slave field (canLinkFields).
  std::vector<LinkChoice> masterFieldChoices(int r) const;
  // Sets the master field (a choice of masterFieldChoices) while a slave index is set.
  void chooseMasterField(int r, int field);

  void insertRow(int r);
  void deleteRow(int r);
  void clear();

  // The OK: the rows that are complete (a master field set) become the Database's links.
  void accept();

 private:
  const Database* databaseAt(int number) const;
  bool duplicate(int r, int kind, int database) const;

  Workspace& m_ws;
  int m_active;
  std::vector<int> m_candidates;
  std::array<LinkDef, kRows> m_rows{};
};

// After the links dialog's OK on Database `active`: every other open Database forgets its links
// to `active` (its design is written when it lost one); each link of `active` in use is mirrored
// into the first free slot of the Database it names (the other kind, `active`'s number and name,
// the same index and fields), whose design is written, or is dropped when that Database has no
// free slot; then `active`'s design is written, the link following starts afresh and `active`'s
// current record is read again (the caller follows its links when the program follows links).
// False when a design could not be written.
bool applyLinkDesign(Workspace& ws, int active);

}  // namespace qb
