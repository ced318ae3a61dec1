// qbs.cfg byte layout: every expected image is built here from the layout's offsets, never by
// the code under test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/config/ConfigFile.h"
#include "core/platform/File.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace qb {
namespace {

using Bytes = std::vector<unsigned char>;

// Hands out a fixed list of keys in a cycle, so the scrambled bytes of a save can be predicted. A
// save takes one key for each of the four code lists, in list order.
class FixedKeys final : public CodeKeySource {
 public:
  explicit FixedKeys(std::vector<uint8_t> keys) : m_keys(std::move(keys)) {}
  // The index grows without bound and is wrapped by the modulo, so the list must hold at least one
  // key; an empty one would divide by zero.
  uint8_t nextKey() override { return m_keys[m_next++ % m_keys.size()]; }

 private:
  std::vector<uint8_t> m_keys;
  size_t m_next = 0;
};

// Low byte first. Masking each half also gives negative numbers their two's complement form: -20
// becomes EC FF.
void put16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<unsigned char>(v & 0xFF);
  b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
// Four bytes, lowest first: 70000 (hex 11170) becomes 70 11 01 00, and -1 becomes four FF bytes.
void put32(Bytes& b, size_t at, long long v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}
// Writes neither a length nor a terminator: the rest of the field keeps the zeros the buffer was
// made with. There is no bounds check, so the text must fit its field.
void putText(Bytes& b, size_t at, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) b[at + i] = static_cast<unsigned char>(text[i]);
}
// One length byte, then the characters. In a window record the folder has 67 bytes and the name 9,
// which leaves 66 and 8 characters after the length byte.
void putCounted(Bytes& b, size_t at, const std::string& text) {
  b[at] = static_cast<unsigned char>(text.size());
  putText(b, at + 1, text);
}

// The 508-byte settings block with the default settings, the given keys and plain code lists
// (each given as its 121 plain bytes), scrambled by the stored-byte rule
// s = (255 - p) XOR ((i + k_i + j) mod 256).
Bytes settingsBlock(const std::array<uint8_t, 4>& keys,
                    const std::array<std::array<uint8_t, 121>, 4>& plain = {}) {
  // 3 flags, 9 label bytes, 8 report bytes, 4 keys and 4 lists of 121 bytes: 24 + 484 = 508.
  Bytes b(508, 0);
  b[0] = 1;  // U.S.A. dates
  b[1] = 1;  // keep file status
  b[2] = 1;  // follow links
  const unsigned char label[9] = {0, 0, 1, 60, 34, 1, 5, 1, 0};
  const unsigned char report[8] = {0, 0, 80, 60, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) b[3 + i] = label[i];
  for (int i = 0; i < 8; ++i) b[12 + i] = report[i];
  for (int i = 0; i < 4; ++i) {
    // The key itself is stored unscrambled, because a reader needs it to undo the XOR.
    b[20 + i] = keys[i];
    // j counts from 0 in each list, not from the start of the block. List 0 with key 5 and a zero
    // at position 0 gives 255 ^ 5 = 250. With keys up to 128 the sum reaches at most 3 + 128 + 120
    // = 251, so the modulo does not yet take effect.
    for (int j = 0; j < 121; ++j)
      b[24 + 121 * i + j] = static_cast<unsigned char>((255 - plain[i][j]) ^ ((i + keys[i] + j) % 256));
  }
  return b;
}

// Zero-filled first, so a text of up to 120 characters is followed by its terminator. Longer text
// is not cut here, and beyond 121 characters it would write past the array.
std::array<uint8_t, 121> plainList(const std::string& text) {
  std::array<uint8_t, 121> bytes{};
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<uint8_t>(text[i]);
  return bytes;
}

