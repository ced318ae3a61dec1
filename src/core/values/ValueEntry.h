#pragma once

// Checking typed values and bringing them into stored form: the one gate every entry passes
// (record editing, Quick Search, condition values, global updates, constant dates and times in
// formulas).

#include <string>
#include <string_view>

#include "core/values/FieldType.h"

namespace qb {

// Checks `entry` for a field of `type` with format text `formatText`, `picture` and `width`, and
// rewrites it into stored form. Returns false when the entry is refused (only Numeric, Date and
// Time entries can be); `entry` is then left as typed. `usDates` is the Database's date setting:
// when false a date is typed day first.
//  - made only of blanks, tabs, CR, LF and zero bytes: empty, each character becomes a blank;
//  - Character Capitalized: a-z upper-cased; other Character and Extended: unchanged;
//  - Numeric: read as a number and rendered in the field's picture and width; refused when the
//    number is too large for them (it would show as asterisks);
//  - Date: "m/d/yy", "mm-dd-yyyy", "d.m.yyyy" and the like become "mm-dd-yyyy" ("??" allowed
//    for month or day; a two-digit year not starting with 0 means 19yy); refused when not a date;
//  - Time: "." may stand for ":"; the text is right-aligned to the width and must have ":" just
//    where the picture has; an entry of zeros only becomes a zero duration. Refused when the
//    units are out of range.
bool normaliseEntry(std::string& entry, FieldType type, std::string_view formatText, std::string_view picture,
                    int width, bool usDates);

}  // namespace qb
