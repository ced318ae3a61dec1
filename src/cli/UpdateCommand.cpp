/*
 * Changes or removes many records of one Database in a single job. Both commands check their
 * options, open the Database for writing and apply the conditions, then hand the job to
 * runCountingJob, which runs it under a terminal host, finishes the session and reports the count.
 * runUpdate also fills an UpdateTable with fields and formulas, which must be accepted before its
 * rows reach the job.
 */
#include <iostream>

#include "cli/Commands.h"
#include "cli/ConditionOptions.h"
#include "cli/TerminalJobHost.h"
#include "core/platform/FileNames.h"
#include "core/selection/GlobalUpdate.h"

namespace qb::cli {

namespace {

// Runs a job with its count message on stdout instead of the message box.
// What was written, by a cancelled or failed job too, is on the disk before anything is reported.
template <typename Job>
int runCountingJob(Session& session, const DatabasePath& path, const char* command, const std::string& title,
                   const char* tail, Job job) {
  // The host lives until this function returns, so Ctrl-C is still only recorded while
  // session.finish runs.
  TerminalJobHost host(title + session.db->name);
  long count = 0;
  const JobResult result = job(host, count);
  // A failure to finish outranks the job's own result: its code is returned and no count is
  // printed.
  if (const int code = session.finish(command, path); code != kSuccess) return code;
  if (result == JobResult::Failed)
    return report(kDamaged, std::string(command) + ": a record could not be written to the disk after " +
                                countMessage(count, tail));
  if (result != JobResult::Completed)
    return report(kRefused, std::string(command) + ": cancelled after " + countMessage(count, tail));
  std::cout << countMessage(count, tail) << '\n';
  return kSuccess;
}

}  // namespace

int runUpdate(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "update: give one Database");
  const std::vector<std::string> sets = args.values("set");
  if (sets.empty()) return report(kRefused, "update: give at least one --set FIELD=FORMULA");
  if (sets.size() > static_cast<size_t>(kUpdateRows))
    return report(kRefused, "update: at most 12 --set options");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "update: " + error);
  Session session(args);
  if (const int code = openForSelection(session, path, Access::Write); code != kSuccess) return code;
  Database& db = *session.db;
  UpdateTable table(db);
  int n = 1;
  for (const std::string& set : sets) {
    // The first = splits the text, so Total=A=B means field Total and formula A=B. Without any =
    // the whole text lands in the name, and the check below refuses it.
    const size_t eq = set.find('=');
    const std::optional<std::string> name = toStored(set.substr(0, eq), session.raw);
    const std::optional<std::string> formula =
        toStored(eq == std::string::npos ? "" : set.substr(eq + 1), session.raw);
    if (eq == std::string::npos || !name || !formula)
      return report(kRefused, "update: --set " + set + " is not FIELD=FORMULA");
    int field = 0;
    // Fields are numbered from 1, which leaves 0 free to mean that no name matched. Letter case is
    // ignored in the comparison.
    for (int f = 1; f <= db.fieldCount(); ++f)
      if (equalsIgnoringCase(db.field(f).trimmedName(), *name)) field = f;
    if (field == 0) return report(kRefused, "update: " + path.shown + " has no field " + set.substr(0, eq));
    if (!table.setField(n, field))
      return report(kRefused, "update: Extended field " + set.substr(0, eq) + " cannot be updated");
    // n moves on only after the field was accepted and its formula stored, so the rows fill from 1
    // without gaps, in the order of the --set options.
    table.setFormula(n++, *formula);
  }
  if (const int code = applyConditionOptions(session, args, "update"); code != kSuccess) return code;
  // A formula with an error is asked for again, which the terminal cancels: nothing is written.
  if (!table.accept()) return report(kRefused, "update: a formula was refused; nothing was changed");
  return runCountingJob(
      session, path, "update", "Updating Database:  ", " Records updated.",
      [&](JobHost& host, long& count) { return updateRecords(db, table.rows(), host, count); });
}

int runRemove(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "remove: give one Database");
  // Refused before anything is opened. An update without conditions covers every record, but a
  // removal has to be told which records to take.
  if (!hasConditionOptions(args))
    return report(kRefused, "remove: give the conditions with --conditions or --where");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "remove: " + error);
  Session session(args);
  if (const int code = openForSelection(session, path, Access::Write); code != kSuccess) return code;
  if (const int code = applyConditionOptions(session, args, "remove"); code != kSuccess) return code;
  Database& db = *session.db;
  return runCountingJob(session, path, "remove", "Removing Records from Database:  ", " Records removed.",
                        [&](JobHost& host, long& count) { return removeRecords(db, host, count); });
}

}  // namespace qb::cli
