/*
 * Drives a print run from request to closed device, and turns the choices of the print options
 * into such a request. The run picks a line generator by the kind of print, opens the device, and
 * then repeatedly blanks a line, lets the generator fill it and prints it, handling page ends,
 * copies and cancelling in between. Generators work on the job itself: they move its record walk,
 * place layout items through placeLine and itemText, and signal back through flags such as
 * finished and endPageRequested. The browsing state of the Database is saved before the first
 * record is touched and put back on the way out.
 */
#include "core/layout/PrintJob.h"

#include <algorithm>
#include <cmath>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Workspace.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/formulas/FormulaText.h"
#include "core/host/Prompter.h"
#include "core/layout/LayoutFile.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/Summary.h"
#include "core/values/DateText.h"
#include "core/values/FieldFormats.h"
#include "core/values/NumberText.h"
#include "core/values/Picture.h"
#include "core/values/TimeText.h"
#include "core/values/ValueFormat.h"

namespace qb {

namespace {

constexpr size_t kTitleLength = 80;
// Dates are first produced in stored form at this width and then put into the item's own format by
// shownDate.
constexpr int kStoredDateWidth = 10;

// Changes only a to z, whatever the locale; all other bytes stay as they are.
std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// `text` cut or padded with blanks to `width`.
std::string fitted(std::string text, int width) {
  text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return text;
}

// A text of nothing but blanks becomes empty.
std::string withoutTrailingBlanks(std::string text) {
  const size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

// How an item shows its values: its type, and the picture of its format at its value width.
struct ItemShape {
  // The picture is filled for numbers and times only; dates go by dateLetter.
  FieldType type = FieldType::Character;
  std::string picture;
  int width = 0;
  char dateLetter = 'A';
};

// Item formats count from 1: format 3 gives date letter C, and values outside 1 to 6 are brought
// to the nearest end. formatText is given the number less one. A type that matches no field type
// is shown as Character.
ItemShape shapeOf(const LayoutItem& item) {
  ItemShape shape;
  shape.type = itemFieldType(item.type).value_or(FieldType::Character);
  shape.width = item.valueWidth;
  shape.dateLetter = static_cast<char>('A' + std::clamp<int>(item.format, 1, 6) - 1);
  if (shape.type == FieldType::Numeric || shape.type == FieldType::Time)
    shape.picture =
        buildPicture(formatText(shape.type, item.format - 1, item.decimals), shape.type, shape.width);
  return shape;
}

// A stored date shown in the item's date format, at its value width.
std::string shownDate(std::string_view stored, const ItemShape& shape, bool usDates) {
  return fitted(displayDate(stored, shape.dateLetter, usDates), shape.width);
}

// The text of value `x` for the item.
std::string valueText(long double x, const ItemShape& shape, bool usDates) {
  // The number is first turned into a stored date, since shownDate starts from that form.
  // Character and Extended items have no way to show a number and print blanks of their width.
  if (shape.type == FieldType::Date)
    return shownDate(formatValue(x, FieldType::Date, "", kStoredDateWidth), shape, usDates);
  if (shape.type == FieldType::Character || shape.type == FieldType::Extended) return fitted({}, shape.width);
  return formatValue(x, shape.type, shape.picture, shape.width);
}

}  // namespace

// A dot anywhere in the name marks a layout file and is tested first, so "Table.x" is a layout and
// not the table listing. A name without a dot that matches none of the words gives the form.
PrintKind printKindFromName(std::string_view name) {
  if (name.find('.') != std::string_view::npos)
    return layoutKindFromPath(name) == LayoutKind::Label ? PrintKind::Labels : PrintKind::Report;
  if (name == "Design") return PrintKind::Design;
  if (name == "Summary") return PrintKind::Summary;
  if (name == "Table") return PrintKind::Table;
  return PrintKind::Form;
}

// The fixed part takes 11 of the 80 characters, which leaves 69 for the name.
std::string printTitle(std::string_view name) {
  std::string title = "Printing:  ";
  title += name;
  if (title.size() > kTitleLength) title.resize(kTitleLength);
  return title;
}

// The kind is read from the member `request`, as the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so `request` has to be declared
// before `kind`.
PrintJob::PrintJob(Workspace& workspace, Database& database, PrintRequest printRequest, JobHost& jobHost,
                   Prompter& jobPrompter)
    : ws(workspace),
      db(database),
      request(std::move(printRequest)),
      host(jobHost),
      prompter(jobPrompter),
      kind(printKindFromName(request.name)) {
  if (request.layout) layout = *request.layout;
}

// The question appears only after the host reports a cancel request; answering no lets the run go
// on.
bool PrintJob::cancelConfirmed() {
  if (!host.cancelRequested()) return false;
  return prompter.ask(kCancelPrintingQuestion, kPrintingCaption, PromptIcon::Question, false);
}

// Without conditions every record passes, but it still has to be loaded here for the code that
// prints it.
bool PrintJob::passes(int32_t record) {
  if (!request.useConditions) {
    loadRecord(db, record);
    return true;
  }
  return recordPasses(ws, db.databaseNumber, record);
}

// Moves on from the walk's record to the next one in index order (0 after the last) and passes
// over records that fail the print conditions; every record stepped over is a step done.
void PrintJob::stepWalk(bool stepFirstRecord) {
  // False tests the present record before moving, true moves first. Suppose only record 3 of 1 to
  // 4 passes: starting tests 1 and 2, stops at 3 and has done 2 steps; advancing then moves to 4,
  // which fails, and ends with 0.
  bool step = stepFirstRecord;
  while (currentRecord != 0) {
    if (step) {
      // The last record is tested first so that the Database is not moved beyond it. Reaching the
      // end is not counted as a step.
      if (currentRecord == lastRecord || !stepNext(db)) {
        currentRecord = 0;
        break;
      }
      currentRecord = db.currentRecord;
      host.stepProgress(++done);
    }
    if (passes(currentRecord)) break;
    step = true;
  }
}

void PrintJob::startWalk() {
  stepFirst(db);
  currentRecord = db.currentRecord;
  lastRecord = db.lastRecord;
  stepWalk(false);
}

bool PrintJob::advanceWalk() {
  // Asked before moving, so after a confirmed cancel the walk still stands on the same record and
  // the caller has to stop.
  if (cancelConfirmed()) return false;
  stepWalk(true);
  return true;
}

// `summaries` is either null or an array with one entry per slot, slot 1 first. Without it the
// summary items see a count of 0.
std::string PrintJob::itemText(int slot, bool inFoot, const SummaryAccumulator* summaries) {
  if (slot < 1 || slot > kLayoutItems) return {};
  const LayoutItem& item = layout.item(slot);
  const ItemShape shape = shapeOf(item);
  const bool usDates = db.dateFormatFlag != 0;
  const Clock& now = clock ? *clock : systemClock();
  const SummaryAccumulator none;
  const SummaryAccumulator& figures = summaries ? summaries[slot - 1] : none;

  // A field is printed as the formula of one reference to it, so that it reads the values a
  // formula would (the last printed ones on foot lines) and takes the item's own shape.
  const auto evaluated = [&](const std::string& formula) {
    long double value = 0;
    if (shape.type == FieldType::Date) {
      const std::string stored = evaluateFormula(formula, FieldType::Date, defaultPicture(FieldType::Date),
                                                 kStoredDateWidth, value, inFoot, db, {&now});
      return shownDate(stored, shape, usDates);
    }
    return evaluateFormula(formula, shape.type, shape.picture, shape.width, value, inFoot, db, {&now});
  };

  std::string text;
  if (item.code >= 1 && item.code <= kMaxFieldNumber) {
    const int source = layout.refs.database(item.databaseRef);
    // A reference that leads to no Database prints blanks in the full width, so the rest of the
    // line keeps its place.
    if (source == 0) {
      text = fitted({}, shape.width);
    } else {
      // Field 7 of Database 3 becomes "3~7" between the reference marks; a field of the job's own
      // Database is written as the number alone.
      std::string formula(1, formulatext::kReferenceOpen);
      if (source != db.databaseNumber) formula += std::to_string(source) + "~";
      formula += std::to_string(item.code);
      formula += formulatext::kReferenceClose;
      text = evaluated(formula);
    }
  } else {
    switch (item.code) {
      case kCalculatedItem:
        text = evaluated(item.formula);
        break;
      case kDateItem:
        text = shownDate(todayText(now), shape, usDates);
        break;
      case kTimeItem: {
        // Times are fractions of a day: 18:00:00 is 64800 seconds, and divided by 86400 that gives
        // 0.75.
        const LocalDateTime t = now.now();
        const long double seconds = t.hour * 3600.0L + t.minute * 60.0L + t.second;
        text = valueText(seconds / 86400.0L, shape, usDates);
        break;
      }
      case kPageNumberItem:
        text = valueText(pageNumber, shape, usDates);
        break;
      case kNewPageItem:
        // Yields no text; it only raises the flag, which run clears once at its start and does not
        // act on itself.
        newPageRequested = true;
        break;
      case kCountItem:
        text = valueText(figures.count, shape, usDates);
        break;
      // All three read the same running figure, `total`, and print blanks when nothing was
      // counted, unlike the count itself, which prints 0.
      case kMinimumItem:
      case kMaximumItem:
      case kSumItem:
        text = figures.count == 0 ? fitted({}, shape.width) : valueText(figures.total, shape, usDates);
        break;
      case kAverageItem:
        text = figures.count == 0 ? fitted({}, shape.width)
                                  : valueText(figures.total / figures.count, shape, usDates);
        break;
      default:
        break;
    }
  }
  if (item.type == 1 && item.format == 2) text = upperAscii(std::move(text));
  return text;
}

// Writes the layout line's fixed text first and then its items in slot order, so an item covers
// the text beneath it and a later slot covers an earlier one.
void PrintJob::placeLine(int line, int position, bool inFoot, const SummaryAccumulator* summaries,
                         const PlaceHooks& hooks) {
  if (line < 1 || line > kLayoutLines) return;
  const auto put = [&](std::string_view text, int at) {
    // Characters beyond the line or left of column 0 are dropped one by one, so a label partly off
    // the line still prints the rest.
    const int end = std::min<int>(static_cast<int>(lineBuffer.size()), width);
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      const int to = at + i;
      if (to >= end) break;
      if (to >= 0) lineBuffer[static_cast<size_t>(to)] = text[static_cast<size_t>(i)];
    }
  };
  put(layout.line(line), position);
  // The room saved by trimmed items so far. A trimmed item 10 wide that prints "Anna" adds 6, and
  // the next item at column 20 then prints at column 14. The shift follows slot order, not the
  // order of the columns.
  int shift = 0;
  for (int slot = 1; slot <= kLayoutItems; ++slot) {
    const LayoutItem& item = layout.item(slot);
    if (item.code == kFreeItem || item.line != line) continue;
    // An absolute item keeps its own column and also clears the shift for the slots after it.
    if (item.absolute) shift = 0;
    // An item held back (printed only when changed) leaves its room blank.
    const bool prints = !hooks.shouldPrint || hooks.shouldPrint(slot);
    std::string text = prints ? itemText(slot, inFoot, summaries) : std::string();
    if (item.trim) text = withoutTrailingBlanks(std::move(text));
    put(text, position + item.column - shift);
    if (item.trim) shift += item.valueWidth - static_cast<int>(text.size());
    if (prints && hooks.printed) hooks.printed(slot, text);
  }
}

namespace {

constexpr int kMaxPrintWidth = 255;
constexpr int kMaxCopies = 255;

std::unique_ptr<LineGenerator> generatorOf(PrintKind kind) {
  switch (kind) {
    case PrintKind::Design:
      return makeDesignListing();
    case PrintKind::Summary:
      return makeSummaryListing();
    case PrintKind::Labels:
      return makeLabelGenerator();
    case PrintKind::Report:
      return makeReportGenerator();
    case PrintKind::Table:
      return makeTableListing();
    case PrintKind::Form:
      return makeFormListing();
  }
  return nullptr;
}

// Puts the browsing state back as the run found it: the walk moves the current record and a
// report keeps its last printed values in editValues.
class BrowsingKept {
 public:
  explicit BrowsingKept(Database& db)
      : m_db(db), m_record(db.currentRecord), m_key(db.currentKey), m_edit(db.editValues) {}
  // Runs on every way out of the print loop, cancelled and failed runs included. The record is
  // loaded last, when the position has been put back.
  ~BrowsingKept() {
    m_db.currentRecord = m_record;
    m_db.currentKey = m_key;
    m_db.editValues = m_edit;
    loadRecord(m_db, m_record);
  }
  // A copy would put the state back a second time when it is destroyed.
  BrowsingKept(const BrowsingKept&) = delete;
  BrowsingKept& operator=(const BrowsingKept&) = delete;

