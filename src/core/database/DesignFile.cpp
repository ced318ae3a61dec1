/*
 * Loads a Database's design from its .dsn file and saves it back. Loading takes the whole file
 * into memory and parses it through one Reader, whose position carries over from section to
 * section, so the sections have to be read in file order; fields come first because indexes,
 * columns and form fields are checked against them. Saving fills in defaults, builds the complete
 * image in memory and swaps it in through a temporary file. Both keep formulaOffset up to date,
 * which rereadFormulas needs to find the calculated items again.
 */
#include "core/database/DesignFile.h"

#include <vector>

#include "core/database/Database.h"
#include "core/database/DesignLayout.h"
#include "core/database/Workspace.h"
#include "core/formulas/Formula.h"
#include "core/platform/File.h"
#include "core/platform/FileNames.h"

namespace qb {

namespace {

// A design is a few tens of kilobytes at most; anything far larger is not a design.
constexpr int64_t kMaxDesignFileSize = 1 << 20;

// An empty file succeeds with an empty buffer, so callers have to expect one.
bool readWholeFile(FileSystem& fileSystem, const std::string& path, std::vector<unsigned char>& bytes) {
  File file(fileSystem);
  if (!file.open(path, true)) return false;
  const int64_t length = file.length();
  if (length < 0 || length > kMaxDesignFileSize) return false;
  bytes.resize(static_cast<size_t>(length));
  return length == 0 || file.readAt(0, bytes.data(), bytes.size());
}

// Reads a byte buffer front to back; every take is checked against the end.
class Reader {
 public:
  explicit Reader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
  // m_pos never passes the buffer's size, so the subtraction cannot wrap. With 5 bytes left,
  // take(20) returns null and leaves the position where it was.
  const unsigned char* take(size_t n) {
    if (m_bytes.size() - m_pos < n) return nullptr;
    const unsigned char* p = m_bytes.data() + m_pos;
    m_pos += n;
    return p;
  }
  bool count(int limit, int& n) {
    const unsigned char* p = take(1);
    if (!p) return false;
    n = *p;
    return n <= limit;
  }
  bool seek(size_t pos) {
    if (pos > m_bytes.size()) return false;
    m_pos = pos;
    return true;
  }
  size_t position() const { return m_pos; }

 private:
  const std::vector<unsigned char>& m_bytes;
  size_t m_pos = 0;
};

// The width comes from a file byte of 0 to 255: for Character 76 passes and 77 does not, while
// Date and Extended have one width each.
bool validField(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Numeric:
    case FieldType::Time:
      return f.width >= 1 && f.width <= FieldDef::kMaxWidth;
    case FieldType::Date:
      return f.width == 10;
    case FieldType::Extended:
      return f.width == 4;
  }
  return false;
}

// The stem becomes part of an index file's name, where a slash would lead into another folder and
// a zero byte would cut the name short in system calls.
bool validFileStem(const std::string& stem) {
  if (stem.empty() || stem == "." || stem == "..") return false;
  for (char c : stem)
    if (c == '/' || c == '\0') return false;
  return true;
}

bool readFields(Reader& in, Database& db, int count) {
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(design::kFieldDefSize);
    FieldDef field;
    if (!p || !design::unpackFieldDef(p, field) || !validField(field)) return false;
    db.fields.push_back(field);
  }
  return true;
}

bool readIndexes(Reader& in, Database& db) {
  int count = 0;
  if (!in.count(kMaxIndexes, count)) return false;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(design::kIndexDefSize);
    IndexDef index;
    // unpackIndexDef copies the key count unchecked. Refusing more than 10 here keeps the loop
    // below inside the keyFields array.
    if (!p || !design::unpackIndexDef(p, index) || !validFileStem(index.name) ||
        index.keyFieldCount > IndexDef::kMaxKeyFields)
      return false;
    for (int k = 0; k < index.keyFieldCount; ++k) {
      const int f = index.keyFields[static_cast<size_t>(k)];
      if (f < 1 || f > db.fieldCount()) return false;
    }
    // Conversion comes before the comparison, so CUST and cust both become Cust and the second one
    // fails the design.
    index.name = standardCase(index.name);
    // Two indexes sharing one file would corrupt each other.
    for (const IndexDef& other : db.indexes)
      if (other.name == index.name) return false;
    db.indexes.push_back(index);
  }
  return true;
}

