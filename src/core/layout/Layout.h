#pragma once

// The in-memory layout of a label, report or form design: what the designer edits, what a
// printing run prints, and what .LBL and .RPT files hold (LayoutFile.h reads and writes them).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/layout/DatabaseRef.h"
#include "core/layout/LayoutItem.h"
#include "core/layout/LayoutKind.h"
#include "core/layout/LayoutOptions.h"

namespace qb {

class Workspace;

inline constexpr int kLayoutLines = 200;
inline constexpr int kLayoutItems = 200;
inline constexpr int kLayoutLineSize = 256;  // a line buffer; the text is zero-terminated in it
inline constexpr int kLayoutItemSize = 291;  // an item record in a layout file
inline constexpr int kFormLayoutWidth = 90;

// Report line types, top to bottom in a report (codes never decrease down the lines). 15..33
// are the sub-record lines of the linked Database with that reference number.
enum LineType : uint8_t {
  kNoLineType = 0,
  kReportHead = 1,
  kPageHead = 2,
  kGroup1Head = 3,
  kGroup2Head = 4,
  kGroup3Head = 5,
  kGroup4Head = 6,
  kRecordLine = 7,
  kSubRecordLine = 8,
  kGroup4Foot = 9,
  kGroup3Foot = 10,
  kGroup2Foot = 11,
  kGroup1Foot = 12,
  kPageFoot = 13,
  kReportFoot = 14,
  kFirstLinkedLine = 15,
  kLastLinkedLine = 33,
};

// The fixed names of line types 1..14 as the designer lists them, leading blanks included; empty
// for any other code (the names of 15..33 are made from the linked Database's name).
std::string_view lineTypeName(int type);
// The name of a linked sub-record line type: seven blanks and the Database's name.
std::string linkedLineTypeName(std::string_view databaseName);
// The name of any line type as the designer lists it: the fixed names of 1..14, and for
// 15..33 the name made from the Database that `refs` gives that reference (empty when none).
std::string lineTypeName(Workspace& ws, const DatabaseRefs& refs, int type);

struct Layout {
  LayoutKind kind = LayoutKind::None;
  uint8_t database = 0;    // slot of the Database the layout belongs to
  uint16_t width = 0;      // columns per line
  uint16_t lineCount = 0;  // lines in use
  // Lines 1..200 at [0..199]: the literal text, `width` characters (blanks where items stand).
  // Kept as text without the terminating zero; the file writer pads each to 256 bytes.
  std::array<std::string, kLayoutLines> lines;
  // Raw bytes of each line's 256-byte buffer past its terminating zero, as read, so that a file
  // is written back byte for byte. Empty for lines made in memory (zeros are written).
  std::array<std::string, kLayoutLines> lineTails;
  std::array<uint8_t, kLayoutLines> lineTypes{};  // report only; [0] is line 1
  std::array<LayoutItem, kLayoutItems> items;     // [0] is slot 1; code 0 = free slot
  LabelOptions labelOptions;
  ReportOptions reportOptions;
  DatabaseRefs refs;

  // Line n (1-based) and its type.
  std::string& line(int n) { return lines[static_cast<size_t>(n - 1)]; }
  const std::string& line(int n) const { return lines[static_cast<size_t>(n - 1)]; }
  uint8_t lineType(int n) const {
    return n >= 1 && n <= kLayoutLines ? lineTypes[static_cast<size_t>(n - 1)] : 0;
  }
  // Slot s (1-based).
  LayoutItem& item(int s) { return items[static_cast<size_t>(s - 1)]; }
  const LayoutItem& item(int s) const { return items[static_cast<size_t>(s - 1)]; }
  // The number of the highest slot that holds an item (0 when none).
  int usedSlots() const;
  // Removes the item of slot s: the slots after it move down one and the last becomes free.
  void removeItem(int s);
  // Puts `item` into slot s: the items from there on move up one slot (the last slot's is lost).
  void insertItem(int s, LayoutItem item);
  // Removes line n with its items: the lines below (with their tails and types) move up one,
  // the items below get line - 1, line 200 becomes empty and the line count drops by one.
  void removeLine(int n);
  // Whether nothing is in the buffers (as after a printing run cleared them).
  bool empty() const { return kind == LayoutKind::None; }
};

}  // namespace qb
