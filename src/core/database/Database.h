#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/database/ConditionRow.h"
#include "core/database/DesignRecords.h"
#include "core/database/Links.h"
#include "core/database/SummaryRecord.h"
#include "core/storage/DataFile.h"
#include "core/storage/ExtendedFile.h"
#include "core/storage/IndexFile.h"

namespace qb {

class Workspace;

// How a Database is opened. Write: the one writer, holding an exclusive lock on the data file;
// missing files are created. Read: one of any number of readers, holding a shared lock; every
// file is opened read-only and nothing is created, written or truncated, not even at close.
enum class Access { Read, Write };

// A field value in memory: the field's stored bytes, exactly its width (an Extended field holds
// its 4-byte block number). Element f - 1 of a value array is field f.
using FieldValue = std::string;
using ValueArray = std::vector<FieldValue>;

// The in-memory record of one Database: its design, its open files, the values of the record
// last loaded and of the record to be written, and the browsing state the windows share.
// Numbers (fields, indexes, records, key fields) count from 1 as everywhere in the program;
// the vectors below hold element n - 1 for number n.
//
// A Database belongs to a Workspace, whose PageCache its index files use and whose record
// buffer loadRecord and buildRecordImage fill; the Workspace must outlive it.
struct Database {
  Database(Workspace& workspace, std::string directory, std::string name, int number, int dateStyle);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Workspace* workspace;
  std::string name;               // up to 8 characters; the stem of the design, data and extended files
  std::string directory;          // the folder holding the files
  Access access = Access::Write;  // as it was opened; Databases opened through its links follow it

  // Files.
  DataFile dataFile;
  std::array<std::unique_ptr<IndexFile>, kMaxIndexes> indexFiles;  // index n at n - 1
  ExtendedFile extendedFile;

  ValueArray currentValues;  // the record as last loaded
  ValueArray editValues;     // the record as it is to be written

  // State (cleared together).
  int recordSize = 0;  // 4 + the sum of the field widths
  std::array<int, kMaxIndexes> keyLengths{};
  int databaseNumber = 0;
  int currentIndex = 0;
  int designIndex = 0;
  int32_t firstRecord = 0, lastRecord = 0, currentRecord = 0, topRecord = 0;
  std::string firstKey, lastKey, currentKey, topKey;
  int32_t formulaOffset = 0;  // where the calculated items begin in the design file
  bool earlierForm = false;   // the design was read from the earlier form
  int currentRow = 0;
  std::array<int32_t, 50> rowRecords{};
  std::array<std::string, 50> rowKeys;
  std::vector<int> displayWidths;
  std::vector<std::string> pictures;
  bool filterActive = false;
  // An index could not be kept in step with the data file (a page or header write failed, or a
  // key could not be filed): the indexes must be rebuilt before they are trusted again.
  bool indexesNeedRebuild = false;
  // Selection: the condition set, whether it names fields of linked Databases and the links it
  // walks (selection/ConditionEvaluation.h); markers 0..9 (element n) and the record the last
  // search found (0: none).
  ConditionSet conditions;
  bool conditionsSpanLinks = false;
  std::vector<ConditionLink> conditionLinks;
  std::array<int32_t, kMarkers> markers{};
  int32_t foundRecord = 0;
  // This open made or found the marker that says the Database is open for writing; a clean
  // close removes it.
  bool markedOpen = false;
  int dateFormatFlag = 1;  // 1 month first (US), 0 day first (International)
  SummaryRecord summary;   // the figures of the last summary calculation (selection/Summary.h)

  // Design (cleared together).
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
  std::vector<TableColumn> columns;
  std::vector<FormLabel> formLabels;
  std::vector<FormField> formFields;
  std::vector<FormFormula> formulas;
  std::vector<LinkDef> links;  // the used links, at most 12

  int fieldCount() const { return static_cast<int>(fields.size()); }
  int indexCount() const { return static_cast<int>(indexes.size()); }
  FieldDef& field(int n) { return fields[static_cast<size_t>(n - 1)]; }
  const FieldDef& field(int n) const { return fields[static_cast<size_t>(n - 1)]; }
  IndexDef& index(int n) { return indexes[static_cast<size_t>(n - 1)]; }
  const IndexDef& index(int n) const { return indexes[static_cast<size_t>(n - 1)]; }
  IndexFile& indexFile(int n) { return *indexFiles[static_cast<size_t>(n - 1)]; }
  bool hasExtendedField() const;
  // Byte offset of field n in the record image.
  int fieldOffset(int n) const;
  // The path of a file of this Database in its folder, found ignoring letter case, or the
  // lower-case name for a file that does not exist yet.
  std::string filePath(const std::string& stem, const std::string& extension) const;
};

// A Database record with empty state and design.
std::unique_ptr<Database> constructDatabase(Workspace& workspace, const std::string& directory,
                                            const std::string& name, int number, int dateStyle);
// Closes every file (index pages, roots and the data header written back), empties state and
// design and the shared record buffer. Only databaseNumber, dateFormatFlag and access keep
// their values.
// False when something could not be written back (everything is closed all the same).
bool clearDatabase(Database& db);
// clearDatabase, then releases the record.
bool destroyDatabase(std::unique_ptr<Database>& db);

// Reads record `record` into the Workspace's record buffer and sets every currentValues element
// to its field's bytes. Record 0 does nothing. The status bytes stay in the buffer. False when
// the record could not be read (buffer and values are then left as they were).
bool loadRecord(Database& db, int32_t record);
// Sets `values` to the fields of the record image `image` (as loadRecord sets currentValues).
void recordValues(const Database& db, const unsigned char* image, ValueArray& values);
// Builds the record image of `values` in the Workspace's record buffer: status bytes zero,
// every field at its width (a short value is padded with blanks, an Extended one with zeros).
void buildRecordImage(Database& db, const ValueArray& values);

// The bytes of field f of an image in the record buffer.
FieldValue fieldFromImage(const Database& db, const unsigned char* image, int f);
// An empty value for a field: blanks, or four zero bytes for an Extended field.
FieldValue emptyValue(const FieldDef& field);

}  // namespace qb
