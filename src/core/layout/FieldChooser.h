#pragma once

// The entries the field chooser offers: the special items of a layout kind, the fields of the
// active Database that may be offered and, for labels and reports, the fields of the Databases
// its links reach. Each entry carries a code: a special item's line code (246..255), or
// Database number x 256 + field number.

#include <bitset>
#include <string>
#include <vector>

#include "core/layout/LayoutKind.h"

namespace qb {

class Workspace;

struct FieldChoice {
  int code = 0;
  std::string text;
};

inline constexpr int kMaxFieldChoices = 255;

// The entries in list order, at most 255. `offered` holds the active Database's field numbers
// that may be listed (bit f for field f).
std::vector<FieldChoice> chooseFieldEntries(Workspace& ws, int active, LayoutKind kind,
                                            const std::bitset<121>& offered);

}  // namespace qb
