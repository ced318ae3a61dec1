#pragma once

// A layout names Databases by reference numbers rather than by slots, so that a layout file
// stays valid whatever slots its Databases get the next time. Ref 14 is the layout's own
// Database; the Databases its links reach are numbered 15, 16, ... when the layout is opened.

#include <array>
#include <cstdint>

#include "core/database/Links.h"
#include "core/layout/LayoutItem.h"

namespace qb {

class Workspace;

struct DatabaseRefs {
  std::array<uint8_t, kLastDatabaseRef + 1> refToDatabase{};  // slot per ref 14..33; 0 = none
  std::array<uint8_t, kDatabaseNumbers> databaseToRef{};      // ref per slot 1..20; 0 = none

  // The slot of `ref`, 0 when it names no open Database.
  int database(int ref) const;
  // The ref of slot `database`, 0 when the layout does not reach it.
  int ref(int database) const;
};

// Numbers the Databases of a layout of Database `own`: `own` gets 14; then, from 15 on, its
// links are walked in link order and every open Database reached that has no number yet gets
// the next one, after which its own links are walked the same way before the caller's next
// link (depth first). Links of both kinds count.
DatabaseRefs numberDatabaseRefs(Workspace& ws, int own);

}  // namespace qb
