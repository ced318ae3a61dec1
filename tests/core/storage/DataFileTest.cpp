/*
 * Drives DataFile through creating, reserving, writing, releasing, closing and reopening, and
 * compares the results with the raw bytes on disk. Record 0 is the header, so data records count
 * from 1 and recordCount includes the header. Expected headers are assembled byte by byte rather
 * than through DataFile, so a layout change cannot pass by agreeing with itself. Several tests
 * close the file before reading it, because changes to the free chain and its count reach the
 * stored header at closeFile.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/platform/File.h"
#include "core/storage/DataFile.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace qb {
namespace {

using Bytes = std::vector<unsigned char>;

// A header record built by hand: the layout the files must have.
Bytes headerBytes(int recordSize, int32_t firstFree, int32_t freeCount, int32_t rootPage, int storedSize) {
  // Bytes from 14 on stay zero as padding; recordSize must be at least 14, since b[12] and b[13]
  // are written unconditionally.
  Bytes b(static_cast<size_t>(recordSize), 0);
  auto put32 = [&](size_t at, int32_t v) {
    // Low byte first. The unsigned cast lets a negative value shift cleanly: -1 becomes four 0xFF
    // bytes.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
  };
  put32(0, firstFree);
  put32(4, freeCount);
  put32(8, rootPage);
  // The size takes two bytes, low one first: 300 is stored as 0x2C, 0x01.
  b[12] = static_cast<unsigned char>(storedSize & 0xFF);
  b[13] = static_cast<unsigned char>(storedSize >> 8);
  return b;
}

// The first four bytes are the status area, zero while a record is in use, so size must be at
// least 4.
Bytes record(int size, unsigned char fill) {
  Bytes b(static_cast<size_t>(size), fill);
  b[0] = b[1] = b[2] = b[3] = 0;
  return b;
}

class DataFileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Members initialise in declaration order, so dir has to stay above path.
  std::string path = dir.file("cards.dta");
};

TEST_F(DataFileTest, FreshFileIsOneZeroPaddedHeaderRecord) {
  DataFile f;
  ASSERT_TRUE(f.createFile(path, 300));
  EXPECT_EQ(f.recordCount(), 1);
  EXPECT_EQ(f.liveRecordCount(), 0);
  // Read while the file is still open: createFile itself must already have put the header on disk.
  EXPECT_EQ(test::readAllBytes(path), headerBytes(300, -1, 0, 0, 300));
  f.closeFile();
  EXPECT_EQ(test::readAllBytes(path), headerBytes(300, -1, 0, 0, 300));
}

TEST_F(DataFileTest, FreeRecordsAreReusedLastFreedFirstAndChainedThroughTheirFirstBytes) {
  DataFile f;
  ASSERT_TRUE(f.createFile(path, 20));
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(f.reserveRecord(), i);
    const Bytes r = record(20, static_cast<unsigned char>('a' + i));
    f.writeRecordAt(i, r.data());
  }
  EXPECT_EQ(f.recordCount(), 11);
  // Each release becomes the new head, so the chain ends as 2 -> 9 -> 5 -> -1. Live records are 11
  // - 1 header - 3 free = 7.
  f.releaseRecord(5);
  f.releaseRecord(9);
  f.releaseRecord(2);
  EXPECT_EQ(f.liveRecordCount(), 7);
  f.closeFile();

  const Bytes file = test::readAllBytes(path);
  ASSERT_EQ(file.size(), 11u * 20);
  const Bytes header(file.begin(), file.begin() + 20);
  EXPECT_EQ(header, headerBytes(20, 2, 3, 0, 20));
  auto link = [&](int r) {
    const unsigned char* p = &file[static_cast<size_t>(r) * 20];
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  };
  EXPECT_EQ(link(5), -1);  // first into an empty chain
  EXPECT_EQ(link(9), 5);
  EXPECT_EQ(link(2), 9);
  EXPECT_EQ(link(3), 0);  // in use: status bytes all zero

  ASSERT_TRUE(f.openFile(path, 20));
  EXPECT_EQ(f.reserveRecord(), 2);
  EXPECT_EQ(f.reserveRecord(), 9);
  EXPECT_EQ(f.reserveRecord(), 5);
  // The chain is used up, so this one extends the file; it counts at once, before anything is
  // written to it.
  EXPECT_EQ(f.reserveRecord(), 11);
  EXPECT_EQ(f.recordCount(), 12);
  EXPECT_EQ(f.freeCount(), 0);
}

TEST_F(DataFileTest, InsertRecordWritesWhereReserveRecordPoints) {
  DataFile f;
  ASSERT_TRUE(f.createFile(path, 16));
  const Bytes a = record(16, 'A');
  const Bytes b = record(16, 'B');
  EXPECT_EQ(f.insertRecord(a.data()), 1);
  EXPECT_EQ(f.insertRecord(a.data()), 2);
  f.releaseRecord(1);
  EXPECT_EQ(f.insertRecord(b.data()), 1);
  Bytes back(16, 0);
  f.readRecordAt(1, back.data());
  EXPECT_EQ(back, b);
}

TEST_F(DataFileTest, AFileNotClosedKeepsTheHeaderOfItsLastClose) {
  {
    DataFile f;
    ASSERT_TRUE(f.createFile(path, 20));
    const Bytes r = record(20, 'x');
    f.insertRecord(r.data());
    f.closeFile();
  }
  {
    DataFile f;  // dropped without closeFile, as when the program is killed
    ASSERT_TRUE(f.openFile(path, 20));
    const Bytes r = record(20, 'y');
    f.insertRecord(r.data());
    f.insertRecord(r.data());
    f.releaseRecord(1);
  }
  DataFile f;
  ASSERT_TRUE(f.openFile(path, 20));
  // One header, one record from the first session and two from the second.
  EXPECT_EQ(f.recordCount(), 4);  // the records are in the file
  EXPECT_EQ(f.firstFree(), -1);   // but chain and counts are the old header's
  EXPECT_EQ(f.freeCount(), 0);
}

TEST_F(DataFileTest, HeaderNamingAnotherSizeOpensAndKeepsItsStoredSize) {
  test::writeAllBytes(path, headerBytes(40, -1, 0, 0, 999));
  DataFile f;
  ASSERT_TRUE(f.openFile(path, 20));
  EXPECT_EQ(f.storedRecordSize(), 999);
  // The size passed to openFile sets the record units, not the 999 in the header.
  EXPECT_EQ(f.recordCount(), 2);  // 40 bytes in units of 20
  f.closeFile();
  const Bytes file = test::readAllBytes(path);
  EXPECT_EQ(file[12] | (file[13] << 8), 999);
}

TEST_F(DataFileTest, ShortOrDamagedFilesNeverReachOutsideTheFileOrTheHeader) {
  // Shorter than one record: the header reads as zeros.
  test::writeAllBytes(path, Bytes{0xFF, 0xFF, 0xFF});
  DataFile f;
  ASSERT_TRUE(f.openFile(path, 20));
  EXPECT_EQ(f.recordCount(), 1);
  // A zero chain head must not be taken as a free record, or the header would be handed out.
  EXPECT_EQ(f.reserveRecord(), 1);
  f.closeFile();

  // A free chain pointing at the header or past the end is abandoned, not followed.
  for (int32_t bad : {0, 7, -5}) {
    SCOPED_TRACE(bad);
    // The file holds records 0 and 1 only, so none of these heads names a usable record, although
    // the free count claims one. Reserving has to append record 2.
    Bytes file = headerBytes(20, bad, 1, 0, 20);
    const Bytes r = record(20, 'q');
    file.insert(file.end(), r.begin(), r.end());
    test::writeAllBytes(path, file);
    ASSERT_TRUE(f.openFile(path, 20));
    EXPECT_EQ(f.reserveRecord(), 2);
    f.closeFile();
    // Byte 5 lies past the four status bytes, so it still carries the fill value.
    EXPECT_EQ(test::readAllBytes(path)[20 + 5], 'q');  // record 1 untouched
  }
}

TEST_F(DataFileTest, ReadsBeyondTheEndLeaveTheBufferAsItWas) {
  DataFile f;
  ASSERT_TRUE(f.createFile(path, 20));
  // A nonzero fill shows up a read that clears the buffer as well as one that overwrites it.
  Bytes buffer(20, 0x5A);
  f.readRecordAt(7, buffer.data());
  EXPECT_EQ(buffer, Bytes(20, 0x5A));
}

TEST_F(DataFileTest, RecordsLargerThanTheClassicScratchAreaWork) {
  constexpr int kSize = 9124;  // 4 + 120 fields of 76 bytes
  DataFile f;
  ASSERT_TRUE(f.createFile(path, kSize));
  Bytes r(kSize, 0);
  // The cast keeps the low byte, so the pattern repeats only every 256 bytes and shifted or
  // swapped pieces rarely match.
  for (int i = 4; i < kSize; ++i) r[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(f.insertRecord(r.data()), 1);
  f.releaseRecord(1);
  EXPECT_EQ(f.reserveRecord(), 1);
  // Releasing put a chain link into the first four bytes, so the whole record is written again
  // before it is compared.
  f.writeRecordAt(1, r.data());
  f.closeFile();
  ASSERT_TRUE(f.openFile(path, kSize));
  Bytes back(kSize, 0);
  f.readRecordAt(1, back.data());
  EXPECT_EQ(back, r);
  EXPECT_EQ(f.storedRecordSize(), kSize);
}

TEST_F(DataFileTest, SizesThatCannotHoldTheHeaderAreRefusedAndMissingFilesFailToOpen) {
  DataFile f;
  // The header fields occupy bytes 0 to 13, so 13 bytes is one too few.
  EXPECT_FALSE(f.createFile(path, 13));
  EXPECT_FALSE(f.openFile(dir.file("missing.dta"), 20));
  EXPECT_FALSE(f.createFile(dir.file("no/such/folder/x.dta"), 20));
}

TEST_F(DataFileTest, AFullDiskIsKeptAsTheFileStatusNotThrown) {
  test::FaultyFileSystem faulty;
  DataFile f(faulty);
  ASSERT_TRUE(f.createFile(path, 20));
  // Set after createFile, so that the header is written normally and the fault meets the insert.
  faulty.failWrite(1);
  const Bytes r = record(20, 'z');
  f.insertRecord(r.data());
  EXPECT_NE(f.lastStatus(), 0);
  // The fault is lifted before closing; the file must then be just the 20-byte header, with
  // nothing left of the failed record.
  faulty.clear();
  f.closeFile();
  EXPECT_EQ(std::filesystem::file_size(path), 20u);
}

}  // namespace
}  // namespace qb
