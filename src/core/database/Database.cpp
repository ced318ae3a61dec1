/*
 * Keeps a Database's in-memory record from construction to closing, and turns field values into
 * record images and back. An image is four status bytes followed by the fields in design order,
 * each at its fixed width. loadRecord goes through the Workspace's record buffer to fill
 * currentValues, and buildRecordImage lays out values for writing in that same buffer. An image
 * there lasts only until the next load, build or clear, whichever Database of the Workspace does
 * it.
 */
#include "core/database/Database.h"

#include <algorithm>
#include <cstring>

#include "core/database/Repair.h"
#include "core/database/Workspace.h"
#include "core/platform/FileNames.h"

namespace qb {

int FieldDef::decimals() const {
  // The count stands in the fifth and sixth characters of the format: " 2" gives 2 and "12" gives
  // 12. A blank is accepted only before the first digit, so "2 " gives 0, as does a format shorter
  // than six characters.
  if (type != FieldType::Numeric || format.size() < 6) return 0;
  int value = 0;
  bool any = false;
  for (size_t i = 4; i < 6; ++i) {
    const char c = format[i];
    if (c == ' ' && !any) continue;
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    any = true;
  }
  return value;
}

std::string FieldDef::trimmedName() const {
  const size_t end = name.find_last_not_of(' ');
  const size_t begin = name.find_first_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(begin, end - begin + 1);
}

Database::Database(Workspace& ws, std::string dir, std::string nm, int number, int dateStyle)
    : workspace(&ws),
      name(std::move(nm)),
      directory(std::move(dir)),
      dataFile(ws.fileSystem()),
      extendedFile(ws.fileSystem()),
      databaseNumber(number),
      dateFormatFlag(dateStyle) {}

// After destroyDatabase this clears a second time and finds the index slots already empty. It
// still writes to the Workspace's record buffer, so the Workspace must be alive here.
Database::~Database() { clearDatabase(*this); }

bool Database::hasExtendedField() const {
  return std::any_of(fields.begin(), fields.end(),
                     [](const FieldDef& f) { return f.type == FieldType::Extended; });
}

int Database::fieldOffset(int n) const {
  int offset = 4;
  // Adds the widths of the fields before n to the four status bytes: with widths 10 and 5 in
  // front, field 3 begins at 4 + 10 + 5 = 19.
  for (int i = 1; i < n; ++i) offset += field(i).width;
  return offset;
}

std::string Database::filePath(const std::string& stem, const std::string& extension) const {
  return resolveFileName(directory, stem + extension, workspace->fileSystem());
}

std::unique_ptr<Database> constructDatabase(Workspace& workspace, const std::string& directory,
                                            const std::string& name, int number, int dateStyle) {
  return std::make_unique<Database>(workspace, directory, name, number, dateStyle);
}

bool clearDatabase(Database& db) {
  bool written = true;
  for (auto& file : db.indexFiles) {
    // A failed close is only noted, so the remaining files are still closed and the state is still
    // emptied.
    if (file && file->isOpen() && !file->closeIndexFile()) written = false;
    file.reset();
  }
  if (!db.dataFile.closeFile()) written = false;
  db.extendedFile.close();
  db.currentValues.clear();
  db.editValues.clear();

  db.recordSize = 0;
  db.keyLengths.fill(0);
  db.currentIndex = 0;
  db.designIndex = 0;
  db.firstRecord = db.lastRecord = db.currentRecord = db.topRecord = 0;
  db.firstKey.clear();
  db.lastKey.clear();
  db.currentKey.clear();
  db.topKey.clear();
  db.formulaOffset = 0;
  db.earlierForm = false;
  db.currentRow = 0;
  db.rowRecords.fill(0);
  for (auto& key : db.rowKeys) key.clear();
  db.displayWidths.clear();
  db.pictures.clear();
  db.filterActive = false;
  db.indexesNeedRebuild = false;
  db.conditions = ConditionSet{};
  db.conditionsSpanLinks = false;
  db.conditionLinks.clear();
  db.markers.fill(0);
  db.foundRecord = 0;

  db.fields.clear();
  db.indexes.clear();
  db.columns.clear();
  db.formLabels.clear();
  db.formFields.clear();
  db.formulas.clear();
  db.links.clear();

  std::memset(db.workspace->recordBuffer(), 0, Workspace::kRecordBufferSize);
  return written;
}

bool destroyDatabase(std::unique_ptr<Database>& db) {
  if (!db) return true;
  // The marker goes only when everything reached the disk and no index is left to rebuild;
  // otherwise the next open repairs.
  const std::string marker = db->markedOpen && !openElsewhere(*db) ? openMarkerPath(*db) : std::string();
  // Must be read before clearDatabase, which sets the flag back to false.
  const bool clean = !db->indexesNeedRebuild;
  const bool written = clearDatabase(*db);
  if (!marker.empty() && written && clean) db->workspace->fileSystem().remove(marker);
  db.reset();
  return written;
}

FieldValue emptyValue(const FieldDef& field) {
  return field.type == FieldType::Extended ? FieldValue(4, '\0') : FieldValue(field.width, ' ');
}

FieldValue fieldFromImage(const Database& db, const unsigned char* image, int f) {
  return FieldValue(reinterpret_cast<const char*>(image + db.fieldOffset(f)), db.field(f).width);
}

bool loadRecord(Database& db, int32_t record) {
  if (record == 0 || !db.dataFile.isOpen()) return false;
  unsigned char* image = db.workspace->recordBuffer();
  if (!db.dataFile.readRecordAt(record, image)) return false;
  // currentRecord and currentKey are not touched, so a caller that is browsing moves the position
  // itself.
  recordValues(db, image, db.currentValues);
  return true;
}

void recordValues(const Database& db, const unsigned char* image, ValueArray& values) {
  values.resize(db.fields.size());
  int offset = 4;
  for (size_t f = 0; f < db.fields.size(); ++f) {
    const int width = db.fields[f].width;
    values[f].assign(reinterpret_cast<const char*>(image + offset), static_cast<size_t>(width));
    offset += width;
  }
}

void buildRecordImage(Database& db, const ValueArray& values) {
  unsigned char* image = db.workspace->recordBuffer();
  std::memset(image, 0, 4);
  int offset = 4;
  for (int f = 1; f <= db.fieldCount(); ++f) {
    const FieldDef& field = db.field(f);
    const size_t width = field.width;
    const FieldValue& value =
        static_cast<size_t>(f) <= values.size() ? values[static_cast<size_t>(f - 1)] : FieldValue();
    // A value longer than its field is cut to the width, so it cannot run into the next field. At
    // width 5, "abc" is stored with two blanks after it.
    const size_t taken = std::min(value.size(), width);
    std::memcpy(image + offset, value.data(), taken);
    std::memset(image + offset + taken, field.type == FieldType::Extended ? 0 : ' ', width - taken);
    offset += static_cast<int>(width);
  }
}

}  // namespace qb