// Four 16-bit numbers, 80 bytes of folder text and a flag: 8 + 80 + 1 = 89. Unlike the folder in a
// window record, this one has no length byte and ends at the first zero, so 79 characters is the
// longest that fits with its terminator.
Bytes frameBlock(int left, int top, int width, int height, const std::string& dir, bool max) {
  Bytes b(89, 0);
  put16(b, 0, left);
  put16(b, 2, top);
  put16(b, 4, width);
  put16(b, 6, height);
  putText(b, 8, dir);
  b[88] = max ? 1 : 0;
  return b;
}

// A window record with distinct values in every field, keyed by `seed`.
Bytes windowRecord(const std::string& dir, const std::string& name, int seed) {
  // The last byte, at 2604, is the filter flag; it follows 2448 condition bytes that start at 156.
  Bytes b(2605, 0);
  putCounted(b, 0, dir);
  putCounted(b, 67, name);
  put16(b, 76, 10 + seed);
  put16(b, 78, -20);
  put16(b, 80, 300);
  put16(b, 82, 200 + seed);
  // These four single bytes are the show state (1 is Normal), the view (2 is Form), the current
  // column and the current index. They must stay in step with the values in windowState().
  b[84] = 1;
  b[85] = 2;
  b[86] = 7;
  b[87] = 3;
  for (int i = 0; i < 4; ++i) put32(b, 88 + 4 * i, 1000 * (i + 1) + seed);
  put32(b, 104, 41);
  put32(b, 108, 42 + seed);
  for (int i = 0; i < 10; ++i) put32(b, 112 + 4 * i, i == 9 ? -1 : i * 100);
  put32(b, 152, 70000);
  // Neighbouring bytes differ by 7, and the pattern repeats only after 256 bytes, so a block read
  // or written a few bytes off would not compare equal.
  for (int i = 0; i < 2448; ++i) b[156 + i] = static_cast<unsigned char>((i * 7 + seed) & 0xFF);
  b[2604] = 1;
  return b;
}

// The WindowState that windowRecord() describes, as the engine holds it.
WindowState windowState(const std::string& dir, const std::string& name, int seed) {
  // Each value repeats the formula used in windowRecord(), seed included. A change to one of the
  // two functions needs the same change in the other, or the save and load tests fail.
  WindowState w;
  w.directory = dir;
  w.name = name;
  w.left = static_cast<int16_t>(10 + seed);
  w.top = -20;
  w.width = 300;
  w.height = static_cast<int16_t>(200 + seed);
  w.showState = WindowShow::Normal;
  w.view = ViewKind::Form;
  w.currentColumn = 7;
  w.currentIndex = 3;
  for (int i = 0; i < 4; ++i) w.scroll[i] = 1000 * (i + 1) + seed;
  w.topRecord = 41;
  w.currentRecord = 42 + seed;
  for (int i = 0; i < 10; ++i) w.markers[i] = i == 9 ? -1 : i * 100;
  w.foundRecord = 70000;
  for (int i = 0; i < 2448; ++i) w.conditions[i] = static_cast<uint8_t>((i * 7 + seed) & 0xFF);
  w.filterActive = true;
  return w;
}

// Joins the parts in the order given, with no padding between them, as the blocks lie in the file.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each test gets its own temporary folder, so no configuration file exists until the test writes
// one.
class ConfigFileTest : public ::testing::Test {
 protected:
  // Ends in a slash, the form in which folders are stored and compared, while m_file is given the
  // same path without one.
  std::string start() const { return m_dir.path().string() + "/"; }
  std::string cfg() const { return m_dir.file("qbs.cfg"); }
  // The folder is really created, because loading drops windows whose folder does not exist.
  // Nested names work too, since missing parents are made along the way.
  std::string makeFolder(const std::string& name) const {
    std::filesystem::create_directories(m_dir.path() / name);
    return start() + name + "/";
  }

  // Members are built in declaration order, and m_file is constructed from the three above it, so
  // it has to stay last.
  test::TempDir m_dir;
  FixedKeys m_keys{{5, 17, 0, 128}};
  test::FaultyFileSystem m_faulty;
  ConfigFile m_file{m_dir.path().string(), m_keys, m_faulty};
};

