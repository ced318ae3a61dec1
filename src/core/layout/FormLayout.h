#pragma once

// A Database's form as a Form Layout and back. The design keeps the form as three lists (label
// lines, field placements, calculated items) whose positions are the layout column + 3; the
// designer edits it as a Layout of 200 lines of 90 columns.

#include <string_view>

#include "core/database/DesignRecords.h"
#include "core/host/Status.h"
#include "core/layout/Layout.h"

namespace qb {

struct Database;
class Workspace;

// The format number (1..6) of a format text within `type`'s list, judged by its first letter:
// Character G is 1 and any other letter 2; Numeric G, F, C, $ and the pound sign 1..5; Date and
// Time A..F 1..6; Extended 1. A letter the type does not know gives 1.
uint8_t itemFormatNumber(FieldType type, std::string_view formatText);

// A field item as it is placed: type, format, decimals (Numeric formats 2..5) and value width
// from the definition, display width `displayWidth`, the trimmed field name, reference `ref`.
LayoutItem placedFieldItem(const FieldDef& field, int fieldNumber, int ref, int displayWidth);

// The form of `db` (an open Database of `ws`) as a Form Layout: label lines, field items and
// "<Calcultd>" items (formulas in typed form), items in line-then-column order. Positions that
// would fall left of column 0 are put at column 0; what would pass column 90 is cut.
Layout formLayout(Workspace& ws, Database& db);

// Replaces the three form lists of Database `database` with what `layout` holds (lines that are
// not blank become label lines, "<Calcultd>" items calculated items with formulas in stored
// form, other items of the Database's own fields field placements) and writes the design. On a
// failure the Database keeps its old lists (and the design file its old design).
Status saveFormLayout(Workspace& ws, int database, const Layout& layout);

}  // namespace qb
