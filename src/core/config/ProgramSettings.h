#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/layout/LayoutOptions.h"

namespace qb {

// The four security code lists, lowest level first.
enum class CodeList { View = 0, Edit = 1, Design = 2, Security = 3 };

inline constexpr int kCodeListCount = 4;
inline constexpr int kCodeListBytes = 121;  // zero-terminated, so at most 120 characters
inline constexpr int kCodeListMaxLength = 120;

// One code list as the configuration block holds it in memory: plain (unscrambled) bytes,
// the text up to the first zero. Bytes after the zero mean nothing but are kept so that a
// rewrite gives them back unchanged.
using CodeListBytes = std::array<uint8_t, kCodeListBytes>;

// The program-wide settings. Their stored form is the ProgramConfig block of qbs.cfg
// (ConfigFile.h). A default-constructed value holds the settings used when there is no
// configuration file.
struct ProgramSettings {
  bool usDates = true;            // month first ("mm-dd-yyyy"); false: day first ("dd.mm.yyyy")
  bool keepFileStatus = true;     // save the open Databases at exit and reopen them at start
  bool followLinksOption = true;  // linked slave windows follow the master's current record
  LabelOptions labelDefaults;     // given to every new label design
  ReportOptions reportDefaults;   // given to every new report design
  // The scramble keys the lists were last stored with, one per list. Fresh ones are drawn on
  // every write; in memory the lists are always plain.
  std::array<uint8_t, kCodeListCount> codeKeys{};
  std::array<CodeListBytes, kCodeListCount> codeLists{};

  // The text of a list: its bytes up to the first zero, at most 120 characters.
  std::string codeListText(CodeList list) const;
  // Replaces the text of a list, cut to 120 characters, followed by a zero; the bytes after
  // that zero stay as they were.
  void setCodeListText(CodeList list, const std::string& text);

  bool operator==(const ProgramSettings&) const = default;
};

// The settings the SETUP dialog starts from when qbs.cfg cannot be read: the defaults, but
// with blank lines skipped in new label designs.
ProgramSettings setupDialogDefaults();

}  // namespace qb
