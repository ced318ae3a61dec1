/*
 * Tests the platform layer in three parts: conversion between code page 437 and UTF-8, file lookup
 * that ignores case, and reads and writes at byte offsets. The file tests work in a temporary
 * folder of their own and share nothing. Within them the order counts, since later checks rely on
 * files made or bytes written earlier.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/platform/Cp437.h"
#include "core/platform/File.h"
#include "core/platform/FileNames.h"
#include "support/TempDir.h"

namespace qb {
namespace {

TEST(Cp437Test, KnownBytesMapToTheirCharacters) {
  const std::pair<unsigned char, char32_t> table[] = {
      {'A', U'A'}, {0x80, U'Ç'}, {0x9C, U'£'}, {0xE1, U'ß'}, {0xC9, U'╔'}, {0xFA, U'·'}, {0xFF, 0x00A0},
  };
  for (auto [byte, cp] : table) {
    SCOPED_TRACE(int(byte));
    EXPECT_EQ(cp437ToUnicode(byte), cp);
    EXPECT_EQ(unicodeToCp437(cp), byte);
  }
  // The literal is split because a hex escape takes every hex digit after it: in one piece, the 5
  // would become part of the escape.
  EXPECT_EQ(cp437ToUtf8("\x9C"
                        "5"),
            "£5");
  EXPECT_EQ(utf8ToCp437("£5 Zürich"), std::string("\x9C"
                                                  "5 Z\x81rich"));
}

TEST(Cp437Test, EveryByteSurvivesARoundTripAndForeignCharactersAreRefused) {
  std::string all;
  // The counter is an int because an unsigned char would wrap before 256 and never end the loop.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8ToCp437(cp437ToUtf8(all)), all);
  EXPECT_FALSE(utf8ToCp437("€"));                 // no euro sign in the code page
  EXPECT_FALSE(utf8ToCp437("\xC3"));              // cut short
  EXPECT_FALSE(utf8ToCp437("\xE2\x82"));          // cut short
  EXPECT_FALSE(utf8ToCp437("\x80"));              // stray continuation byte
  EXPECT_FALSE(utf8ToCp437("\xF0\x9F\x98\x80"));  // outside the code page
}

TEST(FileNamesTest, ExistingFilesAreFoundIgnoringCaseExactNameFirst) {
  test::TempDir dir;
  const std::string d = dir.path().string();
  std::ofstream(dir.file("CARDS.DSN")) << "x";
  EXPECT_EQ(findExistingFile(d, "cards.dsn"), joinPath(d, "CARDS.DSN"));
  EXPECT_EQ(resolveFileName(d, "Cards.Dsn"), joinPath(d, "CARDS.DSN"));
  EXPECT_EQ(resolveFileName(d, "NEW.DTA"), joinPath(d, "new.dta"));  // created in lower case
  EXPECT_EQ(findExistingFile(d, "missing.dsn"), "");
  // From here both spellings exist, which needs a file system that tells case apart. Each lookup
  // must now return its exact match.
  std::ofstream(dir.file("cards.dsn")) << "y";
  EXPECT_EQ(findExistingFile(d, "cards.dsn"), joinPath(d, "cards.dsn"));
  EXPECT_EQ(findExistingFile(d, "CARDS.DSN"), joinPath(d, "CARDS.DSN"));
  std::filesystem::create_directory(dir.path() / "Folder");
  EXPECT_EQ(findExistingFile(d, "folder"), "");  // folders are not files
  EXPECT_EQ(joinPath("a/", "b"), "a/b");
  EXPECT_EQ(joinPath("a", "b"), "a/b");
}

TEST(FileTest, TransfersAtOffsetsAndKeepsTheStatus) {
  test::TempDir dir;
  File f;
  EXPECT_FALSE(f.open(dir.file("none")));
  EXPECT_NE(f.lastStatus(), 0);
  EXPECT_FALSE(f.open(dir.path().string()));  // a folder is not a file
  ASSERT_TRUE(f.create(dir.file("x")));
  EXPECT_TRUE(f.writeAt(10, "abc", 3));
  // Writing 3 bytes at offset 10 of an empty file extends it to 13.
  EXPECT_EQ(f.length(), 13);
  // Filled with another letter so that a read that stores nothing cannot pass.
  char buf[3] = {'q', 'q', 'q'};
  EXPECT_TRUE(f.readAt(10, buf, 3));
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_FALSE(f.readAt(12, buf, 3));  // only one byte there
  EXPECT_FALSE(f.readAt(-1, buf, 1));
}

}  // namespace
}  // namespace qb