TEST_F(ConfigFileTest, DefaultSettingsAreTheDocumentedOnes) {
  const ProgramSettings s;
  EXPECT_TRUE(s.usDates);
  EXPECT_TRUE(s.keepFileStatus);
  EXPECT_TRUE(s.followLinksOption);
  EXPECT_EQ(s.labelDefaults.labelsAcross, 1);
  EXPECT_EQ(s.labelDefaults.labelWidth, 34);
  EXPECT_EQ(s.labelDefaults.labelHeight, 5);
  // The cast relies on the enum values being the list positions in the file: View 0, Edit 1,
  // Design 2, Security 3.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.codeListText(static_cast<CodeList>(i)), "");
  EXPECT_EQ(setupDialogDefaults().labelDefaults.skipBlankLines, 1);
}

TEST_F(ConfigFileTest, SavingDefaultsWritesTheSettingsBlockWithTheGivenKeys) {
  ProgramSettings s;
  ASSERT_TRUE(m_file.saveSettings(s).written);
  const Bytes bytes = test::readAllBytes(cfg());
  // Comparing whole vectors checks the length as well, so a stray byte after the 508 would fail
  // here.
  EXPECT_EQ(bytes, settingsBlock({5, 17, 0, 128}));
  // A hand-computed byte: list 3 (key 128), position 0, plain 0 -> 255 ^ 131 = 124.
  EXPECT_EQ(bytes[24 + 3 * 121], 124);
  // Saving also puts the keys it drew into the settings object passed in, which is why s is not
  // const.
  EXPECT_EQ(s.codeKeys, (std::array<uint8_t, 4>{5, 17, 0, 128}));
}

TEST_F(ConfigFileTest, CodeListsAreScrambledPerListAndKey) {
  ProgramSettings s;
  s.setCodeListText(CodeList::View, "view1,view2");
  s.setCodeListText(CodeList::Edit, "abc");
  s.setCodeListText(CodeList::Security, "boss");
  ASSERT_TRUE(m_file.saveSettings(s).written);
  const Bytes bytes = test::readAllBytes(cfg());
  // The Design list was never set but is scrambled like the others: with key 0 its first byte is
  // 255 ^ 2 = 253, not zero.
  EXPECT_EQ(bytes, settingsBlock({5, 17, 0, 128}, {plainList("view1,view2"), plainList("abc"), plainList(""),
                                                   plainList("boss")}));
  // By hand: Edit list, key 17, position 0, 'a' (97): (255 - 97) ^ 18 = 158 ^ 18 = 140.
  EXPECT_EQ(bytes[24 + 121], 140);
}

// The file is written with other keys than those m_keys supplies, so the final comparison also
// shows that a save draws new keys instead of reusing the ones it loaded.
TEST_F(ConfigFileTest, ReadingUnscramblesTheListsAndKeepsBytesAfterTheTerminator) {
  auto edit = plainList("abc");
  edit[10] = 'x';  // after the zero: no meaning, but must come back unchanged
  test::writeAllBytes(
      cfg(), settingsBlock({77, 3, 128, 0}, {plainList("v"), edit, plainList("d1,d2"), plainList("S")}));
  const LoadedConfig loaded = m_file.load();
  ASSERT_TRUE(loaded.settingsRead);
  EXPECT_EQ(loaded.settings.codeListText(CodeList::View), "v");
  EXPECT_EQ(loaded.settings.codeListText(CodeList::Edit), "abc");
  EXPECT_EQ(loaded.settings.codeListText(CodeList::Design), "d1,d2");
  EXPECT_EQ(loaded.settings.codeListText(CodeList::Security), "S");
  EXPECT_EQ(loaded.settings.codeLists[1][10], 'x');
  EXPECT_FALSE(loaded.frame.has_value());

  ProgramSettings s = loaded.settings;
  ASSERT_TRUE(m_file.saveSettings(s).written);
  EXPECT_EQ(test::readAllBytes(cfg()),
            settingsBlock({5, 17, 0, 128}, {plainList("v"), edit, plainList("d1,d2"), plainList("S")}));
}

