// Labels: rows of labels side by side, one record per label, each label the lines of the label
// layout filled from its record.

#include <algorithm>
#include <array>

#include "core/database/Database.h"
#include "core/database/Links.h"
#include "core/database/Workspace.h"
#include "core/layout/PrintJob.h"

namespace qb {

namespace {

constexpr int kMaxAcross = 9;

// Blank after trimming: nothing but blanks, tabs, line ends and zero bytes.
bool isBlankText(std::string_view text) {
  return text.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string_view::npos;
}

class LabelGenerator : public LineGenerator {
 public:
  long stepsPerCopy(PrintJob& job) override { return job.db.dataFile.liveRecordCount(); }

  void startCopy(PrintJob& job) override {
    job.recordsPrinted = 0;
    m_rowLine = 1;
    job.startWalk();
  }

  bool produceLine(PrintJob& job) override {
    const LabelOptions& o = job.layout.labelOptions;
    const int across = std::clamp<int>(o.labelsAcross, 1, kMaxAcross);
    const int height = o.labelHeight;
    if (m_rowLine == 1 && !fillRow(job, across)) return false;
    job.newPageRequested = false;
    for (int i = 0; i < across; ++i) printLabelLine(job, i, height);
    if (job.newPageRequested) {
      job.lineBuffer.assign(job.lineBuffer.size(), ' ');
      if (job.device) job.device->jumpToLine(job.device->lastLine() - 1);
    }
    ++m_rowLine;
    job.finished = m_rowLine > height && job.currentRecord == 0;
    if (m_rowLine > height + o.linesAfter) m_rowLine = 1;
    return true;
  }

 private:
  // Takes the next record for every label of the row (0 once the walk has none left).
  bool fillRow(PrintJob& job, int across) {
    for (int i = 0; i < across; ++i) {
      m_record[static_cast<size_t>(i)] = job.currentRecord;
      if (job.currentRecord != 0) ++job.recordsPrinted;
      if (job.currentRecord == job.lastRecord || job.currentRecord == 0)
        job.currentRecord = 0;
      else if (!job.advanceWalk())
        return false;
      m_line[static_cast<size_t>(i)] = 1;
    }
    return true;
  }

  bool lineHasItem(const Layout& layout, int line) const {
    return std::any_of(layout.items.begin(), layout.items.end(),
                       [&](const LayoutItem& item) { return item.code != kFreeItem && item.line == line; });
  }

  // Puts the next line of label `i` on the output line. With "skip lines with blank fields", a
  // line whose items all print blank (and whose own text is blank) gives way to the label's next
  // line; the label's freed lines at its bottom stay blank.
  void printLabelLine(PrintJob& job, int i, int height) {
    const int32_t record = m_record[static_cast<size_t>(i)];
    int& line = m_line[static_cast<size_t>(i)];
    if (record == 0) return;
    const LabelOptions& o = job.layout.labelOptions;
    const int x = (o.labelWidth + o.spacesAfter) * i;
    bool skip = false;
    do {
      if (line > height) return;
      loadRecord(job.db, record);
      followLinks(job.ws, job.db.databaseNumber, false);
      skip = o.skipBlankLines != 0 && line < height && lineHasItem(job.layout, line) &&
             isBlankText(job.layout.line(line));
      if (x < job.width) {
        PrintJob::PlaceHooks hooks;
        hooks.printed = [&](int, const std::string& text) {
          if (!isBlankText(text) || job.newPageRequested) skip = false;
        };
        job.placeLine(line, x, false, nullptr, hooks);
      }
      if (line <= height) ++line;
    } while (skip);
  }

  std::array<int32_t, kMaxAcross> m_record{};
  std::array<int, kMaxAcross> m_line{};
  int m_rowLine = 1;
};

}  // namespace

std::unique_ptr<LineGenerator> makeLabelGenerator() { return std::make_unique<LabelGenerator>(); }

}  // namespace qb
