#pragma once

// The dBASE III data file (.DBF, no memo file): the header and field descriptors written on
// export, the bytes of one record, and the reading of a file's header on import. Numbers are
// little-endian.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/Database.h"
#include "core/platform/Clock.h"

namespace qb {

inline constexpr size_t kDbaseHeaderSize = 32;
inline constexpr size_t kDbaseDescriptorSize = 32;
inline constexpr size_t kDbaseCountOffset = 4;
inline constexpr char kDbaseHeaderEnd = '\x0D';
inline constexpr char kDbaseFileEnd = '\x1A';
// A record longer than this is read as its first 9,124 bytes.
inline constexpr size_t kDbaseRecordLimit = 9125;
inline constexpr size_t kDbaseRecordKept = 9124;

// How a field of `db` is described: its type letter, length and decimals.
struct DbaseColumn {
  char type = 'C';
  uint8_t length = 0;
  uint8_t decimals = 0;
};
DbaseColumn dbaseColumn(const FieldDef& field);
// The descriptor name of a field: trimmed, letters upper-cased, anything else "_".
std::string dbaseName(const FieldDef& field);

// The header, descriptors and header end of `db` with `count` records, dated `today`.
std::string dbaseHeader(const Database& db, uint32_t count, const LocalDateTime& today);
// One record: the blank of a record in use, then each field's bytes.
std::string dbaseRecord(const Database& db, const ValueArray& values);

// What an import takes from a file's header: the record count, the header and record lengths,
// and the type (F read as N, L as C, M as E) and length of each source field, at most
// the target's field count of them.
struct DbaseSource {
  uint32_t count = 0;
  uint16_t headerLength = 0;
  uint16_t recordLength = 0;
  std::vector<DbaseColumn> columns;
};
// Reads the 32-byte header `header` (no columns yet).
DbaseSource readDbaseHeader(const unsigned char* header);
// How many descriptors the import reads: those the header length holds, at most `fieldLimit`.
size_t dbaseDescriptorsToRead(const DbaseSource& source, int fieldLimit);
// Adds the column of descriptor `descriptor` (32 bytes).
void addDbaseColumn(DbaseSource& source, const unsigned char* descriptor);

// The stored text of target field `f` from the `columnIndex`th column of a source record (the
// record's bytes, deletion mark included, may be shorter than its columns claim).
FieldValue dbaseFieldValue(const Database& db, int f, const DbaseSource& source, size_t columnIndex,
                           std::string_view record);

}  // namespace qb
