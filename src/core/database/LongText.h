#pragma once

#include <cstdint>
#include <string>

namespace qb {

struct Database;

// The long texts of a Database's Extended fields, kept in its extended file (ExtendedFile). An
// Extended field's stored value is the 4-byte number of its block (0: no text).

// Opens (or, when missing, creates) the Database's extended file, read-only for a Database
// opened for reading. False when an existing file cannot be opened or is shorter than its
// header, or a missing one cannot be created.
bool openExtendedFile(Database& db);
// The text of block `block` (the zero-terminated text from byte 8, at most 1259 characters).
// Empty when the block cannot be read.
std::string readExtendedText(Database& db, int32_t block);
// Stores `text` as the long text of Extended field `field` of the record `record` (the current
// block number is taken from editValues): rewritten in place, put in a new block, or freed when
// the text is empty. Then the record is reloaded, the field's current value set and the record
// written back (record 0: only editValues changes). The indexes are not touched.
// False when a block or the record could not be written. The record never names a block that
// was not written: a new block is named only once it is on the disk, and a block is freed only
// after the record has stopped naming it.
bool storeExtendedText(Database& db, int field, int32_t record, const std::string& text);
// Writes the block prepared in the extended file's buffer into the next free block and returns
// its number (0 when the Database has no extended file or the write failed).
int32_t allocateExtendedBlock(Database& db);
// Puts block `block` on the free chain; false when it could not be freed.
bool freeExtendedBlock(Database& db, int32_t block);

// The block number held in an Extended field's 4 stored bytes.
int32_t extendedBlockOf(const std::string& value);
// The 4 stored bytes for a block number.
std::string extendedValueOf(int32_t block);

}  // namespace qb
