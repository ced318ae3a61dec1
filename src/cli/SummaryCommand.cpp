/*
 * Calculates the summary over all records, or over those that pass the conditions, and prints it
 * as text on stdout. The conditions must be applied to the open Database before the filter is
 * chosen. calculateSummary then leaves its figures in db, and summaryLines builds the text from
 * there.
 */
#include <iostream>

#include "cli/Commands.h"
#include "cli/ConditionOptions.h"
#include "cli/TerminalJobHost.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/Summary.h"

namespace qb::cli {

int runSummary(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "summary: give one Database");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "summary: " + error);
  Session session(args);
  if (const int code = openForSelection(session, path, Access::Read); code != kSuccess) return code;
  if (const int code = applyConditionOptions(session, args, "summary"); code != kSuccess) return code;
  Database& db = *session.db;

  // Every record in use counts, or with conditions those that pass them (across links).
  RecordFilter passes;
  if (hasConditions(db.conditions))
    passes = [&session, a = db.databaseNumber](int32_t record) {
      return recordPasses(session.ws, a, record);
    };
  JobResult result;
  {
    // The block ends the host before anything is printed: its destructor closes the progress line
    // on stderr and gives Ctrl-C back its earlier handling.
    TerminalJobHost host("Calculating Summary");
    result = calculateSummary(db, host, passes);
  }
  const std::vector<std::string> lines = summaryLines(db);
  std::cout << toTerminal(trimRight(lines[0]), session.raw) << '\n'
            << std::string(static_cast<size_t>(db.summary.summaryWidth), '-') << '\n';
  for (size_t i = 1; i < lines.size(); ++i) std::cout << toTerminal(trimRight(lines[i]), session.raw) << '\n';
  session.close();
  // Checked after the printing, so a cancelled run still shows its partial figures but exits as
  // refused.
  if (result != JobResult::Completed)
    return report(kRefused, "summary: cancelled; the figures are those of the records read");
  return kSuccess;
}

}  // namespace qb::cli
