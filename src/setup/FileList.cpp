#include "setup/FileList.h"

#include <algorithm>

namespace qb::setup {

// The sample names must match what samples/make-samples writes; a test compares the two.
const std::array<std::string_view, kFileCount> kFileList{{
    "qbs",
    "qbs-help.html",
    // Cards, the address cards, and Calls, the calls made to each card's person.
    "cards.dsn",
    "cards.dta",
    "cards.ext",
    "cards.ndx",
    "bycity.ndx",
    "bybal.ndx",
    "calls.dsn",
    "calls.dta",
    "calls.ndx",
    "byday.ndx",
    // The shop: customers, their orders and the items ordered.
    "customer.dsn",
    "customer.dta",
    "customer.ndx",
    "custname.ndx",
    "custcity.ndx",
    "items.dsn",
    "items.dta",
    "items.ndx",
    "itemname.ndx",
    "byprice.ndx",
    "orders.dsn",
    "orders.dta",
    "orders.ndx",
    "orderno.ndx",
    "byitem.ndx",
    // The library, the time sheets and the field formats.
    "books.dsn",
    "books.dta",
    "books.ext",
    "books.ndx",
    "byauthor.ndx",
    "bydue.ndx",
    "times.dsn",
    "times.dta",
    "times.ext",
    "times.ndx",
    "timeproj.ndx",
    "timeday.ndx",
    "formats.dsn",
    "formats.dta",
    "formats.ext",
    "formats.ndx",
    "fmtdate.ndx",
    "fmtnum.ndx",
    // Condition files, labels and reports.
    "overdue.cnd",
    "bigorder.cnd",
    "cards.lbl",
    "cards.rpt",
    "orders.rpt",
    "skyglss",
    "read.me",
    "install.bat",
    "setup",
    "qbs.wri",
}};

bool isProgramFile(std::string_view name) {
  return std::any_of(kProgramItems.begin(), kProgramItems.end(),
                     [&](const ProgramItem& item) { return item.file == name; });
}

}  // namespace qb::setup
