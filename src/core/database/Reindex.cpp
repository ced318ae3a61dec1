#include "core/database/Reindex.h"

#include "core/database/Database.h"
#include "core/database/IndexKey.h"
#include "core/database/Workspace.h"
#include "core/storage/FileLayoutCheck.h"

namespace qb {

namespace {

JobResult unsuccessful(Prompter& prompter) {
  prompter.message(kReindexUnsuccessful, kErrorCaption, PromptIcon::Information);
  return JobResult::Cancelled;
}

}  // namespace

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
  const bool neededBefore = db.indexesNeedRebuild;
  for (int i = first; i <= last && i <= db.indexCount(); ++i) {
    if (last > first) host.setDetail("Index: " + db.index(i).name);
    IndexFile& file = db.indexFile(i);
    const std::string path = file.path();
    file.eraseIndexFile();
    db.indexesNeedRebuild = true;
    if (!file.createIndexFile(path, db.keyLengths[static_cast<size_t>(i - 1)])) return unsuccessful(prompter);
    for (int32_t r = 1; r < records; ++r) {
      host.stepProgress(++done);
      if (host.cancelRequested() &&
          prompter.ask(kReindexCancelQuestion, "Warning!", PromptIcon::Warning, false))
        return JobResult::Cancelled;
      if (!loadRecord(db, r)) return unsuccessful(prompter);
      const unsigned char* image = db.workspace->recordBuffer();
      if (image[0] == 0 && image[1] == 0 && image[2] == 0 && image[3] == 0)
        file.insertEntry(r, buildKey(db, db.currentValues, r, i));
    }
    if (!file.flush() || file.damaged()) return unsuccessful(prompter);
  }
  // Every index of the Database is whole again only when all were rebuilt.
  db.indexesNeedRebuild = (first <= 1 && last >= db.indexCount()) ? false : neededBefore;
  return JobResult::Completed;
}

}  // namespace qb
