/*
 * Turns a condition set into its fixed-size byte record and back, and stores that record as a
 * file. encodeRow and decodeRow use the same offsets, so a change to one needs the matching change
 * in the other. Writing encodes the whole set before touching the disk, and reading decodes only
 * after the size has been checked.
 */
#include "core/selection/ConditionLayout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace qb {

namespace {

using namespace conditionlayout;

// `p` must have room for capacity + 1 bytes. Longer text is cut. With capacity 8, "Pets" gives the
// byte 4, the four letters and four zeros.
void putText(unsigned char* p, int capacity, const std::string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity));
  std::fill(p, p + capacity + 1, 0);
  p[0] = static_cast<unsigned char>(n);
  std::copy_n(text.begin(), n, p + 1);
}

// Capping the length keeps the read inside its field: a length byte of 200 in a field of 50 yields
// 50 characters.
std::string getText(const unsigned char* p, int capacity) {
  const int n = std::min<int>(p[0], capacity);
  return std::string(reinterpret_cast<const char*>(p + 1), static_cast<size_t>(n));
}

void encodeRow(const ConditionRow& row, unsigned char* p) {
  p[kLinkOffset] = row.link;
  p[kDatabaseNumberOffset] = row.databaseNumber;
  p[kFieldNumberOffset] = row.fieldNumber;
  p[kOperatorOffset] = row.operatorNumber;
  p[kRowKindOffset] = row.rowKind;
  p[kFunctionNumberOffset] = row.functionNumber;
  putText(p + kValueTextOffset, ConditionRow::kValueCapacity, row.valueText);
  putText(p + kDatabaseNameOffset, ConditionRow::kDatabaseNameCapacity, row.databaseName);
  for (size_t i = 0; i < 3; ++i) {
    p[kArgumentDatabasesOffset + i] = row.argumentDatabases[i];
    p[kArgumentFieldsOffset + i] = row.argumentFields[i];
    // The third text starts at 72 + 2 * 27 = 126 and ends at byte 152, the last of the row.
    putText(p + kArgumentTextsOffset + kArgumentTextSize * i, ConditionRow::kArgumentCapacity,
            row.argumentTexts[i]);
  }
}

// Numbers are copied without checking that they name an open Database or an existing field.
ConditionRow decodeRow(const unsigned char* p) {
  ConditionRow row;
  row.link = p[kLinkOffset];
  row.databaseNumber = p[kDatabaseNumberOffset];
  row.fieldNumber = p[kFieldNumberOffset];
  row.operatorNumber = p[kOperatorOffset];
  row.rowKind = p[kRowKindOffset];
  row.functionNumber = p[kFunctionNumberOffset];
  row.valueText = getText(p + kValueTextOffset, ConditionRow::kValueCapacity);
  row.databaseName = getText(p + kDatabaseNameOffset, ConditionRow::kDatabaseNameCapacity);
  for (size_t i = 0; i < 3; ++i) {
    row.argumentDatabases[i] = p[kArgumentDatabasesOffset + i];
    row.argumentFields[i] = p[kArgumentFieldsOffset + i];
    row.argumentTexts[i] =
        getText(p + kArgumentTextsOffset + kArgumentTextSize * i, ConditionRow::kArgumentCapacity);
  }
  return row;
}

}  // namespace

ConditionBytes encodeConditionSet(const ConditionSet& set) {
  ConditionBytes bytes{};
  for (size_t r = 0; r < set.size(); ++r) encodeRow(set[r], bytes.data() + r * kRowSize);
  return bytes;
}

ConditionSet decodeConditionSet(const ConditionBytes& bytes) {
  ConditionSet set;
  for (size_t r = 0; r < set.size(); ++r) set[r] = decodeRow(bytes.data() + r * kRowSize);
  return set;
}

bool writeConditionFile(const std::string& path, const ConditionSet& set) {
  const ConditionBytes bytes = encodeConditionSet(set);
  const std::string temporary = path + ".new";
  {
    // The enclosing block closes the stream before the rename, which some platforms refuse for an
    // open file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out a failed write while the old file is still in place.
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (!ec) return true;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return false;
}

bool readConditionFile(const std::string& path, ConditionSet& set) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Reading everything lets the size test reject files that are too long as well as too short.
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() != static_cast<size_t>(kSetSize)) return false;
  ConditionBytes bytes{};
  std::copy(data.begin(), data.end(), bytes.begin());
  set = decodeConditionSet(bytes);
  return true;
}

}  // namespace qb
