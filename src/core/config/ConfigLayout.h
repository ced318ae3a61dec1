#pragma once

// The byte layout of qbs.cfg, in one place for the reader and the writer. All integers are
// little-endian. The file is the ProgramConfig block, then, only when the file status was
// saved at exit, the FrameState block and one WindowState record per Database window.
namespace qb::configlayout {

// ProgramConfig: the settings, the label and report defaults and the scrambled code lists.
inline constexpr int kProgramConfigSize = 508;
inline constexpr int kUsDates = 0;          // 1 byte, 1 = month first
inline constexpr int kKeepFileStatus = 1;   // 1 byte
inline constexpr int kFollowLinks = 2;      // 1 byte
inline constexpr int kLabelDefaults = 3;    // 9 bytes, LabelOptions
inline constexpr int kReportDefaults = 12;  // 8 bytes, ReportOptions
inline constexpr int kCodeKeys = 20;        // 4 bytes, key of list i at 20 + i
inline constexpr int kCodeLists = 24;       // 4 x 121 bytes, list i at 24 + 121 * i
inline constexpr int kCodeListStride = 121;

// FrameState: the main window at exit.
inline constexpr int kFrameStateOffset = kProgramConfigSize;
inline constexpr int kFrameStateSize = 89;
inline constexpr int kFrameLeft = 0;  // int16 each: the last normal rectangle
inline constexpr int kFrameTop = 2;
inline constexpr int kFrameWidth = 4;
inline constexpr int kFrameHeight = 6;     // 0 = no position saved
inline constexpr int kFrameDirectory = 8;  // 80 bytes, zero-terminated
inline constexpr int kFrameDirectoryBytes = 80;
inline constexpr int kFrameMaximized = 88;  // 1 byte

// WindowState: one Database window at exit, the active Database's last.
inline constexpr int kWindowStatesOffset = kFrameStateOffset + kFrameStateSize;  // 597
inline constexpr int kWindowStateSize = 2605;
inline constexpr int kWindowDirectory = 0;  // length byte + up to 66 characters
inline constexpr int kWindowDirectoryCapacity = 66;
inline constexpr int kWindowName = 67;  // length byte + up to 8 characters
inline constexpr int kWindowNameCapacity = 8;
inline constexpr int kWindowLeft = 76;  // int16 each: the last normal rectangle
inline constexpr int kWindowTop = 78;
inline constexpr int kWindowWidth = 80;
inline constexpr int kWindowHeight = 82;          // 0 = none saved
inline constexpr int kWindowShowState = 84;       // 0 minimized, 1 normal, 2 maximized
inline constexpr int kWindowView = 85;            // 1 table view, 2 form view
inline constexpr int kWindowColumn = 86;          // current column or form field, 1-based
inline constexpr int kWindowIndex = 87;           // currentIndex
inline constexpr int kWindowScroll = 88;          // 4 x int32: table h, table v, form h, form v
inline constexpr int kWindowTopRecord = 104;      // int32
inline constexpr int kWindowCurrentRecord = 108;  // int32
inline constexpr int kWindowMarkers = 112;        // 10 x int32, marker 0 first
inline constexpr int kWindowFoundRecord = 152;    // int32
inline constexpr int kWindowConditions = 156;     // 2448 bytes, the ConditionSet as stored
inline constexpr int kWindowConditionsSize = 2448;
inline constexpr int kWindowFilterActive = 2604;  // 1 byte

}  // namespace qb::configlayout