TEST_F(ConfigFileTest, AListOf120CharactersSurvivesASave) {
  std::string longList;
  // Starts with 5 characters and adds 3 each time, ending at 122, which the resize then cuts to
  // exactly 120.
  while (longList.size() < 120)
    longList += longList.empty() ? "code0" : ",c" + std::to_string(longList.size() % 10);
  longList.resize(120);
  ProgramSettings s = m_file.loadForSetupDialog();
  s.setCodeListText(CodeList::Design, longList + "overflow");  // a field holds 120 at most
  ASSERT_TRUE(m_file.saveSettings(s).written);

  const Bytes bytes = test::readAllBytes(cfg());
  ASSERT_EQ(bytes.size(), 508u);
  // Unscramble list 2 by hand: the 120 characters, then the terminating zero.
  for (int j = 0; j < 121; ++j) {
    // bytes[22] is the key of list 2. With key 0, the first character 'c' (99) is stored as 156 ^
    // 2 = 158, and 255 - (158 ^ 2) gives 99 again.
    const int plain = 255 - (bytes[24 + 2 * 121 + j] ^ ((2 + bytes[22] + j) % 256));
    EXPECT_EQ(plain, j < 120 ? static_cast<unsigned char>(longList[j]) : 0) << "position " << j;
  }
  EXPECT_EQ(m_file.load().settings.codeListText(CodeList::Design), longList);
}

TEST_F(ConfigFileTest, ProgramEndWritesFrameAndWindowsWithTheActiveOneLast) {
  const std::string a = makeFolder("a"), b = makeFolder("b"), c = makeFolder("c");
  ProgramSettings s;
  FrameState frame{-4, 8, 640, 480, b, true};
  const std::vector<WindowState> windows{windowState(a, "ALPHA", 1), windowState(b, "BETA", 2),
                                         windowState(c, "GAMMA", 3)};
  // The last argument is the position of the active window in the list. Position 1 is BETA, so the
  // file order becomes ALPHA, GAMMA, BETA; the others keep their order.
  ASSERT_TRUE(m_file.saveAtProgramEnd(s, frame, windows, 1).written);

  const Bytes bytes = test::readAllBytes(cfg());
  ASSERT_EQ(bytes.size(), 508u + 89u + 3u * 2605u);
  EXPECT_EQ(bytes,
            concat({settingsBlock({5, 17, 0, 128}), frameBlock(-4, 8, 640, 480, b, true),
                    windowRecord(a, "ALPHA", 1), windowRecord(c, "GAMMA", 3), windowRecord(b, "BETA", 2)}));
}

TEST_F(ConfigFileTest, StartUpReadsTheSavedFileStatus) {
  const std::string a = makeFolder("a"), b = makeFolder("b");
  test::writeAllBytes(cfg(), concat({settingsBlock({1, 2, 3, 4}), frameBlock(100, 50, 800, 600, a, false),
                                     windowRecord(a, "ALPHA", 1), windowRecord(b, "BETA", 2)}));
  const LoadedConfig loaded = m_file.load();
  ASSERT_TRUE(loaded.frame.has_value());
  EXPECT_EQ(*loaded.frame, (FrameState{100, 50, 800, 600, a, false}));
  ASSERT_EQ(loaded.windows.size(), 2u);
  EXPECT_EQ(loaded.windows[0], windowState(a, "ALPHA", 1));
  EXPECT_EQ(loaded.windows[1], windowState(b, "BETA", 2));
  // Loading returns the saved windows whatever the access level; windowsToRestore() is the step
  // that withholds them, here for a user with no access.
  EXPECT_EQ(windowsToRestore(loaded, AccessLevel::View).size(), 2u);
  EXPECT_TRUE(windowsToRestore(loaded, AccessLevel::None).empty());
}

