#pragma once

#include <string>

#include "core/database/DesignRecords.h"

namespace qb {

// The byte layout of the design file (.dsn), the one place both readDesign and writeDesign take
// it from. All counts are one byte; records follow their count directly:
//
//   current form                      earlier form (read only)
//   255                               field count n
//   field count n                     n FieldDefs
//   n FieldDefs (20)                  count k, then k records of 257 bytes (skipped)
//   index count, IndexDefs (30)       index count, IndexDefs
//   column count, columns (2)         column count, columns
//   label count, FormLabels (93)      label count, FormLabels of 79 bytes (text up to 76)
//   form field count, FormFields (3)  form field count, FormFields
//   formula count, FormFormulas (267) (end of file)
//   link count, LinkDefs (14)
//
// Text fields are a length byte followed by the capacity in characters; bytes past the length
// are written as zero (a field name is blank-padded to its full 10 characters instead).
namespace design {

inline constexpr unsigned char kCurrentFormMark = 255;
inline constexpr int kEarlierSkippedRecordSize = 257;

// FieldDef: name 0-10, type 11, format 12-18, width 19.
inline constexpr int kFieldDefSize = 20;
inline constexpr int kFieldNameOffset = 0;
inline constexpr int kFieldTypeOffset = 11;
inline constexpr int kFieldFormatOffset = 12;
inline constexpr int kFieldWidthOffset = 19;

// IndexDef: name 0-8, key count 9, key fields 10-19, key orders 20-29.
inline constexpr int kIndexDefSize = 30;
inline constexpr int kIndexNameOffset = 0;
inline constexpr int kIndexKeyCountOffset = 9;
inline constexpr int kIndexKeyFieldsOffset = 10;
inline constexpr int kIndexKeyOrdersOffset = 20;

// Table column: field 0, width 1.
inline constexpr int kTableColumnSize = 2;

// FormLabel: column 0, row 1, text 2.. (90 characters; 76 in the earlier form).
inline constexpr int kFormLabelSize = 93;
inline constexpr int kEarlierFormLabelSize = 79;
inline constexpr int kLabelTextOffset = 2;

// FormField: column 0, row 1, field 2.
inline constexpr int kFormFieldSize = 3;

// FormFormula: type 0, format 1-7, width 8, column 9, row 10, formula 11-266.
inline constexpr int kFormFormulaSize = 267;
inline constexpr int kFormulaTypeOffset = 0;
inline constexpr int kFormulaFormatOffset = 1;
inline constexpr int kFormulaWidthOffset = 8;
inline constexpr int kFormulaColumnOffset = 9;
inline constexpr int kFormulaRowOffset = 10;
inline constexpr int kFormulaTextOffset = 11;

// LinkDef: kind 0, database 1, slave index 2, slave field 3, master field 4, name 5-13.
inline constexpr int kLinkDefSize = 14;
inline constexpr int kLinkKindOffset = 0;
inline constexpr int kLinkDatabaseOffset = 1;
inline constexpr int kLinkSlaveIndexOffset = 2;
inline constexpr int kLinkSlaveFieldOffset = 3;
inline constexpr int kLinkMasterFieldOffset = 4;
inline constexpr int kLinkNameOffset = 5;

// A length-prefixed text of `capacity` characters (capacity + 1 bytes). Reading fails when the
// length byte exceeds the capacity.
void putText(unsigned char* p, int capacity, const std::string& text);
bool getText(const unsigned char* p, int capacity, std::string& text);

// Each pack writes exactly the record's size in bytes; each unpack reads exactly that many and
// fails on a length byte beyond its text's capacity or a type byte that is no field type's letter.
void packFieldDef(const FieldDef& field, unsigned char* p);
bool unpackFieldDef(const unsigned char* p, FieldDef& field);
void packIndexDef(const IndexDef& index, unsigned char* p);
bool unpackIndexDef(const unsigned char* p, IndexDef& index);
void packTableColumn(const TableColumn& column, unsigned char* p);
void unpackTableColumn(const unsigned char* p, TableColumn& column);
void packFormLabel(const FormLabel& label, unsigned char* p);
// `earlierForm`: the 79-byte label of the earlier form.
bool unpackFormLabel(const unsigned char* p, bool earlierForm, FormLabel& label);
void packFormField(const FormField& field, unsigned char* p);
void unpackFormField(const unsigned char* p, FormField& field);
void packFormFormula(const FormFormula& formula, unsigned char* p);
bool unpackFormFormula(const unsigned char* p, FormFormula& formula);
void packLinkDef(const LinkDef& link, unsigned char* p);
bool unpackLinkDef(const unsigned char* p, LinkDef& link);

}  // namespace design
}  // namespace qb
