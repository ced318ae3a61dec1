/*
 * Sends Cards out to text and dBASE files and reads such files back in, comparing exact bytes or
 * list output. SetUp gives every test the same three records, so imported ones start at number 4.
 * Most commands go through run(); shell() serves where a pipe or a Python script is needed. The
 * last two tests let Python's dbfread and dbf modules take the other side of the exchange, and are
 * skipped where the module is not installed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "cli/CliFolderTest.h"
#include "cli/CliRun.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Cards (Name, City, Amount Commas 2, Born, Notes) with three records, indexed by Name.
class ExportImportTest : public CliFolderTest {
 protected:
  // A shell command line with qbsutil's output caught; its exit status.
  int shell(const std::string& line) {
    // The redirections are appended to the line, so in a pipeline they catch the output of its
    // last command, not of those before it.
    const int raw = std::system(
        (line + " >" + shellQuoted(scratch.file("out")) + " 2>" + shellQuoted(scratch.file("err"))).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  static void write(const std::string& path, const std::string& bytes) {
    // Binary mode keeps the \r\n in the test data exactly as written.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  void SetUp() override {
    ok({"create", cards(), "Name:C:10", "City:C:8", "Amount:N:C2:9", "Born:D:A", "Notes:E", "--index",
        "Cards=Name", "--index", "Bycity=City"});
    ok({"add", cards(), "Smith", "Leeds", "1234.5", "3/15/1992", "a note"});
    ok({"add", cards(), "Jones", "York", "3", "", ""});
    ok({"add", cards(), "Adams", "Leeds", "20", "12/31/1989", ""});
  }
};

TEST_F(ExportImportTest, ExportInIndexOrderWithConditions) {
  CliOutcome r = run({"export", cards(), dir.file("out.csv"), "--format", "csv", "--where", "City = Leeds"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2 Records transferred.\n");
  // Texts and dates quoted, numbers bare with their leading blanks, a long text empty.
  EXPECT_EQ(
      fileText(dir.file("out.csv")),
      "\"Adams\",\"Leeds\",    20.00,\"12-31-1989\",\r\n\"Smith\",\"Leeds\", 1234.50,\"03-15-1992\",\r\n");
  // Within Leeds the records keep their record order, so Smith comes before Adams, the reverse of
  // the Name order above.
  r = run({"export", cards(), dir.file("out.txt"), "--format", "fixed-return", "--index", "bycity",
           "--international"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3 Records transferred.\n");
  // The columns are 10, 8, 9, 10 and 4 wide. Smith's amount is shown as 1,234.50 with one leading
  // blank; taking the comma out leaves 8 characters, so a blank follows it to fill the 9. An empty
  // date keeps its two points, and the long text is 4 blanks.
  EXPECT_EQ(fileText(dir.file("out.txt")),
            "Smith     Leeds    1234.50 15.03.1992    \r\n"
            "Adams     Leeds       20.0031.12.1989    \r\n"
            "Jones     York         3.00  .  .        \r\n");
}

TEST_F(ExportImportTest, RefusalsChangeNothing) {
  const auto before = snapshot();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The reserved extensions are refused in both directions and in any case, as x.DSN shows. The
  // word format is offered for export but not for import, hence the two different lists of formats
  // in the messages.
  const Case cases[] = {
      {{"export", cards(), dir.file("x.DSN"), "--format", "csv"}, "This Extension is reserved by Quillbase."},
      {{"import", cards(), dir.file("none.txt"), "--format", "csv"},
       "Unable to copy from this non-existent File."},
      {{"import", cards(), dir.file("cards.ndx"), "--format", "fixed"},
       "This Extension is reserved by Quillbase."},
      {{"import", cards(), dir.file("none.txt"), "--format", "word"},
       "--format fixed, fixed-return, csv or dbf"},
      {{"export", cards(), dir.file("x.txt")}, "--format fixed, fixed-return, csv, word, wordperfect or dbf"},
      {{"export", cards(), dir.file("x.txt"), "--format", "csv", "--index", "nosuch"}, "nosuch"},
  };
  for (const Case& c : cases) {
    const CliOutcome r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[2];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The snapshot also covers the target files, so a refused export may not leave even an empty
  // x.txt behind.
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ExportImportTest, ImportFromAPipeAndFromDbase) {
  // The quotes protect the comma in the name and in the amount, whose dollar sign is dropped as
  // well. A date with points is read day first: 01.02.2003 is February 1 and is listed as
  // 02-01-2003. Both lines have four values for five fields, and Notes stays empty.
  write(scratch.file("in.csv"), "\"Brown, J.\",Hull,\"$1,000\",01.02.2003\r\nGreen,,,\r\n");
  // The - makes import read standard input. This needs shell(), because run() ties the input to
  // /dev/null.
  ASSERT_EQ(shell("cat " + shellQuoted(scratch.file("in.csv")) + " | " + shellQuoted(QBSUTIL_PATH) +
                  " import " + shellQuoted(cards()) + " - --format csv"),
            0)
      << fileText(scratch.file("err"));
  EXPECT_EQ(fileText(scratch.file("out")), "2 Records transferred.\n");
  // Picks the names that contain an r, which none of Smith, Jones and Adams does, so just the two
  // new records are listed.
  CliOutcome r = run({"list", "--tsv", cards(), "--where", "Name .. r"});
  EXPECT_EQ(r.out,
            "#\tName\tCity\tAmount\tBorn\tNotes\n"
            "4\tBrown, J.\tHull\t 1,000.00\t02-01-2003\t\n"
            "5\tGreen\t\t\t\t\n");

  // dBASE out and back into a Database of the same fields: the same values.
  ok({"export", cards(), dir.file("c.dbf"), "--format", "dbf"});
  // Copy has the same fields but just the index by Name; Bycity plays no part in the comparison.
  ok({"create", dir.file("Copy"), "Name:C:10", "City:C:8", "Amount:N:C2:9", "Born:D:A", "Notes:E", "--index",
      "Copy=Name"});
  r = run({"import", dir.file("copy.dsn"), dir.file("c.dbf"), "--format", "dbf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "5 Records transferred.\n");
  const std::string original = run({"list", "--tsv", cards()}).out;
  const std::string copied = run({"list", "--tsv", dir.file("Copy")}).out;
  // Record numbers follow the export's order; the values must match name by name.
  auto values = [](const std::string& listing) {
    // Keyed by name, so the order of the lines does not matter; this works because the five names
    // differ. The heading line goes through the same cuts and is compared too.
    std::map<std::string, std::string> rows;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      const std::string rest = line.substr(line.find('\t') + 1);
      const std::string notesCut = rest.substr(0, rest.rfind('\t'));  // long texts do not travel
      rows[rest.substr(0, rest.find('\t'))] = notesCut;
    }
    return rows;
  };
  EXPECT_EQ(values(copied), values(original));
}

// Other programs read what export writes and write what import reads: the first python3 that
// has the module (the system's, where the distribution installs it, before one found on PATH),
// or empty.
std::string pythonWith(const std::string& module) {
  // The import statement alone decides: python exits with 0 when the module loads, and with
  // another status when it or python itself is missing.
  for (const char* python : {"/usr/bin/python3", "python3"})
    if (std::system((std::string(python) + " -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0)
      return python;
  return {};
}

TEST_F(ExportImportTest, DbfreadReadsTheExportedValues) {
  const std::string python = pythonWith("dbfread");
  if (python.empty()) GTEST_SKIP() << "python3-dbfread is not installed";
  ok({"add", cards(), "Müller", "Köln", "-7.25", "?\?/01/2000", ""});
  ok({"export", cards(), dir.file("peer.dbf"), "--format", "dbf"});
  // With no encoding given, dbfread takes it from the mark in the file's header. The last line it
  // prints, cp437, shows that export set that mark.
  write(scratch.file("read.py"),
        "import sys, dbfread\n"
        "for r in dbfread.DBF(sys.argv[1], encoding=None):\n"
        "    print('|'.join(repr(r[k]) for k in ('NAME', 'CITY', 'AMOUNT', 'BORN', 'NOTES')))\n"
        "print(dbfread.DBF(sys.argv[1]).encoding)\n");
  ASSERT_EQ(
      shell(python + " " + shellQuoted(scratch.file("read.py")) + " " + shellQuoted(dir.file("peer.dbf"))), 0)
      << fileText(scratch.file("err"));
  // The rows come in Name order, with Müller, added last, between Jones and Smith.
  EXPECT_EQ(fileText(scratch.file("out")),
            "'Adams'|'Leeds'|20.0|datetime.date(1989, 12, 31)|''\n"
            "'Jones'|'York'|3.0|None|''\n"
            "'Müller'|'Köln'|-7.25|None|''\n"
            "'Smith'|'Leeds'|1234.5|datetime.date(1992, 3, 15)|''\n"
            "cp437\n");
}

TEST_F(ExportImportTest, ImportsWhatPythonDbfWrites) {
  const std::string python = pythonWith("dbf");
  if (python.empty()) GTEST_SKIP() << "python3-dbf is not installed";
  // The file differs from Cards on purpose: lower-case field names, a logical field ok that Cards
  // lacks, and no Notes. The second of its three records is marked as deleted, so two are left to
  // import.
  write(scratch.file("write.py"),
        "import sys, datetime, dbf\n"
        "t = dbf.Table(sys.argv[1], 'name C(10); city C(8); amount N(9,2); born D; ok L', codepage='cp437',\n"
        "              dbf_type='db3')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append(('Kowalski', 'Gdansk', 12.5, datetime.date(2001, 2, 3), True))\n"
        "t.append(('Gone', 'X', 1, None, False))\n"
        "t.append(('Nobody', '', None, None, None))\n"
        "dbf.delete(t[1])\n"
        "t.close()\n");
  ASSERT_EQ(
      shell(python + " " + shellQuoted(scratch.file("write.py")) + " " + shellQuoted(dir.file("peer.dbf"))),
      0)
      << fileText(scratch.file("err"));
  CliOutcome r = run({"import", cards(), dir.file("peer.dbf"), "--format", "dbf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2 Records transferred.\n");
  r = run({"list", "--tsv", cards(), "--where", "City = Gdansk or Name = Nobody"});
  // The deleted record uses up no record number, so the two get 4 and 5. Values written as None
  // arrive as empty fields, not as zero.
  EXPECT_EQ(r.out,
            "#\tName\tCity\tAmount\tBorn\tNotes\n"
            "4\tKowalski\tGdansk\t    12.50\t02-03-2001\t\n"
            "5\tNobody\t\t\t\t\n");
}

}  // namespace
}  // namespace qb::test
