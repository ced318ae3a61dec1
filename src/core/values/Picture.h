#pragma once

// Display pictures: the template a field's values are laid into. "#" is a digit slot, "." the
// decimal point, "," a thousands separator, a first "$" or pound sign (byte 156) the currency
// sign; in Time pictures ":" separates the units and "h", "m", "s" mark hours, minutes, seconds.

#include <string>
#include <string_view>

#include "core/values/FieldType.h"

namespace qb {

// The picture of a field from its format text, type letter and width. Empty for Character,
// Extended and Numeric General fields, and for a Time format letter outside A-F.
std::string buildPicture(std::string_view formatText, FieldType type, int width);

// Lays the characters of `numberText` into the "#" slots of `picture`, left to right; a
// character with no slot left is written over the last position and the rest are dropped.
// Unfilled slots become blanks. With `removePoint`, the first "." of the number text is
// dropped first (the picture supplies its own) and a "," with no digit to its left becomes a
// blank. When the picture has a "." and the result does not end in a blank, blanks from just
// before the "." onwards become "0".
std::string applyPicture(std::string_view numberText, std::string_view picture, bool removePoint);

// The room a Numeric picture gives a number: its count of "#" and ".".
int pictureNumberWidth(std::string_view picture);

// The decimals of a Numeric picture: its count of characters after the first "."; 0 without.
int pictureDecimals(std::string_view picture);

}  // namespace qb
