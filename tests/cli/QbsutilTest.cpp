/*
 * Takes the main qbsutil commands through a Database's life, from create, add, list and delete to
 * check, repair and reindex, as a user would from a shell. Most tests build the Cards Database
 * with createCards, run commands on it and compare exit status and output; some also read or
 * damage the stored bytes directly. Across the tests, status 0 means done, 1 a refused request and
 * 2 a damaged or missing file. The snapshots show that refusals, and checks of damaged files,
 * leave the folder as it was.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/CliRun.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

using Outcome = CliOutcome;

class QbsutilTest : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir scratch;

  // A path without extension. The files made from it are in lower case, so Cards gives cards.dsn
  // and cards.dta, and the tests look for those names.
  std::string db(const std::string& name = "Cards") const { return dir.file(name); }

  Outcome run(const std::vector<std::string>& args) { return runQbsutil(args, scratch.path()); }

  // Every file of the Database folder with its bytes, to show that nothing changed.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path())) files[e.path().filename()] = fileText(e.path());
    return files;
  }

  void createCards() {
    // The widths are 12, 10 and 9, and an Extended field takes 4 bytes in the record. The tests
    // that edit the data file compute their offsets from these, so a change here has to be carried
    // over there. In Bycity, "/D" makes Amount descending.
    const Outcome r = run({"create", db(), "Name:C:12", "City:C:C:10", "Amount:N:F2:9", "Notes:E", "--index",
                           "Cards=Name", "--index", "Bycity=City,Amount/D"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
};

TEST_F(QbsutilTest, CreateAddListRoundTripInIndexOrder) {
  createCards();
  for (const char* f : {"cards.dsn", "cards.dta", "cards.ndx", "bycity.ndx", "cards.ext"})
    EXPECT_TRUE(fs::exists(dir.path() / f)) << f;
  EXPECT_EQ(run({"add", db(), "Zoë", "PARIS", "     3.00", "a note"}).status, 0);
  EXPECT_EQ(run({"add", dir.file("cards.dsn"), "adams", "ROME", "   -12.50", ""}).status, 0);
  // Numbers are given in stored form, so the listing does not depend on entry rules.
  // Options may stand after the arguments; "-5.00" is a value; "--" ends the options.
  EXPECT_EQ(run({"add", db(), "Brown", "--", "PARIS", "    -5.00", "--not-an-option"}).status, 0);

  Outcome r = run({"list", "--tsv", db()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The order by Name ignores case: by byte value "Brown" would come before "adams".
  EXPECT_EQ(r.out,
            "#\tName\tCity\tAmount\tNotes\n"
            "2\tadams\tROME\t   -12.50\t\n"
            "3\tBrown\tPARIS\t    -5.00\t--not-an-option\n"
            "1\tZoë\tPARIS\t     3.00\ta note\n");
  // Bycity: City ascending, then Amount descending.
  r = run({"list", db(), "--tsv", "--index", "BYCITY"});
  EXPECT_EQ(r.out,
            "#\tName\tCity\tAmount\tNotes\n"
            "1\tZoë\tPARIS\t     3.00\ta note\n"
            "3\tBrown\tPARIS\t    -5.00\t--not-an-option\n"
            "2\tadams\tROME\t   -12.50\t\n");
  // The stored name holds the code page 437 byte of "ë"; --raw shows it as it is stored.
  r = run({"list", "--tsv", "--raw", db()});
  EXPECT_NE(r.out.find("1\tZo\x89\t"), std::string::npos);
  EXPECT_EQ(run({"check", db()}).status, 0);
}

TEST_F(QbsutilTest, CreateWritesTheFormatTextOfEveryTypeAndFormat) {
  struct Case {
    const char* given;
    std::string format;  // the 6 characters after the length byte
    int width;
  };
  // The stored text is always 6 characters: "Genera" and "Capita" are cut short, and a number of
  // decimals takes the last places, so 2 gives "Fix. 2" and 12 gives "$Mo.12". Leading zeros are
  // dropped, as F0005 shows. A spec without a width gets one from its type, such as 10 for C:N and
  // 4 for L:E.
  const std::vector<Case> cases = {
      {"A:C:20", "Genera", 20},       {"B:C:C:5", "Capita", 5},       {"C:N", "Genera", 10},
      {"D:N:F2:9", "Fix. 2", 9},      {"E:N:C0:25", "Com. 0", 25},    {"F:N:$12:20", "$Mo.12", 20},
      {"G:N:P2:10", "\x9cMo. 2", 10}, {"H:N:F0005:10", "Fix. 5", 10}, {"I:D:E", "E - Mo", 10},
      {"J:T:C:6", "C - Mn", 6},       {"K:T:F", "F - Da", 10},        {"L:E", "Extend", 4},
  };
  std::vector<std::string> args{"create", db()};
  for (const Case& c : cases) args.push_back(c.given);
  const Outcome r = run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dsn = fileText(dir.path() / "cards.dsn");
  // Two leading bytes and 20 for each field, 242 for the 12 cases. Stopping here keeps the
  // substr() calls below inside the file.
  ASSERT_GT(dsn.size(), 2 + 20 * cases.size());
  EXPECT_EQ(static_cast<unsigned char>(dsn[0]), 255);
  // A field name beyond ASCII is stored in code page 437.
  ASSERT_EQ(run({"create", db("Other"), "Straße:C:20"}).status, 0);
  // The literal is split after \xe1 because the "e" that follows would be read as another hex
  // digit. The name is filled with blanks to 10 characters: 6 and 4.
  EXPECT_EQ(fileText(dir.path() / "other.dsn").substr(2, 11),
            "\x0aStra\xe1"
            "e    ");
  EXPECT_EQ(static_cast<size_t>(dsn[1]), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    // A field's 20 bytes are a length byte and 10 characters of name, the type letter at 11, a
    // length byte and 6 characters of format from 12 on, and the width at 19.
    const std::string record = dsn.substr(2 + 20 * i, 20);
    const std::string name(1, static_cast<char>('A' + i));
    EXPECT_EQ(record.substr(0, 11), "\x0a" + name + std::string(9, ' ')) << cases[i].given;
    // The given texts start with a one-letter name and a colon, so the type letter is the third
    // character.
    EXPECT_EQ(record[11], cases[i].given[2]) << cases[i].given;
    EXPECT_EQ(record.substr(12, 7), "\x06" + cases[i].format) << cases[i].given;
    EXPECT_EQ(static_cast<unsigned char>(record[19]), cases[i].width) << cases[i].given;
  }
  // Decimals beyond 18, however written, are refused.
  EXPECT_EQ(run({"create", db("Bad"), "A:N:F019:20"}).status, 1);
  EXPECT_EQ(run({"create", db("Bad"), "A:N:C100:20"}).status, 1);
  EXPECT_FALSE(fs::exists(dir.path() / "bad.dsn"));
}

TEST_F(QbsutilTest, InfoShowsFieldsIndexesAndRecordCount) {
  createCards();
  // The result is not looked at here; a failed add would show below as a record count other than
  // 1.
  run({"add", db(), "A", "B", "1", ""});
  const Outcome r = run({"info", db()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Amount     Numeric   Fixed              decimals 2  width 9"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("City       Character Capitalized"), std::string::npos);
  EXPECT_NE(r.out.find("Bycity   City ascending, Amount descending"), std::string::npos);
  EXPECT_NE(r.out.find("Records: 1"), std::string::npos);
}

TEST_F(QbsutilTest, RefusedInputChangesNothingAndExitsOne) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  // These run before createCards, while the folder is empty, so a single file left behind by a
  // refused create is enough to fail.
  const std::vector<Case> creates = {
      {"unknown type", {"create", db("X"), "A:Q:10", "B:C:10"}},
      {"width out of range", {"create", db("X"), "A:N:C2:30"}},
      {"too narrow", {"create", db("X"), "A:C:5", "B:C:8"}},
      {"unknown key field", {"create", db("X"), "A:C:20", "--index", "I=B"}},
      {"name too long", {"create", db("Toolongname"), "A:C:20"}},
      // A Database or index name is stored text and a file name at once: ASCII only.
      {"Database name beyond ASCII", {"create", db("Ñame"), "A:C:20"}},
      {"index name beyond ASCII", {"create", db("X"), "A:C:20", "--index", "Ñ=A"}},
      {"field name without a code page byte", {"create", db("X"), "日:C:20"}},
      {"unknown option", {"create", db("X"), "A:C:20", "--bogus"}},
  };
  for (const Case& c : creates) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_FALSE(r.err.empty()) << c.what;
    EXPECT_TRUE(snapshot().empty()) << c.what;
  }
  createCards();
  run({"add", db(), "A", "B", "1", "text"});
  const auto before = snapshot();
  // Name is 12 wide and the long value has 13 characters. In "record not in use" record 1 does
  // exist: it must survive too, so all the numbers have to be checked before the first one is
  // deleted.
  const std::vector<Case> refused = {
      {"too few values", {"add", db(), "A", "B"}},
      {"no code page byte", {"add", db(), "€uro", "B", "1", ""}},
      {"longer than the field", {"add", db(), "ABCDEFGHIJKLM", "B", "1", ""}},
      {"record not in use", {"delete", db(), "1", "7"}},
      {"record given twice", {"delete", db(), "1", "1"}},
      {"not a record number", {"delete", db(), "x"}},
      {"no such index", {"list", "--index", "Nope", db()}},
  };
  for (const Case& c : refused) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.what;
    // One newline means exactly one line of message.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    EXPECT_EQ(snapshot(), before) << c.what;
  }
}

TEST_F(QbsutilTest, CreateRefusesToTakeOverFilesOfTheFolder) {
  ASSERT_EQ(run({"create", db("One"), "A:C:20", "--index", "Shared=A"}).status, 0);
  ASSERT_EQ(run({"add", db("One"), "kept"}).status, 0);
  std::ofstream(dir.path() / "left.dta") << "left behind";
  // The capitals matter: the create of Notes has to find this file whatever the case of its name,
  // and the message shows the name as it stands on disk.
  std::ofstream(dir.path() / "Notes.EXT") << "old long texts";
  const auto before = snapshot();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  // Both index files would have keys of 20 characters, so the length of the key could not tell
  // them apart. Without --index the Database gets an index of its own name, which is why creating
  // Shared runs into shared.ndx.
  const std::vector<Case> cases = {
      {"index file of another Database, same key length",
       {"create", db("Two"), "B:C:20", "--index", "Shared=B"},
       "qbsutil: create: shared.ndx exists already (an index file of another Database?)\n"},
      {"default index file of another Database",
       {"create", db("Shared"), "B:C:20"},
       "qbsutil: create: shared.ndx exists already (an index file of another Database?)\n"},
      {"index named like another Database",
       {"create", db("Three"), "B:C:20", "--index", "one=B"},
       "qbsutil: create: index One is named like the Database One of the same folder\n"},
      {"data file left behind",
       {"create", db("Left"), "B:C:20"},
       "qbsutil: create: left.dta exists already\n"},
      {"extended file left behind",
       {"create", db("Notes"), "B:C:20", "T:E"},
       "qbsutil: create: Notes.EXT exists already\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    EXPECT_EQ(snapshot(), before) << c.what;
  }
  // An extended file matters only to a design with an Extended field.
  EXPECT_EQ(run({"create", db("Notes"), "B:C:20"}).status, 0);
  EXPECT_EQ(run({"check", db("One")}).status, 0);
}

TEST_F(QbsutilTest, DeleteReusesRecordNumbersAndKeepsIndexesSound) {
  createCards();
  for (const char* n : {"A", "B", "C", "D"})
    ASSERT_EQ(run({"add", db(), n, "X", "     1.00", std::string(n) + " text"}).status, 0);
  EXPECT_EQ(run({"delete", db(), "2", "4"}).status, 0);
  EXPECT_EQ(run({"check", db()}).status, 0);
  // Freed records are handed out last freed first: after deleting 2 and then 4, the next add gets
  // 4 and the one after it 2.
  EXPECT_EQ(run({"add", db(), "E", "X", "     1.00", "new"}).out, "4\n");
  EXPECT_EQ(run({"add", db(), "F", "X", "     1.00", ""}).out, "2\n");
  const Outcome r = run({"list", "--tsv", db()});
  // The order follows the names A, C, E, F and not the record numbers, so F stands last with its
  // reused number 2.
  EXPECT_EQ(r.out,
            "#\tName\tCity\tAmount\tNotes\n1\tA\tX\t     1.00\tA text\n3\tC\tX\t     1.00\tC text\n4\tE\tX\t "
            "    1.00\tnew\n2\tF\tX\t     1.00\t\n");
  // The long text of the deleted record D went back to the free chain and was reused.
  EXPECT_EQ(fs::file_size(dir.path() / "cards.ext"), 5u * 1268);
  EXPECT_EQ(run({"check", db()}).status, 0);
}

TEST_F(QbsutilTest, RepairRebuildsDamagedIndexesAndAStaleMarkerRepairsAtTheNextOpen) {
  createCards();
  for (const char* name : {"Smith", "Jones", "Brown"})
    ASSERT_EQ(run({"add", db(), name, "X", "1", "n"}).status, 0);
  // The marker is there only while a writer is at work; the finished adds have to leave none.
  EXPECT_FALSE(fs::exists(dir.path() / ".cards.open"));
  Outcome r = run({"repair", db()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Nothing to fix.\n");

  // A cut-short index and a damaged page (which once blocked even reindex): repair rebuilds both.
  fs::resize_file(dir.path() / "cards.ndx", 700);
  std::string bycity = fileText(dir.path() / "bycity.ndx");
  // Bytes 12 and 13 hold a position in the file, low byte first: 0x00 and 0x02 would give 512. The
  // casts keep bytes above 127 from turning negative.
  const size_t page = static_cast<unsigned char>(bycity[12]) | static_cast<unsigned char>(bycity[13]) << 8;
  // 40 bytes are replaced by 40 others, so the file keeps its length and, unlike cards.ndx, is
  // damaged only in its content.
  bycity.replace(page, 40, std::string(40, '\xff'));
  std::ofstream(dir.path() / "bycity.ndx", std::ios::binary) << bycity;
  r = run({"repair", db()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("index Cards: was damaged"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("index Bycity: was damaged"), std::string::npos) << r.out;
  r = run({"check", db()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("index Bycity: 3 keys"), std::string::npos) << r.out;

  // A writer that died leaves its marker: the next writing command repairs and says so once.
  std::ofstream(dir.path() / ".cards.open") << "";
  // The add itself has to succeed as well: the repair comes first, and the one line on stderr is a
  // notice and not an error.
  r = run({"add", db(), "Green", "Y", "2", ""});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "qbsutil: This Database was not closed properly and has been repaired.\n");
  // The stale marker has to go, or the next writing command would repair again.
  EXPECT_FALSE(fs::exists(dir.path() / ".cards.open"));
  EXPECT_EQ(run({"check", db()}).status, 0);
}

TEST_F(QbsutilTest, CheckFindsIndexesOutOfStepAndReindexRepairsThem) {
  createCards();
  run({"add", db(), "Smith", "X", "     1.00", ""});
  run({"add", db(), "Jones", "Y", "     2.00", ""});
  // Change a key field in the data file behind the index's back: record 1's name.
  std::string data = fileText(dir.path() / "cards.dta");
  // 39 bytes: 4 in front of the fields, then Name, City, Amount and the 4 of Notes. Record n
  // starts at n * 39, the first 39 bytes being the header's. Byte 39 + 4 is therefore the first
  // letter of record 1's Name, and Smith becomes Qmith.
  const size_t recordSize = 4 + 12 + 10 + 9 + 4;
  data[recordSize + 4] = 'Q';
  std::ofstream(dir.path() / "cards.dta", std::ios::binary) << data;
  Outcome r = run({"check", db()});
  EXPECT_EQ(r.status, 2);
  // One changed name gives two problems: the old key for Smith no longer fits the record, and the
  // key for Qmith is not there.
  EXPECT_NE(r.out.find("problem: index Cards: holds a key for record 1 that its values do not give"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("problem: index Cards: has no key for record 1"), std::string::npos);
  // Bycity is built from City and Amount, which were not touched, so it must not be blamed.
  EXPECT_EQ(r.out.find("problem: index Bycity"), std::string::npos);

  // A deleted index file is reported and left missing; reindex makes it again.
  fs::remove(dir.path() / "bycity.ndx");
  r = run({"check", db()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("problem: index Bycity: bycity.ndx is missing"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir.path() / "bycity.ndx"));

  // The indexes are made again from the data file, so Qmith now counts as the right name and the
  // Bycity file comes back.
  EXPECT_EQ(run({"reindex", db()}).status, 0);
  r = run({"check", db()});
  EXPECT_EQ(r.status, 0) << r.out;

  // A free chain that the header does not count.
  ASSERT_EQ(run({"add", db(), "Temp", "Z", "     3.00", ""}).status, 0);
  ASSERT_EQ(run({"delete", db(), "3"}).status, 0);
  data = fileText(dir.path() / "cards.dta");
  // Two 4-byte numbers, low byte first. The length 8 has to be given, since the text would
  // otherwise end at its first zero byte.
  EXPECT_EQ(data.substr(0, 8), std::string("\3\0\0\0\1\0\0\0", 8));  // first free 3, one free
  // Clears the count but leaves the number of the first free record, so header and chain disagree.
  data[4] = 0;
  std::ofstream(dir.path() / "cards.dta", std::ios::binary) << data;
  r = run({"check", db()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("problem: data file: the header counts 0 free records, the chain holds 1"),
            std::string::npos)
      << r.out;
  // The wrong count does not keep the records from being listed, and Qmith now stands in its new
  // place after Jones.
  EXPECT_EQ(run({"list", "--tsv", db()}).out,
            "#\tName\tCity\tAmount\tNotes\n2\tJones\tY\t     2.00\t\n1\tQmith\tX\t     1.00\t\n");
}

TEST_F(QbsutilTest, CheckReportsMissingFilesAndLongTextsAstray) {
  createCards();
  ASSERT_EQ(run({"add", db(), "A", "X", "1", "first text"}).status, 0);
  ASSERT_EQ(run({"add", db(), "B", "Y", "2", "second text"}).status, 0);
  ASSERT_EQ(run({"add", db(), "C", "Z", "3", "third text"}).status, 0);
  ASSERT_EQ(run({"delete", db(), "3"}).status, 0);  // block 3 goes to the free chain
  // Record 2 (Name 12, City 10, Amount 9, then Notes at byte 35 of 39) made to name block 1,
  // which record 1 names, and then block 3, which is free.
  const size_t recordSize = 4 + 12 + 10 + 9 + 4;
  std::string data = fileText(dir.path() / "cards.dta");
  // Byte 35 is 4 + 12 + 10 + 9, the start of Notes. The block number is stored low byte first, so
  // for a small number this one byte is enough.
  data[2 * recordSize + 35] = 1;
  std::ofstream(dir.path() / "cards.dta", std::ios::binary) << data;
  Outcome r = run({"check", db()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("problem: long-text file: record 2 names block 1, which record 1 names too\n"),
            std::string::npos)
      << r.out;
  // data still holds the first change, which is overwritten here, so only the second fault is in
  // the file.
  data[2 * recordSize + 35] = 3;
  std::ofstream(dir.path() / "cards.dta", std::ios::binary) << data;
  r = run({"check", db()});
  EXPECT_NE(r.out.find("problem: long-text file: record 2 names block 3, which is on the free chain\n"),
            std::string::npos)
      << r.out;

  // Missing files are reported and stay missing: checking makes nothing.
  fs::remove(dir.path() / "cards.ext");
  fs::remove(dir.path() / "bycity.ndx");
  const auto before = snapshot();
  // The second round would come out differently if the first check had made one of the missing
  // files.
  for (int round = 0; round < 2; ++round) {
    r = run({"check", db()});
    EXPECT_EQ(r.status, 2);
    // The whole output is compared. With cards.ext gone the wrong block of record 2 is no longer
    // reported, only the missing file.
    EXPECT_EQ(
        r.out,
        "problem: index Bycity: bycity.ndx is missing\nproblem: long-text file: cards.ext is missing\n");
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(QbsutilTest, DamagedDatabasesExitTwoAndStayAsTheyWere) {
  createCards();
  run({"add", db(), "Smith", "X", "1", ""});
  const std::string design = fileText(dir.path() / "cards.dsn");

  // 30 bytes hold the 2 leading ones, the first field's 20 and 8 of the second, while the design
  // counts 4 fields.
  std::ofstream(dir.path() / "cards.dsn", std::ios::binary) << design.substr(0, 30);
  auto before = snapshot();
  Outcome r = run({"list", db()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "qbsutil: " + db() +
                       ": Unable to open this Database. (design file Cards.dsn: damaged or unreadable)\n");
  EXPECT_EQ(snapshot(), before);

  // The good design goes back first, so that the data file is the only thing wrong. Its 3 bytes
  // are too few even for the two numbers at the start of the header.
  std::ofstream(dir.path() / "cards.dsn", std::ios::binary) << design;
  std::ofstream(dir.path() / "cards.dta", std::ios::binary) << std::string("\xff\xff\xff", 3);
  before = snapshot();
  r = run({"check", db()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("data file cards.dta"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(), before);

  // Asking about a Database that does not exist counts as a missing file, not as a refusal, and
  // must not make one.
  EXPECT_EQ(run({"info", db("Missing")}).status, 2);
  EXPECT_FALSE(fs::exists(dir.path() / "missing.dta"));
}

TEST_F(QbsutilTest, EveryCommandHasHelp) {
  for (const char* c : {"create", "add", "list", "delete", "reindex", "repair", "info", "check"}) {
    const Outcome r = run({c, "--help"});
    EXPECT_EQ(r.status, 0) << c;
    // rfind() with position 0 can match only at the very start, so this tests that the output
    // begins with the usage line.
    EXPECT_EQ(r.out.rfind(std::string("Usage: qbsutil ") + c, 0), 0u) << c;
  }
  EXPECT_EQ(run({"--help"}).status, 0);
  // A wrong command line is one line on stderr, like every other refusal.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"frobnicate"}, std::vector<std::string>{}}) {
    // The first command line names an unknown command and the second is empty.
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST_F(QbsutilTest, EntriesAreNormalisedOrRefusedNamingTheField) {
  ASSERT_EQ(run({"create", db(), "Name:C:C:10", "Born:D:C", "Paid:N:$2:10", "Took:T:B:6"}).status, 0);
  EXPECT_EQ(run({"add", db(), "abc", "7/4/90", "1234.5", "1.30"}).status, 0);
  Outcome r = run({"list", "--tsv", db()});
  // Entries are brought into the form of their fields: the name in capitals, 7/4/90 read month
  // first, the amount filled to 10 characters and the time to 6.
  EXPECT_EQ(r.out, "#\tName\tBorn\tPaid\tTook\n1\tABC\t4 Jul 1990\t$ 1,234.50\t  1:30\n");
  r = run({"add", db(), "x", "13/45/90", "1", "1.30"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qbsutil: add: field Born: Invalid Date Entry\n");
  // Read day first, 4.7.90 is a good date, so the entry gets as far as Took, where 99 minutes are
  // refused.
  r = run({"add", "--international", db(), "x", "4.7.90", "1", "1:99"});
  EXPECT_EQ(r.err, "qbsutil: add: field Took: Invalid Time Entry\n");
  EXPECT_EQ(run({"add", "--international", db(), "y", "4.7.90", "-2", ""}).status, 0);
  r = run({"list", "--tsv", db(), "--international"});
  EXPECT_NE(r.out.find("2\tY\t4 Jul 1990\t$    -2.00"), std::string::npos) << r.out;

  // A typing slip or a number too large is refused, not stored as 0.00 or asterisks; a tab is empty.
  r = run({"add", db(), "x", "", "12,34x", ""});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qbsutil: add: field Paid: 12,34x is not a number\n");
  // With separator and decimals this would be 123,456.00, already 10 characters, which leaves no
  // room for the "$" in a field of 10.
  r = run({"add", db(), "x", "", "123456", ""});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qbsutil: add: field Paid: Number too large for this field\n");
  // An amount may be typed with "$" and separators. As $-1,234.50 it fills the 10 characters
  // exactly.
  EXPECT_EQ(run({"add", db(), "z", "\t", "$-1,234.5", "\t"}).status, 0);
  r = run({"list", "--tsv", db()});
  // The number is 3 because the refused adds before it used up no record.
  EXPECT_NE(r.out.find("3\tZ\t\t$-1,234.50\t\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace qb::test
