/*
 * Transfers records between two Databases given on the command line: addin treats the second as
 * the source, copyout and move treat it as the target. The three commands differ only in the
 * TransferType they pass to one shared function. It opens the first Database for writing, applies
 * the index and condition options where they count, checks the other file and runs the job in the
 * terminal. The exit code comes from finishing the session first and from the job's outcome
 * second.
 */
#include <iostream>

#include "cli/Commands.h"
#include "cli/ConditionOptions.h"
#include "cli/TerminalJobHost.h"
#include "cli/TransferPrompter.h"
#include "core/platform/FileNames.h"
#include "core/selection/GlobalUpdate.h"
#include "core/transfer/DatabaseTransfer.h"

namespace qb::cli {

namespace {

int runTransfer(const Args& args, TransferType type, const char* command) {
  const std::string name = command;
  if (args.positional.size() != 2)
    return report(kRefused, name + ": give the Database and the " +
                                (type == TransferType::AddIn ? "source" : "target") + " Database");
  DatabasePath path, other;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error) ||
      !splitDatabasePath(args.positional[1], other, error))
    return report(kRefused, name + ": " + error);
  Session session(args);
  if (const int code = openForSelection(session, path, Access::Write); code != kSuccess) return code;
  // For addin the records come from the other Database, so the options that select records in the
  // opened one are skipped.
  if (type != TransferType::AddIn) {
    if (const int code = applyIndexOption(session, args, command, path); code != kSuccess) return code;
    if (const int code = applyConditionOptions(session, args, command); code != kSuccess) return code;
  }
  Database& db = *session.db;
  std::string file = findExistingFile(other.directory, other.name + ".dsn");
  // A missing file is no error yet: the joined path goes on to checkTransferFile, which may ask
  // for the target to be created.
  if (file.empty()) file = joinPath(other.directory, other.name + ".dsn");
  const TransferFileCheck check = checkTransferFile(db, type, file, session.ws.fileSystem());
  if (!check.ok()) return report(kRefused, check.message);
  if (check.createTarget && !createTargetDatabase(session.ws, db, file))
    return report(kRefused, kUnableToCreateMessage);

  TransferPrompter prompter(session.prompter, session.raw);
  TerminalJobHost host(transferJobTitle(type, db.name));
  const bool useConditions = type != TransferType::AddIn && hasConditionOptions(args);
  const DatabaseTransferOutcome outcome =
      transferDatabases(session.ws, db.databaseNumber, type, file, useConditions, host, prompter);
  // finish runs for a failed or cancelled job too, and its own failure code wins over the job's.
  if (const int code = session.finish(command, path); code != kSuccess) return code;
  if (outcome.result == JobResult::Failed) return kDamaged;  // the job has said why, with the count
  if (outcome.result != JobResult::Completed) {
    if (prompter.refused()) return kRefused;
    return report(kRefused,
                  name + ": cancelled after " + countMessage(outcome.count, kRecordsTransferredMessage));
  }
  return kSuccess;
}

}  // namespace

int runAddIn(const Args& args) { return runTransfer(args, TransferType::AddIn, "addin"); }
int runCopyOut(const Args& args) { return runTransfer(args, TransferType::CopyOut, "copyout"); }
int runMove(const Args& args) { return runTransfer(args, TransferType::Move, "move"); }

}  // namespace qb::cli
