/*
 * Resolves a function name to its number by comparing it, trimmed and upper-cased, with the table
 * entries in order.
 */
#include "core/formulas/FunctionTable.h"

#include "core/formulas/FormulaText.h"

namespace qb {

int findFunction(std::string_view name) {
  const std::string wanted = formulatext::upperTrimmed(name);
  for (int n = 1; n <= kFunctionCount; ++n)
    if (formulatext::upperTrimmed(functionDef(n).name) == wanted) return n;
  return 0;
}

}  // namespace qb
