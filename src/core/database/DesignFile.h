#pragma once

#include <string>

namespace qb {

struct Database;

// Reads the design file (name + ".dsn" in the Database's folder, found ignoring letter case),
// current or earlier form, into the Database after clearing it, and allocates the two value
// arrays. Fails when the file is missing or unreadable, or when the design it holds is damaged
// (a count beyond its limit, a length byte beyond its text, a field of an unknown type or an
// impossible width, a reference to a field that does not exist, an index name that cannot be a
// file name); the Database is then cleared. A damaged part among the calculated items and links
// only ends the reading of those parts. Index names are put in standard case (Names).
bool readDesign(Database& db);

// Writes the design in the current form, first filling in the defaults: an index named after
// the Database keyed on field 1 (no key when field 1 is Extended), one table column per field,
// and a form with a label and the field for each field when either form list is empty (the
// calculated items are then dropped). Unused links are removed and the used ones move up.
// The file is written beside the old one and then put in its place, so a failed write leaves
// the old design. False when it could not be written.
bool writeDesign(Database& db);

// A name in standard case: the first letter upper case, the rest lower case (A-Z only).
std::string standardCase(const std::string& name);

// Reads the calculated items again from the design file (after the Databases they refer to
// have changed numbers).
void rereadFormulas(Database& db);

}  // namespace qb
