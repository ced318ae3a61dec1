#include "core/layout/ReportGenerator.h"

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/IndexKey.h"
#include "core/database/Links.h"
#include "core/database/Workspace.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/formulas/FormulaText.h"
#include "core/values/FieldFormats.h"
#include "core/values/Picture.h"
#include "core/values/ValueFormat.h"

namespace qb {

namespace {

bool isFootLine(int type) { return type >= kGroup4Foot && type <= kReportFoot; }
bool isLinkedLevel(int type) { return type >= kFirstLinkedLine && type <= kLastLinkedLine; }
// Lines that print once per record of a level: the Record and Sub-Record lines (the own
// Database's records) and the lines of a linked level.
bool isRecordBand(int type) { return type == kRecordLine || type == kSubRecordLine || isLinkedLevel(type); }
// The level whose records a record band prints: 14 for the own Database, the ref for a linked one.
int levelOf(int type) { return isLinkedLevel(type) ? type : kOwnDatabaseRef; }

std::size_t at(int n) { return static_cast<std::size_t>(n); }

Database* refDatabase(PrintJob& job, int ref) {
  if (ref == kOwnDatabaseRef) return &job.db;
  const int slot = job.layout.refs.database(ref);
  return slot >= 1 && slot <= Workspace::kMaxOpen ? job.ws.database(slot) : nullptr;
}

int32_t refLinkedRecord(PrintJob& job, int ref) {
  Database* d = refDatabase(job, ref);
  return d ? linkedRecord(job.ws, d->databaseNumber) : 0;
}

void clearCurrentValues(Database& d) {
  for (int f = 1; f <= d.fieldCount(); ++f) d.currentValues[at(f - 1)] = emptyValue(d.field(f));
}

// Follows the links of the own Database from the walk's record. Link following starts from the
// Database's current record, which is the window's; the walk's record stands in for it meanwhile.
void followOwnLinks(PrintJob& job) {
  const int32_t browsing = job.db.currentRecord;
  job.db.currentRecord = job.currentRecord;
  followLinks(job.ws, job.db.databaseNumber, false);
  job.db.currentRecord = browsing;
}

// Follows the links of linked Database `d` afresh. The Databases below it were reached already
// for its previous record, and link following passes over what it has reached: they are
// released first, so they move to the records matching d's new record.
void followLinksBelow(Workspace& ws, int d, int own) {
  LinkState& state = ws.linkState;
  DatabaseSet below;
  below.set(at(d));
  for (bool grew = true; grew;) {
    grew = false;
    for (int n = 1; n <= Workspace::kMaxOpen; ++n) {
      const int parent = state.linkParent[at(n)];
      if (n == own || below.test(at(n)) || !state.reached.test(at(n)) || parent < 0 ||
          parent > Workspace::kMaxOpen)
        continue;
      if (below.test(at(parent))) {
        below.set(at(n));
        grew = true;
      }
    }
  }
  below.reset(at(d));
  state.reached &= ~below;
  followLinks(ws, d, false);
}

// The picture of an item's value, as a field of its type, format and width would have it.
std::string itemPicture(const LayoutItem& item, FieldType type) {
  return buildPicture(formatText(type, item.format - 1, item.decimals), type, item.valueWidth);
}

}  // namespace

long ReportGenerator::stepsPerCopy(PrintJob& job) { return job.db.dataFile.liveRecordCount(); }

int ReportGenerator::typeOf(const PrintJob& job, int line) const {
  return line >= 1 && line <= job.layout.lineCount ? job.layout.lineType(line) : 0;
}

void ReportGenerator::startCopy(PrintJob& job) {
  m_firstLine.fill(0);
  m_pageFootCount = 0;
  int pageHeadCount = 0;
  for (int n = 1; n <= kLayoutLines; ++n) {
    const int type = typeOf(job, n);
    if (type >= 1 && type < kLineTypes && m_firstLine[at(type)] == 0) m_firstLine[at(type)] = n;
    if (type == kPageFoot) ++m_pageFootCount;
    if (type == kPageHead) ++pageHeadCount;
  }
  // A page with no room between its head and its foot would never get to the report's other
  // lines: such a report prints its head and foot lines once, where they stand.
  m_pageBands = !job.device || job.device->setup().linesPerPage > pageHeadCount + m_pageFootCount;
  m_sums.fill({});
  m_shown.fill(std::nullopt);
  m_cancelled = false;

  for (int ref = kOwnDatabaseRef; ref <= kLastDatabaseRef; ++ref)
    if (Database* d = refDatabase(job, ref)) {
      d->editValues.resize(at(d->fieldCount()));
      for (int f = 1; f <= d->fieldCount(); ++f)
        d->editValues[at(f - 1)] = std::string(d->field(f).width, ' ');
    }

  job.recordsPrinted = 0;
  job.startWalk();
  job.ws.linkState.linkedRecord.fill(0);
  takeRecord(job);
  if (job.currentRecord != 0) accumulate(job, kOwnDatabaseRef);

  m_line = 1;
  m_band = typeOf(job, 1);
  const bool recordBandOrBelow = m_band == kNoLineType || m_band >= kRecordLine;
  if (job.currentRecord != 0 && recordBandOrBelow && m_band != kRecordLine) {
    // No line before the Record band: the records are walked before the first line prints.
    m_band = kRecordLine;
    m_line = 0;
    m_cancelled = !moveOn(job);
  } else if (job.currentRecord == 0 && recordBandOrBelow && !isFootLine(m_band)) {
    // Nothing to print on a Record, Sub-Record or linked line: on to the foots.
    m_band = kSubRecordLine;
    m_line = 0;
    m_cancelled = !changeBand(job);
  }
}

bool ReportGenerator::produceLine(PrintJob& job) {
  if (m_cancelled) return false;
  if (job.device && job.device->currentLine() == pageTop(job)) m_shown.fill(std::nullopt);
  const int line = chooseLine(job);
  if (line != 0) printLine(job, line);
  if (line == m_line && !moveOn(job)) return false;
  const int pageLine = job.device ? job.device->currentLine() : 0;
  const int end = job.device ? job.device->lastLine() : 0;
  job.finished = !(m_line <= kLayoutLines && typeOf(job, m_line) != kNoLineType) && pageLine > end - 2;
  return true;
}

int ReportGenerator::pageTop(const PrintJob& job) const {
  return job.device ? job.device->lastLine() - job.device->setup().linesPerPage : 0;
}

int ReportGenerator::chooseLine(const PrintJob& job) const {
  const int type = typeOf(job, m_line);
  if (type == kReportHead || type == kPageHead) return m_line;
  if (job.device && m_pageBands) {
    const int pageLine = job.device->currentLine();
    const int end = job.device->lastLine();
    const int headLine = m_firstLine[kPageHead] + (pageLine - pageTop(job));
    if (m_firstLine[kPageHead] != 0 && typeOf(job, headLine) == kPageHead) return headLine;
    if (m_firstLine[kPageFoot] != 0 && m_pageFootCount >= end - pageLine)
      return m_firstLine[kPageFoot] + m_pageFootCount - (end - pageLine);
  }
  return type != kNoLineType ? m_line : 0;
}

void ReportGenerator::printLine(PrintJob& job, int line) {
  const int type = typeOf(job, line);
  const bool foot = isFootLine(type);
  const bool bandLine = line == m_line;
  job.newPageRequested = false;
  PrintJob::PlaceHooks hooks;
  hooks.shouldPrint = [&](int slot) { return shouldPrint(job, slot, type); };
  hooks.printed = [&](int slot, const std::string&) { printed(job, slot, type, bandLine && !foot); };
  job.placeLine(line, 0, foot, m_sums.data(), hooks);
  if (job.newPageRequested) {
    // The rest of the page stays empty down to its foot, which follows at once.
    job.lineBuffer.assign(at(job.width), ' ');
    if (job.device) {
      const int target = job.device->lastLine() - m_pageFootCount - 1;
      if (target > job.device->currentLine()) job.device->jumpToLine(target);
    }
  }
}

bool ReportGenerator::moveOn(PrintJob& job) {
  do {
    ++m_line;
    if ((m_line > kLayoutLines || typeOf(job, m_line) != m_band) && !changeBand(job)) return false;
  } while (job.currentRecord != 0 && m_line == 0);
  return true;
}

bool ReportGenerator::changeBand(PrintJob& job) {
  do {
    if (!takeTransition(job)) return false;
    enterBand(job);
  } while (m_line == 0 && m_band != kRecordLine);
  return true;
}

// Foots print from the innermost level out to the level whose group changed, heads from there
// in again; a band with no lines is passed through.
bool ReportGenerator::takeTransition(PrintJob& job) {
  const auto record = [&] { return job.currentRecord != 0; };
  const auto headOrFoot = [&](int deepestGroup, int foot, int head) {
    if (!record() || groupChanged(job, deepestGroup)) return foot;
    accumulate(job, kOwnDatabaseRef);
    return head;
  };
  switch (m_band) {
    case kReportHead:
    case kPageHead:
    case kGroup1Head:
    case kGroup2Head:
    case kGroup3Head:
      m_band += 1;
      break;
    case kGroup4Head:
      // A group's records start: its first record shows every value marked to print only when
      // changed.
      m_shown.fill(std::nullopt);
      m_band = record() ? kRecordLine : kSubRecordLine;
      break;
    case kRecordLine:
      m_band = kSubRecordLine;
      for (int ref = kFirstLinkedLine; ref <= kLastLinkedLine; ++ref)
        if (refLinkedRecord(job, ref) > 0) {
          m_band = ref;
          break;
        }
      break;
    case kSubRecordLine:
      if (record() && !nextRecord(job)) return false;
      m_band = headOrFoot(4, kGroup4Foot, kRecordLine);
      break;
    case kGroup4Foot:
      m_band = headOrFoot(3, kGroup3Foot, kGroup4Head);
      break;
    case kGroup3Foot:
      m_band = headOrFoot(2, kGroup2Foot, kGroup3Head);
      break;
    case kGroup2Foot:
      m_band = headOrFoot(1, kGroup1Foot, kGroup2Head);
      break;
    case kGroup1Foot:
      m_band = record() ? headOrFoot(0, kReportFoot, kGroup1Head) : kReportFoot;
      break;
    case kPageFoot:
      m_band = kReportFoot;
      break;
    default:
      m_band = isLinkedLevel(m_band) ? linkedLevelTransition(job, m_band) : kNoLineType;
      break;
  }
  return true;
}

// The band after linked level `level`: the same level again for the next record of its
// Database that belongs to its parent's record, a deeper level that has a record, or, once the
// level runs out, the level it was reached from (Sub-Record for the first).
int ReportGenerator::linkedLevelTransition(PrintJob& job, int level) {
  int next = level == kFirstLinkedLine ? kSubRecordLine : level - 1;
  for (int deeper = level + 1; deeper <= kLastLinkedLine; ++deeper)
    if (refLinkedRecord(job, deeper) > 0) {
      next = deeper;
      break;
    }
  Database* d = refDatabase(job, level);
  if (!d) return next;
  const bool returning = next == kSubRecordLine || next == level - 1;
  const Database* nextDatabase = isLinkedLevel(next) ? refDatabase(job, next) : nullptr;
  const bool notItsParent =
      nextDatabase && job.ws.linkState.linkParent[at(nextDatabase->databaseNumber)] != d->databaseNumber;
  // A level that ran out (a negative linked record) has nothing left to step from.
  if ((returning || notItsParent) && linkedRecord(job.ws, d->databaseNumber) > 0 &&
      advanceLinkedLevel(job, level))
    return level;
  return next;
}

bool ReportGenerator::advanceLinkedLevel(PrintJob& job, int level) {
  Workspace& ws = job.ws;
  Database& d = *refDatabase(job, level);
  const int n = d.databaseNumber;
  int32_t& linked = ws.linkState.linkedRecord[at(n)];
  const int parentNumber = ws.linkState.linkParent[at(n)];
  const int via = ws.linkState.linkVia[at(n)];
  Database* parent =
      parentNumber >= 1 && parentNumber <= Workspace::kMaxOpen ? ws.database(parentNumber) : nullptr;
  if (!parent || via < 1 || via > static_cast<int>(parent->links.size())) {
    linked = -1;
    return false;
  }
  const LinkDef& link = parent->links[at(via - 1)];
  if (link.slaveIndex < 1 || link.slaveIndex > d.indexCount() || !d.indexFiles[at(link.slaveIndex - 1)] ||
      link.slaveField < 1 || link.slaveField > d.fieldCount() || link.masterField < 1 ||
      link.masterField > parent->fieldCount()) {
    linked = -1;
    return false;
  }
  IndexFile& index = d.indexFile(link.slaveIndex);
  const std::string key = buildKey(d, d.currentValues, linked, link.slaveIndex);
  int32_t record = 0;
  std::string nextKey;
  if (!index.locateExact(key, record) || !index.stepForward(record, nextKey) || !loadRecord(d, record)) {
    linked = -1;
    return false;
  }
  std::string master = parent->currentValues[at(link.masterField - 1)];
  master.resize(d.field(link.slaveField).width, ' ');
  if (formulatext::upper(d.currentValues[at(link.slaveField - 1)]) != formulatext::upper(master)) {
    linked = -1;
    clearCurrentValues(d);
    return false;
  }
  linked = record;
  followLinksBelow(ws, n, job.db.databaseNumber);
  accumulate(job, level);
  return true;
}

void ReportGenerator::enterBand(PrintJob& job) {
  if (m_band == kNoLineType) {
    m_line = kPastTheEnd;
    return;
  }
  m_line = m_firstLine[at(m_band)];
  // A Sub-Record or linked level that a deeper level has just run out under does not print
  // again: it steps on instead. Without a record none of them prints.
  if (m_band == kSubRecordLine && (job.currentRecord == 0 || refLinkedRecord(job, kFirstLinkedLine) < 0))
    m_line = 0;
  if (isLinkedLevel(m_band) && m_band < kLastLinkedLine && refLinkedRecord(job, m_band + 1) < 0) m_line = 0;
}

bool ReportGenerator::nextRecord(PrintJob& job) {
  if (!job.advanceWalk()) return false;
  job.ws.linkState.linkedRecord.fill(0);
  takeRecord(job);
  return true;
}

void ReportGenerator::takeRecord(PrintJob& job) {
  job.ws.linkState.linkedRecord[at(job.db.databaseNumber)] = job.currentRecord;
  if (job.currentRecord == 0) return;
  loadRecord(job.db, job.currentRecord);
  ++job.recordsPrinted;
  followOwnLinks(job);
}

// Whether a group field of levels 1..deepestGroup holds, in the record just read, another value
// than the last record accumulated had.
bool ReportGenerator::groupChanged(PrintJob& job, int deepestGroup) const {
  const Database& db = job.db;
  for (int level = deepestGroup; level >= 1; --level) {
    const int f = job.layout.reportOptions.groupFields[at(level - 1)];
    if (f < 1 || f > db.fieldCount() || at(f) > db.editValues.size()) continue;
    if (db.editValues[at(f - 1)] != db.currentValues[at(f - 1)]) return true;
  }
  return false;
}

void ReportGenerator::accumulate(PrintJob& job, int level) {
  for (int ref = level; ref <= kLastDatabaseRef; ++ref)
    if (Database* d = refDatabase(job, ref)) d->editValues = d->currentValues;

  for (int slot = 1; slot <= kLayoutItems; ++slot) {
    const LayoutItem& item = job.layout.item(slot);
    if (!isSummaryItem(item.code)) continue;
    const bool calculated = item.summaryField == kCalculatedValue;
    if (!((calculated && level == kOwnDatabaseRef) || item.summaryRef >= level)) continue;
    long double value = 0;
    if (calculated) {
      const FieldType type = itemFieldType(item.type).value_or(FieldType::Numeric);
      evaluateFormula(item.formula, type, itemPicture(item, type), item.valueWidth, value, false, job.db);
    } else {
      Database* d = refDatabase(job, item.summaryRef);
      if (!d || item.summaryField < 1 || item.summaryField > d->fieldCount()) continue;
      // A linked Database without a record for this one adds nothing (no empty value).
      if (item.summaryRef != kOwnDatabaseRef && linkedRecord(job.ws, d->databaseNumber) <= 0) continue;
      const int f = item.summaryField;
      value = parseValue(d->currentValues[at(f - 1)], d->field(f).type, d->pictures[at(f - 1)]);
    }
    SummaryAccumulator& sum = m_sums[at(slot - 1)];
    if (item.code == kMinimumItem)
      sum.total = sum.count == 0 || value < sum.total ? value : sum.total;
    else if (item.code == kMaximumItem)
      sum.total = sum.count == 0 || value > sum.total ? value : sum.total;
    else
      sum.total += value;
    ++sum.count;
  }

  // A record of this level starts again what the levels below it show only when changed.
  for (int slot = 1; slot <= kLayoutItems; ++slot) {
    const int type = typeOf(job, job.layout.item(slot).line);
    if (isRecordBand(type) && levelOf(type) > level) m_shown[at(slot - 1)].reset();
  }
}

// "Print Only when Changed" compares a field item's value with the value that same item printed
// last. That memory starts empty at the top of every page and at the start of every group, and
// for the lines of a linked level whenever the level above it moves to its next record: the
// first line of each of those shows every value, later lines only values that changed.
bool ReportGenerator::shouldPrint(PrintJob& job, int slot, int lineType) const {
  const LayoutItem& item = job.layout.item(slot);
  if (!item.onlyWhenChanged || item.code < 1 || item.code > kMaxFieldNumber || !isRecordBand(lineType))
    return true;
  Database* d = refDatabase(job, item.databaseRef);
  if (!d || item.code > d->fieldCount()) return true;
  const std::optional<std::string>& shown = m_shown[at(slot - 1)];
  return !shown || *shown != d->currentValues[at(item.code - 1)];
}

void ReportGenerator::printed(PrintJob& job, int slot, int lineType, bool keepLastPrinted) {
  const LayoutItem& item = job.layout.item(slot);
  if (isSummaryItem(item.code)) {
    if (!item.cumulative) m_sums[at(slot - 1)] = {};
    return;
  }
  if (item.code < 1 || item.code > kMaxFieldNumber) return;
  Database* d = refDatabase(job, item.databaseRef);
  if (!d || item.code > d->fieldCount()) return;
  const std::string& value = d->currentValues[at(item.code - 1)];
  // Only a line of the band in progress speaks for the last record printed: a page head or
  // foot printed between reading a record and the foots of the group it ends must leave the
  // ended group's values for those foots.
  if (keepLastPrinted && at(item.code) <= d->editValues.size()) d->editValues[at(item.code - 1)] = value;
  if (isRecordBand(lineType)) m_shown[at(slot - 1)] = value;
}

std::unique_ptr<LineGenerator> makeReportGenerator() { return std::make_unique<ReportGenerator>(); }

}  // namespace qb
