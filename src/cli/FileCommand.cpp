/*
 * Manages whole Database files (delete, rename, copy) and the indexes inside one Database (rename,
 * delete). The file actions work on a path without opening a Database here, while the index
 * actions open one for writing and finish the session afterwards. The core functions ask their
 * questions through the session's prompter, so the answers must be queued before the call that
 * asks. Both commands check the action word and the number of arguments before creating a session.
 */
#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"
#include "core/database/IndexDesign.h"
#include "core/platform/FileNames.h"
#include "core/shell/FileManagement.h"

namespace qb::cli {

int runFile(const Args& args) {
  const std::vector<std::string>& given = args.positional;
  const std::string action = given.empty() ? std::string() : given[0];
  // The count includes the action word itself, so "rename PATH NEWNAME" wants 3; 0 marks an
  // unknown action.
  const size_t wanted = action == "delete" ? 2 : action == "rename" || action == "copy" ? 3 : 0;
  if (wanted == 0 || given.size() != wanted)
    return report(kRefused, "file: give delete PATH, rename PATH NEWNAME or copy PATH DEST");
  if (args.has("data") && action != "copy") return report(kRefused, "file: --data belongs to copy");
  Session session(args);
  const std::string& path = given[1];
  bool done = false;
  if (action == "delete") {
    // The questions are answered Yes: naming the file on the command line is the confirmation.
    session.prompter.answer(path, true);
    session.prompter.answer(deleteDatabaseQuestion(path), true);
    done = deleteFile(session.ws, path);
  } else if (action == "rename") {
    done = renameFileTo(session.ws, path, given[2]);
  } else {
    done = copyFileTo(session.ws, path, given[2], args.has("data"));
  }
  return done ? kSuccess : kRefused;
}

namespace {

// Index INDEX of the Database, by name (letter case ignored) or number; 0 when there is none.
int indexNamed(const Database& db, const std::string& name) {
  // The first match in number order wins: if index 1 is named "2", then "2" means index 1. A
  // number must be written plainly, since "02" is compared as text and does not equal "2".
  for (int n = 1; n <= db.indexCount(); ++n)
    if (equalsIgnoringCase(db.index(n).name, name) || std::to_string(n) == name) return n;
  return 0;
}

}  // namespace

int runIndex(const Args& args) {
  const std::vector<std::string>& given = args.positional;
  const std::string action = given.size() > 1 ? given[1] : std::string();
  if (!((action == "rename" && given.size() == 4) || (action == "delete" && given.size() == 3)))
    return report(kRefused, "index: give DB rename INDEX NEWNAME or DB delete INDEX");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(given[0], path, error)) return report(kRefused, "index: " + error);
  Session session(args);
  if (const int code = session.open(path, Access::Write); code != kSuccess) return code;
  Database& db = *session.db;
  // Closes the session before reporting, for refusals met once the Database is open.
  const auto refuse = [&](const std::string& why) {
    session.close();
    return report(kRefused, "index: " + path.shown + ": " + why);
  };
  const int n = indexNamed(db, given[2]);
  if (n == 0) return refuse("no index " + given[2]);
  // Links name their indexes by number.
  if (hasLinkInUse(db)) return refuse("the Database has links in use; indexes are not renamed or deleted");
  if (action == "rename") {
    const std::optional<std::string> name = toStored(given[3], session.raw);
    if (!name) return refuse("the new name holds a character the Database cannot store");
    // renameIndex asks for the new name itself, so the converted name is queued as the answer
    // first.
    session.prompter.answerInput(*name);
    if (!renameIndex(db, n)) {
      session.close();
      return kRefused;
    }
  } else {
    if (db.indexCount() < 2) return refuse("the only index of a Database is not deleted");
    session.prompter.answer(db.index(n).name, true);
    if (!deleteIndex(db, n)) {
      session.close();
      return kRefused;
    }
    // After the deletion the index that currentIndex now names is selected again, before the
    // session is finished.
    setIndex(db, db.currentIndex);
  }
  return session.finish("index", path);
}

}  // namespace qb::cli