bool readLayout(Reader& in, Database& db, bool earlierForm) {
  int count = 0;
  if (!in.count(kMaxColumns, count)) return false;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(design::kTableColumnSize);
    TableColumn column;
    if (!p) return false;
    design::unpackTableColumn(p, column);
    if (column.field < 1 || column.field > db.fieldCount()) return false;
    db.columns.push_back(column);
  }
  if (!in.count(kMaxFormLabels, count)) return false;
  const size_t labelSize = earlierForm ? design::kEarlierFormLabelSize : design::kFormLabelSize;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(labelSize);
    FormLabel label;
    if (!p || !design::unpackFormLabel(p, earlierForm, label)) return false;
    db.formLabels.push_back(label);
  }
  if (!in.count(kMaxFormFields, count)) return false;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(design::kFormFieldSize);
    FormField field;
    if (!p) return false;
    design::unpackFormField(p, field);
    if (field.field < 1 || field.field > db.fieldCount()) return false;
    db.formFields.push_back(field);
  }
  return true;
}

// The calculated items; a damaged one ends the list there.
bool readFormulas(Reader& in, std::vector<FormFormula>& formulas) {
  formulas.clear();
  int count = 0;
  if (!in.count(kMaxFormulas, count)) return false;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(design::kFormFormulaSize);
    FormFormula formula;
    // False also tells parseDesign that the position has not reached the link count, so no links
    // are read; the items before the damaged one stay.
    if (!p || !design::unpackFormFormula(p, formula)) return false;
    formulas.push_back(formula);
  }
  return true;
}

void readLinks(Reader& in, Database& db) {
  int count = 0;
  if (!in.count(kMaxLinks, count)) return;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(design::kLinkDefSize);
    LinkDef link;
    if (!p || !design::unpackLinkDef(p, link)) return;
    db.links.push_back(link);
  }
}

bool parseDesign(const std::vector<unsigned char>& bytes, Database& db) {
  Reader in(bytes);
  const unsigned char* first = in.take(1);
  if (!first) return false;
  // A field count cannot exceed 120, so a first byte of 255 can only be the mark. Any other value
  // is itself the field count of the earlier form.
  db.earlierForm = *first != design::kCurrentFormMark;
  int fieldCount = *first;
  if (!db.earlierForm && !in.count(255, fieldCount)) return false;
  if (fieldCount < 1 || fieldCount > kMaxFields) return false;
  if (!readFields(in, db, fieldCount)) return false;
  if (db.earlierForm) {
    int skipped = 0;
    // Two skipped records move the position by 2 * 257 = 514 bytes. A count of 0 still succeeds,
    // because take(0) on a buffer that is not empty returns a non-null pointer.
    if (!in.count(255, skipped) || !in.take(static_cast<size_t>(skipped) * design::kEarlierSkippedRecordSize))
      return false;
  }
  if (!readIndexes(in, db) || !readLayout(in, db, db.earlierForm)) return false;
  // This is the position of the formula count byte. In the current form with one record in each
  // section before it, that is 1 + 21 + 31 + 3 + 94 + 4 = 154.
  db.formulaOffset = static_cast<int32_t>(in.position());
  if (!db.earlierForm && readFormulas(in, db.formulas)) readLinks(in, db);
  return true;
}

void setDefaults(Database& db) {
  if (db.indexes.empty()) {
    IndexDef index;
    index.name = db.name.substr(0, IndexDef::kNameCapacity);
    if (db.field(1).type != FieldType::Extended) {
      index.keyFieldCount = 1;
      index.keyFields[0] = 1;
      index.keyOrders[0] = 'A';
    }
    db.indexes.push_back(index);
  }
  if (db.columns.empty())
    for (int f = 1; f <= db.fieldCount(); ++f)
      db.columns.push_back({static_cast<uint8_t>(f), db.field(f).width});
  if (db.formLabels.empty() || db.formFields.empty()) {
    db.formLabels.clear();
    db.formFields.clear();
    db.formulas.clear();
    // Up to 12 fields take every second row, 1, 3 and so on to 23; from 13 fields on the rows are
    // consecutive.
    const bool spaced = db.fieldCount() < 13;
    for (int f = 1; f <= db.fieldCount(); ++f) {
      const auto row = static_cast<uint8_t>(spaced ? 2 * f - 1 : f);
      const std::string text = db.field(f).trimmedName() + ":";
      // Labels end in column 14, one blank column before the field at 16. A field called Name
      // gives the 5 characters of "Name:" from column 10; a 10-character name starts in column 4.
      db.formLabels.push_back({static_cast<uint8_t>(15 - static_cast<int>(text.size())), row, text});
      db.formFields.push_back({16, row, static_cast<uint8_t>(f)});
    }
  }
  // Unused slots go first so that they do not count towards the limit of 12.
  std::erase_if(db.links, [](const LinkDef& link) { return link.masterField == 0; });
  if (db.links.size() > kMaxLinks) db.links.resize(kMaxLinks);
}