TEST_F(ConfigFileTest, WindowsOfFoldersThatNoLongerExistAreSkipped) {
  const std::string a = makeFolder("a");
  test::writeAllBytes(cfg(),
                      concat({settingsBlock({0, 0, 0, 0}), frameBlock(0, 0, 1, 1, "", 0),
                              windowRecord(start() + "gone/", "GONE", 1), windowRecord(a, "ALPHA", 2)}));
  const LoadedConfig loaded = m_file.load();
  ASSERT_EQ(loaded.windows.size(), 1u);
  EXPECT_EQ(loaded.windows[0].name, "ALPHA");
  // An empty frame folder stays empty; it is not replaced by the start directory.
  EXPECT_EQ(loaded.frame->currentDirectory, "");
}

TEST_F(ConfigFileTest, SetupSaveDropsASavedFileStatus) {
  const std::string a = makeFolder("a");
  test::writeAllBytes(cfg(), concat({settingsBlock({0, 0, 0, 0}), frameBlock(0, 0, 1, 1, a, 0),
                                     windowRecord(a, "ALPHA", 1)}));
  ProgramSettings s = m_file.loadForSetupDialog();
  s.usDates = false;
  ASSERT_TRUE(m_file.saveSettings(s).written);
  // The file is replaced as a whole: only the 508 settings bytes remain, with the date flag now 0
  // and newly drawn keys.
  Bytes expected = settingsBlock({5, 17, 0, 128});
  expected[0] = 0;
  EXPECT_EQ(test::readAllBytes(cfg()), expected);
}

TEST_F(ConfigFileTest, WithoutKeepFileStatusProgramEndWritesNothing) {
  const Bytes before = settingsBlock({9, 9, 9, 9});
  test::writeAllBytes(cfg(), before);
  ProgramSettings s;
  s.keepFileStatus = false;
  const ConfigWriteStatus status = m_file.saveAtProgramEnd(s, FrameState{}, {}, -1);
  EXPECT_FALSE(status.written);
  EXPECT_EQ(status.osError, 0);
  EXPECT_EQ(test::readAllBytes(cfg()), before);
}

TEST_F(ConfigFileTest, FileStatusIsNotReadWhenTheSettingsDoNotKeepIt) {
  const std::string a = makeFolder("a");
  Bytes settings = settingsBlock({0, 0, 0, 0});
  // Byte 1 is the keep-file-status flag. With it at 0, the complete frame and window that follow
  // are ignored.
  settings[1] = 0;
  test::writeAllBytes(cfg(), concat({settings, frameBlock(0, 0, 9, 9, a, 1), windowRecord(a, "ALPHA", 1)}));
  const LoadedConfig loaded = m_file.load();
  EXPECT_TRUE(loaded.settingsRead);
  EXPECT_FALSE(loaded.frame.has_value());
  EXPECT_TRUE(loaded.windows.empty());
}

TEST_F(ConfigFileTest, AFailedWriteLeavesThePreviousFileIntact) {
  const Bytes before = settingsBlock({9, 9, 9, 9}, {plainList("v"), {}, {}, plainList("s")});
  test::writeAllBytes(cfg(), before);
  ProgramSettings s;
  // The fault is armed only after the old file is in place and cleared before it is read back, so
  // it can hit nothing but the save.
  m_faulty.failWrite(1);
  const ConfigWriteStatus status = m_file.saveSettings(s);
  m_faulty.clear();
  EXPECT_FALSE(status.written);
  EXPECT_NE(status.osError, 0);
  EXPECT_EQ(test::readAllBytes(cfg()), before);
  EXPECT_FALSE(std::filesystem::exists(cfg() + ".new"));
}

