#pragma once

// The fixed lists of field types and formats: the names the design dialogs show, the format
// texts a field definition keeps, and the defaults the formula engine uses per type.

#include <string>
#include <string_view>
#include <vector>

#include "core/values/FieldType.h"

namespace qb {

namespace valuetype {

// The pound sign as stored (code page 437), first character of the pound Monetary format.
inline constexpr char kPoundSign = '\x9c';

}  // namespace valuetype

// "Character", "Numeric", "Date", "Time" or "Extended".
std::string typeName(FieldType type);

// The format names of a type in list order. `usDates` chooses the name of the first date format
// ("A - Mo-Da-Year", or "A - Da.Mo.Year" when international). The pound sign is the stored byte
// 156, like every engine text; the front end converts it for display.
std::vector<std::string> formatNames(FieldType type, bool usDates);

// The format text a field definition keeps for format number `formatIndex` (0-based list
// position) of `type`: the first six characters of the (U.S.A.) name, or, for the Numeric formats
// with decimals, "Fix.", "Com.", "$Mo." or pound sign + "Mo." followed by `decimals` (0..99)
// right-aligned in two characters. Empty when the type has no such format.
std::string formatText(FieldType type, int formatIndex, int decimals);

// The list position (0-based) of the format a format text stands for, judged by its first
// character; -1 when it is none of the type's formats.
int formatIndex(FieldType type, std::string_view formatText);

// The decimal count written in characters 5-6 of a format text; 0 when absent or not a number.
int formatDecimals(std::string_view formatText);

// The widths a field may have, from `minimum` to `maximum`.
struct WidthRange {
  int minimum = 0;
  int maximum = 0;
};

// The valid widths of a field of `type` with the format of letter `formatLetter` (the first
// character of its format text) and `decimals`, as every design of a field checks them:
// Character 1-76; Numeric General 1-19, Fixed from d + 2 (1 without decimals) to 20 (19 without),
// Commas from d + 2 to 25 - (d - 1) / 3, Monetary from d + 3 (2 without decimals) to
// 26 - (d - 1) / 3; Date 10; Time A and E 7-11, F 10-14, B, C and D 4-8; Extended 4.
WidthRange validWidths(FieldType type, char formatLetter, int decimals);

// The picture and width the formula engine uses for a value of a type when it has no field of
// its own to follow: C and E empty and 76 / 0; D "mm-dd-yyyy" and 10; N nineteen "#", ".",
// eighteen "#" and 39; T "#####:hh:mm:ss" and 14.
std::string defaultPicture(FieldType type);
int defaultWidth(FieldType type);

}  // namespace qb