// Writes one count byte, then the records. The limit must fit that byte (the largest used is 200),
// and records beyond it are left out.
template <typename Record, typename Pack>
void appendRecords(std::vector<unsigned char>& out, const std::vector<Record>& records, size_t size,
                   size_t limit, Pack pack) {
  const size_t count = std::min(records.size(), limit);
  out.push_back(static_cast<unsigned char>(count));
  for (size_t i = 0; i < count; ++i) {
    out.resize(out.size() + size);
    pack(records[i], out.data() + out.size() - size);
  }
}

}  // namespace

bool readDesign(Database& db) {
  clearDatabase(db);
  FileSystem& fileSystem = db.workspace->fileSystem();
  const std::string path = findExistingFile(db.directory, db.name + ".dsn", fileSystem);
  std::vector<unsigned char> bytes;
  if (path.empty() || !readWholeFile(fileSystem, path, bytes) || !parseDesign(bytes, db)) {
    clearDatabase(db);
    return false;
  }
  for (const FieldDef& field : db.fields) {
    db.currentValues.push_back(emptyValue(field));
    db.editValues.push_back(emptyValue(field));
  }
  encodeFormulas(db);
  return true;
}

// An early return leaves the calculated items as they are. Once readFormulas starts, the old list
// is gone and a damaged item shortens the new one.
void rereadFormulas(Database& db) {
  FileSystem& fileSystem = db.workspace->fileSystem();
  const std::string path = findExistingFile(db.directory, db.name + ".dsn", fileSystem);
  std::vector<unsigned char> bytes;
  if (path.empty() || !readWholeFile(fileSystem, path, bytes) || bytes.empty() ||
      bytes[0] != design::kCurrentFormMark)
    return;
  Reader in(bytes);
  if (!in.seek(static_cast<size_t>(db.formulaOffset))) return;
  readFormulas(in, db.formulas);
  encodeFormulas(db);
}

bool writeDesign(Database& db) {
  if (db.fields.empty() || db.fields.size() > kMaxFields) return false;
  setDefaults(db);

  std::vector<unsigned char> out;
  out.push_back(design::kCurrentFormMark);
  appendRecords(out, db.fields, design::kFieldDefSize, kMaxFields, design::packFieldDef);
  appendRecords(out, db.indexes, design::kIndexDefSize, kMaxIndexes, design::packIndexDef);
  appendRecords(out, db.columns, design::kTableColumnSize, kMaxColumns, design::packTableColumn);
  appendRecords(out, db.formLabels, design::kFormLabelSize, kMaxFormLabels, design::packFormLabel);
  appendRecords(out, db.formFields, design::kFormFieldSize, kMaxFormFields, design::packFormField);
  const auto formulaOffset = static_cast<int32_t>(out.size());
  // The items are in typed form only while they are packed; encodeFormulas then converts them
  // back, so a write that fails later does not leave them typed.
  db.formulas = typedFormulas(db);
  appendRecords(out, db.formulas, design::kFormFormulaSize, kMaxFormulas, design::packFormFormula);
  encodeFormulas(db);
  appendRecords(out, db.links, design::kLinkDefSize, kMaxLinks, design::packLinkDef);

  FileSystem& fileSystem = db.workspace->fileSystem();
  const std::string path = db.filePath(db.name, ".dsn");
  // A design that is a folder, a FIFO or a device is refused rather than replaced.
  if (fileSystem.kind(path) != PathKind::Missing && fileSystem.kind(path) != PathKind::Regular) return false;
  File file(fileSystem);
  std::string temporary;
  if (!createTemporaryBeside(file, path, temporary)) return false;
  // The data is synced before the rename, so the design's name does not come to stand for bytes
  // that were never written out.
  const bool written = file.writeAt(0, out.data(), out.size()) && file.sync();
  file.close();
  if (!written || fileSystem.rename(temporary, path) != 0) {
    fileSystem.remove(temporary);
    return false;
  }
  // Set only once the new file is in place; after a failed write both values still describe the
  // old file.
  db.earlierForm = false;
  db.formulaOffset = formulaOffset;
  return true;
}

// Lowers the whole name, then raises the first character if it is a letter: cUST-1 becomes Cust-1
// and 9AB becomes 9ab.
std::string standardCase(const std::string& name) {
  std::string text = asciiLower(name);
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace qb
