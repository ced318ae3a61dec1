#pragma once

// One printing run: the design, summary, table or form of the active Database, labels from a
// label layout or a report from a report layout. A generator produces the run's output one line
// at a time into the job's line buffer; the run loop hands each line to a PrinterDevice, ends
// pages, repeats the generator for every copy, and asks before it stops on a cancel request.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/host/JobHost.h"
#include "core/layout/Layout.h"
#include "core/layout/PrinterDevice.h"
#include "core/platform/Clock.h"

namespace qb {

struct Database;
class Prompter;
class Workspace;

enum class PrintKind : uint8_t { Design = 1, Summary = 2, Labels = 3, Report = 4, Table = 5, Form = 6 };
enum class PrintDestination : uint8_t { Printer = 102, File = 103, Screen = 104 };

inline constexpr const char* kPrintingCaption = "Printing";
inline constexpr const char* kCancelPrintingQuestion = "Cancel printing?";
inline constexpr const char* kRecordsPrintedMessage = " Records printed.";
inline constexpr const char* kInvalidPrinterMessage = "Invalid Printer selected.  Check Printer Setup.";
inline constexpr const char* kGroupFieldsWarning =
    "Report group Fields do not correspond exactly to the current Index.  Print anyway?";

// The kind a print name stands for: a layout path is Labels when its extension (after the last
// "." of the file name, any letter case) is "lbl" and Report otherwise; "Design", "Summary" and
// "Table" name those listings and any other name the form.
PrintKind printKindFromName(std::string_view name);
// "Printing:  " and the name, cut to 80 characters.
std::string printTitle(std::string_view name);

// What the print options ask for.
struct PrintRequest {
  std::string name;  // "Design", "Summary", "Table", "Form" or the layout file's path
  PrintDestination destination = PrintDestination::Printer;
  int copies = 1;              // 1..255; File and Screen print one
  bool useConditions = false;  // records must pass the Database's print conditions
  // The layout to print instead of reading the file (the designer's test print); null: read it.
  const Layout* layout = nullptr;
  // Margins, width and lines per page of the four listings (the report defaults).
  ReportOptions listingOptions;
};

// A summary item's figures while a report runs.
struct SummaryAccumulator {
  int32_t count = 0;
  long double total = 0;
};

class PrintJob;

// Produces the lines of one kind of output.
class LineGenerator {
 public:
  virtual ~LineGenerator() = default;
  // Progress steps of one copy (records, rows or lines, as the kind counts them).
  virtual long stepsPerCopy(PrintJob& job) = 0;
  // Called before the first line of every copy (pageNumber is then 0).
  virtual void startCopy(PrintJob& job) = 0;
  // Fills job.lineBuffer (which holds `width` blanks) with the next line; may set
  // job.newPageRequested, job.finished, job.endPageRequested. False only when the person
  // cancelled while records were walked.
  virtual bool produceLine(PrintJob& job) = 0;
};

// The generators of each kind; the run picks one by the job's kind.
std::unique_ptr<LineGenerator> makeLabelGenerator();
std::unique_ptr<LineGenerator> makeReportGenerator();
std::unique_ptr<LineGenerator> makeDesignListing();
std::unique_ptr<LineGenerator> makeSummaryListing();
std::unique_ptr<LineGenerator> makeTableListing();
std::unique_ptr<LineGenerator> makeFormListing();

class PrintJob {
 public:
  PrintJob(Workspace& ws, Database& db, PrintRequest request, JobHost& host, Prompter& prompter);

  // The whole run on `device`: reads the layout (Labels, Report) unless one is given, asks the
  // group-field question (Report), opens the device with the layout's or the listing's page,
  // produces every line of every copy, and says how many records were printed (Labels, Report,
  // Table). Completed when it ran to its end, Cancelled when the person stopped it or it could
  // not start (an unreadable layout, a declined warning, a device not ready), Failed when the
  // device could not write. `layoutNotRead` tells the frame the run did not start.
  JobResult run(PrinterDevice& device);
  // The run with `generator` producing the lines instead of the kind's own.
  JobResult run(PrinterDevice& device, LineGenerator& generator);

