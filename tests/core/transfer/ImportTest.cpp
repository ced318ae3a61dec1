/*
 * Writes source files byte by byte, imports them through importFile and compares the stored field
 * texts with expected ones. Most tests follow one path: makeCards opens an empty database,
 * writeBytes lays down the source, importFrom runs the transfer, and records() reads the result
 * back in the order the import added it. The expected values are therefore in stored form, padded
 * to the field widths, which cards() takes care of. Malformed, missing and interrupted sources are
 * covered as well, down to a disk that fills up during the import, after which the database is
 * opened again to see what survived.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "TransferFixture.h"
#include "core/database/DatabaseCheck.h"
#include "core/platform/Bytes.h"
#include "core/values/NumberText.h"
#include "core/values/ValueFormat.h"

namespace qb::test {
namespace {

using namespace std::string_literals;

// Pads to the widths of makeCards: the name on the right to 10, the amount on the left to 9, so
// "7.00" becomes five blanks and four digits. A longer name or amount would make the unsigned
// subtraction wrap and the string constructor throw. A date must come with its ten characters or
// empty.
ValueArray cards(const std::string& name, const std::string& amount, const std::string& born) {
  return {name + std::string(10 - name.size(), ' '), std::string(9 - amount.size(), ' ') + amount,
          born.empty() ? std::string(10, ' ') : born};
}

TEST(CommaImportTest, QuotingConversionsAndEmptyCells) {
  TransferFixture fx;
  Database* db = fx.makeCards();
  ASSERT_NE(db, nullptr);
  // Each line tries a different rule of the reader. Cards has three fields, so the fourth value of
  // the third line has nowhere to go and is dropped.
  writeBytes(fx.path("in.txt"),
             "\"Smith, Jr.\",12.5,15.03.1992\r\n"  // quoted comma, dd.mm.yyyy
             "\r\n"                                // a blank line: a record of empty fields
             "Bare,\"$1,234\",03-15-1992,extra\n"  // an unquoted text, currency and separators dropped
             "\"a\"b\",  ,  .  .    \n"  // text after the closing quote stays; empty cells stay empty
             "Last");                    // no line end at the end of the file
  const TransferOutcome out = fx.importFrom(*db, "in.txt", TransferFormat::CommaDelimited);
  EXPECT_EQ(out.result, JobResult::Completed);
  // Five, because the blank line and the last line without an end both count as records.
  EXPECT_EQ(out.count, 5);
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Transferring Data: 5 Records transferred."});
  // Numbers come back in the field's own picture: 12.5 gains a decimal, and $1,234 loses its sign
  // but shows the comma again. In the fourth record the second quote closes the text, and the b
  // and the quote after it are added to the a.
  const std::vector<ValueArray> expected = {cards("Smith, Jr.", "12.50", "03-15-1992"), cards("", "", ""),
                                            cards("Bare", "1,234.00", "03-15-1992"), cards("ab\"", "", ""),
                                            cards("Last", "", "")};
  EXPECT_EQ(TransferFixture::records(*db), expected);
}

TEST(CommaImportTest, LongLinesAreCutAndTheRestSkipped) {
  TransferFixture fx;
  Database* db = fx.makeCards();
  ASSERT_NE(db, nullptr);
  // The line is read up to its 9,127th byte: a value keeps 76 characters (then cut to the width),
  // and the third value, past that byte, is skipped with the rest of the line.
  const std::string longLine = std::string(9125, 'x') + ",7,8" + std::string(10000, 'y');
  // The 9,125 x's and the comma fill 9,126 bytes, so the 7 is the last byte read. The short line
  // after it shows that reading resumes at the next line end: were the y's taken as more input,
  // the count would be above 2.
  writeBytes(fx.path("long.txt"), longLine + "\nNext,1\n");
  EXPECT_EQ(fx.importFrom(*db, "long.txt", TransferFormat::CommaDelimited).count, 2);
  const std::vector<ValueArray> expected = {cards("xxxxxxxxxx", "7.00", ""), cards("Next", "1.00", "")};
  EXPECT_EQ(TransferFixture::records(*db), expected);
}

TEST(CommaImportTest, MissingFileAddsNothing) {
  TransferFixture fx;
  Database* db = fx.makeCards();
  ASSERT_NE(db, nullptr);
  const TransferOutcome out = fx.importFrom(*db, "none.txt", TransferFormat::CommaDelimited);
  EXPECT_EQ(out.count, 0);
  // A missing comma file is reported like an empty one, with no error message, unlike the fixed
  // and dBASE formats tested further down.
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Transferring Data: 0 Records transferred."});
}

TEST(FixedImportTest, RecordLengthFromFieldsOrFirstLineEnd) {
  TransferFixture fx;
  Database* db = fx.makeCards();  // widths 10 + 9 + 10 = 29
  ASSERT_NE(db, nullptr);
  // Fixed Length: 100 bytes hold three records of 29 and 13 bytes that are ignored.
  std::string fixed;
  // Each record is 10 bytes of name, 9 of amount and 10 of date, with no separator, so three of
  // them make 87 bytes.
  for (const char* name : {"Ann", "Bob", "Cy"})
    fixed += std::string(name) + std::string(10 - strlen(name), ' ') + "     1.5 15.03.1992";
  fixed += std::string(100 - fixed.size(), 'z');
  writeBytes(fx.path("f.txt"), fixed);
  EXPECT_EQ(fx.importFrom(*db, "f.txt", TransferFormat::FixedLength).count, 3);
  // The last record is the one to look at: it is right only if the two before it were stepped over
  // by exactly 29 bytes each.
  EXPECT_EQ(TransferFixture::records(*db).back(), cards("Cy", "1.50", "03-15-1992"));

  // Fixed with Return: the first line is 42 bytes, CR LF included; every 42 bytes after it are a
  // record whatever they hold, and a field holding a carriage return stays empty.
  TransferFixture fx2;
  // A second fixture starts with an empty database, so the three records above do not mix with the
  // ones compared below.
  Database* db2 = fx2.makeCards();
  ASSERT_NE(db2, nullptr);
  const std::string first =
      "First     "
      "     2.00"
      "03-15-1992" +
      std::string(11, '.') + "\r\n";
  // The hand-made layout must be exactly 10 + 9 + 10 + 11 + 2 bytes, since this first line sets
  // the length of every record after it.
  ASSERT_EQ(first.size(), 42u);
  // A line feed inside the name; the date's bytes hold the CR LF.
  const std::string withCr =
      "Sec\nond   "
      "        3"
      "\r\n" +
      std::string(21, '-');
  // Same length as the first record but without a line end at its close: the 10 and 9 bytes of
  // name and amount are followed by the CR LF, which falls on the first two bytes of the date.
  ASSERT_EQ(withCr.size(), 42u);
  writeBytes(fx2.path("r.txt"), first + withCr + "short");
  // The five bytes of "short" cannot fill a record of 42 and add nothing.
  EXPECT_EQ(fx2.importFrom(*db2, "r.txt", TransferFormat::FixedWithReturn).count, 2);
  // The line feed is kept inside the name as an ordinary character; only the date, which holds a
  // carriage return, is emptied.
  const std::vector<ValueArray> expected = {cards("First", "2.00", "03-15-1992"),
                                            cards("Sec\nond   ", "3.00", "")};
  EXPECT_EQ(TransferFixture::records(*db2), expected);
}

TEST(FixedImportTest, NoLineEndInTheFirstBytesReadsLongRecords) {
  TransferFixture fx;
  Database* db = fx.makeCards();
  ASSERT_NE(db, nullptr);
  // Lines longer than 9,126 bytes: each record is a line's first 9,126 bytes.
  writeBytes(fx.path("l.txt"), "One" + std::string(9500, ' ') + "\nTwo" + std::string(9200, ' ') + "\n");
  // The lines are 9,503 and 9,203 bytes long. A count of 2 shows that what is left of a line after
  // the cut is skipped and does not become a record of its own.
  EXPECT_EQ(fx.importFrom(*db, "l.txt", TransferFormat::FixedWithReturn).count, 2);
  const std::vector<ValueArray> expected = {cards("One", "", ""), cards("Two", "", "")};
  EXPECT_EQ(TransferFixture::records(*db), expected);
}

// A dBASE III file laid out here: fields given as name, type, length; records as their bytes
// after the deletion mark.
std::string dbaseFile(const std::vector<std::tuple<std::string, char, int>>& fields,
                      const std::vector<std::pair<char, std::string>>& records, int count = -1) {
  // A count below zero, the default, puts the true number of records in the header; a given count
  // is written as it is, so that a test can make the header disagree with the data.
  std::string bytes(32, '\0');
  // Starts at 1 for the deletion mark that comes before the fields of each record.
  int length = 1;
  for (const auto& [name, type, width] : fields) {
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    // The width is a single byte in the file. 250 may turn negative as a char, but the byte
    // written is the same.
    d[16] = static_cast<char>(width);
    bytes += d;
    length += width;
  }
  bytes += '\r';
  // Taken only once the header has its full size, as growing the string can move its buffer. At
  // this point the size is also the header length: 65 for one field. The records are appended
  // after the last use of the pointer.
  auto* h = reinterpret_cast<unsigned char*>(bytes.data());
  h[0] = 3;
  putU32LE(h + 4, static_cast<uint32_t>(count < 0 ? static_cast<int>(records.size()) : count));
  putU16LE(h + 8, static_cast<uint16_t>(bytes.size()));
  putU16LE(h + 10, static_cast<uint16_t>(length));
  for (const auto& [mark, data] : records) bytes += mark + data;
  return bytes + "\x1A";
}

TEST(DbaseImportTest, TypesMappedDeletedSkippedFieldsByPosition) {
  TransferFixture fx;
  fx.makeDesign(
      "People",
      {makeField("Who", FieldType::Character, "Genera", 8),
       makeField("Ok", FieldType::Character, "Genera", 1), makeField("Sum", FieldType::Numeric, "Fix. 2", 8),
       makeField("Day", FieldType::Date, "A", 10), makeField("Memo", FieldType::Extended, "E", 4)});
  Database* db = fx.open("People");
  ASSERT_NE(db, nullptr);
  // Six source columns for five fields: the sixth is ignored; M lands on the Extended field.
  writeBytes(fx.path("p.dbf"),
             dbaseFile({{"NAME", 'C', 10},
                        {"FLAG", 'L', 1},
                        {"AMOUNT", 'F', 10},
                        {"BORN", 'D', 8},
                        {"NOTES", 'M', 10},
                        {"MORE", 'C', 3}},
                       {{' ',
                         "Smith     "
                         "T"
                         "      12.5"
                         "19920315"
                         "1111111111"
                         "abc"},
                        {'*',
                         "Gone      "
                         "F"
                         "       1.0"
                         "19920101"
                         "          "
                         "xyz"},
                        {' ',
                         "Very long "
                         "F" +
                             std::string(10, ' ') + std::string(8, ' ') + std::string(10, ' ') + "   "}}));
  // None of the column names match the field names, so the values can only arrive by position.
  const TransferOutcome out = fx.importFrom(*db, "p.dbf", TransferFormat::DBase);
  EXPECT_EQ(out.result, JobResult::Completed);
  // The record marked with an asterisk is deleted in the source and is not counted.
  EXPECT_EQ(out.count, 2);
  // An Extended field is stored as four zero bytes when it holds nothing; the digits of the M
  // column are not taken over.
  const std::string noBlock(4, '\0');
  // Texts are cut to the field width, "Very long" to eight characters. 12.5 is rewritten with two
  // decimals, 19920315 becomes 03-15-1992, and blank numbers and dates stay blank.
  const std::vector<ValueArray> expected = {{"Smith   ", "T", "   12.50", "03-15-1992", noBlock},
                                            {"Very lon", "F", "        ", "          ", noBlock}};
  EXPECT_EQ(TransferFixture::records(*db), expected);
}

// Sets the numbers in the header against the bytes that are really there. A header that cannot be
// used gives an error message and no records; one that merely promises too much gives the records
// that exist.
TEST(DbaseImportTest, CountsAndLyingHeaders) {
  struct Case {
    const char* what;
    std::string file;
    long added;
    bool unreadable;
  };
  const std::string record = "Smith     ";
  std::string headerTooLong = dbaseFile({{"NAME", 'C', 10}}, {{' ', record}});
  // Offset 8 holds the header length; the records would start far behind the end of the file.
  putU16LE(reinterpret_cast<unsigned char*>(headerTooLong.data()) + 8, 60000);
  std::string zeroLength = dbaseFile({{"NAME", 'C', 10}}, {{' ', record}});
  putU16LE(reinterpret_cast<unsigned char*>(zeroLength.data()) + 10, 0);
  std::string hugeRecords = dbaseFile({{"NAME", 'C', 10}}, {{' ', record}});
  // This length is possible in itself, but no whole record of 65,535 bytes fits in the file, so
  // the result is zero records without an error.
  putU16LE(reinterpret_cast<unsigned char*>(hugeRecords.data()) + 10, 65535);
  // A descriptor of 250 bytes in records of 6: the slice ends with the record.
  std::string wideColumn = dbaseFile({{"NAME", 'C', 250}}, {{' ', "Short"}});
  // 1 byte for the mark and 5 for "Short". Taking 250 bytes as the descriptor says would run past
  // the record.
  putU16LE(reinterpret_cast<unsigned char*>(wideColumn.data()) + 10, 6);
  const Case cases[] = {
      {"count 0", dbaseFile({{"NAME", 'C', 10}}, {{' ', record}, {' ', record}}, 0), 0, false},
      {"count beyond the file", dbaseFile({{"NAME", 'C', 10}}, {{' ', record}, {' ', record}}, 1000000), 2,
       false},
      {"header length beyond the file", headerTooLong, 0, true},
      {"record length 0", zeroLength, 0, true},
      {"record longer than the file", hugeRecords, 0, false},
      {"truncated header", "\x03\x01\x02", 0, true},
      {"descriptor wider than the record", wideColumn, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so that the record count starts at zero and the first message
    // belongs to this import.
    TransferFixture fx;
    Database* db = fx.makeCards();
    ASSERT_NE(db, nullptr);
    writeBytes(fx.path("x.dbf"), c.file);
    const TransferOutcome out = fx.importFrom(*db, "x.dbf", TransferFormat::DBase);
    EXPECT_EQ(out.count, c.added);
    EXPECT_EQ(TransferFixture::records(*db).size(), static_cast<size_t>(c.added));
    // Compares in both directions: a readable file must not show the error either. The check for
    // an empty list comes first because the index is not valid without a message.
    EXPECT_EQ(!fx.prompter.messages.empty() && fx.prompter.messages[0] == "Error: Unable to read this File.",
              c.unreadable);
  }
}

TEST(DbaseImportTest, ExportedFileComesBackTheSame) {
  TransferFixture fx;
  Database* db = fx.makeCards();
  ASSERT_NE(db, nullptr);
  const std::string& picture = db->pictures[1];
  // formatValue gives the amount exactly as the field stores it, so that the text can be compared
  // after the round trip. The dBASE file holds it without the comma, and the import has to put
  // that back.
  fx.add(*db, {"Smith", formatValue(1234.5L, FieldType::Numeric, picture, 9), "03-15-1992"});
  fx.add(*db, {"Doe", formatValue(-3.25L, FieldType::Numeric, picture, 9), ""});
  const std::vector<ValueArray> before = TransferFixture::records(*db);
  ASSERT_EQ(fx.exportTo(*db, "c.dbf", TransferFormat::DBase).count, 2);
  TransferFixture other;
  Database* copy = other.makeCards();
  ASSERT_NE(copy, nullptr);
  // The two fixtures have separate folders, so the file is copied over before the import.
  writeBytes(other.path("c.dbf"), readBytes(fx.path("c.dbf")));
  ASSERT_EQ(other.importFrom(*copy, "c.dbf", TransferFormat::DBase).count, 2);
  // Exported in index order (Doe first).
  const std::vector<ValueArray> expected = {before[1], before[0]};
  EXPECT_EQ(TransferFixture::records(*copy), expected);
}

TEST(ImportFailureTest, MissingFixedOrDbaseFileAndCancel) {
  TransferFixture fx;
  Database* db = fx.makeCards();
  ASSERT_NE(db, nullptr);
  for (TransferFormat format :
       {TransferFormat::FixedLength, TransferFormat::FixedWithReturn, TransferFormat::DBase}) {
    // The message list is compared as a whole, so the one from the format before must go.
    fx.prompter.messages.clear();
    EXPECT_EQ(fx.importFrom(*db, "none", format).result, JobResult::Cancelled);
    EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Error: Unable to open this File."});
  }
  std::string lines;
  for (int i = 0; i < 10; ++i) lines += "R" + std::to_string(i) + "\n";
  writeBytes(fx.path("ten.txt"), lines);
  fx.prompter.messages.clear();
  fx.prompter.answer = true;
  fx.host.cancelAt = 4;
  const TransferOutcome out = fx.importFrom(*db, "ten.txt", TransferFormat::CommaDelimited);
  EXPECT_EQ(out.result, JobResult::Cancelled);
  // Cancelling does not undo anything: the four records added up to then stay, and the remaining
  // six lines are not read.
  EXPECT_EQ(out.count, 4);
  EXPECT_EQ(TransferFixture::records(*db).size(), 4u);
}

// A disk that fills half way: the import says how many records it added, and those are whole,
// in the data file and in every index.
TEST(ImportFailureTest, FullDiskHalfWayKeepsWholeRecords) {
  std::string lines;
  // The number in each line is its position, so that any record can later be checked by its place
  // alone.
  for (int i = 0; i < 200; ++i) lines += "Name" + std::to_string(i) + "," + std::to_string(i) + "\n";
  // The import is broken off at an early write and at later ones, to stop it in different states
  // of the data and index files.
  for (int failAt : {1, 3, 10, 40}) {
    SCOPED_TRACE(failAt);
    long added = 0;
    // Lives outside the inner block because its temporary folder must still exist when the
    // database is opened again below.
    FaultyFixture fx;
    {
      Database* db = fx.makeNames();
      ASSERT_NE(db, nullptr);
      writeBytes(fx.folder() + "n.txt", lines);
      // Set only after the design and the source file are written, so that the count of writes
      // starts with the import.
      fx.fs.failWrite(failAt, FaultyFileSystem::Fault::DiskFull);
      const TransferOutcome out = importFile(fx.ws, db->databaseNumber, fx.folder() + "n.txt",
                                             TransferFormat::CommaDelimited, fx.host, fx.prompter);
      EXPECT_EQ(out.result, JobResult::Failed);
      ASSERT_EQ(fx.prompter.messages.size(), 1u);
      // The message of a failed import must still carry the number of records added.
      EXPECT_NE(fx.prompter.messages[0].find(std::to_string(out.count) + " Records transferred."),
                std::string::npos)
          << fx.prompter.messages[0];
      added = out.count;
      // Lifted before closing, so that the close itself does not run into the full disk.
      fx.fs.clear();
      closeDatabase(fx.ws, db->databaseNumber);
    }
    // A fresh workspace on the ordinary file system sees only what reached the files, nothing held
    // in memory by the first one.
    ScriptedPrompter prompter;
    Workspace ws(prompter);
    ASSERT_TRUE(openDatabase(ws, fx.folder(), "Names", 1));
    Database& db = *ws.database(ws.activeDatabase);
    const std::vector<ValueArray> kept = TransferFixture::records(db);
    // At least as many, not exactly as many: a record may be on disk without being in the reported
    // count, but a reported one must not be lost.
    ASSERT_GE(static_cast<long>(kept.size()), added);
    // Record i must hold the amount of line i, such as 7.00 at index 7. A gap, a duplicate or a
    // half-written record would break the match.
    for (size_t i = 0; i < kept.size(); ++i)
      EXPECT_EQ(kept[i][1], formatNumber(static_cast<long double>(i), 8, 2)) << kept[i][0];
    const DatabaseCheckReport report = checkDatabase(ws, db.databaseNumber);
    // The first problem is read only when the list is not empty, since the text after the check is
    // evaluated only on failure.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
  }
}

}  // namespace
}  // namespace qb::test
