/*
 * Translates between a Database's fields and the bytes of a dBASE file, without doing any file
 * access itself. On export, dbaseHeader and dbaseRecord both take their lengths from dbaseColumn,
 * which keeps the described layout and the written records in step. On import, readDbaseHeader
 * comes first, dbaseDescriptorsToRead says how many descriptors to pass to addDbaseColumn in file
 * order, and dbaseFieldValue then cuts values out of each record. Columns are matched by position;
 * the names in the file are not used.
 */
#include "core/transfer/DbaseFile.h"

#include <algorithm>

#include "core/platform/Bytes.h"
#include "core/transfer/TextFormats.h"
#include "core/values/FieldFormats.h"
#include "core/values/NumberText.h"
#include "core/values/ValueFormat.h"

namespace qb {

namespace {

// The longest N column written; wider Numeric fields are narrowed to it.
constexpr int kMaxNumericLength = 19;
// The language driver byte: code page 437, so that readers decode the text as it is stored.
constexpr size_t kLanguageDriverOffset = 29;
constexpr uint8_t kCodePage437Driver = 1;

}  // namespace

// Digits and inner blanks become "_" as well: "Zip Code 2" gives "ZIP_CODE__". The cut to 11 keeps
// the name clear of the type byte, which sits at offset 11 of the descriptor.
std::string dbaseName(const FieldDef& field) {
  std::string name;
  for (char c : trimBoth(field.name)) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    name += (c >= 'A' && c <= 'Z') ? c : '_';
  }
  return name.substr(0, 11);
}

DbaseColumn dbaseColumn(const FieldDef& field) {
  DbaseColumn column;
  int decimals = formatDecimals(field.format);
  switch (field.type) {
    case FieldType::Date:
      column.type = 'D';
      column.length = 8;
      break;
    case FieldType::Numeric:
      column.type = 'N';
      column.length = static_cast<uint8_t>(std::min<int>(field.width, kMaxNumericLength));
      // What the column loses in length is taken from the decimals. A field of width 22 with 4
      // decimals becomes length 19 with 1 decimal, and one with 2 decimals ends at 0, not below.
      if (field.width > kMaxNumericLength)
        decimals = std::max(0, decimals - (field.width - kMaxNumericLength));
      break;
    // Extended fields land here too: they are described as a C column, which dbaseRecord fills
    // with blanks.
    default:
      column.type = 'C';
      column.length = field.width;
      break;
  }
  column.decimals = static_cast<uint8_t>(std::clamp(decimals, 0, 255));
  return column;
}

std::string dbaseHeader(const Database& db, uint32_t count, const LocalDateTime& today) {
  const size_t fields = static_cast<size_t>(db.fieldCount());
  // The buffer starts as zeros, so bytes not set below stay zero and a short name is zero-padded.
  // Three fields need 32 + 3 * 32 + 1 = 129 bytes, the same figure stored as the header length.
  std::string bytes(kDbaseHeaderSize + kDbaseDescriptorSize * fields + 1, '\0');
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  // Starts at 1 for the mark that precedes the fields in each record.
  int recordLength = 1;
  for (const FieldDef& field : db.fields) recordLength += dbaseColumn(field).length;
  putU8(p, 3);
  // Two digits of the year: 1994 is stored as 94 and 2007 as 7. The added 100 keeps the result
  // from going negative.
  putU8(p + 1, static_cast<uint8_t>(((today.year % 100) + 100) % 100));
  putU8(p + 2, static_cast<uint8_t>(today.month));
  putU8(p + 3, static_cast<uint8_t>(today.day));
  putU32LE(p + kDbaseCountOffset, count);
  putU16LE(p + 8, static_cast<uint16_t>(kDbaseDescriptorSize * fields + kDbaseHeaderSize + 1));
  putU16LE(p + 10, static_cast<uint16_t>(recordLength));
  putU8(p + kLanguageDriverOffset, kCodePage437Driver);
  for (size_t i = 0; i < fields; ++i) {
    unsigned char* d = p + kDbaseHeaderSize + kDbaseDescriptorSize * i;
    const std::string name = dbaseName(db.fields[i]);
    std::copy(name.begin(), name.end(), d);
    const DbaseColumn column = dbaseColumn(db.fields[i]);
    putU8(d + 11, static_cast<uint8_t>(column.type));
    putU8(d + 16, column.length);
    putU8(d + 17, column.decimals);
    putU8(d + 20, 1);
  }
  bytes.back() = kDbaseHeaderEnd;
  return bytes;
}

