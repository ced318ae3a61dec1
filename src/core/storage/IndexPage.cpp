#include "core/storage/IndexPage.h"

#include <algorithm>
#include <cstring>

#include "core/platform/Bytes.h"

namespace qb {
namespace {

constexpr int kItemsOffset = 5;
constexpr int itemOffset(int item, int keyLength) { return kItemsOffset + (item - 1) * (keyLength + 9); }

}  // namespace

void IndexItem::setKey(std::string_view k) {
  keyLength = static_cast<uint8_t>(std::min<size_t>(k.size(), key.size()));
  std::memcpy(key.data(), k.data(), keyLength);
}

void packPage(const IndexPage& page, int keyLength, unsigned char* record) {
  record[0] = page.itemCount;
  putI32LE(record + 1, page.leftPage);
  // Slots past itemCount and key bytes past each key's length are written as zeros, so a page
  // never carries leftovers of another page (or another file) to disk.
  const int count = std::min<int>(page.itemCount, IndexPage::kMaxItems);
  std::memset(record + kItemsOffset, 0, static_cast<size_t>(22 * (keyLength + 9)));
  for (int i = 1; i <= count; ++i) {
    const IndexItem& item = page.items[i];
    unsigned char* p = record + itemOffset(i, keyLength);
    putI32LE(p, item.recordRef);
    putI32LE(p + 4, item.rightPage);
    const uint8_t length = std::min<uint8_t>(item.keyLength, static_cast<uint8_t>(keyLength));
    p[8] = length;
    std::memcpy(p + 9, item.key.data(), length);
  }
}

void unpackPage(const unsigned char* record, int keyLength, IndexPage& page) {
  page.itemCount = std::min<uint8_t>(record[0], IndexPage::kMaxItems);
  page.leftPage = getI32LE(record + 1);
  for (int i = 1; i <= IndexPage::kMaxItems; ++i) {
    IndexItem& item = page.items[i];
    const unsigned char* p = record + itemOffset(i, keyLength);
    item.recordRef = getI32LE(p);
    item.rightPage = getI32LE(p + 4);
    item.keyLength = std::min<uint8_t>(p[8], static_cast<uint8_t>(keyLength));
    std::memcpy(item.key.data(), p + 9, static_cast<size_t>(keyLength));
  }
}

int compareKeys(std::string_view a, std::string_view b) {
  // char_traits<char> compares as unsigned char, so this is plain byte order.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace qb
