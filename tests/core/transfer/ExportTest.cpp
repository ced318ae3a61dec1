/*
 * Builds small databases, exports them through exportFile and compares the bytes left on disk with
 * text laid out by hand. A typical test makes a design, opens it, adds records and runs the
 * export; the outcome then gives the result and the count, while the prompter keeps the messages
 * and questions that were shown. Tests that need a selection or a failing disk use other fixtures
 * and call exportFile directly. The prompter keeps its messages between runs of one fixture, so a
 * test that exports again and checks them must clear them first.
 */
#include <gtest/gtest.h>

#include "TransferFixture.h"
#include "core/platform/Bytes.h"
#include "core/selection/SelectionFixture.h"
#include "core/transfer/DbaseFile.h"

namespace qb::test {
namespace {

using namespace std::string_literals;

// The s suffix keeps the zero bytes: a plain literal turned into a string would stop at the first
// of them, leaving 3 of the 11 bytes.
const std::string kRecordEnd = "\x05\xDC\x12\0\0\0\0\0\0\xDC\x0C"s;

// One record, Smith / 1,234.50 / 15 March 1992, written in each text format.
TEST(ExportTest, EachTextFormatWritesTheRecordBytes) {
  struct Case {
    TransferFormat format;
    bool international;
    std::string expected;
  };
  // The stored amount is nine characters with its comma. Dropping the comma leaves eight, so the
  // fixed formats add a blank on the right to keep the width: 10 + 9 + 10 = 29 bytes. The
  // delimited and merge formats write the eight characters as they are, leading blank included.
  const Case cases[] = {
      {TransferFormat::FixedLength, false, "Smith      1234.50 03-15-1992"},
      {TransferFormat::FixedWithReturn, false, "Smith      1234.50 03-15-1992\r\n"},
      {TransferFormat::FixedWithReturn, true, "Smith      1234.50 15.03.1992\r\n"},
      {TransferFormat::CommaDelimited, false, "\"Smith\", 1234.50,\"03-15-1992\"\r\n"},
      {TransferFormat::CommaDelimited, true, "\"Smith\", 1234.50,\"15.03.1992\"\r\n"},
      {TransferFormat::WordMerge, false, "Name,Amount,Born\r\n\"Smith\", 1234.50,\"03-15-1992\"\r\n"},
      {TransferFormat::WordPerfectMerge, false, "Smith\x12\n 1234.50\x12\n03-15-1992\x12\n" + kRecordEnd},
  };
  TransferFixture fx;
  Database* db = fx.makeCards();
  ASSERT_NE(db, nullptr);
  fx.add(*db, {"Smith", " 1,234.50", "03-15-1992"});
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    fx.prompter.messages.clear();
    // The cases share one target file, so the byte comparison also shows that an export replaces
    // what was there.
    const TransferOutcome out = fx.exportTo(*db, "out.txt", c.format, c.international);
    EXPECT_EQ(out.result, JobResult::Completed);
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(readBytes(fx.path("out.txt")), c.expected);
    EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Transferring Data: 1 Records transferred."});
  }
}

TEST(ExportTest, EmptyValuesQuotesAndRecordOrder) {
  TransferFixture fx;
  Database* db = fx.makeCards();
  ASSERT_NE(db, nullptr);
  // Added against name order, so that record order and index order would give different files.
  fx.add(*db, {"Zed"});
  fx.add(*db, {"Al \"Q\""});
  // Records come out in index order; an empty date is "  .  .    " in international form; quotes
  // inside a value are written as they are.
  fx.exportTo(*db, "a.txt", TransferFormat::CommaDelimited, true);
  EXPECT_EQ(readBytes(fx.path("a.txt")), "\"Al \"Q\"\",,\"  .  .    \"\r\n\"Zed\",,\"  .  .    \"\r\n");
  fx.exportTo(*db, "b.txt", TransferFormat::FixedLength, true);
  const std::string blanks(9, ' ');
  // Fixed Length puts nothing between records: the two of 29 bytes follow each other directly.
  EXPECT_EQ(readBytes(fx.path("b.txt")),
            "Al \"Q\"    " + blanks + "  .  .    " + "Zed       " + blanks + "  .  .    ");
  fx.exportTo(*db, "c.txt", TransferFormat::CommaDelimited, false);
  // Outside the international form an empty date shrinks to a bare pair of quotes, while an empty
  // number has no quotes in either form.
  EXPECT_EQ(readBytes(fx.path("c.txt")), "\"Al \"Q\"\",,\"\"\r\n\"Zed\",,\"\"\r\n");
}

TEST(ExportTest, ExtendedAndTimeFields) {
  TransferFixture fx;
  fx.makeDesign(
      "Log", {makeField("Took", FieldType::Time, "B - Hr", 5), makeField("Note", FieldType::Extended, "E", 4),
              makeField("Who", FieldType::Character, "Genera", 3)});
  Database* db = fx.open("Log");
  ASSERT_NE(db, nullptr);
  fx.add(*db, {"12:30", "", "Ann"});
  fx.exportTo(*db, "f.txt", TransferFormat::FixedLength);
  // The Extended field still takes up its width, as four blanks: 5 + 4 + 3 = 12 bytes.
  EXPECT_EQ(readBytes(fx.path("f.txt")), "12:30    Ann");
  fx.exportTo(*db, "w.txt", TransferFormat::WordMerge);
  EXPECT_EQ(readBytes(fx.path("w.txt")), "Took,Note,Who\r\n\"12:30\",,\"Ann\"\r\n");
}

TEST(ExportTest, OnlyRecordsPassingTheConditions) {
  SelectionFixture fx;
  fx.makePeople();
  Database* db = fx.openPeople();
  ASSERT_NE(db, nullptr);
  fx.add(*db, {"Carl", "    5.00"});
  fx.add(*db, {"Anna", "   50.00"});
  fx.add(*db, {"Bert", "   20.00"});
  // The condition tests Amount against 10: 50.00 and 20.00 pass, 5.00 does not, so Carl must be
  // missing below.
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Amount", 3, "10"}}));
  FakeJobHost host;
  // exportFile takes useConditions before international, the reverse of exportTo's order; with the
  // two swapped Carl would be written too.
  const TransferOutcome out = exportFile(fx.ws, db->databaseNumber, fx.folder() + "p.txt",
                                         TransferFormat::CommaDelimited, true, false, host, fx.prompter);
  EXPECT_EQ(out.count, 2);
  EXPECT_EQ(readBytes(fx.folder() + "p.txt"),
            "\"Anna\",   50.00,\"\",\"\"\r\n\"Bert\",   20.00,\"\",\"\"\r\n");
}

TEST(ExportTest, UnwritableTargetsAndCancel) {
  TransferFixture fx;
  Database* db = fx.makeCards();
  ASSERT_NE(db, nullptr);
  for (int i = 0; i < 5; ++i) fx.add(*db, {"N" + std::to_string(i)});

  // A folder cannot be written as a file.
  EXPECT_EQ(fx.exportTo(*db, "", TransferFormat::CommaDelimited).result, JobResult::Cancelled);
  // An empty file name makes path() return the folder itself. The failed open counts as Cancelled,
  // not Failed.
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Error: Unable to open this File."});

  // Cancel after two records, answered Yes: what was written stays.
  fx.prompter.messages.clear();
  fx.prompter.answer = true;
  // Two of the five records are written before the host asks to cancel, which leads to the
  // question checked below.
  fx.host.cancelAt = 2;
  const TransferOutcome out = fx.exportTo(*db, "c.txt", TransferFormat::FixedWithReturn);
  EXPECT_EQ(out.result, JobResult::Cancelled);
  EXPECT_EQ(out.count, 2);
  EXPECT_EQ(fx.prompter.questions, std::vector<std::string>{"Cancel processing?"});
  // 29 bytes of fields and a CR LF make 31 for each record, so the file ends on a whole record.
  EXPECT_EQ(readBytes(fx.path("c.txt")).size(), 2u * 31);
  // A cancelled export ends without the usual message about records transferred.
  EXPECT_TRUE(fx.prompter.messages.empty());
}

TEST(ExportTest, FullDiskEndsFailedAndSaysSo) {
  FaultyFixture fx;
  Database* db = fx.makeNames();
  ASSERT_NE(db, nullptr);
  for (int i = 0; i < 3; ++i) addRecord(*db, {"R" + std::to_string(i)});
  // Armed after the records are added, so that the failure meets the export and not the setup.
  fx.fs.failWrite(1, FaultyFileSystem::Fault::DiskFull);
  const TransferOutcome out = exportFile(fx.ws, db->databaseNumber, fx.folder() + "x.txt",
                                         TransferFormat::CommaDelimited, false, false, fx.host, fx.prompter);
  fx.fs.clear();
  EXPECT_EQ(out.result, JobResult::Failed);
  ASSERT_EQ(fx.prompter.messages.size(), 1u);
  // Looks for the system's own text for a full disk inside the message, leaving the wording around
  // it free.
  EXPECT_NE(fx.prompter.messages[0].find("No space left on device"), std::string::npos)
      << fx.prompter.messages[0];
}

// dBASE: header, descriptors, records and end byte against bytes laid out here.
TEST(DbaseExportTest, HeaderDescriptorsAndRecords) {
  TransferFixture fx;
  fx.makeDesign("Staff", {makeField("Name", FieldType::Character, "Genera", 20),
                          makeField("Born", FieldType::Date, "A", 10),
                          makeField("Pay", FieldType::Numeric, "$Mo. 2", 9)});
  Database* db = fx.open("Staff");
  ASSERT_NE(db, nullptr);
  fx.add(*db, {"Smith", "03-15-1992", "$1,234.50"});
  // The backslash keeps the two question marks and the dash from being read as a trigraph, which
  // would turn them into a tilde.
  fx.add(*db, {"Jones", "?\?-15-1992", ""});
  ASSERT_EQ(fx.exportTo(*db, "s.dbf", TransferFormat::DBase).count, 2);
  const std::string file = readBytes(fx.path("s.dbf"));

  std::string expected(32, '\0');
  // Points into the buffer of expected, so it may be used only until the string grows below, which
  // can move that buffer.
  auto* h = reinterpret_cast<unsigned char*>(expected.data());
  h[0] = 3;
  putU32LE(h + 4, 2);
  // Header length: 32 bytes, three descriptors of 32 and the closing carriage return, 129 in all.
  // The record length after it starts with 1 for the deletion mark, giving 38.
  putU16LE(h + 8, 32 * 3 + 33);
  putU16LE(h + 10, 1 + 20 + 8 + 9);
  h[29] = 1;  // code page 437
  // Lays out one 32-byte column descriptor. The name is padded with zero bytes, and the type,
  // length and decimals sit at fixed offsets.
  auto descriptor = [](const std::string& name, char type, int length, int decimals) {
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = static_cast<char>(length);
    d[17] = static_cast<char>(decimals);
    d[20] = 1;
    return d;
  };
  expected +=
      descriptor("NAME", 'C', 20, 0) + descriptor("BORN", 'D', 8, 0) + descriptor("PAY", 'N', 9, 2) + "\r";
  // In Name order (the index a design without one gets). An unknown month makes an empty date;
  // a number goes without currency sign or separator.
  expected += " Jones" + std::string(15, ' ') + std::string(8, ' ') + std::string(9, ' ');
  // The first blank is the deletion mark of a record in use. Removing the currency sign and comma
  // from the nine characters of the amount leaves seven, filled up with blanks on the right.
  expected += " Smith" + std::string(15, ' ') + "19920315" + "1234.50  ";
  expected += "\x1A";
  // Must stop the test on a mismatch, because the date bytes are then read by index.
  ASSERT_EQ(file.size(), expected.size());
  // Bytes 1-3 carry today's date.
  EXPECT_GE(file[2], 1);
  EXPECT_LE(file[2], 12);
  EXPECT_GE(file[3], 1);
  EXPECT_LE(file[3], 31);
  // Takes the date from the file itself, so that the comparison does not depend on the day of the
  // run.
  expected.replace(1, 3, file.substr(1, 3));
  EXPECT_EQ(file, expected);
}

TEST(DbaseExportTest, ColumnsOfWideNumbersAndOddNames) {
  EXPECT_EQ(dbaseName(makeField(" Zip Code ", FieldType::Character, "Genera", 5)), "ZIP_CODE");
  struct Case {
    FieldDef field;
    char type;
    int length, decimals;
  };
  // A number column holds at most 19 characters, and what is cut comes off the decimals: width 22
  // with 4 decimals loses 3 and keeps 1; width 20 with 12 loses 1 and keeps 11. A date takes 8
  // whatever its display width.
  const Case cases[] = {
      {makeField("N", FieldType::Numeric, "Com. 4", 22), 'N', 19, 1},
      {makeField("N", FieldType::Numeric, "Fix.12", 20), 'N', 19, 11},
      {makeField("N", FieldType::Numeric, "Genera", 8), 'N', 8, 0},
      {makeField("D", FieldType::Date, "C", 10), 'D', 8, 0},
      {makeField("T", FieldType::Time, "A - Hr", 8), 'C', 8, 0},
      {makeField("E", FieldType::Extended, "E", 4), 'C', 4, 0},
  };
  for (const Case& c : cases) {
    const DbaseColumn column = dbaseColumn(c.field);
    EXPECT_EQ(column.type, c.type) << c.field.format;
    EXPECT_EQ(column.length, c.length) << c.field.format;
    EXPECT_EQ(column.decimals, c.decimals) << c.field.format;
  }
}

TEST(DbaseExportTest, CountIsTheRecordsWrittenAndWidthsAreCut) {
  SelectionFixture fx;
  fx.makeDesign("Wide",
                {makeField("Big", FieldType::Numeric, "Com. 4", 22),
                 makeField("Flag", FieldType::Character, "Genera", 1)},
                {makeIndex("Wide", {{1, 'A'}})});
  ASSERT_TRUE(openDatabase(fx.ws, fx.folder(), "Wide", 1));
  Database& db = *fx.ws.database(fx.ws.activeDatabase);
  fx.add(db, {"       12,345,678.1234", "Y"});
  fx.add(db, {"                 1.5000", "N"});
  ASSERT_TRUE(fx.setConditions(db, {{0, "Flag", 1, "Y"}}));
  FakeJobHost host;
  ASSERT_EQ(exportFile(fx.ws, db.databaseNumber, fx.folder() + "w.dbf", TransferFormat::DBase, true, false,
                       host, fx.prompter)
                .count,
            1);
  const std::string file = readBytes(fx.folder() + "w.dbf");
  // The header must give the one record that passed the condition, not the two in the database; a
  // reader relies on this count.
  EXPECT_EQ(getU32LE(reinterpret_cast<const unsigned char*>(file.data()) + 4), 1u);
  // Leading blanks give way first: the number keeps its digits.
  EXPECT_EQ(file.substr(32 * 3 + 1), "       12345678.1234Y\x1A");
}

}  // namespace
}  // namespace qb::test