// Each case must append exactly column.length bytes. One byte more or less would shift the later
// fields and break the record length given in the header.
std::string dbaseRecord(const Database& db, const ValueArray& values) {
  std::string record(1, ' ');
  for (int f = 1; f <= db.fieldCount(); ++f) {
    const FieldDef& field = db.field(f);
    const DbaseColumn column = dbaseColumn(field);
    const std::string stored =
        static_cast<size_t>(f) <= values.size() ? values[static_cast<size_t>(f - 1)] : std::string();
    switch (field.type) {
      case FieldType::Date: {
        // Fitting to 10 characters makes the cuts below valid for short values. "03-15-1994" goes
        // out as "19940315".
        const std::string date = fitToWidth(stored, 10);
        // A date with an unknown day or month is no dBASE date: it goes out empty.
        if (date.find('?') != std::string::npos || trimBoth(date).empty())
          record += std::string(8, ' ');
        else
          record += date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2);
        break;
      }
      case FieldType::Extended:
        record += fitToWidth("", column.length);
        break;
      case FieldType::Numeric: {
        // Readers take a Numeric column as a bare number: no separators, no currency sign.
        std::string text = trimTrailing(stored);
        text.erase(std::remove_if(text.begin(), text.end(),
                                  [](char c) { return c == ',' || c == '$' || c == valuetype::kPoundSign; }),
                   text.end());
        // Cut from the right only what the leading blanks cannot give up.
        if (text.size() > column.length)
          text = text.substr(std::min(text.find_first_not_of(' '), text.size() - column.length));
        record += fitToWidth(text, column.length);
        break;
      }
      default:
        record += fitToWidth(trimTrailing(stored), column.length);
        break;
    }
  }
  return record;
}

// `header` must hold at least kDbaseHeaderSize bytes; the caller checks that.
DbaseSource readDbaseHeader(const unsigned char* header) {
  DbaseSource source;
  source.count = getU32LE(header + kDbaseCountOffset);
  source.headerLength = getU16LE(header + 8);
  source.recordLength = getU16LE(header + 10);
  return source;
}

size_t dbaseDescriptorsToRead(const DbaseSource& source, int fieldLimit) {
  // The division drops the single end byte, and one block of 32 is the header itself: 129 / 32 is
  // 4, so 3 descriptors. A header length below 32 gives none.
  const size_t described = source.headerLength / kDbaseDescriptorSize;
  const size_t fields = described > 0 ? described - 1 : 0;
  return std::min(fields, static_cast<size_t>(std::max(fieldLimit, 0)));
}

// Call it in file order, because a column's index is its position in the record. Letters other
// than F, L and M are kept as they are, and 'E' marks a column whose text is not in this file.
void addDbaseColumn(DbaseSource& source, const unsigned char* descriptor) {
  DbaseColumn column;
  switch (const char type = static_cast<char>(descriptor[11])) {
    case 'F':
      column.type = 'N';
      break;
    case 'L':
      column.type = 'C';
      break;
    case 'M':
      column.type = 'E';
      break;
    default:
      column.type = type;
  }
  column.length = descriptor[16];
  column.decimals = descriptor[17];
  source.columns.push_back(column);
}

FieldValue dbaseFieldValue(const Database& db, int f, const DbaseSource& source, size_t columnIndex,
                           std::string_view record) {
  const FieldDef& field = db.field(f);
  if (columnIndex >= source.columns.size()) return emptyValue(field);
  // Skips the deletion mark, then adds up the lengths of the columns before this one. With lengths
  // 8 and 20, the third column starts at 29.
  size_t offset = 1;
  for (size_t i = 0; i < columnIndex; ++i) offset += source.columns[i].length;
  const DbaseColumn& column = source.columns[columnIndex];
  if (column.type == 'E' || field.type == FieldType::Extended) return emptyValue(field);
  // A record that ends early yields a shortened or empty slice instead of reading past its end.
  const std::string_view slice =
      offset < record.size() ? record.substr(offset, std::min<size_t>(column.length, record.size() - offset))
                             : std::string_view();
  if (slice.find('\r') != std::string_view::npos || trimBoth(slice).empty()) return emptyValue(field);
  // The target's type decides here, so text from a C column is also read as a number and put into
  // the field's picture.
  if (field.type == FieldType::Numeric)
    return fitToWidth(formatValue(textToNumber(slice), FieldType::Numeric,
                                  db.pictures[static_cast<size_t>(f - 1)], field.width),
                      field.width);
  if (field.type == FieldType::Date && column.type == 'D') {
    // Padding to 8 keeps the cuts valid when the column is shorter. "19940315" becomes
    // "03-15-1994"; a date held in another column type is taken as it stands below.
    const std::string date = fitToWidth(slice, 8);
    return fitToWidth(date.substr(4, 2) + "-" + date.substr(6, 2) + "-" + date.substr(0, 4), field.width);
  }
  return fitToWidth(slice, field.width);
}

}  // namespace qb