 private:
  Database& m_db;
  int32_t m_record;
  std::string m_key;
  ValueArray m_edit;
};

}  // namespace

// A device with a page size of its own overrides the margins and lengths of the layout.
PageSetup PrintJob::pageSetup(const PrinterDevice& target) const {
  if (target.ownsPageSize()) return target.pageSize();
  PageSetup setup;
  if (kind == PrintKind::Labels) {
    const LabelOptions& o = layout.labelOptions;
    setup.leftMargin = o.leftMargin;
    setup.topMargin = o.topMargin;
    // The last label across has no spaces after it: width 34, 1 space and 3 across give 35 * 3 - 1
    // = 104 columns.
    setup.width = std::min(kMaxPrintWidth, (o.labelWidth + o.spacesAfter) * o.labelsAcross - o.spacesAfter);
    setup.linesPerPage = o.linesPerPage;
    return setup;
  }
  const ReportOptions& o = kind == PrintKind::Report ? layout.reportOptions : request.listingOptions;
  setup.leftMargin = o.leftMargin;
  setup.topMargin = o.topMargin;
  setup.width = o.reportWidth;
  setup.linesPerPage = o.linesPerPage;
  return setup;
}

// True when a set group level names another field than the current index has at that level. Groups
// 3, 0 agree with keys 3, 5, while groups 5, 3 do not. Empty levels are passed over, and without a
// current index there is nothing to compare.
bool PrintJob::groupFieldsDifferFromIndex() const {
  if (db.currentIndex < 1 || db.currentIndex > db.indexCount()) return false;
  const IndexDef& index = db.index(db.currentIndex);
  for (int level = 0; level < kGroupLevels; ++level) {
    const uint8_t group = layout.reportOptions.groupFields[static_cast<size_t>(level)];
    if (group != 0 && group != index.keyFields[static_cast<size_t>(level)]) return true;
  }
  return false;
}

JobResult PrintJob::run(PrinterDevice& target) {
  // A layout that came with the request is used as it is; otherwise it is read now, before the
  // device is opened.
  if ((kind == PrintKind::Labels || kind == PrintKind::Report) && !request.layout) {
    const LayoutKind layoutKind = kind == PrintKind::Labels ? LayoutKind::Label : LayoutKind::Report;
    if (!readLayoutForPrinting(ws, db.databaseNumber, request.name, layoutKind, layout)) {
      prompter.message(kUnableToOpenLayout, "", PromptIcon::Information);
      return JobResult::Cancelled;
    }
  }
  std::unique_ptr<LineGenerator> generator = generatorOf(kind);
  return run(target, *generator);
}

JobResult PrintJob::run(PrinterDevice& target, LineGenerator& generator) {
  // Asked before the device is opened, so declining leaves nothing to close.
  if (kind == PrintKind::Report && groupFieldsDifferFromIndex() &&
      !prompter.ask(kGroupFieldsWarning, "Warning!", PromptIcon::Warning, false))
    return JobResult::Cancelled;

  const PageSetup setup = pageSetup(target);
  if (!target.open(request.name, setup)) {
    prompter.message(kInvalidPrinterMessage, kErrorCaption, PromptIcon::Information);
    return JobResult::Cancelled;
  }
  // Must come before startCopy, which may already move the current record.
  const BrowsingKept kept(db);
  device = &target;
  // Read back from the opened device, so the buffer matches the page in use there.
  width = std::clamp(target.setup().width, 1, kMaxPrintWidth);
  const int copies =
      request.destination == PrintDestination::Printer ? std::clamp(request.copies, 1, kMaxCopies) : 1;
  const int topLine = target.setup().topMargin;
  copyNumber = 1;
  pageNumber = 0;
  recordsPrinted = 0;
  done = 0;
  newPageRequested = finished = endPageRequested = restartPageNumbers = false;
  // Each copy begins with startCopy, and the first call comes before the steps are counted, as a
  // generator may prepare its rows in it.
  generator.startCopy(*this);
  const long total = std::max(1L, generator.stepsPerCopy(*this) * copies);
  host.setTotalSteps(total);

  JobResult result = JobResult::Completed;
  while (true) {
    if (cancelConfirmed()) {
      result = JobResult::Cancelled;
      break;
    }
    host.stepProgress(std::min(done, total));
    lineBuffer.assign(static_cast<size_t>(width), ' ');
    // Raised before the line is produced, so a title on the page's first line already shows the
    // right number. That is why the number is set to 0, not 1, wherever it starts again.
    if (target.currentLine() == topLine) ++pageNumber;
    if (!generator.produceLine(*this)) {
      result = JobResult::Cancelled;
      break;
    }
    // A generator may have changed the length of the buffer; the device is given lines of the full
    // width.
    lineBuffer.resize(static_cast<size_t>(width), ' ');
    if (!target.printLine(lineBuffer)) {
      result = JobResult::Failed;
      break;
    }
    // Handled only after the line is printed, since the request comes with a page's last line. If
    // that line filled the page, the device is already at the top and another page would come out
    // empty.
    if (endPageRequested) {
      endPageRequested = false;
      if (target.currentLine() != topLine && !target.newPage()) {
        result = JobResult::Failed;
        break;
      }
      if (restartPageNumbers) pageNumber = 0;
      restartPageNumbers = false;
    }
    if (finished && copyNumber < copies) {
      // The next copy starts on a page of its own, from the first record.
      if (target.currentLine() != topLine && !target.newPage()) {
        result = JobResult::Failed;
        break;
      }
      finished = false;
      pageNumber = 0;
      ++copyNumber;
      generator.startCopy(*this);
      host.setDetail(std::to_string(copyNumber) + " of " + std::to_string(copies));
      continue;
    }
    if (finished) {
      target.runCompleted();
      host.stepProgress(total);
      break;
    }
  }
  // Every opened device is closed here. A failing close turns only a completed run into a failed
  // one, so a cancelled run stays cancelled.
  if (!target.close() && result == JobResult::Completed) result = JobResult::Failed;
  device = nullptr;
  // Design, summary and form do not count records, so they end without this message.
  if (result == JobResult::Completed &&
      (kind == PrintKind::Labels || kind == PrintKind::Report || kind == PrintKind::Table))
    prompter.message(summaryCount(static_cast<int32_t>(recordsPrinted)) + kRecordsPrintedMessage,
                     kPrintingCaption, PromptIcon::Information);
  return result;
}

// Conditions start out marked for layouts only, and not for the screen or when a filter is already
// on.
PrintOptionsModel::PrintOptionsModel(std::string printName, bool databaseFiltered, PrintDestination initial)
    : name(std::move(printName)), filterActive(databaseFiltered), destination(initial) {
  conditionsMarked =
      name.find('.') != std::string::npos && !filterActive && destination != PrintDestination::Screen;
}

void PrintOptionsModel::chooseDestination(PrintDestination d) {
  destination = d;
  // More than one copy makes sense only on the printer; going back to it starts from 1 again.
  if (d != PrintDestination::Printer) copies = 1;
}

int PrintOptionsModel::correctedCopies(std::string_view text) {
  // Halves go to the even number in the usual rounding mode, so "2.5" gives 2. The limits are
  // tested before the conversion to int, which is undefined for values int cannot hold: 300 gives
  // 255, and 0 or less gives 1.
  const long double n = std::nearbyint(textToNumber(text));
  if (n <= 0) return 1;
  if (n >= kMaxCopies + 1) return kMaxCopies;
  return static_cast<int>(n);
}

// Conditions can be chosen for layouts and the table; an active filter takes the choice away.
bool PrintOptionsModel::conditionsEnabled() const {
  return (name.find('.') != std::string::npos || name.find("Table") != std::string::npos) && !filterActive;
}

PrintRequest PrintOptionsModel::request() const {
  PrintRequest r;
  r.name = name;
  r.destination = destination;
  r.copies = destination == PrintDestination::Printer ? std::clamp(copies, 1, kMaxCopies) : 1;
  // A mark left on a disabled box does not count, while an active filter turns conditions on
  // whatever the mark. The layout and the listing options are not filled in here.
  r.useConditions = (conditionsMarked && conditionsEnabled()) || filterActive;
  return r;
}

}  // namespace qb
