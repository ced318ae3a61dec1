#pragma once

// The rules of the database design dialog without the dialog: its 120 rows, what each edit of a
// name, type, format, decimals or width does to them, inserting and deleting rows, the texts the
// dialog shows, and the rows its OK hands to saveDesign. The dialog shows a DesignEditor and
// forwards the person's edits to it.

#include <array>
#include <string>
#include <vector>

#include "core/database/Restructure.h"
#include "core/values/FieldFormats.h"
#include "core/values/FieldType.h"

namespace qb {

class Prompter;
struct Database;

inline constexpr int kDesignRows = 120;
inline constexpr int kMaxDesignDecimals = 18;
inline constexpr const char* kDesigningDatabaseCaption = "Designing Database:  ";
inline constexpr const char* kDuplicateFieldNameCaption = "Duplicate Field Name";
inline constexpr const char* kNewFieldNamePrompt = "New Field Name:";

// The type list of the dialog: number 1..5 in list order (0: the row is not in use).
inline constexpr std::array<FieldType, 5> kDesignTypes = {
    FieldType::Character, FieldType::Numeric, FieldType::Date, FieldType::Time, FieldType::Extended};
// The list number of a type (1..5).
int designTypeNumber(FieldType type);

// One row of the dialog. Format is the list position 1..6 of the type's formats.
struct DesignEditorRow {
  std::string name;  // at most 10 characters, no trailing blanks
  int type = 0;      // 0 unused, 1..5 as kDesignTypes
  int format = 1;
  int decimals = 0;
  int width = 0;
  int oldField = 0;  // the field's number when the dialog opened; 0 for a new field

  bool inUse() const { return type != 0; }
  FieldType fieldType() const { return kDesignTypes[static_cast<size_t>(type - 1)]; }
};

// What the grid shows of a row; every text empty for a row not in use.
struct DesignRowText {
  std::string name;
  std::string type;  // "Char", "Num", "Date", "Time", "Ext"
  std::string format;
  std::string decimals;  // only where decimals can be chosen
  std::string width;
};

class DesignEditor {
 public:
  // The rows of `db`'s fields in field order (none for a Database being created). `usDates`
  // names the first date format; duplicate names are asked again through `prompter`.
  DesignEditor(const Database& db, bool usDates, Prompter& prompter);

  // Rows count from 1.
  const DesignEditorRow& row(int n) const { return m_rows[static_cast<size_t>(n - 1)]; }

  // The name box lost the focus on row n. The name loses its trailing blanks, tabs, line ends
  // and zero bytes and is cut to 10 characters; compared without regard to case with the other
  // rows:
  // - empty: the row is cleared;
  // - a row in use given another row's name is asked for another one ("New Field Name:" in a box
  //   titled "Duplicate Field Name") until it is unique or empty; Cancel keeps its former name;
  // - a row not in use given another row's name takes over that row's field, which moves here
  //   (the rows after the old place move up one);
  // - a row not in use given a new name becomes a Character field, General, width 1.
  // Returns the row the edited field stands in afterwards (a field moved up from above moves it).
  int setName(int n, const std::string& text);
  // The type list (1..5) of a row in use: the format goes back to 1, the decimals to 0, and the
  // width into the valid widths. False when nothing was changed.
  bool setType(int n, int type);
  // The format list (1..the type's format count); decimals stay only where they may be chosen.
  bool setFormat(int n, int format);
  // Decimals 0..18 (a larger number is taken as 18) for Numeric fields in formats 2 to 5.
  bool setDecimals(int n, int decimals);
  // A typed width (Character, Numeric and Time fields), taken into the valid widths.
  bool setWidth(int n, int width);
  // Insert puts an empty row before row n (the last row is lost); Delete removes row n (the rows
  // below move up and the last row is empty).
  void insertRow(int n);
  void deleteRow(int n);

  // The format names of the row's type (empty for a row not in use).
  std::vector<std::string> formatNames(int n) const;
  bool decimalsEditable(int n) const;
  bool widthEditable(int n) const;
  WidthRange widthRange(int n) const;
  // "Valid Widths:": "10" for Date, "4" for Extended, else minimum and maximum as two characters
  // each joined by "-" (" 1-76"); empty for a row not in use.
  std::string validWidthsText(int n) const;
  // "Valid Decimals:": "0-18" where decimals can be chosen, "0" for other rows in use.
  std::string validDecimalsText(int n) const;
  DesignRowText rowText(int n) const;

  // The 120 rows as saveDesign takes them.
  std::vector<DesignRow> designRows() const;

 private:
  DesignEditorRow& at(int n) { return m_rows[static_cast<size_t>(n - 1)]; }
  // The other row (not `except`) whose name equals `name` ignoring case; 0 when none.
  int rowNamed(const std::string& name, int except) const;
  char formatLetter(const DesignEditorRow& r) const;
  void fitWidth(DesignEditorRow& r) const;

  std::array<DesignEditorRow, kDesignRows> m_rows;
  bool m_usDates;
  Prompter* m_prompter;
};

}  // namespace qb
