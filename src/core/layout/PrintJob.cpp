#include "core/layout/PrintJob.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Workspace.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/formulas/FormulaText.h"
#include "core/host/Prompter.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/values/DateText.h"
#include "core/values/FieldFormats.h"
#include "core/values/Picture.h"
#include "core/values/TimeText.h"
#include "core/values/ValueFormat.h"

namespace qb {

namespace {

constexpr size_t kTitleLength = 80;
constexpr int kStoredDateWidth = 10;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

std::string withoutTrailingBlanks(std::string text) {
  const size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

// How an item shows its values: its type, and the picture of its format at its value width.
struct ItemShape {
  FieldType type = FieldType::Character;
  std::string picture;
  int width = 0;
  char dateLetter = 'A';
};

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
  if (shape.type == FieldType::Date)
    return shownDate(formatValue(x, FieldType::Date, "", kStoredDateWidth), shape, usDates);
  if (shape.type == FieldType::Character || shape.type == FieldType::Extended) return fitted({}, shape.width);
  return formatValue(x, shape.type, shape.picture, shape.width);
}

}  // namespace

PrintKind printKindFromName(std::string_view name) {
  if (name.find('.') != std::string_view::npos) {
    // The extension of the file name, not the first "." of the path: a folder may hold one.
    const size_t slash = name.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    std::string extension(dot == std::string_view::npos ? std::string_view{} : file.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(), lowerAscii);
    return extension == "lbl" ? PrintKind::Labels : PrintKind::Report;
  }
  if (name == "Design") return PrintKind::Design;
  if (name == "Summary") return PrintKind::Summary;
  if (name == "Table") return PrintKind::Table;
  return PrintKind::Form;
}

std::string printTitle(std::string_view name) {
  std::string title = "Printing:  ";
  title += name;
  if (title.size() > kTitleLength) title.resize(kTitleLength);
  return title;
}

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

bool PrintJob::cancelConfirmed() {
  if (!host.cancelRequested()) return false;
  return prompter.ask(kCancelPrintingQuestion, kPrintingCaption, PromptIcon::Question, false);
}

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
  bool step = stepFirstRecord;
  while (currentRecord != 0) {
    if (step) {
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
  if (cancelConfirmed()) return false;
  stepWalk(true);
  return true;
}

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
    if (source == 0) {
      text = fitted({}, shape.width);
    } else {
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
        const LocalDateTime t = now.now();
        const long double seconds = t.hour * 3600.0L + t.minute * 60.0L + t.second;
        text = valueText(seconds / 86400.0L, shape, usDates);
        break;
      }
      case kPageNumberItem:
        text = valueText(pageNumber, shape, usDates);
        break;
      case kNewPageItem:
        newPageRequested = true;
        break;
      case kCountItem:
        text = valueText(figures.count, shape, usDates);
        break;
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

void PrintJob::placeLine(int line, int position, bool inFoot, const SummaryAccumulator* summaries,
                         const PlaceHooks& hooks) {
  if (line < 1 || line > kLayoutLines) return;
  const auto put = [&](std::string_view text, int at) {
    const int end = std::min<int>(static_cast<int>(lineBuffer.size()), width);
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      const int to = at + i;
      if (to >= end) break;
      if (to >= 0) lineBuffer[static_cast<size_t>(to)] = text[static_cast<size_t>(i)];
    }
  };
  put(layout.line(line), position);
  int shift = 0;
  for (int slot = 1; slot <= kLayoutItems; ++slot) {
    const LayoutItem& item = layout.item(slot);
    if (item.code == kFreeItem || item.line != line) continue;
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

}  // namespace qb
