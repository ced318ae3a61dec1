#include "core/database/Reindex.h"

#include "core/database/Database.h"
#include "core/database/Workspace.h"
#include "core/database/IndexKey.h"
#include "core/storage/FileLayoutCheck.h"

namespace qb {

JobResult reindex(Database& db, int first, int last, JobHost& host) {
  Prompter& prompter = db.workspace->prompter();
  // A data file far longer than what was ever written into it would take hours to read through
  // and fill the indexes with empty records; the indexes are left as they are.
  if (!checkFileSize(db.filePath(db.name, ".dta"), db.recordSize, "record", false).walkable) {
    prompter.message(kReindexUnsuccessful, kErrorCaption, PromptIcon::Information);
    return JobResult::Cancelled;
  }
  const int32_t records = db.dataFile.recordCount();
  host.setTotalSteps(static_cast<long>(last - first + 1) * std::max<int32_t>(records - 1, 0));
  long done = 0;
  for (int i = first; i <= last && i <= db.indexCount(); ++i) {
    if (last > first) host.setDetail("Index: " + db.index(i).name);
    IndexFile& file = db.indexFile(i);
    const std::string path = file.path();
    file.eraseIndexFile();
    if (!file.createIndexFile(path, db.keyLengths[static_cast<size_t>(i - 1)])) {
      prompter.message(kReindexUnsuccessful, kErrorCaption, PromptIcon::Information);
      return JobResult::Cancelled;
    }
    for (int32_t r = 1; r < records; ++r) {
      host.stepProgress(++done);
      if (host.cancelRequested() &&
          prompter.ask(kReindexCancelQuestion, "Warning!", PromptIcon::Warning, false))
        return JobResult::Cancelled;
      loadRecord(db, r);
      const unsigned char* image = db.workspace->recordBuffer();
      if (image[0] == 0 && image[1] == 0 && image[2] == 0 && image[3] == 0)
        file.insertEntry(r, buildKey(db, db.currentValues, r, i));
    }
  }
  return JobResult::Completed;
}

}  // namespace qb
