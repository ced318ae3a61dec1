#pragma once

#include <string>
#include <vector>

#include "core/layout/DatabaseRef.h"
#include "core/layout/Layout.h"
#include "core/layout/PrintJob.h"
#include "core/layout/PrinterDevice.h"
#include "core/platform/Clock.h"
#include "core/selection/SelectionFixture.h"
#include "support/FakeJobHost.h"

namespace qb::test {

// Cards (First C 15, Last C 15, State C 2, Amount N Fixed 2 width 8, Due D format C) indexed by
// State then Last, in a temporary folder, with the selection engine installed.
struct PrintFixture : SelectionFixture {
  FakeJobHost host;
  FixedClock clock{LocalDateTime{1990, 7, 4, 9, 5, 30}};
  Database* cards = nullptr;

  PrintFixture() {
    makeDesign(
        "Cards",
        {makeField("First", FieldType::Character, "Genera", 15),
         makeField("Last", FieldType::Character, "Genera", 15),
         makeField("State", FieldType::Character, "Genera", 2),
         makeField("Amount", FieldType::Numeric, "Fix. 2", 8), makeField("Due", FieldType::Date, "C", 10)},
        {makeIndex("ByState", {{3, 'A'}, {2, 'A'}})});
    cards = open("Cards");
  }

  // Adds records (First, Last, State, Amount, Due as stored text).
  void addCards(const std::vector<std::vector<std::string>>& rows) {
    for (const auto& row : rows) add(*cards, row);
    setIndex(*cards, 1);
  }

  // A field item of the Cards Database.
  static LayoutItem field(int code, int line, int column, int width, uint8_t type = 1, uint8_t format = 1,
                          uint8_t decimals = 0) {
    LayoutItem item;
    item.databaseRef = kOwnDatabaseRef;
    item.code = static_cast<uint8_t>(code);
    item.type = type;
    item.format = format;
    item.decimals = decimals;
    item.valueWidth = item.displayWidth = static_cast<uint8_t>(width);
    item.column = static_cast<uint8_t>(column);
    item.line = static_cast<uint8_t>(line);
    return item;
  }

  // A layout of `kind` `width` columns wide with `lines` blank lines and the given items in slot
  // order, its refs numbered from the Cards Database.
  Layout layout(LayoutKind kind, int width, int lines, const std::vector<LayoutItem>& items) {
    Layout l;
    l.kind = kind;
    l.database = static_cast<uint8_t>(cards->databaseNumber);
    l.width = static_cast<uint16_t>(width);
    l.lineCount = static_cast<uint16_t>(lines);
    for (int n = 1; n <= lines; ++n) l.line(n) = std::string(static_cast<size_t>(width), ' ');
    for (size_t s = 0; s < items.size(); ++s) l.items[s] = items[s];
    l.refs = numberDatabaseRefs(ws, cards->databaseNumber);
    return l;
  }

  // A job over Cards printing `l` (null: the request's name is read) with `width` blanks ready.
  PrintJob job(const std::string& name, const Layout* l, bool useConditions = false) {
    PrintRequest request;
    request.name = name;
    request.layout = l;
    request.useConditions = useConditions;
    PrintJob j(ws, *cards, request, host, prompter);
    j.clock = &clock;
    j.width = l ? l->width : 80;
    j.lineBuffer.assign(static_cast<size_t>(j.width), ' ');
    return j;
  }

  // The records the walk visits, in order.
  std::vector<int32_t> walk(PrintJob& j) {
    std::vector<int32_t> seen;
    j.startWalk();
    while (j.currentRecord != 0) {
      seen.push_back(j.currentRecord);
      if (!j.advanceWalk()) break;
    }
    return seen;
  }
};

}  // namespace qb::test
