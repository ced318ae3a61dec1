/*
 * Converts label and report layouts to and from their file form and makes a layout that was read
 * fit the Databases now open. Both reads go through readLayout, which numbers the Databases,
 * decodes the bytes and then applies the reading rules; a design read next refreshes the field
 * names, a print read encodes the formulas. A file is a header, fixed-size lines, a type table for
 * reports, an item count and the item records. Writing encodes everything in memory first and
 * replaces the old file by renaming a temporary one, so a failed write leaves the old file in
 * place.
 */
#include "core/layout/LayoutFile.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <vector>

#include "core/database/Database.h"
#include "core/database/Workspace.h"
#include "core/formulas/Formula.h"
#include "core/layout/AttributesEditor.h"
#include "core/platform/Bytes.h"
#include "core/platform/File.h"
#include "core/platform/FileSystem.h"

namespace qb {
namespace {

// Offsets within an item record.
namespace itemrec {
// Offsets 0 to 14 are single bytes. The name area runs from 15 up to the length byte at 35, and
// the formula text follows that byte.
constexpr int kDatabaseRef = 0;
constexpr int kCode = 1;
constexpr int kType = 2;
constexpr int kFormat = 3;
constexpr int kDecimals = 4;
constexpr int kValueWidth = 5;
constexpr int kDisplayWidth = 6;
constexpr int kColumn = 7;
constexpr int kLine = 8;
constexpr int kSummaryRef = 9;
constexpr int kSummaryField = 10;
constexpr int kCumulative = 11;
constexpr int kTrim = 12;
constexpr int kAbsolute = 13;
constexpr int kOnlyWhenChanged = 14;
constexpr int kName = 15;
constexpr int kFormulaLength = 35;
constexpr int kFormulaText = 36;
}  // namespace itemrec

constexpr int kLabelHeader = 1 + kLabelOptionsSize;        // format byte and options
constexpr int kReportHeader = 1 + kReportOptionsSize + 2;  // format byte, options, line count
// The largest file worth reading: a report of 200 lines and 200 items.
constexpr int64_t kLargestLayoutFile = kReportHeader + int64_t{kLayoutLineSize} * kLayoutLines +
                                       kLayoutLines + 1 + int64_t{kLayoutItemSize} * kLayoutItems;

// Clearing the record first gives unused bytes a fixed value, so equal items encode to equal
// bytes. A free slot is written as zeros.
void encodeItem(const LayoutItem& item, unsigned char* p) {
  using namespace itemrec;
  std::memset(p, 0, kLayoutItemSize);
  if (item.code == kFreeItem) return;
  // The order of this list is the file format: each position must match its offset in itemrec,
  // from 0 for the reference to 14 for onlyWhenChanged.
  const uint8_t bytes[] = {item.databaseRef, item.code,       item.type,           item.format,
                           item.decimals,    item.valueWidth, item.displayWidth,   item.column,
                           item.line,        item.summaryRef, item.summaryField,   item.cumulative,
                           item.trim,        item.absolute,   item.onlyWhenChanged};
  std::memcpy(p, bytes, sizeof bytes);
  // A name that fills its area has no terminator after it; decodeItem allows for that by limiting
  // its search to the same capacity.
  const size_t nameLength = std::min<size_t>(item.name.size(), kItemNameCapacity);
  std::memcpy(p + kName, item.name.data(), nameLength);
  const size_t formulaLength = std::min<size_t>(item.formula.size(), kItemFormulaCapacity);
  // The stored length is the cut one, so it agrees with the bytes copied next.
  p[kFormulaLength] = static_cast<uint8_t>(formulaLength);
  std::memcpy(p + kFormulaText, item.formula.data(), formulaLength);
}

LayoutItem decodeItem(const unsigned char* p) {
  using namespace itemrec;
  LayoutItem item;
  if (p[kCode] == kFreeItem) return item;  // a free slot holds nothing else
  item.databaseRef = p[kDatabaseRef];
  item.code = p[kCode];
  item.type = p[kType];
  item.format = p[kFormat];
  item.decimals = p[kDecimals];
  item.valueWidth = p[kValueWidth];
  item.displayWidth = p[kDisplayWidth];
  item.column = p[kColumn];
  item.line = p[kLine];
  item.summaryRef = p[kSummaryRef];
  item.summaryField = p[kSummaryField];
  item.cumulative = p[kCumulative];
  item.trim = p[kTrim];
  item.absolute = p[kAbsolute];
  item.onlyWhenChanged = p[kOnlyWhenChanged];
  const auto* name = reinterpret_cast<const char*>(p + kName);
  item.name.assign(name, strnlen(name, kItemNameCapacity));
  // The formula is taken by its length byte and not up to a zero, so it may contain zero bytes.
  item.formula.assign(reinterpret_cast<const char*>(p + kFormulaText), p[kFormulaLength]);
  return item;
}

// A line's 256-byte buffer: the bytes it held past its terminator (placed where they stood, so
// a line read and written back unchanged keeps every byte), then the text and its terminator.
void encodeLine(const std::string& text, const std::string& tail, unsigned char* p) {
  std::memset(p, 0, kLayoutLineSize);
  const size_t tailSize = std::min<size_t>(tail.size(), kLayoutLineSize);
  // The tail goes first and is aligned to the buffer's end, so the text wins where they meet. A
  // 10-character line has a 245-byte tail starting at byte 11; if the text grows to 20 characters,
  // it and its terminator cover bytes 0 to 20 and the tail survives from 21 on.
  std::memcpy(p + kLayoutLineSize - tailSize, tail.data(), tailSize);
  const size_t length = std::min<size_t>(text.size(), kLayoutLineSize);
  std::memcpy(p, text.data(), length);
  // Text that fills the buffer is stored without a terminator, and decodeLine then reads the full
  // size.
  if (length < kLayoutLineSize) p[length] = 0;
}

void decodeLine(const unsigned char* p, std::string& text, std::string& tail) {
  const auto* chars = reinterpret_cast<const char*>(p);
  const size_t length = strnlen(chars, kLayoutLineSize);
  text.assign(chars, length);
  tail.clear();
  // The terminator is missing or is the last byte, so there is nothing after it to keep.
  if (length + 1 >= kLayoutLineSize) return;
  const unsigned char* rest = p + length + 1;
  const size_t restSize = kLayoutLineSize - length - 1;
  // A rest of zeros is not stored, because encodeLine produces the same zeros from an empty tail.
  if (std::any_of(rest, rest + restSize, [](unsigned char c) { return c != 0; }))
    tail.assign(reinterpret_cast<const char*>(rest), restSize);
}

// Whether `ref` names a Database with at least `field` fields; ref 0 names none.
bool fieldExists(const RefFieldCount& fieldCount, int ref, int field) {
  // The callback answers -1 for a reference that leads to no open Database, so a count of 0 means
  // an open one without fields.
  if (ref == 0) return false;
  const int count = fieldCount(ref);
  return count >= 0 && field >= 1 && field <= count;
}

// Unlike fieldExists, this accepts reference 0: an item that names no Database depends on none.
bool refAvailable(const RefFieldCount& fieldCount, int ref) { return ref == 0 || fieldCount(ref) >= 0; }

bool itemKept(const LayoutItem& item, const Layout& layout, const RefFieldCount& fieldCount) {
  // The rules that hold whatever Databases are open.
  if (item.code > kMaxFieldNumber && !isSpecialItem(item.code)) return false;
  if (!itemFieldType(item.type) || item.format < 1 || item.format > 6 || item.decimals > kMaxItemDecimals)
    return false;
  // A zero width is refused because such an item would cover no cell and could not be found by the
  // caret. An item may end exactly at the width.
  if (item.line < 1 || item.line > layout.lineCount || item.displayWidth == 0 ||
      item.column + item.displayWidth > layout.width)
    return false;
  // The Databases and fields it names must still be there.
  if (!refAvailable(fieldCount, item.databaseRef) || !refAvailable(fieldCount, item.summaryRef)) return false;
  if (!isSpecialItem(item.code) && !fieldExists(fieldCount, item.databaseRef, item.code)) return false;
  // Summary codes above the field range are not field numbers, so they are not looked up in the
  // Database.
  if (item.summaryRef != 0 && item.summaryField <= kMaxFieldNumber &&
      !fieldExists(fieldCount, item.summaryRef, item.summaryField))
    return false;
  // A summary summarizes its formula or a field of a Database it names.
  if (isSummaryItem(item.code) && item.summaryField != kCalculatedValue &&
      !fieldExists(fieldCount, item.summaryRef, item.summaryField))
    return false;
  return true;
}

Status fail(const std::string& reason) { return Status::failure(reason); }

// Numbers the Databases of `database` and gives the rules the field count of each reference.
RefFieldCount fieldCounts(Workspace& ws, const DatabaseRefs& refs) {
  // The references are copied into the callback, so it may outlive the caller's set, but the
  // workspace is held by reference and must stay alive. The field count is looked up at the time
  // of the call.
  return [&ws, refs](int ref) {
    const int slot = refs.database(ref);
    Database* db = slot ? ws.database(slot) : nullptr;
    return db ? db->fieldCount() : -1;
  };
}

// Reads the whole file (no more than the largest layout); false when it cannot be read.
Status readFileBytes(FileSystem& fileSystem, const std::string& path, std::string& bytes) {
  File file(fileSystem);
  if (!file.open(path, true)) return fail(path + ": " + fileErrorText(file.lastStatus()));
  const int64_t length = file.length();
  if (length < 0) return fail(path + ": " + fileErrorText(file.lastStatus()));
  // Bytes past the largest possible layout are ignored, which bounds the memory used whatever the
  // file's length.
  bytes.assign(static_cast<size_t>(std::min(length, kLargestLayoutFile)), '\0');
  // An empty file is not an error here; decodeLayoutFile then reports that it ends before its
  // options.
  if (!bytes.empty() && !file.readAt(0, bytes.data(), bytes.size()))
    return fail(path + ": " + fileErrorText(file.lastStatus()));
  return Status::success();
}

// Steps shared by both reads: number the Databases, read the file, apply the rules.
Status readLayout(Workspace& ws, int database, const std::string& path, LayoutKind kind, Layout& layout,
                  bool designing, const LabelOptions& labelDefaults, const ReportOptions& reportDefaults) {
  // Clearing first means that the early failures below leave an empty layout and not the caller's
  // old one.
  layout = Layout{};
  if (kind != LayoutKind::Label && kind != LayoutKind::Report) return fail("not a label or report layout");
  // The number is checked against the workspace's range before it is used for a lookup.
  Database* own = database >= 1 && database <= Workspace::kMaxOpen ? ws.database(database) : nullptr;
  if (!own) return fail("no open Database for the layout");
  const DatabaseRefs refs = numberDatabaseRefs(ws, database);

  FileSystem& fileSystem = ws.fileSystem();
  // Designing a file that does not exist starts a new layout from the defaults. Printing goes on
  // to the read and fails there.
  if (designing && fileSystem.kind(path) == PathKind::Missing) {
    layout.kind = kind;
    if (kind == LayoutKind::Label) {
      layout.labelOptions = corrected(labelDefaults);
      layout.width = layout.labelOptions.labelWidth;
      layout.lineCount = layout.labelOptions.labelHeight;
    } else {
      layout.reportOptions = corrected(reportDefaults);
      layout.width = layout.reportOptions.reportWidth;
      // A new report starts with a single record line, since the rules below refuse a report
      // without lines.
      layout.lineCount = 1;
      layout.lineTypes[0] = kRecordLine;
    }
  } else {
    std::string bytes;
    if (Status read = readFileBytes(fileSystem, path, bytes); !read) return read;
    if (Status decoded = decodeLayoutFile(bytes, kind, layout); !decoded) {
      // Decoding can fail halfway with some lines or items already stored, so the partial layout
      // is dropped.
      layout = Layout{};
      return decoded;
    }
  }
  // These are set after decoding because decodeLayoutFile resets the whole layout, and they are
  // not part of the file.
  layout.database = static_cast<uint8_t>(database);
  layout.refs = refs;
  // New layouts pass through the rules too; that is where their empty lines are filled with blanks
  // up to the width.
  if (!applyReadingRules(layout, fieldCounts(ws, refs))) {
    layout = Layout{};
    return fail(path + ": no report line is left");
  }
  return Status::success();
}

}  // namespace

LayoutKind layoutKindFromPath(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  // The directory part is cut off first so that a dot in a directory name is not taken for an
  // extension: "a.rpt/list" gives None, while "a/LIST.RPT" gives Report.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return LayoutKind::None;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == "lbl") return LayoutKind::Label;
  if (extension == "rpt") return LayoutKind::Report;
  return LayoutKind::None;
}

// An empty string means that the layout cannot be written. No valid layout gives one, since the
// format byte is always present.
std::string encodeLayoutFile(const Layout& layout) {
  const bool label = layout.kind == LayoutKind::Label;
  if ((!label && layout.kind != LayoutKind::Report) || layout.lineCount < 1 ||
      layout.lineCount > kLayoutLines)
    return {};
  const int lines = layout.lineCount;
  const int items = layout.usedSlots();
  std::vector<unsigned char> out;
  out.push_back(0);
  if (label) {
    // The height and width are the layout's own; the options record must agree with them.
    LabelOptions options = layout.labelOptions;
    options.labelHeight = static_cast<uint8_t>(lines);
    // The width has one byte in the record, so larger values are stored as 255.
    options.labelWidth = static_cast<uint8_t>(std::min<int>(layout.width, 255));
    const auto record = encodeLabelOptions(options);
    out.insert(out.end(), record.begin(), record.end());
  } else {
    ReportOptions options = layout.reportOptions;
    options.reportWidth = static_cast<uint8_t>(std::min<int>(layout.width, 255));
    const auto record = encodeReportOptions(options);
    out.insert(out.end(), record.begin(), record.end());
    out.resize(out.size() + 2);
    // A report's line count takes two bytes, low byte first: 12 is stored as 12, 0. A label needs
    // none, because its height in the options is its line count.
    putU16LE(out.data() + out.size() - 2, static_cast<uint16_t>(lines));
  }
  for (int n = 1; n <= lines; ++n) {
    out.resize(out.size() + kLayoutLineSize);
    encodeLine(layout.line(n), layout.lineTails[static_cast<size_t>(n - 1)],
               out.data() + out.size() - kLayoutLineSize);
  }
  // The type table has its full 200 bytes whatever the line count, with zeros past the last line,
  // so the position of the item count follows from the line count alone.
  if (!label)
    for (int n = 1; n <= kLayoutLines; ++n) out.push_back(n <= lines ? layout.lineType(n) : 0);
  out.push_back(static_cast<uint8_t>(items));
  for (int s = 1; s <= items; ++s) {
    out.resize(out.size() + kLayoutItemSize);
    encodeItem(layout.item(s), out.data() + out.size() - kLayoutItemSize);
  }
  return std::string(out.begin(), out.end());
}

Status decodeLayoutFile(std::string_view bytes, LayoutKind kind, Layout& layout) {
  layout = Layout{};
  const bool label = kind == LayoutKind::Label;
  if (!label && kind != LayoutKind::Report) return fail("not a label or report layout");
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  const size_t header = label ? kLabelHeader : kReportHeader;
  // Checked before any byte is read, so the format byte and options below are known to be present.
  if (size < header) return fail("the file ends before its options");
  if (p[0] != 0) return fail("format byte " + std::to_string(p[0]) + ", not 0");
  int lines = 0;
  if (label) {
    layout.labelOptions = decodeLabelOptions(p + 1);
    lines = layout.labelOptions.labelHeight;
    layout.width = layout.labelOptions.labelWidth;
  } else {
    layout.reportOptions = decodeReportOptions(p + 1);
    lines = getU16LE(p + 1 + kReportOptionsSize);
    layout.width = layout.reportOptions.reportWidth;
  }
  if (lines < 1 || lines > kLayoutLines)
    return fail("line count " + std::to_string(lines) + " not in 1..200");
  if (layout.width == 0) return fail("width 0");
  size_t at = header;
  // The final 1 is the item count byte. A label of 6 lines needs its header, 6 x 256 = 1536 bytes
  // and that 1; a report of 6 lines needs 200 more for the type table.
  const size_t linesEnd = at + static_cast<size_t>(lines) * kLayoutLineSize + (label ? 0 : kLayoutLines) + 1;
  if (size < linesEnd) return fail("the file ends within its lines");
  for (int n = 1; n <= lines; ++n, at += kLayoutLineSize)
    decodeLine(p + at, layout.line(n), layout.lineTails[static_cast<size_t>(n - 1)]);
  if (!label) {
    std::copy(p + at, p + at + lines, layout.lineTypes.begin());  // none past the line count
    // The whole table is skipped, although just the types of existing lines were copied.
    at += kLayoutLines;
  }
  const int items = p[at++];
  if (items > kLayoutItems) return fail("item count " + std::to_string(items) + " above 200");
  // The item count came from the file, so the room for that many records is checked before one is
  // decoded. Bytes after the last record are ignored.
  if (size < at + static_cast<size_t>(items) * kLayoutItemSize) return fail("the file ends within its items");
  for (int s = 1; s <= items; ++s, at += kLayoutItemSize) layout.item(s) = decodeItem(p + at);
  // The kind and line count are filled in last, so after a failure the layout still has the
  // default values for both.
  layout.kind = kind;
  layout.lineCount = static_cast<uint16_t>(lines);
  return Status::success();
}

// Returns false in one case, a report left without lines. The order matters: lines are dropped
// first, because items are then checked against the remaining line count.
bool applyReadingRules(Layout& layout, const RefFieldCount& fieldCount) {
  const bool report = layout.kind == LayoutKind::Report;
  if (report) {
    // Group fields the own Database no longer has.
    const int own = std::max(fieldCount(kOwnDatabaseRef), 0);
    GroupFields& groups = layout.reportOptions.groupFields;
    // The level is tested again after a deletion, since the field that takes its place may also be
    // past the Database's last field.
    for (int level = 1; level <= kGroupLevels; ++level)
      while (groups[static_cast<size_t>(level - 1)] > own) groups = deleteGroupLevel(groups, level);
    groups = packGroupLevels(groups);
    // Lines of a Database no longer reached, or of no known type.
    for (int n = 1; n <= layout.lineCount;) {
      const int type = layout.lineType(n);
      const bool linked = type >= kFirstLinkedLine && type <= kLastLinkedLine;
      // A linked line type is itself a Database reference, so it can be passed to `fieldCount` as
      // it stands. After a removal `n` does not advance, because the next line now has that
      // number.
      if (type == kNoLineType || type > kLastLinkedLine || (linked && fieldCount(type) < 0)) {
        layout.removeLine(n);
        continue;
      }
      ++n;
    }
    if (layout.lineCount == 0) return false;
  }
  for (int n = layout.lineCount + 1; n <= kLayoutLines; ++n) {
    layout.lineTypes[static_cast<size_t>(n - 1)] = kNoLineType;
    layout.line(n).clear();
    layout.lineTails[static_cast<size_t>(n - 1)].clear();
  }
  // Labels have no line types, so whatever stands there is cleared.
  if (!report) layout.lineTypes.fill(kNoLineType);

  // Items: every used slot, free slots kept where they are.
  std::vector<std::bitset<kLayoutLineSize>> taken(static_cast<size_t>(layout.lineCount) + 1);
  for (int s = 1; s <= kLayoutItems;) {
    const LayoutItem& item = layout.item(s);
    if (item.code == kFreeItem) {
      layout.item(s) = LayoutItem{};  // a free slot holds nothing else
      ++s;
      continue;
    }
    // itemKept must come first: it ensures that the line is a valid index into `taken` and that
    // the columns lie within the width.
    bool kept = itemKept(item, layout, fieldCount);
    if (kept) {
      auto& columns = taken[item.line];
      // Where items overlap, the earlier slot wins. With slot 1 over columns 5 to 9, an item at
      // column 8 is removed and one at column 10 stays. Columns are marked after the full test, so
      // a refused item blocks nothing.
      for (int c = item.column; c < item.column + item.displayWidth && kept; ++c) kept = !columns.test(c);
      if (kept)
        for (int c = item.column; c < item.column + item.displayWidth; ++c) columns.set(c);
    }
    if (!kept) {
      layout.removeItem(s);
      // `s` stays put after a removal because another item may have moved into it; the loop ends
      // when no used slot remains from there on.
      if (layout.usedSlots() < s) break;
      continue;
    }
    ++s;
  }

  // Every line `width` characters, blank where the items stand.
  for (int n = 1; n <= layout.lineCount; ++n) {
    std::string& text = layout.line(n);
    // Pads short lines and cuts long ones, so that the editor can index a line by column up to the
    // width.
    text.resize(layout.width, ' ');
    for (int c = 0; c < layout.width; ++c)
      if (taken[static_cast<size_t>(n)].test(static_cast<size_t>(c))) text[static_cast<size_t>(c)] = ' ';
  }
  return true;
}

Status readLayoutForDesign(Workspace& ws, int database, const std::string& path, LayoutKind kind,
                           const LabelOptions& labelDefaults, const ReportOptions& reportDefaults,
                           Layout& layout) {
  if (Status read = readLayout(ws, database, path, kind, layout, true, labelDefaults, reportDefaults); !read)
    return read;
  for (int s = 1; s <= layout.usedSlots(); ++s) {
    LayoutItem& item = layout.item(s);
    if (item.code == kFreeItem || isSpecialItem(item.code)) continue;
    // The pointer needs no test: the reading rules have removed items whose Database or field is
    // not there.
    const Database* db = ws.database(layout.refs.database(item.databaseRef));
    // The name in the file may be out of date, so the field's present name replaces it, cut to
    // what an item record can hold.
    item.name = db->field(item.code).trimmedName().substr(0, kItemNameCapacity);
  }
  return Status::success();
}

Status readLayoutForPrinting(Workspace& ws, int database, const std::string& path, LayoutKind kind,
                             Layout& layout) {
  // No defaults are needed, because they apply to a missing file in a design read, and here a
  // missing file is a failure.
  if (Status read = readLayout(ws, database, path, kind, layout, false, {}, {}); !read) return read;
  storeFormulasForPrinting(*ws.database(database), layout);
  return Status::success();
}

// Replaces formula text with its encoded form in place, so call it once on a layout: a second call
// would encode what is already encoded. It is meant for a layout to be printed, not one to be
// written back.
void storeFormulasForPrinting(Database& own, Layout& layout) {
  for (int s = 1; s <= layout.usedSlots();) {
    LayoutItem& item = layout.item(s);
    const bool ownFormula =
        item.code == kCalculatedItem || (isSummaryItem(item.code) && item.summaryField == kCalculatedValue);
    // Items that do not calculate from a formula of their own lose any stored text.
    if (!ownFormula) {
      item.formula.clear();
    } else if (!item.formula.empty()) {
      item.formula = encodeFormula(item.formula, own);
      // An empty result means that the formula could not be encoded against the own Database, so
      // the item is dropped and the same slot is looked at again. An item whose formula was empty
      // from the start stays.
      if (item.formula.empty()) {
        layout.removeItem(s);
        continue;
      }
    }
    ++s;
  }
}

Status writeLayoutFile(FileSystem& fileSystem, const std::string& path, const Layout& layout) {
  const std::string bytes = encodeLayoutFile(layout);
  if (bytes.empty()) return fail("not a label or report layout with 1..200 lines");
  const PathKind existing = fileSystem.kind(path);
  // The rename would replace whatever has this name, so anything other than a regular file is
  // refused before a temporary is made.
  if (existing != PathKind::Missing && existing != PathKind::Regular)
    return fail(path + ": " + fileErrorText(kNotRegularFile));
  File file(fileSystem);
  std::string temporary;
  // The temporary stands beside the target because a rename replaces a file in one step within a
  // single file system.
  if (!createTemporaryBeside(file, path, temporary))
    return fail(path + ": " + fileErrorText(file.lastStatus()));
  // Syncing before the rename puts the data on disk before the name points to it, so an
  // interruption does not leave a half-written layout under the real name.
  const bool written = file.writeAt(0, bytes.data(), bytes.size()) && file.sync();
  // The status is saved here because closing the file may change it.
  const int error = file.lastStatus();
  file.close();
  if (!written) {
    fileSystem.remove(temporary);
    return fail(path + ": " + fileErrorText(error));
  }
  if (const int renamed = fileSystem.rename(temporary, path); renamed != 0) {
    // The target is still the old file at this point; the temporary is removed so that none is
    // left behind.
    fileSystem.remove(temporary);
    return fail(path + ": " + fileErrorText(renamed));
  }
  return Status::success();
}

}  // namespace qb
