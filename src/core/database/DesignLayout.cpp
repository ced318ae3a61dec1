/*
 * Converts the records of a design to and from their fixed-size byte form, value by value at the
 * offsets given in the header. Each pack has an unpack that reads the same offsets, so a change of
 * layout has to reach both. The unpack functions check only type letters and text lengths; number
 * ranges such as widths, key counts and field numbers are left to the caller.
 */
#include "core/database/DesignLayout.h"

#include <algorithm>
#include <cstring>

#include "core/platform/Bytes.h"

namespace qb::design {

// The whole area of capacity + 1 bytes is cleared first, so nothing left in the buffer gets into
// the file. The text Sum with capacity 8 becomes 3, S, u, m and five zero bytes; a longer text is
// cut to the capacity.
void putText(unsigned char* p, int capacity, const std::string& text) {
  const size_t length = std::min(text.size(), static_cast<size_t>(capacity));
  std::memset(p, 0, static_cast<size_t>(capacity) + 1);
  putU8(p, static_cast<uint8_t>(length));
  std::memcpy(p + 1, text.data(), length);
}

// The length is checked before copying, so the copy stays inside the text's area. On failure the
// text keeps its old value.
bool getText(const unsigned char* p, int capacity, std::string& text) {
  const int length = getU8(p);
  if (length > capacity) return false;
  text.assign(reinterpret_cast<const char*>(p + 1), static_cast<size_t>(length));
  return true;
}

void packFieldDef(const FieldDef& field, unsigned char* p) {
  std::string name = field.name.substr(0, FieldDef::kNameCapacity);
  // Padding makes the stored length 10 even for a short name: Age is written with seven blanks and
  // comes back with them until trimmedName removes them.
  name.resize(FieldDef::kNameCapacity, ' ');
  putText(p + kFieldNameOffset, FieldDef::kNameCapacity, name);
  putU8(p + kFieldTypeOffset, static_cast<uint8_t>(typeLetter(field.type)));
  putText(p + kFieldFormatOffset, FieldDef::kFormatCapacity, field.format);
  putU8(p + kFieldWidthOffset, field.width);
}

bool unpackFieldDef(const unsigned char* p, FieldDef& field) {
  const std::optional<FieldType> type = fieldTypeOf(static_cast<char>(getU8(p + kFieldTypeOffset)));
  if (!type) return false;
  field.type = *type;
  field.width = getU8(p + kFieldWidthOffset);
  return getText(p + kFieldNameOffset, FieldDef::kNameCapacity, field.name) &&
         getText(p + kFieldFormatOffset, FieldDef::kFormatCapacity, field.format);
}

void packIndexDef(const IndexDef& index, unsigned char* p) {
  putText(p + kIndexNameOffset, IndexDef::kNameCapacity, index.name);
  putU8(p + kIndexKeyCountOffset, index.keyFieldCount);
  for (int k = 0; k < IndexDef::kMaxKeyFields; ++k) {
    // Key field numbers past the key field count are written as 0, whatever was left there.
    putU8(p + kIndexKeyFieldsOffset + k,
          k < index.keyFieldCount ? index.keyFields[static_cast<size_t>(k)] : 0);
    putU8(p + kIndexKeyOrdersOffset + k, static_cast<uint8_t>(index.keyOrders[static_cast<size_t>(k)]));
  }
}

bool unpackIndexDef(const unsigned char* p, IndexDef& index) {
  // The count may be anything from 0 to 255 here, while ten slots are read regardless; a loop up
  // to the count must wait until it has been checked.
  index.keyFieldCount = getU8(p + kIndexKeyCountOffset);
  for (int k = 0; k < IndexDef::kMaxKeyFields; ++k) {
    index.keyFields[static_cast<size_t>(k)] = getU8(p + kIndexKeyFieldsOffset + k);
    index.keyOrders[static_cast<size_t>(k)] = static_cast<char>(getU8(p + kIndexKeyOrdersOffset + k));
  }
  return getText(p + kIndexNameOffset, IndexDef::kNameCapacity, index.name);
}

void packTableColumn(const TableColumn& column, unsigned char* p) {
  putU8(p, column.field);
  putU8(p + 1, column.width);
}

void unpackTableColumn(const unsigned char* p, TableColumn& column) {
  column.field = getU8(p);
  column.width = getU8(p + 1);
}

void packFormLabel(const FormLabel& label, unsigned char* p) {
  putU8(p, label.column);
  putU8(p + 1, label.row);
  putText(p + kLabelTextOffset, FormLabel::kTextCapacity, label.text);
}

bool unpackFormLabel(const unsigned char* p, bool earlierForm, FormLabel& label) {
  label.column = getU8(p);
  label.row = getU8(p + 1);
  // A length byte of 80 is accepted for a current label but refused in the earlier form, where it
  // would reach past the 79-byte record.
  return getText(p + kLabelTextOffset,
                 earlierForm ? FormLabel::kEarlierTextCapacity : FormLabel::kTextCapacity, label.text);
}

void packFormField(const FormField& field, unsigned char* p) {
  putU8(p, field.column);
  putU8(p + 1, field.row);
  putU8(p + 2, field.field);
}

void unpackFormField(const unsigned char* p, FormField& field) {
  field.column = getU8(p);
  field.row = getU8(p + 1);
  field.field = getU8(p + 2);
}

// Expects the formula in typed form, as writeDesign prepares it. Its text takes 1 + 255 bytes from
// offset 11, which makes up the 267 of the record.
void packFormFormula(const FormFormula& formula, unsigned char* p) {
  putU8(p + kFormulaTypeOffset, static_cast<uint8_t>(typeLetter(formula.type)));
  putText(p + kFormulaFormatOffset, FormFormula::kFormatCapacity, formula.format);
  putU8(p + kFormulaWidthOffset, formula.width);
  putU8(p + kFormulaColumnOffset, formula.column);
  putU8(p + kFormulaRowOffset, formula.row);
  putText(p + kFormulaTextOffset, FormFormula::kFormulaCapacity, formula.formula);
}

bool unpackFormFormula(const unsigned char* p, FormFormula& formula) {
  const std::optional<FieldType> type = fieldTypeOf(static_cast<char>(getU8(p + kFormulaTypeOffset)));
  if (!type) return false;
  formula.type = *type;
  formula.width = getU8(p + kFormulaWidthOffset);
  formula.column = getU8(p + kFormulaColumnOffset);
  formula.row = getU8(p + kFormulaRowOffset);
  return getText(p + kFormulaFormatOffset, FormFormula::kFormatCapacity, formula.format) &&
         getText(p + kFormulaTextOffset, FormFormula::kFormulaCapacity, formula.formula);
}

void packLinkDef(const LinkDef& link, unsigned char* p) {
  putU8(p + kLinkKindOffset, link.kind);
  putU8(p + kLinkDatabaseOffset, link.database);
  putU8(p + kLinkSlaveIndexOffset, link.slaveIndex);
  putU8(p + kLinkSlaveFieldOffset, link.slaveField);
  putU8(p + kLinkMasterFieldOffset, link.masterField);
  putText(p + kLinkNameOffset, LinkDef::kNameCapacity, link.name);
}

// A slot with masterField 0 unpacks like any other and stays in the list until setDefaults removes
// it at the next write.
bool unpackLinkDef(const unsigned char* p, LinkDef& link) {
  link.kind = getU8(p + kLinkKindOffset);
  link.database = getU8(p + kLinkDatabaseOffset);
  link.slaveIndex = getU8(p + kLinkSlaveIndexOffset);
  link.slaveField = getU8(p + kLinkSlaveFieldOffset);
  link.masterField = getU8(p + kLinkMasterFieldOffset);
  return getText(p + kLinkNameOffset, LinkDef::kNameCapacity, link.name);
}

}  // namespace qb::design
