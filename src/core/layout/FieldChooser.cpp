/*
 * Builds one list in a fixed order: special items, the active Database's offered fields, then the
 * fields of linked Databases found depth first. Entries pass through one adder that drops whatever
 * comes after the list is full, so the earlier groups win the room. Without an open active
 * Database the list ends after the special items.
 */
#include "core/layout/FieldChooser.h"

#include "core/database/Database.h"
#include "core/database/Links.h"
#include "core/database/Workspace.h"
#include "core/layout/LayoutItem.h"

namespace qb {

namespace {

std::string trimmedName(const std::string& name) {
  const size_t begin = name.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return name.substr(begin, name.find_last_not_of(' ') - begin + 1);
}

}  // namespace

std::vector<FieldChoice> chooseFieldEntries(Workspace& ws, int active, LayoutKind kind,
                                            const std::bitset<121>& offered) {
  std::vector<FieldChoice> entries;
  const auto add = [&](int code, std::string text) {
    if (entries.size() < static_cast<size_t>(kMaxFieldChoices)) entries.push_back({code, std::move(text)});
  };
  const int specials = kind == LayoutKind::Label    ? 5
                       : kind == LayoutKind::Report ? 10
                       : kind == LayoutKind::Form   ? 1
                                                    : 0;
  for (int i = 0; i < specials; ++i)
    add(kFirstSpecialItem + i, std::string(specialItemName(kFirstSpecialItem + i)));
  Database* db = ws.database(active);
  if (!db) return entries;
  // Stops at 120 because the set has bits 0 to 120 and test throws beyond them. Field 5 of
  // Database 2 gets the code 2 * 256 + 5 = 517.
  for (int f = 1; f <= db->fieldCount() && f < 121; ++f)
    if (offered.test(static_cast<size_t>(f))) add(active * 256 + f, db->field(f).trimmedName());
  if (kind != LayoutKind::Label && kind != LayoutKind::Report) return entries;

  DatabaseSet listed;
  // Marked before the walk, so a link leading back to the active Database does not list its fields
  // again with a prefix.
  listed.set(static_cast<size_t>(active));
  const auto visit = [&](auto&& self, Database& from) -> void {
    for (const LinkDef& link : from.links) {
      const int n = link.database;
      Database* linked = n >= 1 && n <= Workspace::kMaxOpen ? ws.database(n) : nullptr;
      if (!linked || listed.test(static_cast<size_t>(n))) continue;
      listed.set(static_cast<size_t>(n));
      for (int f = 1; f <= linked->fieldCount(); ++f)
        add(n * 256 + f, trimmedName(linked->name) + "~" + linked->field(f).trimmedName());
      self(self, *linked);
    }
  };
  visit(visit, *db);
  return entries;
}

}  // namespace qb
