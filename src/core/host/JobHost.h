#pragma once

#include <string>

namespace qb {

// What runs a long job (reindex, redesign, remove, update, summary, transfer, printing) offers
// the job: progress, a detail line, and the person's wish to stop. The job polls
// `cancelRequested` between steps; on true it asks its own question through the Prompter and
// either stops or carries on. The job runs in the host's thread: the host keeps its window
// alive (painting, elapsed time, the Cancel button) only inside these calls, so a job makes
// one of them at least once per step.
class JobHost {
 public:
  virtual ~JobHost() = default;

  // Sets the number of steps the job expects; progress is shown against it.
  virtual void setTotalSteps(long total) = 0;
  // Reports that `done` steps of the total are complete (a count, not an increment).
  virtual void stepProgress(long done) = 0;
  // Sets the line of detail under the title: a label ending in ": " and its text ("Index: Cards");
  // the progress dialog shows the label on the left and the text beside it.
  virtual void setDetail(const std::string& text) = 0;
  // Lets the host handle pending input; true when the person asked to cancel since the last call.
  virtual bool cancelRequested() = 0;
};

// The result of a job: it ran to its end, it was cancelled or could not start, or it stopped
// because a write did not reach the disk (what was written before stays).
enum class JobResult { Completed = 1, Cancelled = 2, Failed = 3 };

}  // namespace qb
