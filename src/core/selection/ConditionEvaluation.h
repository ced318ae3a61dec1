#pragma once

// Testing records against a Database's condition set. Rows are joined by "and" (binding tighter)
// and "or"; a separator row stands between parenthesised groups that must all hold. Evaluation
// stops as soon as the outcome is decided. Rows read the current values of the Databases they
// name, so the record (and, across links, the slave records) must be loaded first; recordPasses
// does that.

#include <cstdint>
#include <string>

#include "core/database/ConditionRow.h"
#include "core/database/Links.h"

namespace qb {

class Workspace;
struct Database;

// Whether the set of `active` accepts the current values of the Databases; `chosen` names the
// record in hand for each Database number (a row on a Database without one is false).
bool evaluateConditions(Database& active, const ChosenRecords& chosen);
// The same for a given set (a dialog's working copy).
bool evaluateConditions(Database& active, const ConditionSet& set, const ChosenRecords& chosen);
// One condition row against the current values (see evaluateConditions).
bool testRow(Database& active, const ConditionRow& row, const ChosenRecords& chosen);

// The value and text of a row's function call, its arguments read from the current values.
struct ConditionValue {
  long double value = 0;
  std::string text;
};
ConditionValue conditionFunctionValue(Database& active, const ConditionRow& row);

// True when at least one row of the set is a condition.
bool hasConditions(const ConditionSet& set);

// Fills conditionLinks of Database `a`: the kind-2 links reachable from it, depth first.
void rebuildConditionLinks(Workspace& ws, int a);

// Whether record `record` of Database `a` passes its condition set, trying the combinations of
// linked slave records when the set spans links (matchAcrossLinks). Leaves the record loaded.
bool recordPasses(Workspace& ws, int a, int32_t record);

// The comparable form of a text: trailing blanks and control whitespace removed, a-z upper-cased.
std::string comparableText(std::string text);

}  // namespace qb