  // --- shared by the generators ---
  Workspace& ws;
  Database& db;
  PrintRequest request;
  JobHost& host;
  Prompter& prompter;
  PrintKind kind;
  Layout layout;  // Labels and Report: the layout printed (formulas in stored form)

  int copyNumber = 1;
  int pageNumber = 0;  // of the current copy, from 1; "{Page #}" prints it
  long recordsPrinted = 0;
  int32_t currentRecord = 0;  // the walk's record; 0 = no more records
  int32_t lastRecord = 0;
  long done = 0;  // progress steps made
  int width = 80;
  std::string lineBuffer;  // the line being built: `width` blanks when a generator is called
  bool newPageRequested = false;
  bool finished = false;
  // A generator asks the run to end the page after this line and number the next page 1 (the
  // table listing between its strips).
  bool endPageRequested = false;
  bool restartPageNumbers = false;
  PrinterDevice* device = nullptr;  // while running; the report reads and moves its page line
  const Clock* clock = nullptr;     // what {Date}, {Time} and formulas read; null: the system clock

  // The record walk of labels, reports and tables, in the current index order, passing over
  // records that fail the print conditions when useConditions is set.
  void startWalk();
  // Moves to the next record (0 after the last). False when the person cancelled ("Cancel
  // printing?" answered Yes).
  bool advanceWalk();
  // Asks "Cancel printing?" when a cancel request is pending; true when it was answered Yes.
  bool cancelConfirmed();

  // The text item `slot` of the layout contributes: a field's value, a formula's, the date,
  // the time, the page number or a summary figure from `summaries` (indexed by slot - 1; null:
  // every summary empty with count 0), in the item's type, format, decimals and valueWidth.
  // `inFoot` evaluates fields of the own Database from their last printed values (editValues).
  std::string itemText(int slot, bool inFoot, const SummaryAccumulator* summaries = nullptr);

  // Decides per item whether it prints (true) and is told what it printed.
  struct PlaceHooks {
    std::function<bool(int slot)> shouldPrint;
    std::function<void(int slot, const std::string& text)> printed;
  };
  // Copies layout line `line` into lineBuffer at `position` and places the line's items after
  // it in slot order: trimmed items pull the items after them left, an absolute item stands at
  // its own column; everything is cut at the width.
  void placeLine(int line, int position, bool inFoot, const SummaryAccumulator* summaries = nullptr,
                 const PlaceHooks& hooks = {});

 private:
  // The page of the run: the device's own, the layout's or the listing options'.
  PageSetup pageSetup(const PrinterDevice& device) const;
  // Whether the report's group fields differ from the key fields of the current index.
  bool groupFieldsDifferFromIndex() const;
  // Loads `record` and tells whether it passes the print conditions (always, without them).
  bool passes(int32_t record);
  void stepWalk(bool stepFirstRecord);
};

// The rules of the print options dialog (PRNOPT).
struct PrintOptionsModel {
  std::string name;
  bool filterActive = false;  // the Database has an active filter
  PrintDestination destination = PrintDestination::Printer;
  int copies = 1;
  bool conditionsMarked = false;

  PrintOptionsModel(std::string printName, bool databaseFiltered, PrintDestination initial);
  // Printer enables the copies box; File and Screen set one copy and disable it.
  void chooseDestination(PrintDestination d);
  bool copiesEnabled() const { return destination == PrintDestination::Printer; }
  // The copies box read when it loses the focus: 0 or less gives 1, 256 or more 255.
  static int correctedCopies(std::string_view text);
  bool conditionsEnabled() const;
  // The request OK makes (File and Screen: one copy; a filter always means conditions).
  PrintRequest request() const;
};

}  // namespace qb