TEST_F(ConfigFileTest, AnExistingFileIsFoundIgnoringLetterCase) {
  test::writeAllBytes(m_dir.file("QBS.CFG"), settingsBlock({0, 0, 0, 0}, {plainList("x")}));
  EXPECT_EQ(m_file.load().settings.codeListText(CodeList::View), "x");
  ProgramSettings s;
  ASSERT_TRUE(m_file.saveSettings(s).written);
  EXPECT_EQ(test::readAllBytes(m_dir.file("QBS.CFG")).size(), 508u);
  // The save reuses the name it found instead of adding a second file in lower case. This check
  // needs a file system that tells letter case apart; elsewhere both names would be the same file.
  EXPECT_FALSE(std::filesystem::exists(cfg()));
}

// Paths that do not fit their fixed fields.
TEST_F(ConfigFileTest, LongFoldersAreStoredRelativeToTheStartDirectoryOrNotAtAll) {
  // 72 characters, so the start directory alone exceeds the limit of 66 and only the part below it
  // can be stored. The start directory itself becomes "./", and a 71-character remainder fits
  // neither way.
  const std::string longStart = "/" + std::string(70, 's') + "/";
  EXPECT_EQ(storedDirectory("/short", "/x/", 66), "/short/");
  EXPECT_EQ(storedDirectory(longStart + "data/sub", longStart, 66), "data/sub/");
  EXPECT_EQ(storedDirectory(longStart, longStart, 66), "./");
  EXPECT_EQ(storedDirectory(longStart + std::string(70, 'x') + "/", longStart, 66), std::nullopt);
  EXPECT_EQ(resolvedDirectory("data/sub/", longStart), longStart + "data/sub/");
  EXPECT_EQ(resolvedDirectory("./", longStart), longStart);
  EXPECT_EQ(resolvedDirectory("/abs/dir", longStart), "/abs/dir/");

  // In the file: a window whose folder fits only relatively is stored relatively and read back
  // whole; one that fits neither way is not saved; so is a frame directory (saved empty).
  const std::string relative = std::string(30, 'd') + "/" + std::string(30, 'e') + "/";
  // The relative path has 62 characters and fits in 66. Its final slash is cut off because
  // makeFolder() adds one.
  const std::string mid = makeFolder(relative.substr(0, relative.size() - 1));
  const std::string tooLong = makeFolder(relative + std::string(30, 'f'));
  // These depend on the length of the temporary path. If it were too short, the absolute folders
  // would fit and the test would no longer exercise the relative form.
  ASSERT_GT(mid.size(), 66u);
  ASSERT_GT(tooLong.size(), 79u);
  ProgramSettings s;
  FrameState frame{0, 0, 10, 10, tooLong, false};
  std::vector<WindowState> windows{windowState(tooLong, "LOST", 1), windowState(mid, "MID", 2)};
  ASSERT_TRUE(m_file.saveAtProgramEnd(s, frame, windows, -1).written);
  EXPECT_EQ(test::readAllBytes(cfg()),
            concat({settingsBlock({5, 17, 0, 128}), frameBlock(0, 0, 10, 10, "", false),
                    windowRecord(relative, "MID", 2)}));
  const LoadedConfig loaded = m_file.load();
  ASSERT_EQ(loaded.windows.size(), 1u);
  EXPECT_EQ(loaded.windows[0], windowState(mid, "MID", 2));
}

