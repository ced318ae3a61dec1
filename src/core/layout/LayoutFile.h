#pragma once

// .LBL and .RPT files: the bytes of a label or report Layout, and the two ways a layout file is
// read (for the designer and for a printing run) with the rules that drop what no longer fits
// the Databases it names.
//
// .LBL: format byte 0, the 9-byte label options, H = label height lines of 256 bytes, N (one
// byte), N item records of 291 bytes.
// .RPT: format byte 0, the 8-byte report options, L (16-bit), L lines of 256 bytes, 200 line
// types, N (one byte), N item records.
// N is the highest used item slot; a free slot below it is written as 291 zero bytes.

#include <functional>
#include <string>
#include <string_view>

#include "core/host/Status.h"
#include "core/layout/Layout.h"

namespace qb {

struct Database;
class FileSystem;
class Workspace;

// What the person is told when a layout file cannot be read (information icon, no title). The
// read functions below show nothing: they fail, and the caller shows this message.
inline constexpr const char* kUnableToOpenLayout = "Unable to open this File.";

// Label for a path whose file name ends in ".lbl", Report for ".rpt" (any letter case), None
// otherwise. Only the file name's last "." counts, never one in a folder name.
LayoutKind layoutKindFromPath(std::string_view path);

// The bytes of `layout` as a layout file of its kind (Label or Report; empty for any other).
// Lines are written as whole 256-byte buffers: the text, its terminating zero and the bytes the
// buffer held past it when the line was read (zeros for lines made in memory).
std::string encodeLayoutFile(const Layout& layout);

// Reads the bytes of a layout file of `kind` (Label or Report) into `layout` after clearing it:
// kind, width, line count, lines (exactly as stored, their tails kept), line types, item slots
// and options. Nothing is read outside `bytes`. Fails (with a short reason) when the bytes end
// early, the format byte is not 0, the line count is 0 or above 200, the width is 0 or the item
// count is above 200. Bytes after the last item are ignored. No Database is consulted: the
// rules that need one are applyReadingRules().
Status decodeLayoutFile(std::string_view bytes, LayoutKind kind, Layout& layout);

// The field count of the Database a reference names, or -1 when it names none.
using RefFieldCount = std::function<int(int ref)>;

// The rules applied to every layout read from a file, in this order:
// - report group fields beyond their Database's field count are dropped, the later levels move
//   up, and the set ones are packed to the front;
// - report lines of a linked type (15..33) whose reference names no Database, and lines of no
//   known type (0 or above 33), are removed with their items; the lines below move up, items
//   below get line - 1; line types past the line count are cleared;
// - every used item slot is examined; an item is deleted (the slots after it move down one) when
//   its reference or its summary reference names no Database, its field or summarized field is
//   beyond that Database's field count, it is a field item without a reference, its code is
//   121..245, its type is not 1..5, its format not 1..6, its decimals above 18, its line not in
//   1..lineCount, its columns (column + displayWidth) not within the width, its display width 0,
//   or it overlaps an item of an earlier slot on its line;
// - every line is brought to exactly `width` characters (blanks added or the excess cut) and
//   the columns of each item are blanked, since the item supplies what is printed there.
// False when a report keeps no line.
bool applyReadingRules(Layout& layout, const RefFieldCount& fieldCount);

// Reads `path` for the designer, for Database `database` (the active one) with the layout kind
// `kind` (Label or Report): the Databases are numbered from `database`; a missing file gives a
// new layout with `labelDefaults` (a label) or `reportDefaults` and one Record line (a report);
// the reading rules are applied; item names are set again from the current field names. Fails
// when the file exists but cannot be read completely or is refused by decodeLayoutFile, or when
// a report keeps no line; `layout` is then cleared.
Status readLayoutForDesign(Workspace& ws, int database, const std::string& path, LayoutKind kind,
                           const LabelOptions& labelDefaults, const ReportOptions& reportDefaults,
                           Layout& layout);

// Reads `path` for a printing run of Database `database`: as for the designer, except that a
// missing file fails, and every formula is turned into stored form. An item whose formula no
// longer resolves (a field or Database that is gone) is deleted with the later slots moving
// down, since it could not print a value.
Status readLayoutForPrinting(Workspace& ws, int database, const std::string& path, LayoutKind kind,
                             Layout& layout);

// Turns the formulas of `layout` (typed form, as the designer holds them) into stored form for a
// printing run of `own`, the layout's Database: items without a formula of their own lose any
// text, and an item whose formula no longer resolves is deleted with the later slots moving down.
void storeFormulasForPrinting(Database& own, Layout& layout);

// Writes `layout` to `path`: the bytes go to a new file beside it, which then replaces the old
// one, so a failed write leaves the old file as it was. A path naming a folder or a device is
// refused.
Status writeLayoutFile(FileSystem& fileSystem, const std::string& path, const Layout& layout);

}  // namespace qb
