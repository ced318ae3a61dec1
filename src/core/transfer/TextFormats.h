#pragma once

// The bytes of the fixed, comma and merge formats in both directions: how one field of a record
// is written, what separates fields and ends records, the names line of a Word merge file, and
// how a comma line is split and an imported text becomes a field's stored text.

#include <string>
#include <string_view>
#include <vector>

#include "core/database/Database.h"
#include "core/transfer/FileTransfer.h"

namespace qb {

// The longest line a comma import reads; the rest of a longer line is skipped.
inline constexpr size_t kMaxImportLine = 9127;
// The most characters a comma value keeps.
inline constexpr size_t kMaxImportValue = 76;

// Field `f`'s stored text `stored` as `format` (FixedLength .. WordPerfectMerge) writes it.
// `international` writes dates dd.mm.yyyy.
std::string exportFieldText(const FieldDef& field, const std::string& stored, TransferFormat format,
                            bool international);
// One record of `values` in `format`, separators and record end included.
std::string exportRecordText(const Database& db, const ValueArray& values, TransferFormat format,
                             bool international);
// The names line that opens a Word merge file (CR LF included).
std::string wordMergeHeader(const Database& db);

// The values of a comma line for `fieldCount` fields: a value opening with a quote mark is quoted
// up to the next quote mark, a comma outside quotes ends a value; missing values are empty and
// values beyond the last field are dropped. Each keeps at most 76 characters.
std::vector<std::string> splitCommaLine(std::string_view line, int fieldCount);

// The stored text of imported text `text` for field `f`: Extended empty; Numeric through its
// number into the field's picture; a Date holding "." read as dd.mm.yyyy; anything else as it is;
// padded or cut to the width. A text that is empty after trimming gives the empty value.
FieldValue importFieldValue(const Database& db, int f, std::string_view text);

// Text without the blanks at its end, or at both ends.
std::string trimTrailing(std::string_view text);
std::string trimBoth(std::string_view text);
// `text` padded with blanks or cut to `width`.
std::string fitToWidth(std::string_view text, size_t width);

}  // namespace qb