// Files that are short, over-long or garbage give the defaults or what can be read.
TEST_F(ConfigFileTest, DamagedFilesGiveWhatCanBeRead) {
  const std::string a = makeFolder("a");
  const Bytes settings = settingsBlock({1, 1, 1, 1}, {plainList("v")});
  const Bytes frame = frameBlock(1, 2, 3, 4, a, false);
  const Bytes window = windowRecord(a, "ALPHA", 1);
  struct Case {
    const char* name;
    Bytes bytes;
    bool settingsRead;
    bool frame;
    size_t windows;
  };
  // Each block counts only when complete: 507 bytes give no settings, 40 of the 89 frame bytes
  // give no frame, and 2604 of 2605 window bytes lose that window but keep the one before it. In
  // the 0xFF case the flag byte 255 still counts as on, so a frame is read, but neither of the two
  // full-sized window records is accepted.
  const std::vector<Case> cases{
      {"empty", {}, false, false, 0},
      {"one byte short", Bytes(settings.begin(), settings.end() - 1), false, false, 0},
      {"settings and part of the frame", concat({settings, Bytes(40, 7)}), true, false, 0},
      {"frame and part of a window",
       concat({settings, frame, window, Bytes(window.begin(), window.begin() + 2604)}), true, true, 1},
      {"trailing junk after the frame", concat({settings, frame, Bytes(3, 0xFF)}), true, true, 0},
      {"all 0xFF", Bytes(597 + 2 * 2605, 0xFF), true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeAllBytes(cfg(), c.bytes);
    const LoadedConfig loaded = m_file.load();
    EXPECT_EQ(loaded.settingsRead, c.settingsRead);
    EXPECT_EQ(loaded.frame.has_value(), c.frame);
    EXPECT_EQ(loaded.windows.size(), c.windows);
    // Short settings are not used in part: every field falls back to its default.
    if (!c.settingsRead) {
      EXPECT_EQ(loaded.settings, ProgramSettings{});
    }
  }
}

TEST_F(ConfigFileTest, GarbageOptionsAreBroughtIntoTheirRanges) {
  Bytes bytes = settingsBlock({0, 0, 0, 0});
  const unsigned char label[9] = {200, 10, 0, 0, 0, 77, 250, 12, 5};
  const unsigned char report[8] = {150, 100, 0, 0, 0, 200, 9, 121};
  for (int i = 0; i < 9; ++i) bytes[3 + i] = label[i];
  for (int i = 0; i < 8; ++i) bytes[12 + i] = report[i];
  test::writeAllBytes(cfg(), bytes);
  const ProgramSettings s = m_file.load().settings;
  // Most values move to the nearest limit, such as 250 to 200 or 0 to 1, but the last three report
  // bytes fall back to 0 instead. The fifth report byte turns from 0 into 9 here, although a 0
  // there survives a load and save with default options, so its result depends on the other
  // options.
  EXPECT_EQ(encodeLabelOptions(s.labelDefaults), (std::array<uint8_t, 9>{9, 9, 1, 1, 1, 9, 200, 9, 1}));
  EXPECT_EQ(encodeReportOptions(s.reportDefaults), (std::array<uint8_t, 8>{99, 99, 1, 1, 9, 0, 0, 0}));
}

TEST_F(ConfigFileTest, MissingFileGivesDefaultsAndTheSetupDialogItsOwn) {
  const LoadedConfig loaded = m_file.load();
  EXPECT_FALSE(loaded.settingsRead);
  EXPECT_EQ(loaded.settings, ProgramSettings{});
  EXPECT_FALSE(loaded.frame.has_value());
  // The same missing file gives two different results: load() returns the plain defaults, the
  // setup dialog its own set.
  EXPECT_EQ(m_file.loadForSetupDialog(), setupDialogDefaults());
}

TEST(ClockCodeKeySource, KeysStayWithin0To128) {
  ClockCodeKeySource keys;
  int highest = 0;
  // The explicit int is needed because nextKey() returns uint8_t, and std::max cannot deduce one
  // type from two. The lower limit of 0 needs no check, as the type is unsigned.
  for (int i = 0; i < 5000; ++i) highest = std::max<int>(highest, keys.nextKey());
  EXPECT_LE(highest, 128);
  EXPECT_GT(highest, 100);  // the whole range is drawn from, not a fixed key
}

}  // namespace
}  // namespace qb
