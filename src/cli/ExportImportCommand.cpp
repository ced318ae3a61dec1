/*
 * Exports records to a file in another format, or imports them from a file or standard input. Both
 * commands run through one function, which settles the format and the paths, opens the Database,
 * checks the file and hands the work to the transfer core with a terminal host and a prompter.
 * Only export takes the index and condition options, since these choose among records already
 * stored. The session is ended before the outcome is turned into an exit code.
 */
#include <cstdio>
#include <map>

#include "cli/Commands.h"
#include "cli/ConditionOptions.h"
#include "cli/TerminalJobHost.h"
#include "cli/TransferPrompter.h"
#include "core/selection/GlobalUpdate.h"
#include "core/transfer/FileTransfer.h"
#include "core/transfer/TransferDialogModel.h"

namespace qb::cli {

namespace {

// The --format values and the formats they name; import takes the four it can read.
bool formatOf(const Args& args, bool importing, TransferFormat& format, std::string& error) {
  static const std::map<std::string, TransferFormat> names = {
      {"fixed", TransferFormat::FixedLength},
      {"fixed-return", TransferFormat::FixedWithReturn},
      {"csv", TransferFormat::CommaDelimited},
      {"word", TransferFormat::WordMerge},
      {"wordperfect", TransferFormat::WordPerfectMerge},
      {"dbf", TransferFormat::DBase}};
  const std::vector<std::string> given = args.values("format");
  // A missing or repeated --format ends up at names.end() just like an unknown name, so one
  // message covers all three cases.
  const auto found = given.size() == 1 ? names.find(given[0]) : names.end();
  if (found == names.end() || (importing && (found->second == TransferFormat::WordMerge ||
                                             found->second == TransferFormat::WordPerfectMerge))) {
    error = importing ? "give --format fixed, fixed-return, csv or dbf"
                      : "give --format fixed, fixed-return, csv, word, wordperfect or dbf";
    return false;
  }
  format = found->second;
  return true;
}

// Standard input, read once (a comma file given as "-").
class StandardInput final : public ByteSource {
 public:
  // Returns the bytes read, 0 at the end of input and -1 on an error. Bytes that arrived before an
  // error are still delivered, because the error is looked at only when nothing was read.
  int64_t read(void* buffer, size_t size) override {
    const size_t got = std::fread(buffer, 1, size, stdin);
    if (got == 0 && std::ferror(stdin)) return -1;
    return static_cast<int64_t>(got);
  }
};

// The end of a transfer: 0 when it ran to its end (the count is on stdout), 2 when a write
// failed (the job has said so, with the count), 1 when it was refused or cancelled.
int outcomeCode(const TransferOutcome& outcome, const TransferPrompter& prompter,
                const std::string& command) {
  if (outcome.result == JobResult::Completed) return kSuccess;
  if (outcome.result == JobResult::Failed) return kDamaged;
  // A refused question yields the bare code; the cancelled message with its count is kept for the
  // other ways of stopping.
  if (prompter.refused()) return kRefused;
  return report(kRefused,
                command + ": cancelled after " + countMessage(outcome.count, kRecordsTransferredMessage));
}

int runFileTransfer(const Args& args, TransferType type) {
  const bool importing = type == TransferType::Import;
  const std::string command = importing ? "import" : "export";
  if (args.positional.size() != 2) return report(kRefused, command + ": give the Database and the file");
  TransferFormat format = TransferFormat::None;
  std::string error;
  if (!formatOf(args, importing, format, error)) return report(kRefused, command + ": " + error);
  DatabasePath path;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, command + ": " + error);
  const std::string& file = args.positional[1];
  // Only import gives "-" this meaning; for export it goes through as an ordinary file name.
  const bool fromStdin = importing && file == "-";

  Session session(args);
  const Access access = importing ? Access::Write : Access::Read;
  // Import adds records and so needs write access; export only reads, and opens for selection
  // because an index and conditions may follow.
  if (const int code = importing ? session.open(path, access) : openForSelection(session, path, access);
      code != kSuccess)
    return code;
  Database& db = *session.db;
  if (!importing) {
    if (const int code = applyIndexOption(session, args, command.c_str(), path); code != kSuccess)
      return code;
    if (const int code = applyConditionOptions(session, args, command.c_str()); code != kSuccess) return code;
  }
  // Standard input has no path, so there is nothing for the file check to look at.
  if (!fromStdin) {
    const TransferFileCheck check = checkTransferFile(db, type, file, session.ws.fileSystem());
    if (!check.ok()) return report(kRefused, check.message);
  }

  TransferPrompter prompter(session.prompter, session.raw);
  TerminalJobHost host(transferJobTitle(type, db.name));
  TransferOutcome outcome;
  if (fromStdin) {
    StandardInput input;
    outcome = importStream(session.ws, db.databaseNumber, input, format, host, prompter);
  } else if (importing) {
    outcome = importFile(session.ws, db.databaseNumber, file, format, host, prompter);
  } else {
    outcome = exportFile(session.ws, db.databaseNumber, file, format, hasConditionOptions(args),
                         session.dateStyle == 0, host, prompter);
  }
  if (importing) {
    // A failure to finish the import is returned at once, ahead of whatever the job reported.
    if (const int code = session.finish(command, path); code != kSuccess) return code;
  } else {
    session.close();
  }
  return outcomeCode(outcome, prompter, command);
}

}  // namespace

int runExport(const Args& args) { return runFileTransfer(args, TransferType::Export); }
int runImport(const Args& args) { return runFileTransfer(args, TransferType::Import); }

}  // namespace qb::cli
