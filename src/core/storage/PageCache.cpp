/*
 * Keeps index pages in a fixed number of slots, found through a hash map keyed by file and page
 * number and ordered by a doubly linked list from least to most recently used. A fetch that misses
 * takes the oldest slot, writes its changed page back if needed, then reads and unpacks the new
 * page into it. Empty slots stay linked at the oldest end, so they are reused before a page is
 * evicted. Slots hold plain pointers to their files, so a file's pages must be flushed or dropped
 * before the file object goes away.
 */
#include "core/storage/PageCache.h"

#include <algorithm>

#include "core/storage/IndexFile.h"

namespace qb {

namespace {
// The tree algorithms hold up to three pages at once (a page and two neighbours).
constexpr int kMinSlots = 3;
// Neighbouring changed pages written back in one transfer.
constexpr int kPagesPerWrite = 32;
}  // namespace

PageCache::PageCache(int slotCount)
    : m_capacity(std::max(slotCount, kMinSlots)),
      m_record(static_cast<size_t>(pageRecordSize(IndexPage::kMaxKeyLength)), 0) {
  // The reservation is bounded so that a huge capacity costs little up front: 1000 slots reserve
  // 2000 entries, 100000 slots only 8192.
  m_where.reserve(static_cast<size_t>(std::min(m_capacity, 4096)) * 2);
}

// An index of -1 means no neighbour, in which case the list end itself has to move.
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

void PageCache::appendOldest(int slot) {
  Slot& s = at(slot);
  s.newer = m_lru;
  s.older = -1;
  if (m_lru >= 0)
    m_slots[static_cast<size_t>(m_lru)].older = slot;
  else
    m_mru = slot;
  m_lru = slot;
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
  // Cleared even after a failed write, so the slot can be reused; the lost change is recorded only
  // by the file's damage mark.
  s.dirty = false;
  ++m_pageWrites;
  return written;
}

void PageCache::forget(int slot) {
  Slot& s = at(slot);
  // The map entry must go while owner and page number still form its key.
  if (s.owner) m_where.erase(SlotKey{s.owner, s.pageNumber});
  s.owner = nullptr;
  s.dirty = false;
  // An empty slot is the first to be taken again.
  if (slot != m_lru) {
    unlink(slot);
    appendOldest(slot);
  }
}

int PageCache::takeOldestSlot() {
  // Looking at the oldest slot is enough to know whether any slot is empty, because forget moves
  // emptied slots there.
  if (madeSlots() < m_capacity && (m_lru < 0 || at(m_lru).owner != nullptr)) {
    m_slots.emplace_back();
    const int made = madeSlots() - 1;
    appendOldest(made);
    return made;
  }
  // With three slots, fetching pages 1, 2, 3, 1 and then 4 evicts page 2, since the second fetch
  // of 1 made it newest.
  const int slot = m_lru;
  Slot& s = at(slot);
  if (s.owner && s.dirty) writeBack(slot);
  forget(slot);
  return slot;
}

// Expects a slot already forgotten; otherwise the old page's map entry would still point here. The
// page contents are left as they are.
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
  // The slot comes first because evicting a changed page packs it into m_record, which would
  // overwrite a record read earlier.
  const int slot = takeOldestSlot();
  Slot& s = at(slot);
  // A page that cannot be read comes in as an empty leaf, never as leftovers of another page.
  std::fill_n(m_record.begin(), pageRecordSize(file.keyLength()), 0);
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
  // Release precedes forget, which clears the owner.
  if (!s.owner->dataFile().releaseRecord(s.pageNumber)) s.owner->markDamaged();
  forget(slot);
}

bool PageCache::writeChangedPages(IndexFile& file) {
  std::vector<int> changed;
  for (int slot = 0; slot < madeSlots(); ++slot) {
    const Slot& s = at(slot);
    if (s.owner == &file && s.dirty) changed.push_back(slot);
  }
  std::sort(changed.begin(), changed.end(),
            [this](int a, int b) { return at(a).pageNumber < at(b).pageNumber; });
  const size_t unit = static_cast<size_t>(pageRecordSize(file.keyLength()));
  if (m_record.size() < unit * kPagesPerWrite) m_record.resize(unit * kPagesPerWrite);
  bool written = true;
  for (size_t first = 0; first < changed.size();) {
    // A run of consecutive page numbers goes out in one transfer.
    size_t end = first + 1;
    // Changed pages 4, 5, 6 and 9 go out as a run of three and a run of one.
    while (end < changed.size() && end - first < kPagesPerWrite &&
           at(changed[end]).pageNumber == at(changed[end - 1]).pageNumber + 1)
      ++end;
    for (size_t k = first; k < end; ++k)
      packPage(at(changed[k]).page, file.keyLength(), m_record.data() + (k - first) * unit);
    const int32_t count = static_cast<int32_t>(end - first);
    if (!file.dataFile().writeRecordsAt(at(changed[first]).pageNumber, count, m_record.data())) {
      file.markDamaged();
      written = false;
    }
    for (size_t k = first; k < end; ++k) at(changed[k]).dirty = false;
    m_pageWrites += static_cast<uint64_t>(count);
    first = end;
  }
  return written;
}

bool PageCache::flushPagesOf(IndexFile& file) {
  // Writing must come first, since dropping discards the dirty marks.
  const bool written = writeChangedPages(file);
  dropPagesOf(file);
  return written;
}

void PageCache::dropPagesOf(IndexFile& file) {
  // Walks slots by index, so the relinking done by forget cannot disturb the loop.
  for (int slot = 0; slot < madeSlots(); ++slot)
    if (at(slot).owner == &file) forget(slot);
}

bool PageCache::writePagesOf(IndexFile& file) { return writeChangedPages(file); }

}  // namespace qb
