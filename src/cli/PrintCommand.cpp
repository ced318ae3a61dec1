#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "cli/Commands.h"
#include "cli/ConditionOptions.h"
#include "cli/TerminalJobHost.h"
#include "core/config/CodeKeySource.h"
#include "core/config/ConfigFile.h"
#include "core/layout/LayoutFile.h"
#include "core/layout/PrintJob.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/Summary.h"

namespace qb::cli {

namespace {

// The print name of WHAT: a listing's name, or the layout path as given; nothing when WHAT is
// neither a listing nor a file name with an extension.
std::optional<std::string> printName(const std::string& what) {
  for (const char* listing : {"Design", "Summary", "Table", "Form"}) {
    std::string lower = listing;
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    if (what == lower || what == listing) return std::string(listing);
  }
  if (layoutKindFromPath(what) != LayoutKind::None) return what;
  return std::nullopt;
}

// A whole number 1..limit written as digits only.
std::optional<long> countOption(const std::string& text, long limit) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const long n = std::stol(text);
  if (n < 1 || n > limit) return std::nullopt;
  return n;
}

// qbs.cfg of the folder qbsutil runs in: the report defaults and the date setting.
ProgramSettings currentSettings() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) return {};
  ClockCodeKeySource keys;
  const ConfigFile config(here.string(), keys);
  return config.load().settings;
}

// Where the pages go: standard output, or FILE, made only once printing starts and removed again
// when the run does not complete.
class PageOutput {
 public:
  explicit PageOutput(std::string path) : m_path(std::move(path)) {}
  bool open() {
    if (m_path.empty()) return true;
    m_file.open(m_path, std::ios::binary | std::ios::trunc);
    return m_file.is_open();
  }
  bool write(std::string_view page) {
    std::ostream& out = m_path.empty() ? std::cout : m_file;
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    return static_cast<bool>(out);
  }
  bool finish(bool keep) {
    if (m_path.empty()) return static_cast<bool>(std::cout.flush());
    m_file.close();
    const bool written = !m_file.fail();
    if (!keep || !written) std::remove(m_path.c_str());
    return written;
  }

 private:
  std::string m_path;
  std::ofstream m_file;
};

}  // namespace

int runPrint(const Args& args) {
  if (args.positional.size() != 2) return report(kRefused, "print: give a Database and what to print");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "print: " + error);
  const std::optional<std::string> name = printName(args.positional[1]);
  if (!name)
    return report(kRefused, "print: " + args.positional[1] +
                                " is not design, summary, table, form or a .lbl or .rpt file");
  long copies = 1;
  if (args.has("copies")) {
    const std::optional<long> n = countOption(args.values("copies").back(), 255);
    if (!n) return report(kRefused, "print: --copies takes a number from 1 to 255");
    copies = *n;
  }
  std::optional<long> record;
  if (args.has("record")) {
    record = countOption(args.values("record").back(), 0x7fffffffL);
    if (!record) return report(kRefused, "print: --record takes a record number");
  }

  const ProgramSettings settings = currentSettings();
  Session session(args);
  if (!args.has("international")) session.dateStyle = settings.usDates ? 1 : 0;
  if (const int code = openForSelection(session, path, Access::Read); code != kSuccess) return code;
  if (const int code = applyConditionOptions(session, args, "print"); code != kSuccess) return code;
  if (const int code = applyIndexOption(session, args, "print", path); code != kSuccess) return code;
  Database& db = *session.db;

  PrintRequest request;
  request.name = *name;
  request.copies = static_cast<int>(copies);
  request.useConditions = hasConditionOptions(args);
  request.listingOptions = settings.reportDefaults;
  const PrintKind kind = printKindFromName(*name);

  // The layout is read before the output is made, so an unreadable one leaves no file behind.
  Layout layout;
  if (kind == PrintKind::Labels || kind == PrintKind::Report) {
    const LayoutKind layoutKind = kind == PrintKind::Labels ? LayoutKind::Label : LayoutKind::Report;
    const Status read = readLayoutForPrinting(session.ws, db.databaseNumber, *name, layoutKind, layout);
    if (!read)
      return report(kRefused, "print: " + *name + ": " + kUnableToOpenLayout + " (" + read.reason() + ")");
    request.layout = &layout;
  }
  if (kind == PrintKind::Form && record) {
    if (!isLiveRecord(db, static_cast<int32_t>(*record)))
      return report(kRefused, "print: " + path.shown + " has no record " + std::to_string(*record));
    db.currentRecord = static_cast<int32_t>(*record);
  } else if (kind == PrintKind::Form) {
    db.currentRecord = db.firstRecord;
  }
  loadRecord(db, db.currentRecord);
  if (kind == PrintKind::Summary) {
    RecordFilter passes;
    if (request.useConditions)
      passes = [&session, a = db.databaseNumber](int32_t r) { return recordPasses(session.ws, a, r); };
    TerminalJobHost host("Calculating Summary");
    if (calculateSummary(db, host, passes) != JobResult::Completed)
      return report(kRefused, "print: cancelled while the summary was calculated");
  }

  // The person asked for the print as it stands: the group warning is answered Yes (and shown),
  // and Ctrl-C's "Cancel printing?" Yes.
  session.prompter.answer(kGroupFieldsWarning, true);
  session.prompter.answer(kCancelPrintingQuestion, true);
  const std::string out = args.has("out") ? args.values("out").back() : std::string();
  PageOutput output(out);
  if (!output.open()) return report(kRefused, "print: cannot write " + out);
  TextPrinterDevice device([&output](std::string_view page) { return output.write(page); }, session.raw);
  JobResult result;
  {
    TerminalJobHost host(printTitle(*name));
    PrintJob job(session.ws, db, request, host, session.prompter);
    result = job.run(device);
  }
  // What a cancelled run printed stays, as on paper; a failed write leaves no file.
  const bool written = output.finish(result != JobResult::Failed);
  session.close();
  if (result == JobResult::Cancelled) return report(kRefused, "print: cancelled");
  if (result == JobResult::Failed || !written)
    return report(kRefused, "print: the output could not be written" + (out.empty() ? "" : " to " + out));
  return kSuccess;
}

}  // namespace qb::cli
