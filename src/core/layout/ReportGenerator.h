#pragma once

// The banded report: one output line per call, over the active Database's records in index
// order. A report layout's lines carry line types (Layout.h) that make its bands: Report Head,
// Page Head, the heads of four group levels, Record, the sub-record lines of each linked
// Database, Sub-Record, the group foots, Page Foot and Report Foot. The generator walks those
// bands as a state machine: it prints the lines of the band it is in, then takes the band
// transition, reading the next record where a band ends the current one. Group levels end when
// their group field's value in the record just read differs from the value the last record
// had; foot lines show the last record of the ended group, and summaries cover the records
// accumulated since they last printed (or everything, when cumulative).
//
// Page Head lines stand at the top of every page and Page Foot lines fill the bottom of every
// page; the generator reads and moves the printer device's page line for that, so the device
// must be open while it runs (PrintJob::run opens it).

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/layout/Layout.h"
#include "core/layout/PrintJob.h"

namespace qb {

class ReportGenerator : public LineGenerator {
 public:
  long stepsPerCopy(PrintJob& job) override;
  void startCopy(PrintJob& job) override;
  bool produceLine(PrintJob& job) override;

 private:
  static constexpr int kLineTypes = kLastLinkedLine + 1;
  static constexpr int kPastTheEnd = kLayoutLines + 1;

  int typeOf(const PrintJob& job, int line) const;
  int pageTop(const PrintJob& job) const;
  int chooseLine(const PrintJob& job) const;
  void printLine(PrintJob& job, int line);
  bool moveOn(PrintJob& job);
  bool changeBand(PrintJob& job);
  bool takeTransition(PrintJob& job);
  int linkedLevelTransition(PrintJob& job, int level);
  bool advanceLinkedLevel(PrintJob& job, int level);
  void enterBand(PrintJob& job);
  bool nextRecord(PrintJob& job);
  void takeRecord(PrintJob& job);
  bool groupChanged(PrintJob& job, int deepestLevel) const;
  void accumulate(PrintJob& job, int level);
  bool shouldPrint(PrintJob& job, int slot, int lineType) const;
  void printed(PrintJob& job, int slot, int lineType, bool keepLastPrinted);

  int m_band = 0;  // the line type whose lines are produced; 0 once the report is finished
  int m_line = 0;  // the layout line to produce next; 0 none for this band, kPastTheEnd done
  std::array<int, kLineTypes> m_firstLine{};
  int m_pageFootCount = 0;
  bool m_pageBands = true;   // the page holds more than its head and foot lines
  bool m_cancelled = false;  // the walk was cancelled while the copy was set up
  std::array<SummaryAccumulator, kLayoutItems> m_sums{};
  // For "Print Only when Changed": the field value each item printed last, per slot.
  std::array<std::optional<std::string>, kLayoutItems> m_shown;
};

}  // namespace qb
