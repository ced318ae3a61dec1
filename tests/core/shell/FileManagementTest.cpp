/*
 * Deletes, renames and copies Database files in real temporary folders and checks what is left on
 * disk, what the person was told, and whether the result still opens. A small Database is built
 * and closed first, because the operations refuse one that is open here or held by another
 * Workspace. An operation then runs on a path, and its outcome is read from the folder's file
 * names or bytes, from the scripted prompter's recorded questions and messages, and often from
 * reopening the Database and walking its indexes. The last test swaps in a file system that fails
 * at a chosen write, to show that a broken copy cleans up after itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/database/DatabaseFixture.h"
#include "core/database/Restructure.h"
#include "core/shell/FileManagement.h"
#include "core/values/ValueText.h"
#include "support/FaultyFileSystem.h"
#include "support/FolderSnapshot.h"

namespace qb::test {
namespace {

namespace stdfs = std::filesystem;

// Names of subfolders are included as well as files. A set makes the comparison independent of the
// order in which the directory is iterated.
std::set<std::string> fileNames(const stdfs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A Database NAME (Name, City, Notes as long text) with the index NAME on Name and `byCity` on
// City, three records, closed again.
void makeCards(DatabaseFixture& f, const std::string& name, const std::string& byCity,
               const std::vector<LinkDef>& links = {}) {
  // Returns void because the ASSERT macros need that. A failed ASSERT leaves only this helper, and
  // the calling test carries on. Fields, indexes and links must be set before writeDesign, since
  // the later open reads the design back from disk.
  auto db = constructDatabase(f.ws, f.folder(), name, 0, 1);
  db->fields = {makeField("Name", FieldType::Character, "Genera", 12),
                makeField("City", FieldType::Character, "Genera", 10),
                makeField("Notes", FieldType::Extended, "Extend", 4)};
  db->indexes = {makeIndex(name, {{1, 'A'}}), makeIndex(byCity, {{2, 'A'}})};
  db->links = links;
  ASSERT_TRUE(writeDesign(*db));
  Database* open = f.open(name);
  ASSERT_NE(open, nullptr);
  // The entry order matches neither index, so a check on order shows that an index was really
  // used: by Name it is Adams, Jones, Smith; by City it is Bath, Leeds, York, thus Jones, Smith,
  // Adams.
  for (const auto& [who, city] : std::vector<std::pair<std::string, std::string>>{
           {"Smith", "Leeds"}, {"Adams", "York"}, {"Jones", "Bath"}})
    f.add(*open, {who, city});
  // Without this close, later deletes and renames would be refused as acting on an open Database.
  ASSERT_TRUE(closeDatabase(f.ws, open->databaseNumber));
}

// A link to Cards in use.
LinkDef linkToCards() {
  // Numbers count from 1: field 1 is Name in both Databases, and index 1 is the one makeCards
  // builds on Name.
  LinkDef link;
  link.kind = LinkDef::kLinkedIsSlave;
  link.slaveIndex = 1;
  link.slaveField = 1;
  link.masterField = 1;
  link.name = "Cards";
  return link;
}

// GoogleTest builds a new fixture object for each test, so each test starts with its own folder
// holding a closed Cards Database.
class FileManagementTest : public ::testing::Test {
 protected:
  DatabaseFixture fx;

  void SetUp() override { makeCards(fx, "Cards", "Bycity"); }

  std::string path(const std::string& name) const { return fx.dir.file(name); }

  // The names of the records in the order of the Database's current index.
  std::vector<std::string> namesInOrder(Database& db) {
    std::vector<std::string> names;
    // loadRecord replaces currentValues on each pass, so the trimmed name is copied into a string
    // of its own before the next record is loaded.
    for (const int32_t record : DatabaseFixture::order(db)) {
      loadRecord(db, record);
      names.push_back(std::string(valuetext::trimmed(db.currentValues[0])));
    }
    return names;
  }
};

// The complete set for Cards: file names are lower case whatever the case of the Database name,
// and each index has its own .ndx file.
const std::set<std::string> kCardsFiles = {"cards.dsn", "cards.dta", "cards.ext", "cards.ndx", "bycity.ndx"};

TEST_F(FileManagementTest, FileKindsFollowTheExtensionIgnoringCase) {
  EXPECT_EQ(fileKindOf("dir/CARDS.DSN"), FileKind::Database);
  EXPECT_EQ(fileKindOf("a.Lbl"), FileKind::Design);
  EXPECT_EQ(fileKindOf("a.rpt"), FileKind::Design);
  EXPECT_EQ(fileKindOf("a.CND"), FileKind::Design);
  EXPECT_EQ(fileKindOf("x/cards.NDX"), FileKind::Part);
  EXPECT_EQ(fileKindOf("cards.ext"), FileKind::Part);
  EXPECT_EQ(fileKindOf("cards.dta"), FileKind::Part);
  // A dot in a folder name does not count; only the last part of the path decides the kind.
  EXPECT_EQ(fileKindOf("dsn.dir/readme"), FileKind::Other);
}

// Every refusal shows its message and leaves every file as it was.
TEST_F(FileManagementTest, RefusalsChangeNothing) {
  makeCards(fx, "Linked", "Lcity", {linkToCards()});
  // Any question would be answered Yes, so a delete that fails below was refused by a check and
  // not by the person.
  fx.prompter.answer = true;

  EXPECT_FALSE(deleteFile(fx.ws, path("linked.dsn")));
  EXPECT_FALSE(renameFileTo(fx.ws, path("linked.dsn"), "newname"));
  for (const char* part : {"cards.dta", "cards.ext", "cards.ndx"}) {
    EXPECT_FALSE(deleteFile(fx.ws, path(part)));
    EXPECT_FALSE(renameFile(fx.ws, path(part)));
    EXPECT_FALSE(copyFileTo(fx.ws, path(part), path("other.dta"), true));
  }
  // A new name that some file of the Database would take already.
  makeCards(fx, "Taken", "Tcity");
  // Taken after the last makeCards, which adds files itself. The same snapshot is compared again
  // at the end, so opening and closing Cards in between must not alter the folder either.
  const auto withTaken = folderSnapshot(fx.dir.path());
  EXPECT_FALSE(renameFileTo(fx.ws, path("cards.dsn"), "taken"));
  // A new name may not hold a folder, and "toolongname" has 11 characters where the rename prompt
  // allows 8.
  EXPECT_FALSE(renameFileTo(fx.ws, path("cards.dsn"), "sub/x"));
  EXPECT_FALSE(renameFileTo(fx.ws, path("cards.dsn"), "toolongname"));
  EXPECT_FALSE(copyFileTo(fx.ws, path("cards.dsn"), path("taken"), true));
  EXPECT_EQ(folderSnapshot(fx.dir.path()), withTaken);

  Database* open = fx.open("Cards");
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(deleteFile(fx.ws, path("cards.dsn")));
  EXPECT_FALSE(renameFileTo(fx.ws, path("cards.dsn"), "renamed"));
  ASSERT_TRUE(closeDatabase(fx.ws, open->databaseNumber));

  // Another program (here: another Workspace) holding the Database's lock.
  DatabaseFixture other;
  // The second Workspace gets its own prompter so that nothing it says lands in the message list
  // checked below. It is declared first because the Workspace uses it for as long as it lives.
  ScriptedPrompter quiet;
  Workspace elsewhere(quiet);
  ASSERT_TRUE(openDatabase(elsewhere, fx.folder(), "Cards", 1));
  EXPECT_FALSE(deleteFile(fx.ws, path("cards.dsn")));
  EXPECT_FALSE(renameFileTo(fx.ws, path("cards.dsn"), "renamed"));
  EXPECT_FALSE(copyFileTo(fx.ws, path("cards.dsn"), other.folder(), true));
  // The refusal has to come before anything is created in the target folder.
  EXPECT_TRUE(stdfs::is_empty(other.dir.path()));
  ASSERT_TRUE(closeDatabase(elsewhere, elsewhere.activeDatabase));

  EXPECT_EQ(folderSnapshot(fx.dir.path()), withTaken);
  // One message for each refused call, in call order, 20 in all: two for the linked Database,
  // three for each of the three part files, four for bad or taken names, two while open here, and
  // three while held elsewhere. A lock held elsewhere reads as "open" for delete and rename, but
  // gives the plain File message for copy.
  const std::vector<std::string> expected = {
      "Error: Unable to delete this linked Database.",
      "Error: Unable to rename this linked Database.",
      "Error: Unable to delete this File.",
      "Error: Unable to rename this File.",
      "Error: Unable to copy this File.",
      "Error: Unable to delete this File.",
      "Error: Unable to rename this File.",
      "Error: Unable to copy this File.",
      "Error: Unable to delete this File.",
      "Error: Unable to rename this File.",
      "Error: Unable to copy this File.",
      "Error: Unable to rename this File.",
      "Error: Unable to rename this File.",
      "Error: Unable to rename this File.",
      "Error: Unable to copy this File.",
      "Error: Unable to delete this open Database.",
      "Error: Unable to rename this open Database.",
      "Error: Unable to delete this open Database.",
      "Error: Unable to rename this open Database.",
      "Error: Unable to copy this File.",
  };
  EXPECT_EQ(fx.prompter.messages, expected);
}

TEST_F(FileManagementTest, DeletingADatabaseAsksAndRemovesEveryFile) {
  std::filesystem::create_directory(fx.dir.path() / "keep");
  writeAllBytes(fx.dir.path() / "notes.txt", {'x'});
  fx.prompter.answer = false;
  // Answering No must leave the files in place even though the question was asked.
  EXPECT_FALSE(deleteFile(fx.ws, path("cards.dsn")));
  EXPECT_EQ(fx.prompter.questions.back(), deleteDatabaseQuestion(path("cards.dsn")));
  EXPECT_TRUE(stdfs::exists(path("cards.dta")));

  // The copy kept for undoing a bulk change goes too: a later Database of the same name must not
  // be "restored" from it.
  std::filesystem::create_directories(fx.dir.path() / ".quillbase-undo" / "cards");
  writeAllBytes(fx.dir.path() / ".quillbase-undo" / "cards" / "MANIFEST", {'x'});
  fx.prompter.answer = true;
  EXPECT_TRUE(deleteFile(fx.ws, path("cards.dsn")));
  // Folder names are in this set too, so the .quillbase-undo folder itself has to go, not just its
  // cards subfolder. Unrelated entries stay.
  EXPECT_EQ(fileNames(fx.dir.path()), (std::set<std::string>{"keep", "notes.txt"}));
  EXPECT_TRUE(deleteFile(fx.ws, path("notes.txt")));
  // For an ordinary file the question is simply its path, unlike the longer Database question.
  EXPECT_EQ(fx.prompter.questions.back(), path("notes.txt"));
  EXPECT_EQ(fileNames(fx.dir.path()), std::set<std::string>{"keep"});
  EXPECT_TRUE(fx.prompter.messages.empty());
}

// The index named after the Database follows its new name; the other keeps its own; the
// Database opens under the new name with its records in both orders.
TEST_F(FileManagementTest, RenamingADatabaseRenamesItsFilesAndItsFirstIndex) {
  // The typed extension is dropped: "Members.xyz" gives members.dsn and its companions, while the
  // index name keeps the capital.
  fx.prompter.answers = {"Members.xyz"};
  ASSERT_TRUE(renameFile(fx.ws, path("cards.dsn")));
  ASSERT_EQ(fx.prompter.asked.size(), 1u);
  EXPECT_EQ(fx.prompter.asked[0].prompt, "New Database name:");
  EXPECT_EQ(fx.prompter.asked[0].text, "cards");
  EXPECT_EQ(fx.prompter.asked[0].limit, 8);
  EXPECT_EQ(fileNames(fx.dir.path()), (std::set<std::string>{"members.dsn", "members.dta", "members.ext",
                                                             "members.ndx", "bycity.ndx"}));

  Database* db = fx.open("Members");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->index(1).name, "Members");
  EXPECT_EQ(db->index(2).name, "Bycity");
  EXPECT_EQ(namesInOrder(*db), (std::vector<std::string>{"Adams", "Jones", "Smith"}));
  // Switching to the City index shows that bycity.ndx, whose name did not change, still belongs to
  // the renamed Database.
  setIndex(*db, 2);
  EXPECT_EQ(namesInOrder(*db), (std::vector<std::string>{"Jones", "Smith", "Adams"}));
  EXPECT_TRUE(fx.prompter.messages.empty());
}

TEST_F(FileManagementTest, RenamingOtherFilesKeepsTheExtensionOfTheFourKinds) {
  writeAllBytes(fx.dir.path() / "mail.lbl", {'L'});
  writeAllBytes(fx.dir.path() / "notes.txt", {'T'});
  // A label file stays a label file, so "post.txt" becomes post.lbl. A file of no known kind takes
  // the typed name whole, extension included.
  EXPECT_TRUE(renameFileTo(fx.ws, path("mail.lbl"), "post.txt"));
  EXPECT_TRUE(renameFileTo(fx.ws, path("notes.txt"), "old.bak"));
  EXPECT_TRUE(stdfs::exists(path("post.lbl")));
  EXPECT_TRUE(stdfs::exists(path("old.bak")));
  EXPECT_FALSE(renameFileTo(fx.ws, path("old.bak"), "post.lbl"));  // exists already
  // The refused rename must leave the source with its content.
  EXPECT_EQ(readAllBytes(path("old.bak")), std::vector<unsigned char>{'T'});
}

// A copy elsewhere with its data gets every file and loses its links; the copy opens with the
// same records.
TEST_F(FileManagementTest, CopyingADatabaseWithItsDataAdjustsTheDesign) {
  makeCards(fx, "Linked", "Lcity", {linkToCards()});
  DatabaseFixture target;
  // Lcity belongs to another Database there: the copy drops that index.
  writeAllBytes(target.dir.path() / "lcity.ndx", {'x'});
  ASSERT_TRUE(copyFileTo(fx.ws, path("linked.dsn"), target.folder() + "Backup.TXT", true));
  // The lcity.ndx listed here is the one planted above, not part of the copy. The first index
  // keeps its file name, linked.ndx, because that name was free in the target; only the other
  // files take the new name.
  EXPECT_EQ(fileNames(target.dir.path()),
            (std::set<std::string>{"backup.dsn", "backup.dta", "backup.ext", "linked.ndx", "lcity.ndx"}));
  EXPECT_EQ(readAllBytes(target.dir.path() / "backup.dta"), readAllBytes(fx.dir.path() / "linked.dta"));

  Database* copy = target.open("Backup");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->links.empty());
  ASSERT_EQ(copy->indexCount(), 1);
  EXPECT_EQ(copy->index(1).name, "Linked");
  EXPECT_EQ(namesInOrder(*copy), (std::vector<std::string>{"Adams", "Jones", "Smith"}));
  EXPECT_TRUE(fx.prompter.messages.empty());
}

// In its own folder every index file name is taken: the first index takes the copy's name and
// the others go; a copy of the design alone has no records.
TEST_F(FileManagementTest, CopyingTheDesignIntoTheSameFolderRenamesTheFirstIndex) {
  fx.prompter.answers = {};
  // The callback plays the dialog: it sees the proposed name, without extension, and the data
  // option switched off, changes only the name, and returns true to accept.
  ASSERT_TRUE(copyFile(fx.ws, path("cards.dsn"), [&](CopyDialogModel& model) {
    EXPECT_EQ(model.name(), path("cards"));
    EXPECT_FALSE(model.allData());
    model.setName(path("empty"));
    return true;
  }));
  Database* copy = fx.open("Empty");
  ASSERT_NE(copy, nullptr);
  // Both cards.ndx and bycity.ndx exist here, so two indexes shrink to one, named after the copy.
  ASSERT_EQ(copy->indexCount(), 1);
  EXPECT_EQ(copy->index(1).name, "Empty");
  EXPECT_TRUE(namesInOrder(*copy).empty());
  EXPECT_TRUE(closeDatabase(fx.ws, copy->databaseNumber));
}

TEST_F(FileManagementTest, CopyingALabelFileKeepsItsExtensionAndTimeStamp) {
  writeAllBytes(fx.dir.path() / "mail.lbl", {'L', 'B'});
  writeAllBytes(fx.dir.path() / "read.me", {'R'});
  // Two days back, so a copy that merely got the time of writing could not pass.
  const auto stamp = stdfs::file_time_type::clock::now() - std::chrono::hours(48);
  stdfs::last_write_time(path("mail.lbl"), stamp);
  EXPECT_TRUE(copyFileTo(fx.ws, path("mail.lbl"), path("post.txt"), false));
  EXPECT_EQ(readAllBytes(path("post.lbl")), (std::vector<unsigned char>{'L', 'B'}));
  EXPECT_EQ(stdfs::last_write_time(path("post.lbl")), stamp);
  // With no extension typed, the copy takes the source's, giving copy.me; a typed one is kept for
  // a file of no known kind. The last call is refused because copy.txt then exists.
  EXPECT_TRUE(copyFileTo(fx.ws, path("read.me"), path("copy"), false));
  EXPECT_TRUE(copyFileTo(fx.ws, path("read.me"), path("copy.txt"), false));
  EXPECT_TRUE(stdfs::exists(path("copy.me")));
  EXPECT_TRUE(stdfs::exists(path("copy.txt")));
  EXPECT_FALSE(copyFileTo(fx.ws, path("read.me"), path("copy.txt"), false));
}

// A disk that runs full at any write of the copy leaves no file of it behind and says so.
TEST(FileManagementFaults, ACopyThatFailsHalfWayLeavesNothing) {
  FaultyFileSystem faulty;
  DatabaseFixture source;
  makeCards(source, "Cards", "Bycity");
  TempDir target;
  int failures = 0;
  // Fails write 1, then write 2, and so on until a copy gets through, so every write is covered
  // without knowing how many there are. The prompter and Workspace are new each round, so exactly
  // one message is expected.
  for (int n = 1; n < 200; ++n) {
    ScriptedPrompter prompter;
    Workspace ws(prompter, Workspace::kPageSlots, faulty);
    faulty.failWrite(n);
    // The closing slash names a folder, so the copy keeps the source's name.
    const bool copied = copyFileTo(ws, source.dir.file("cards.dsn"), target.path().string() + "/", true);
    faulty.clear();
    if (copied) break;
    ++failures;
    EXPECT_TRUE(stdfs::is_empty(target.path())) << "write " << n;
    EXPECT_EQ(prompter.messages, std::vector<std::string>{"Error: Unable to copy this File."});
  }
  // At least five failures prove that the faults really struck. If no round had succeeded, the
  // folder would be empty and the next check would fail.
  EXPECT_GT(failures, 4);
  EXPECT_EQ(fileNames(target.path()), kCardsFiles);
}

}  // namespace
}  // namespace qb::test
