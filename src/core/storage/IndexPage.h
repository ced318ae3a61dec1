#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qb {

// One page of a B-tree index file of order 11, in its unpacked in-memory form. Items are
// numbered 1 to 22 (element 0 is unused), so positions read as they do in the algorithms:
// position 0 is the subtree left of item 1.
//
// On disk (key length L, 1..64) a page is a record of 22 * L + 203 bytes:
//   byte 0        itemCount (0..22)
//   bytes 1-4     leftPage  int32, 0 in a leaf
//   bytes 5 + (i-1)(L+9) ...  item i, for i = 1..22, L + 9 bytes each:
//     +0-3 recordRef int32, +4-7 rightPage int32, +8 key length, +9.. key bytes
// All 22 slots are written; slots past itemCount hold leftovers.
struct IndexItem {
  int32_t recordRef = 0;
  int32_t rightPage = 0;
  uint8_t keyLength = 0;
  std::array<unsigned char, 64> key{};

  std::string_view keyView() const { return {reinterpret_cast<const char*>(key.data()), keyLength}; }
  void setKey(std::string_view k);
};

struct IndexPage {
  static constexpr int kMaxItems = 22;
  static constexpr int kMinItems = 11;
  static constexpr int kMaxKeyLength = 64;

  uint8_t itemCount = 0;
  int32_t leftPage = 0;
  std::array<IndexItem, kMaxItems + 1> items{};

  // The subtree left of item `position + 1`: leftPage for 0, else item position's rightPage.
  int32_t childAt(int position) const { return position == 0 ? leftPage : items[position].rightPage; }
};

// Size of a page record for key length L.
constexpr int pageRecordSize(int keyLength) { return 22 * keyLength + 203; }

// Converts between the unpacked page and its record bytes for key length L. Unpacking never
// reads or writes outside the record or the page, whatever the bytes say: an item count above
// 22 or a key length above L is cut to the limit (the structural check reports such pages).
void packPage(const IndexPage& page, int keyLength, unsigned char* record);
void unpackPage(const unsigned char* record, int keyLength, IndexPage& page);

// Byte-string order of keys, as the index keys are built to compare.
int compareKeys(std::string_view a, std::string_view b);

}  // namespace qb
