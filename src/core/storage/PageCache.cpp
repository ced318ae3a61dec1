#include "core/storage/PageCache.h"

#include <algorithm>

#include "core/storage/IndexFile.h"

namespace qb {

namespace {
// The tree algorithms hold up to three pages at once (a page and two neighbours).
constexpr int kMinSlots = 3;
}  // namespace

PageCache::PageCache(int slotCount)
    : m_slots(static_cast<size_t>(std::max(slotCount, kMinSlots))),
      m_record(static_cast<size_t>(pageRecordSize(IndexPage::kMaxKeyLength)), 0) {
  for (int i = 0; i < static_cast<int>(m_slots.size()); ++i) appendNewest(i);
  m_where.reserve(m_slots.size() * 2);
}

void PageCache::unlink(int slot) {
  Slot& s = at(slot);
  if (s.older >= 0)
    m_slots[static_cast<size_t>(s.older)].newer = s.newer;
  else
    m_lru = s.newer;
  if (s.newer >= 0)
    m_slots[static_cast<size_t>(s.newer)].older = s.older;
  else
    m_mru = s.older;
  s.older = s.newer = -1;
}

void PageCache::appendNewest(int slot) {
  Slot& s = at(slot);
  s.older = m_mru;
  s.newer = -1;
  if (m_mru >= 0)
    m_slots[static_cast<size_t>(m_mru)].newer = slot;
  else
    m_lru = slot;
  m_mru = slot;
}

void PageCache::touch(int slot) {
  if (slot == m_mru) return;
  unlink(slot);
  appendNewest(slot);
}

bool PageCache::writeBack(int slot) {
  Slot& s = at(slot);
  assert(s.owner != nullptr && s.pageNumber > 0);
  packPage(s.page, s.owner->keyLength(), m_record.data());
  const bool written = s.owner->dataFile().writeRecordAt(s.pageNumber, m_record.data());
  if (!written) s.owner->markDamaged();
  s.dirty = false;
  ++m_pageWrites;
  return written;
}

void PageCache::forget(int slot) {
  Slot& s = at(slot);
  if (s.owner) m_where.erase(SlotKey{s.owner, s.pageNumber});
  s.owner = nullptr;
  s.dirty = false;
}

int PageCache::takeOldestSlot() {
  const int slot = m_lru;
  Slot& s = at(slot);
  if (s.owner && s.dirty) writeBack(slot);
  forget(slot);
  return slot;
}

void PageCache::claim(int slot, IndexFile& file, int32_t page) {
  Slot& s = at(slot);
  s.owner = &file;
  s.pageNumber = page;
  s.dirty = false;
  m_where[SlotKey{&file, page}] = slot;
  touch(slot);
}

int PageCache::fetchPage(IndexFile& file, int32_t page) {
  if (auto it = m_where.find(SlotKey{&file, page}); it != m_where.end()) {
    touch(it->second);
    return it->second;
  }
  const int slot = takeOldestSlot();
  Slot& s = at(slot);
  // A page that cannot be read comes in as an empty leaf, never as leftovers of another page.
  std::fill(m_record.begin(), m_record.end(), 0);
  if (!file.dataFile().readRecordAt(page, m_record.data())) file.markDamaged();
  ++m_pageReads;
  unpackPage(m_record.data(), file.keyLength(), s.page);
  claim(slot, file, page);
  return slot;
}

int PageCache::allocatePage(IndexFile& file, int32_t& page) {
  const int slot = takeOldestSlot();
  page = file.dataFile().reserveRecord();
  if (page == 0) {
    // The free chain could not be read: the file grows instead, and is marked for a rebuild.
    file.markDamaged();
    page = file.dataFile().reserveAtEnd();
  }
  claim(slot, file, page);
  return slot;
}

void PageCache::discardPage(int slot) {
  Slot& s = at(slot);
  if (!s.owner) return;
  if (!s.owner->dataFile().releaseRecord(s.pageNumber)) s.owner->markDamaged();
  forget(slot);
}

bool PageCache::flushPagesOf(IndexFile& file) {
  bool written = true;
  for (int slot = 0; slot < static_cast<int>(m_slots.size()); ++slot) {
    Slot& s = at(slot);
    if (s.owner != &file) continue;
    if (s.dirty && !writeBack(slot)) written = false;
    forget(slot);
  }
  return written;
}

void PageCache::dropPagesOf(IndexFile& file) {
  for (int slot = 0; slot < static_cast<int>(m_slots.size()); ++slot)
    if (m_slots[static_cast<size_t>(slot)].owner == &file) forget(slot);
}

bool PageCache::writePagesOf(IndexFile& file) {
  bool written = true;
  for (int slot = 0; slot < static_cast<int>(m_slots.size()); ++slot) {
    const Slot& s = m_slots[static_cast<size_t>(slot)];
    if (s.owner == &file && s.dirty && !writeBack(slot)) written = false;
  }
  return written;
}

}  // namespace qb
