/*
 * Turns stored field texts into the bytes of a text export, and cuts and converts imported text
 * back into stored form. On the way out, exportRecordText walks the fields in order, has
 * exportFieldText shape each value for the format, and adds the separators and record end itself.
 * On the way in, splitCommaLine cuts a line into raw values and importFieldValue makes a value fit
 * its field. The functions share no state; field numbers count from 1, while the value and picture
 * arrays count from 0.
 */
#include "core/transfer/TextFormats.h"

#include <algorithm>

#include "core/values/NumberText.h"
#include "core/values/ValueFormat.h"

namespace qb {

namespace {

constexpr char kQuote = '"';
constexpr const char* kLineEnd = "\r\n";
// WordPerfect's field end (Ctrl+R, line feed) and record end.
constexpr char kMergeFieldEnd[] = {'\x12', '\n'};
// Holds zero bytes, so it is appended with its sizeof; taken as a C string it would stop at the
// first zero.
constexpr char kMergeRecordEnd[] = {'\x05', '\xDC', '\x12', '\0',   '\0',  '\0',
                                    '\0',   '\0',   '\0',   '\xDC', '\x0C'};

// "mm-dd-yyyy" as "dd.mm.yyyy": characters 4-5, 1-2, 7-10.
std::string internationalDate(const std::string& stored) {
  // Padding to 10 first keeps each substr in range when the stored text is short. 03-25-2024
  // becomes 25.03.2024, and an empty date becomes two dots among blanks.
  const std::string date = fitToWidth(stored, 10);
  return date.substr(3, 2) + "." + date.substr(0, 2) + "." + date.substr(6, 4);
}

std::string withoutCommas(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  return text;
}

bool delimited(TransferFormat format) {
  return format == TransferFormat::CommaDelimited || format == TransferFormat::WordMerge;
}

}  // namespace

std::string trimTrailing(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

std::string trimBoth(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return trimTrailing(text.substr(start));
}

std::string fitToWidth(std::string_view text, size_t width) {
  std::string fitted(text.substr(0, std::min(text.size(), width)));
  fitted.resize(width, ' ');
  return fitted;
}

std::string exportFieldText(const FieldDef& field, const std::string& stored, TransferFormat format,
                            bool international) {
  const size_t width = field.width;
  const bool fixed = format == TransferFormat::FixedLength || format == TransferFormat::FixedWithReturn;
  switch (field.type) {
    case FieldType::Extended:
      // The stored text is not written; the fixed formats get four blanks instead, whatever the
      // field's width.
      return fixed ? std::string(4, ' ') : std::string();
    case FieldType::Numeric: {
      // Numbers are written without quotes, where a comma would end the value, so 1,234.50 leaves
      // as 1234.50. The fixed formats then pad the shortened text back to the field width.
      const std::string text = withoutCommas(trimTrailing(stored));
      return fixed ? fitToWidth(text, width) : text;
    }
    case FieldType::Date: {
      if (international) {
        const std::string text = internationalDate(stored);
        if (fixed) return fitToWidth(text, width);
        return delimited(format) ? kQuote + text + kQuote : text;
      }
      if (fixed) return fitToWidth(stored, width);
      const std::string text = trimTrailing(stored);
      return delimited(format) ? kQuote + text + kQuote : text;
    }
    case FieldType::Character:
    case FieldType::Time:
      break;
  }
  const std::string text = trimTrailing(stored);
  if (fixed) return fitToWidth(text, width);
  // Quotes let a comma inside the text pass as part of the value; the WordPerfect format marks
  // field ends with its own bytes and needs none.
  return delimited(format) ? kQuote + text + kQuote : text;
}

std::string exportRecordText(const Database& db, const ValueArray& values, TransferFormat format,
                             bool international) {
  std::string line;
  for (int f = 1; f <= db.fieldCount(); ++f) {
    if (f > 1 && delimited(format)) line += ',';
    // A record with fewer values than the Database has fields is filled up with empty ones, so the
    // number of columns stays the same.
    const std::string& stored =
        static_cast<size_t>(f) <= values.size() ? values[static_cast<size_t>(f - 1)] : "";
    line += exportFieldText(db.field(f), stored, format, international);
    if (format == TransferFormat::WordPerfectMerge) line.append(kMergeFieldEnd, sizeof kMergeFieldEnd);
  }
  // FixedLength adds nothing here: its records follow each other directly and can be told apart by
  // length alone.
  if (format == TransferFormat::WordPerfectMerge)
    line.append(kMergeRecordEnd, sizeof kMergeRecordEnd);
  else if (format != TransferFormat::FixedLength)
    line += kLineEnd;
  return line;
}

std::string wordMergeHeader(const Database& db) {
  std::string line;
  for (int f = 1; f <= db.fieldCount(); ++f) {
    if (f > 1) line += ',';
    // Anything but an ASCII letter turns into an underscore, digits and inner blanks included: Zip
    // 2 becomes Zip__.
    for (char c : trimBoth(db.field(f).name))
      line += ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ? c : '_';
  }
  return line + kLineEnd;
}

std::vector<std::string> splitCommaLine(std::string_view line, int fieldCount) {
  std::vector<std::string> values(static_cast<size_t>(std::max(fieldCount, 0)));
  size_t at = 0;
  for (std::string& value : values) {
    if (at >= line.size()) break;
    // A quote mark opens a quoted value only as its first character. With four fields, "Smith,
    // J",,12 gives Smith, J, then an empty value, then 12, then another empty value because the
    // line has run out.
    bool quoted = line[at] == kQuote;
    if (quoted) ++at;
    for (; at < line.size(); ++at) {
      const char c = line[at];
      if (quoted && c == kQuote) {
        quoted = false;
        continue;
      }
      if (!quoted && c == ',') break;
      // Characters past the limit are dropped but still scanned, so the next value starts after
      // the right comma.
      if (value.size() < kMaxImportValue) value += c;
    }
    ++at;  // past the comma
  }
  return values;
}

FieldValue importFieldValue(const Database& db, int f, std::string_view text) {
  const FieldDef& field = db.field(f);
  // An empty cell is an empty field, as a typed entry leaves it: no 0.00, no "  -  -    ".
  if (field.type == FieldType::Extended || trimBoth(text).empty()) return emptyValue(field);
  std::string value(text);
  if (field.type == FieldType::Numeric) {
    value = formatValue(textToNumber(text), FieldType::Numeric, db.pictures[static_cast<size_t>(f - 1)],
                        field.width);
  } else if (field.type == FieldType::Date && value.find('.') != std::string::npos) {
    // A date with no digit at all ("  .  .    ", as an empty date is exported) is empty.
    if (value.find_first_of("0123456789?") == std::string::npos) return emptyValue(field);
    // 25.03.2024 is stored as 03-25-2024; the padding keeps a short date from making substr throw.
    const std::string date = fitToWidth(value, 10);
    value = date.substr(3, 2) + "-" + date.substr(0, 2) + "-" + date.substr(6, 4);
  }
  return fitToWidth(value, field.width);
}

}  // namespace qb
