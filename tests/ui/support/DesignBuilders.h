#pragma once

#include <string>

#include "core/database/DatabaseFixture.h"

namespace qb::test {

// The design builders of the engine's tests, under the short names the window tests use.
inline FieldDef field(const std::string& name, FieldType type, const std::string& format, int width) {
  return makeField(name, type, format, width);
}

// An index on one field, ascending.
inline IndexDef indexOn(const std::string& name, int keyField) { return makeIndex(name, {{keyField, 'A'}}); }

}  // namespace qb::test
