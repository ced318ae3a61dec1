/*
 * Names line types and shifts the fixed arrays of slots and lines when an entry is put in or taken
 * out. Removal pulls the later entries down and clears the last; insertion pushes them up and
 * loses the last. Removing a line first removes its items through the slot removal, then moves
 * text, tails and types together so they stay in step.
 */
#include "core/layout/Layout.h"

#include <array>
#include <utility>

#include "core/database/Database.h"
#include "core/database/Workspace.h"

namespace qb {
namespace {

constexpr std::array<std::string_view, 14> kLineTypeNames = {
    "Report Head",       " Page Head",     "  Group 1 Head",    "   Group 2 Head",   "    Group 3 Head",
    "     Group 4 Head", "      Record",   "       Sub-Record", "     Group 4 Foot", "    Group 3 Foot",
    "   Group 2 Foot",   "  Group 1 Foot", " Page Foot",        "Report Foot"};

}  // namespace

std::string_view lineTypeName(int type) {
  return type >= kReportHead && type <= kReportFoot ? kLineTypeNames[static_cast<size_t>(type - 1)]
                                                    : std::string_view{};
}

std::string linkedLineTypeName(std::string_view databaseName) {
  return "       " + std::string(databaseName);
}

std::string lineTypeName(Workspace& ws, const DatabaseRefs& refs, int type) {
  // Types 15 to 33 double as reference numbers, so the type is looked up as a ref unchanged.
  if (type < kFirstLinkedLine || type > kLastLinkedLine) return std::string(lineTypeName(type));
  const int slot = refs.database(type);
  const Database* db = slot ? ws.database(slot) : nullptr;
  return db ? linkedLineTypeName(db->name) : std::string{};
}

int Layout::usedSlots() const {
  // Searches from the top, so gaps do not matter: with items in slots 1 and 4 the result is 4.
  for (int s = kLayoutItems; s >= 1; --s)
    if (item(s).code != kFreeItem) return s;
  return 0;
}

void Layout::removeItem(int s) {
  for (int t = s; t < kLayoutItems; ++t) item(t) = std::move(item(t + 1));
  item(kLayoutItems) = LayoutItem{};
}

void Layout::insertItem(int s, LayoutItem placed) {
  // Runs downward so that each item is moved on before its slot is overwritten.
  for (int t = kLayoutItems; t > s; --t) item(t) = std::move(item(t - 1));
  item(s) = std::move(placed);
}

void Layout::removeLine(int n) {
  for (int s = 1; s <= kLayoutItems;) {
    LayoutItem& it = item(s);
    if (it.code != kFreeItem && it.line == n) {
      // The following item has now moved into slot s, so s is not advanced and that item is tested
      // next.
      removeItem(s);
      if (usedSlots() < s) break;
      continue;
    }
    if (it.code != kFreeItem && it.line > n) --it.line;
    ++s;
  }
  for (int m = n; m < kLayoutLines; ++m) {
    line(m) = std::move(line(m + 1));
    lineTails[static_cast<size_t>(m - 1)] = std::move(lineTails[static_cast<size_t>(m)]);
    lineTypes[static_cast<size_t>(m - 1)] = lineTypes[static_cast<size_t>(m)];
  }
  line(kLayoutLines).clear();
  lineTails[kLayoutLines - 1].clear();
  lineTypes[kLayoutLines - 1] = kNoLineType;
  --lineCount;
}

}  // namespace qb
