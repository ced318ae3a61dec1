#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/database/DesignRecords.h"

namespace qb {

struct Database;

// The rules of the index selection and index design dialogs, and renaming and deleting an
// index of an open Database. Messages and questions go through the Workspace's Prompter; the
// caller decides from the access level what may be offered and passes that decision in.

inline constexpr const char* kUnableToCreateIndex = "Unable to create this Index.";
inline constexpr const char* kUnableToRenameIndex = "Unable to rename this Index.";
inline constexpr const char* kNewIndexCaption = "New Index";
inline constexpr const char* kNewIndexPrompt = "New Index name:";
inline constexpr const char* kDeleteIndexCaption = "Delete Index?";

// Whether any link of the Database is in use (its master field is set). Links name indexes by
// number, so while one is in use indexes are neither renamed nor deleted.
bool hasLinkInUse(const Database& db);

// What the index selection dialog offers.
struct IndexSelectionButtons {
  bool newShown = false;           // "&New..."
  bool renameDeleteShown = false;  // "&Rename..." and "Dele&te..."
  bool deleteEnabled = false;      // "Dele&te..." with more than one index
};
// `designMode`: the dialog chooses the index to design; `manageIndexes`: the access level
// grants making, renaming and deleting indexes.
IndexSelectionButtons indexSelectionButtons(const Database& db, bool designMode, bool manageIndexes);

// New index named `typed` (at most 8 characters; blanks around it ignored), added as the last
// index: lower-cased, accepted when it is the Database's own name or no design file of that name
// exists in the folder, and no index file of that name exists. It is keyed on field 1 ascending
// (no key when field 1 is Extended); the design is written and the index file created empty.
// Returns the new index number; 0 when `typed` is empty (nothing is said) or the index could not
// be made ("Unable to create this Index." is shown and nothing is left behind).
int createIndex(Database& db, const std::string& typed);

// One key row of the index design: a field (0: none) and its order.
struct KeyRow {
  static constexpr int kUnset = 0;
  static constexpr int kAscending = 1;
  static constexpr int kDescending = 2;

  int field = 0;
  int order = kUnset;
};

// The working table of the index design dialog for index `index` of a Database: ten key rows.
class IndexDesignModel {
 public:
  static constexpr int kRows = IndexDef::kMaxKeyFields;

  IndexDesignModel(const Database& db, int index);

  // Row r (1..10).
  const KeyRow& row(int r) const { return m_rows[static_cast<size_t>(r - 1)]; }
  // The fields row r may take: every field that is not Extended and that no other row uses, in
  // field order (the row's own field among them).
  std::vector<int> fieldChoices(int r) const;
  // Sets the field of row r (ignored when it is not one of its choices); a row without an
  // order becomes Ascending.
  void chooseField(int r, int field);
  // Sets the order of row r when the row has a field.
  void chooseOrder(int r, int order);
  // An empty row before row r (the tenth row is lost); row r removed (the rows below move up);
  // every row emptied.
  void insertRow(int r);
  void deleteRow(int r);
  void clear();

  // The row's field name ("" without a field) and order ("Ascending", "Descending" or "").
  std::string fieldText(int r) const;
  static std::string orderText(int order);

  // The key fields of the rows that have a field, in row order, with "A" or "D".
  IndexDef keyFields() const;

 private:
  const Database& m_db;
  IndexDef m_index;
  std::array<KeyRow, kRows> m_rows{};
};

// The OK of the index design: index `index` takes the model's key fields and its key length
// anew, and the design is written. The index file must then be rebuilt (reindex of that index
// alone), which also gives it the new key length. False when the design could not be written
// (the index keeps its old key fields).
bool applyIndexDesign(Database& db, int index, const IndexDesignModel& model);

// Rename Index for index n: asks for the new name ("Rename Index: " and the name, at most 8
// characters), which is refused when it differs from the Database's name while a design file of
// that name exists, or an index file of that name exists; the index file is renamed, the index
// takes the name (first letter in capitals) and the design is written. "Unable to rename this
// Index." for a refused name or a failure (nothing is renamed then). True when renamed.
bool renameIndex(Database& db, int n);

// Delete Index for index n of a Database with more than one index: asks ("Delete Index?", the
// index name, No preselected); Yes removes the index from the design (the later ones move up,
// the current index follows: index 1 when n was current), writes the design and deletes the
// index file. True when deleted; the caller then reloads the browsing order.
bool deleteIndex(Database& db, int n);

}  // namespace qb
