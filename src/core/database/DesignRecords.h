#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/values/FieldType.h"

namespace qb {

// The records of a Database design. Each holds exactly what its record in the design file
// holds; DesignLayout.h converts them to and from those bytes. Texts are stored text (code page
// 437 bytes) without their length byte.

// One field of the record layout.
struct FieldDef {
  static constexpr int kNameCapacity = 10;
  static constexpr int kFormatCapacity = 6;
  static constexpr int kMaxWidth = 76;

  std::string name;  // as stored; a design writes it blank-padded to 10 characters
  FieldType type = FieldType::Character;
  std::string format;  // up to 6 characters; the first is the format letter
  uint8_t width = 0;   // 1..76

  // The format letter: G/C for Character; G, F, C, $ or byte 156 for Numeric; A-F for Date and
  // Time; E for Extended. Blank when the format text is empty.
  char formatLetter() const { return format.empty() ? ' ' : format[0]; }
  // The decimals held in characters 5-6 of a Numeric format text; 0 when absent.
  int decimals() const;
  // The name without the blanks it is padded with.
  std::string trimmedName() const;
};

// One index: its name is also the stem of its index file.
struct IndexDef {
  static constexpr int kNameCapacity = 8;
  static constexpr int kMaxKeyFields = 10;

  std::string name;
  uint8_t keyFieldCount = 0;
  std::array<uint8_t, kMaxKeyFields> keyFields{};  // field numbers, key field order
  std::array<char, kMaxKeyFields> keyOrders{};     // 'A' ascending, anything else descending

  bool ascending(int keyField) const { return keyOrders[static_cast<size_t>(keyField - 1)] == 'A'; }
};

// One column of the table view.
struct TableColumn {
  uint8_t field = 0;
  uint8_t width = 0;
};

// A fixed text of the form view.
struct FormLabel {
  static constexpr int kTextCapacity = 90;
  static constexpr int kEarlierTextCapacity = 76;

  uint8_t column = 0;
  uint8_t row = 0;
  std::string text;
};

// A field placed on the form view.
struct FormField {
  uint8_t column = 0;
  uint8_t row = 0;
  uint8_t field = 0;
};

// A calculated item of the form view. The file holds the formula in typed form (names); an open
// Database holds it in stored form (numbers), converted by readDesign and writeDesign.
struct FormFormula {
  static constexpr int kFormatCapacity = 6;
  static constexpr int kFormulaCapacity = 255;

  FieldType type = FieldType::Character;
  std::string format;
  uint8_t width = 0;
  uint8_t column = 0;
  uint8_t row = 0;
  std::string formula;
};

// A link to another Database. masterField 0 marks an unused slot.
struct LinkDef {
  static constexpr int kNameCapacity = 8;
  static constexpr uint8_t kUnused = 0;
  static constexpr uint8_t kLinkedIsMaster = 1;
  static constexpr uint8_t kLinkedIsSlave = 2;

  uint8_t kind = kUnused;
  uint8_t database = 0;  // slot of the linked Database, re-established by name on opening
  uint8_t slaveIndex = 0;
  uint8_t slaveField = 0;
  uint8_t masterField = 0;
  std::string name;
};

// Design limits.
inline constexpr int kMaxFields = 120;
inline constexpr int kMaxIndexes = 10;
inline constexpr int kMaxColumns = 120;
inline constexpr int kMaxFormLabels = 200;
inline constexpr int kMaxFormFields = 120;
inline constexpr int kMaxFormulas = 200;
inline constexpr int kMaxLinks = 12;
inline constexpr int kMaxDatabaseName = 8;

}  // namespace qb
