#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "core/storage/IndexPage.h"

namespace qb {

class IndexFile;

// The page slots shared by every open index file of every open Database. A page stays in its
// slot until the slot is needed for another page (least recently used first), its file is
// written (flush, close) or closed; only then is a changed page written back, a file's changed
// pages in page order, neighbouring pages in one transfer. Slots are made as pages arrive, up to
// the count asked for, so a large cache costs memory only once it is used; made slots never
// move, so a page held by reference stays put while other pages are fetched.
//
// A page that cannot be read or written back marks its file damaged (IndexFile::damaged()):
// the tree on disk no longer matches what was asked of it and must be rebuilt.
//
// Pages handed out are referred to by slot number. A fetch may evict any slot except the ones
// used most recently, so callers fetch a page again after any call that may load other pages.
class PageCache {
 public:
  // At most `slotCount` pages are held (at least 3; see Workspace for the program's count).
  explicit PageCache(int slotCount);
  // The memory one slot takes, for sizing a cache by memory.
  static constexpr size_t kSlotBytes = sizeof(IndexPage) + 64;
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  int slotCount() const { return m_capacity; }

  // The slot holding page `page` of `file`, reading it when it is not held.
  int fetchPage(IndexFile& file, int32_t page);
  // A new page number of `file` (its free chain first) and a slot for it. The slot's contents
  // are undefined until the caller fills it and marks it dirty.
  int allocatePage(IndexFile& file, int32_t& page);
  void markPageDirty(int slot) { at(slot).dirty = true; }
  // Puts the slot's page on its file's free chain and frees the slot without writing it.
  void discardPage(int slot);
  // Writes every changed page of `file` and frees all its slots; false when a page could not
  // be written.
  bool flushPagesOf(IndexFile& file);
  // Frees every slot of `file` without writing anything (for a file about to be deleted).
  void dropPagesOf(IndexFile& file);
  // Writes every changed page of `file`, keeping them held; false when one could not be.
  bool writePagesOf(IndexFile& file);

  IndexPage& page(int slot) { return at(slot).page; }
  int32_t pageNumber(int slot) const { return at(slot).pageNumber; }

  // Counters for benchmarks and tests: page records read from and written to disk.
  uint64_t pageReads() const { return m_pageReads; }
  uint64_t pageWrites() const { return m_pageWrites; }
  void resetCounters() { m_pageReads = m_pageWrites = 0; }

 private:
  struct Slot {
    IndexPage page;
    IndexFile* owner = nullptr;
    int32_t pageNumber = 0;
    bool dirty = false;
    int older = -1;  // use order: a doubly linked list, least recently used at m_lru
    int newer = -1;
  };
  struct SlotKey {
    const IndexFile* file;
    int32_t page;
    bool operator==(const SlotKey&) const = default;
  };
  struct SlotKeyHash {
    size_t operator()(const SlotKey& k) const {
      return std::hash<const void*>()(k.file) ^ (std::hash<int32_t>()(k.page) * 0x9E3779B97F4A7C15ull);
    }
  };

  int madeSlots() const { return static_cast<int>(m_slots.size()); }
  Slot& at(int slot) {
    assert(slot >= 0 && slot < madeSlots());
    return m_slots[static_cast<size_t>(slot)];
  }
  const Slot& at(int slot) const {
    assert(slot >= 0 && slot < madeSlots());
    return m_slots[static_cast<size_t>(slot)];
  }

  // A new slot while fewer than slotCount() are made, else the least recently used one, its
  // page written back first when it changed.
  int takeOldestSlot();
  // Writes the changed pages of `file` in page order and marks them clean; false when one could
  // not be written.
  bool writeChangedPages(IndexFile& file);
  // Gives a free slot to page `page` of `file`, clean and most recently used.
  void claim(int slot, IndexFile& file, int32_t page);
  bool writeBack(int slot);
  void forget(int slot);
  void touch(int slot);
  void unlink(int slot);
  void appendNewest(int slot);
  void appendOldest(int slot);

  int m_capacity;
  std::deque<Slot> m_slots;
  std::unordered_map<SlotKey, int, SlotKeyHash> m_where;
  int m_lru = -1;
  int m_mru = -1;
  std::vector<unsigned char> m_record;  // packed page records of one write-back transfer
  uint64_t m_pageReads = 0;
  uint64_t m_pageWrites = 0;
};

}  // namespace qb
