/*
 * Runs the command line tool on small databases in a temporary folder and compares exit status,
 * printed text and file contents with what the filter should have selected. The fixture fills
 * Cards anew for a test, so record numbers follow the order of adding, while listings follow the
 * index in use. Where only the selection matters, records() reduces a listing to its record
 * numbers; where a refusal must leave no trace, the folder is compared before and after. The last
 * test does without the fixture: it builds a large database through the library, starts the tool
 * as a process of its own and sends it a signal.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "cli/CliFolderTest.h"
#include "cli/CliRun.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "support/FolderSnapshot.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Cards in Name order: Brown (4), Jones (2), Smith (1), Smithson (3).
class SelectionCommandsTest : public CliFolderTest {
 protected:
  // The expected strings below rely on the order of adding, which numbers the records 1 to 4. The
  // gaps matter too: Brown has no Born, Jones and Smithson have no Notes, so comparisons with ""
  // have something to select.
  void SetUp() override {
    ok({"create", cards(), "Name:C:C:10", "City:C:10", "Amount:N:F2:9", "Born:D:A", "Notes:E", "--index",
        "Cards=Name", "--index", "Down=Name/D", "--index", "Byborn=Born"});
    ok({"add", cards(), "Smith", "Leeds", "12.50", "7/4/90", "a note"});
    ok({"add", cards(), "Jones", "York", "3", "12/31/89", ""});
    ok({"add", cards(), "Smithson", "Leeds", "100", "1/1/91", ""});
    ok({"add", cards(), "Brown", "Hull", "9", "", "another note"});
  }
  // The first column of what a command prints (the record numbers), blank-separated.
  std::string records(std::vector<std::string> args, int status = 0) {
    const CliOutcome r = run(args);
    // EXPECT, because a failing ASSERT returns without a value and so cannot stand in a method
    // that returns a string.
    EXPECT_EQ(r.status, status) << r.err;
    std::string out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      // In a line without tab or blank the search gives npos and substr takes the whole line. The
      // "#" of a --tsv header is dropped, so both forms of listing give the same result.
      const std::string first = line.substr(0, line.find_first_of("\t "));
      if (first != "#") out += (out.empty() ? "" : " ") + first;
    }
    return out;
  }
};

TEST_F(SelectionCommandsTest, ListSelectsThroughTheFilter) {
  // "and" binds tighter than "or": Leeds with more than 10 gives 1 and 3, and Brown comes in
  // through the "or" alone, though he lives in Hull. Letter case plays no part in the field name
  // or in the values.
  CliOutcome r =
      run({"list", "--tsv", cards(), "--where", "city = LEEDS and Amount > 10 or Name = \"brown\""});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "#\tName\tCity\tAmount\tBorn\tNotes\n"
            "4\tBROWN\tHull\t     9.00\t\tanother note\n"
            "1\tSMITH\tLeeds\t    12.50\t07-04-1990\ta note\n"
            "3\tSMITHSON\tLeeds\t   100.00\t01-01-1991\t\n");
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  };
  // In the first case ";" joins two groups that must both hold: Leeds or York leaves 1, 2 and 3,
  // and these pass the second group by a Born in 1990 (1) or by empty Notes (2 and 3). In the
  // third, Born > "" keeps out Brown, who has no date. In the fourth, Amount >= {Amount} holds for
  // any record, so "!!" alone decides and drops the two whose Notes contain "note". In the last,
  // @Add gives 7, which only Jones's 3 fails to exceed.
  const std::vector<Case> cases = {
      {{"--where", "City = Leeds or City = York ; Born .. 1990 or Notes = \"\""}, "2 1 3"},
      {{"--index", "down", "--where", "Name .. MIT"}, "3 1"},
      {{"--index", "byborn", "--where", "Born < 7/4/90 AND Born > \"\""}, "2"},
      {{"--where", "Amount >= {Amount} and Notes !! note"}, "2 3"},
      {{"--international", "--where", "Born = 4.7.1990"}, "1"},
      {{"--international", "--where", "Born .. 04.07"}, "1"},
      {{"--where", "Amount > @Add(3,4)"}, "4 1 3"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"list", cards()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(records(args), c.expected) << c.options.back();
  }
  // None passes: the header alone with --tsv, nothing without it, and exit status 1.
  r = run({"list", "--tsv", cards(), "--where", "Name = Zed"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "#\tName\tCity\tAmount\tBorn\tNotes\n");
  EXPECT_NE(r.err.find("No Record found."), std::string::npos);
  EXPECT_EQ(run({"list", cards(), "--where", "Name = Zed"}).out, "");
}

TEST_F(SelectionCommandsTest, FindInEveryDirectionAndQuickSearch) {
  // Passes records 4 and 1. In Name order (4, 2, 1, 3) the first from the front is 4 and the first
  // from the back is 1.
  const std::string where = "Born .. 1990 or Name = Brown";
  EXPECT_EQ(records({"find", cards(), "--where", where}), "4");
  EXPECT_EQ(records({"find", cards(), "--where", where, "--backward"}), "1");
  // The search starts beyond the --from record, not at it: from 1 it reaches 3 although 1 matches
  // as well. Under the descending index the order is 3, 1, 2, 4, so nothing after 1 matches.
  EXPECT_EQ(records({"find", cards(), "--where", "Name .. mit", "--from", "1"}), "3");
  EXPECT_EQ(records({"find", cards(), "--where", "Name .. mit", "--from", "3", "--backward"}), "1");
  EXPECT_EQ(records({"find", cards(), "--where", "Name .. mit", "--index", "down", "--from", "1"}, 1), "");
  CliOutcome r = run({"find", cards(), "--where", "Name .. mit", "--from", "3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The search's own message, under the caption the program's message box would have.
  EXPECT_EQ(r.err, "qbsutil: Locate: No Record found.\n");
  EXPECT_EQ(run({"find", cards(), "--where", where, "--from", "9"}).status, 1);  // not a record in use

  EXPECT_EQ(records({"quick", cards(), "smi"}), "1");
  EXPECT_EQ(records({"quick", cards(), "--index", "DOWN", "Smi"}), "3");
  EXPECT_EQ(records({"quick", cards(), "--index", "byborn", "?\?-?\?-1990"}), "1");
  EXPECT_EQ(records({"quick", cards(), "--international", "--index", "byborn", "?\?.?\?.1991"}), "3");
  r = run({"quick", cards(), "Zz"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qbsutil: Quick Search: No Record found.\n");
  EXPECT_EQ(run({"quick", cards(), "--index", "byborn", "13/45/90"}).status, 1);
}

TEST_F(SelectionCommandsTest, ConditionFilesRoundTripAcrossDateSettings) {
  const std::string file = dir.file("born.cnd");
  // Only the first condition finds a record. The formula gives 1 January 1990, a day on which
  // nobody in Cards was born.
  ok({"conditions", cards(), "--international", "--where", "Born = 4.7.1990 or Born = @Adddays(31.12.1989,1)",
      "--save", file});
  EXPECT_EQ(fs::file_size(file), 2448u);
  // Saved with day first and read here with month first: had the file kept the typed text,
  // 4.7.1990 could turn into April 7 and record 1 would be missed.
  EXPECT_EQ(records({"list", cards(), "--conditions", file}), "1");
  EXPECT_EQ(records({"list", cards(), "--international", "--conditions", file}), "1");
  // The plain date comes back in the display form with leading zeros, while the formula keeps its
  // text as typed.
  CliOutcome r = run({"conditions", cards(), "--international", "--conditions", file});
  EXPECT_EQ(r.out, "01       Born =  04.07.1990\n02  or   Born =  @Adddays(31.12.1989,1)\n");

  // A file of another size, or naming a Database that is not open, is refused.
  const auto before = snapshot();
  std::string bytes = fileText(file);
  // The unnamed stream is destroyed at the end of the statement, which writes and closes the file
  // before the tool reads it. The copy is one byte short of the full 2448.
  std::ofstream(dir.file("short.cnd"), std::ios::binary) << bytes.substr(0, 2447);
  // The size stays right, so the name alone can cause the refusal.
  bytes[57 + 1] = 'X';  // row 1's Database name
  std::ofstream(dir.file("other.cnd"), std::ios::binary) << bytes;
  for (const char* bad : {"short.cnd", "other.cnd", "missing.cnd"}) {
    r = run({"remove", cards(), "--conditions", dir.file(bad)});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
  }
  // Expressions that do not parse, or whose values are refused.
  for (const char* bad :
       {"Name", "Name ~ x", "Nome = x", "Name = x and", "; Name = x", "Name = \"x", "Name = x y",
        "Born = 13/13/90", "Name = @Lcase(x)", "Name = {Nope}", "Pets~Pet = x"}) {
    r = run({"remove", cards(), "--where", bad});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.err, "") << bad;
  }
  // Both files were made after the first snapshot and have to go before the folder is compared
  // with it.
  fs::remove(dir.file("short.cnd"));
  fs::remove(dir.file("other.cnd"));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(SelectionCommandsTest, UpdateAndRemoveCountWhatTheyChange) {
  // Text after a formula's closing parenthesis is appended to its result: Smith becomes smithx,
  // which the format of Name shows as SMITHX.
  CliOutcome r = run({"update", cards(), "--set", "Amount={Amount}*2", "--set", "Name=@Lcase({Name})x",
                      "--where", "City = Leeds"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2 Records updated.\n");
  r = run({"list", "--tsv", cards(), "--where", "City = Leeds"});
  // SMITHSONX now precedes SMITHX, since S sorts before X, whereas Smith came before Smithson. The
  // order therefore shows that the index followed the new names.
  EXPECT_EQ(r.out,
            "#\tName\tCity\tAmount\tBorn\tNotes\n"
            "3\tSMITHSONX\tLeeds\t   200.00\t01-01-1991\t\n"
            "1\tSMITHX\tLeeds\t    25.00\t07-04-1990\ta note\n");
  EXPECT_EQ(run({"update", cards(), "--set", "City=x", "--where", "Name = Zed"}).out, "0 Records updated.\n");

  // A formula with an error, an unknown or Extended field: exit 1 and no file changed.
  const auto before = snapshot();
  for (const char* set : {"Amount=@Nope(1)", "Amount=(1", "Colour=1", "Notes=x", "Amount"}) {
    r = run({"update", cards(), "--set", set});
    EXPECT_EQ(r.status, 1) << set;
    EXPECT_NE(r.err, "") << set;
  }
  EXPECT_EQ(snapshot(), before);

  r = run({"remove", cards(), "--where", "Notes <> \"\""});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2 Records removed.\n");
  EXPECT_EQ(records({"list", cards()}), "2 3");
  r = run({"check", cards()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Each bulk change can be undone to the very files of before it; undo removes the copy, so a
// second undo has nothing to put back.
TEST_F(SelectionCommandsTest, UndoPutsBackTheFilesOfBeforeEachBulkChange) {
  const std::vector<std::vector<std::string>> changes = {
      {"update", cards(), "--set", "Amount={Amount}+1", "--where", "City = Leeds"},
      {"remove", cards(), "--where", "Notes <> \"\""},
      {"void", cards()},
      {"redesign", cards(), "Name:C:C:12", "City:C:10", "Amount:N:F2:9", "Born:D:A", "Notes:E"},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change[0]);
    // Taken anew for each change, since a round starts from what the undo before it restored. The
    // ASSERT_NE below is needed because a change that did nothing would make the comparison after
    // undo pass without proof.
    const auto before = folderSnapshot(dir.path());
    ASSERT_EQ(run(change).status, 0);
    ASSERT_NE(folderSnapshot(dir.path()), before);
    CliOutcome r = run({"undo", cards()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Restored Cards as it was before the last bulk change.\n");
    EXPECT_EQ(folderSnapshot(dir.path()), before);
    r = run({"undo", cards()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qbsutil: undo: " + cards() + " has no safety copy to restore\n");
  }
  EXPECT_EQ(records({"list", cards()}), "4 2 1 3");
  EXPECT_EQ(run({"check", cards()}).status, 0);
}

TEST_F(SelectionCommandsTest, ConditionsOnLinkedDatabases) {
  ok({"create", dir.file("Pets"), "Owner:C:10", "Pet:C:10", "--index", "Byowner=Owner"});
  // Smith owns two pets, under keys that differ in case. The tests below need both to count as
  // his.
  for (const auto& [owner, pet] : std::vector<std::pair<std::string, std::string>>{
           {"SMITHSON", "Rex"}, {"SMITH", "Tom"}, {"smith", "Kit"}})
    ok({"add", dir.file("Pets"), owner, pet});
  ok({"create", dir.file("Owners"), "Name:C:10", "City:C:10", "--link", "pets:Byowner=Name"});
  for (const char* name : {"Smith", "Smithson", "Brown"}) ok({"add", dir.file("Owners"), name, "Leeds"});
  // Kit is Smith's second pet, so a condition on a linked field looks beyond the first matching
  // record.
  EXPECT_EQ(records({"list", dir.file("Owners"), "--where", "PETS~pet = kit"}), "1");
  EXPECT_EQ(records({"list", dir.file("Owners"), "--where", "Pets~Pet .. e or Pets~Pet = Tom"}), "1 2");
  EXPECT_EQ(records({"find", dir.file("Owners"), "--where", "Name = {Pets~Owner} and Pets~Pet = Rex"}), "2");

  // A formula naming a linked field reads the first matching slave record of each record.
  CliOutcome r = run({"update", dir.file("Owners"), "--set", "City={Pets~Pet}"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3 Records updated.\n");
  r = run({"list", "--tsv", dir.file("Owners")});
  // Smith gets Tom, the first of his two pets. Brown has none and his City is emptied, yet he
  // counts among the 3 updated.
  EXPECT_EQ(r.out, "#\tName\tCity\n3\tBrown\t\n1\tSmith\tTom\n2\tSmithson\tRex\n");
}

// Ctrl-C during a long update stops it between records: every record is either updated or as it
// was, the count says how many were written, and the files stay sound. (Should the machine finish
// the job before the signal arrives, the same holds with every record updated.)
TEST(SelectionInterruptTest, CtrlCStopsAnUpdateBetweenRecords) {
  TempDir dir, scratch;
  const int records = 60000;
  {
    // Filling the database in this process spares 60000 runs of the tool. The block ends the
    // Workspace's life before the tool opens the same files.
    SilentPrompter prompter;
    Workspace ws(prompter);
    auto design = constructDatabase(ws, dir.path().string() + "/", "Big", 0, 1);
    FieldDef name, qty;
    name.name = "Name", name.type = FieldType::Character, name.format = "Genera", name.width = 10;
    qty.name = "Qty", qty.type = FieldType::Numeric, qty.format = "Fix. 0", qty.width = 8;
    design->fields = {name, qty};
    IndexDef index;
    // The key is field 2, Qty, the very field the update changes, so the index must be kept in
    // step with each record written.
    index.name = "Big", index.keyFieldCount = 1, index.keyFields[0] = 2, index.keyOrders[0] = 'A';
    design->indexes = {index};
    ASSERT_TRUE(writeDesign(*design));
    ASSERT_TRUE(openDatabase(ws, dir.path().string() + "/", "Big", 1));
    Database& db = *ws.database(ws.activeDatabase);
    // Values are padded to the field widths, 10 and 8, with the number at the right.
    db.editValues = {"Item      ", "       1"};
    for (int i = 0; i < records; ++i) {
      int32_t record = 0;
      writeRecord(db, record, true);
    }
  }
  const std::string out = scratch.file("out"), err = scratch.file("err");
  posix_spawn_file_actions_t actions;
  // Spawned directly because the test needs the process id while the tool is still running.
  // Descriptors 1 and 2 go to files that are read after it ends.
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args = {QBSUTIL_PATH, "update", dir.file("Big"), "--set", "Qty={Qty}+1"};
  std::vector<char*> argv;
  // argv only points into the strings of args, so args must stay alive and unchanged until the
  // spawn. The list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, QBSUTIL_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // If the tool has already finished, its id stays reserved until waitpid collects it, so the
  // signal cannot hit another process.
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  // True only for a normal exit; death by the signal itself would fail here.
  ASSERT_TRUE(WIFEXITED(status));

  const std::string shown = fileText(err) + fileText(out);
  const CliOutcome listed = runQbsutil({"list", "--tsv", dir.file("Big")}, scratch.path());
  long updated = 0, kept = 0;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    // Qty is the last column and right-aligned, so a line ends in blank and digit. A record
    // updated twice would end in 3, be counted in neither total and break the sum below.
    if (line.ends_with(" 2")) ++updated;
    if (line.ends_with(" 1")) ++kept;
  }
  EXPECT_EQ(updated + kept, records) << shown;
  // Puts in thousands separators from the right, so positions still to come do not shift: 12345
  // has length 5, at is 2, giving 12,345. Up to three digits the loop does not run.
  std::string count = std::to_string(updated);
  for (int at = static_cast<int>(count.size()) - 3; at > 0; at -= 3)
    count.insert(static_cast<size_t>(at), ",");
  if (WEXITSTATUS(status) == 1) {
    EXPECT_NE(shown.find("update: cancelled after " + count + " Records updated."), std::string::npos)
        << shown;
    EXPECT_LT(updated, records);
  } else {
    EXPECT_EQ(WEXITSTATUS(status), 0) << shown;
    EXPECT_EQ(updated, records);
  }
  EXPECT_EQ(runQbsutil({"check", dir.file("Big")}, scratch.path()).status, 0);
}

}  // namespace
}  // namespace qb::test
