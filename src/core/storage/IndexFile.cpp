#include "core/storage/IndexFile.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <vector>

#include "core/storage/PageCache.h"

namespace qb {
namespace {

// Where a key falls in a page: found at `match`, or else `below` is the position of the last
// item whose key is smaller (0 when the key is below every item). When found, below = match - 1.
struct PageSearch {
  bool found = false;
  int match = 0;
  int below = 0;
};

PageSearch searchPage(const IndexPage& page, std::string_view key) {
  int left = 1;
  int right = page.itemCount;
  int middle = 0;
  while (left <= right) {
    middle = (left + right) / 2;
    const int c = compareKeys(key, page.items[middle].keyView());
    if (c <= 0) right = middle - 1;
    if (c >= 0) left = middle + 1;
  }
  PageSearch result;
  result.found = left - right > 1;
  result.match = result.found ? middle : 0;
  result.below = right;
  return result;
}

}  // namespace

// State of one insertEntry or removeEntry call.
struct IndexFile::Context {
  std::string_view key;
  int32_t record = 0;
  bool done = true;    // inserted / removed
  IndexItem handedUp;  // the item a split passes to the parent
};

IndexFile::~IndexFile() { closeIndexFile(); }

int IndexFile::fetch(int32_t page) {
  assert(page > 0);  // page 0 is the header; every page number is checked before it is fetched
  return m_cache->fetchPage(*this, page);
}

std::string_view IndexFile::cut(std::string_view key) const {
  return key.substr(0, static_cast<size_t>(m_keyLength));
}

bool IndexFile::createIndexFile(const std::string& path, int keyLength) {
  closeIndexFile();
  if (keyLength < 1 || keyLength > IndexPage::kMaxKeyLength) return false;
  if (!m_data.createFile(path, pageRecordSize(keyLength))) return false;
  m_path = path;
  m_keyLength = keyLength;
  m_root = 0;
  m_depth = 0;
  m_damaged = false;
  return true;
}

bool IndexFile::openIndexFile(const std::string& path, int keyLength, bool readOnly) {
  closeIndexFile();
  if (keyLength < 1 || keyLength > IndexPage::kMaxKeyLength) return false;
  if (!m_data.openFile(path, pageRecordSize(keyLength), readOnly)) return false;
  m_path = path;
  m_keyLength = keyLength;
  m_root = m_data.rootPage();
  m_depth = 0;
  m_damaged = false;
  return true;
}

bool IndexFile::closeIndexFile() {
  if (!m_data.isOpen()) return true;
  const bool pagesWritten = m_cache->flushPagesOf(*this);
  m_data.setRootPage(m_root);
  const bool headerWritten = m_data.closeFile();
  m_depth = 0;
  return pagesWritten && headerWritten;
}

bool IndexFile::flush() {
  if (!m_data.isOpen()) return false;
  const bool pagesWritten = m_cache->writePagesOf(*this);
  m_data.setRootPage(m_root);
  return m_data.flush() && pagesWritten;
}

void IndexFile::eraseIndexFile() {
  if (!m_data.isOpen()) return;
  // Nothing is written back into a file that is about to go.
  m_cache->dropPagesOf(*this);
  m_data.abandonFile();
  m_depth = 0;
  m_data.fileSystem().remove(m_path);
}

// ---- searching and the cursor ----

bool IndexFile::canDescend(int32_t page, int depth) {
  bool fits = validPage(page) && depth < kMaxDepth;
  for (int level = 1; fits && level <= depth; ++level) fits = m_cursor[level].page != page;
  if (!fits) m_damaged = true;
  return fits;
}

bool IndexFile::stopDamaged() {
  m_damaged = true;
  m_depth = 0;
  return false;
}

bool IndexFile::search(std::string_view key, int32_t& record) {
  key = cut(key);
  int depth = 0;
  bool found = false;
  int32_t page = m_root;
  while (page != 0 && !found) {
    if (!canDescend(page, depth)) return stopDamaged();
    ++depth;
    m_cursor[depth].page = page;
    const IndexPage& p = m_cache->page(fetch(page));
    const PageSearch s = searchPage(p, key);
    int position = s.below;
    if (s.found) {
      record = p.items[s.match].recordRef;
      position = s.match;
      found = true;
    }
    m_cursor[depth].position = position;
    page = p.childAt(position);
  }
  if (!found) {
    while (depth > 1 && m_cursor[depth].position == 0) --depth;
    if (depth >= 1 && m_cursor[depth].position == 0) depth = 0;
  }
  m_depth = depth;
  return found;
}

bool IndexFile::locateExact(std::string_view key, int32_t& record) { return search(key, record); }

bool IndexFile::locateAtLeast(std::string& key, int32_t& record) {
  if (search(key, record)) {
    key = std::string(cut(key));
    return true;
  }
  if (m_damaged) return false;
  const std::string wanted(cut(key));
  std::string found;
  if (!stepForward(record, found)) return false;
  // The search left the cursor just below `wanted`, so the step must land at or above it.
  if (compareKeys(found, wanted) < 0) return stopDamaged();
  key = std::move(found);
  return true;
}

bool IndexFile::reportAt(int32_t& record, std::string& key) {
  const IndexPage& p = m_cache->page(fetch(m_cursor[m_depth].page));
  const IndexItem& item = p.items[m_cursor[m_depth].position];
  record = item.recordRef;
  key.assign(item.keyView());
  return true;
}

bool IndexFile::stepForward(int32_t& record, std::string& key) {
  int32_t next = m_root;
  IndexItem from;  // the item the cursor is on, which the step must pass
  const bool onItem = m_depth != 0;
  if (onItem) {
    const IndexPage& p = m_cache->page(fetch(m_cursor[m_depth].page));
    from = p.items[m_cursor[m_depth].position];
    next = p.childAt(m_cursor[m_depth].position);
  }
  while (next != 0) {
    if (!canDescend(next, m_depth)) return stopDamaged();
    ++m_depth;
    m_cursor[m_depth] = {next, 0};
    next = m_cache->page(fetch(next)).leftPage;
  }
  if (m_depth == 0) return false;
  const IndexPage* p = &m_cache->page(fetch(m_cursor[m_depth].page));
  while (m_depth > 1 && m_cursor[m_depth].position >= p->itemCount) {
    --m_depth;
    p = &m_cache->page(fetch(m_cursor[m_depth].page));
  }
  if (m_cursor[m_depth].position < p->itemCount) {
    ++m_cursor[m_depth].position;
    reportAt(record, key);
    if (onItem && compareKeys(key, from.keyView()) <= 0) return stopDamaged();
    return true;
  }
  m_depth = 0;
  return false;
}

bool IndexFile::stepBackward(int32_t& record, std::string& key) {
  int32_t next = m_root;
  IndexItem from;  // the item the cursor is on, which the step must pass
  const bool onItem = m_depth != 0;
  if (onItem) {
    const IndexPage& p = m_cache->page(fetch(m_cursor[m_depth].page));
    from = p.items[m_cursor[m_depth].position];
    if (m_cursor[m_depth].position > 0) --m_cursor[m_depth].position;
    next = p.childAt(m_cursor[m_depth].position);
  }
  while (next != 0) {
    if (!canDescend(next, m_depth)) return stopDamaged();
    const IndexPage& p = m_cache->page(fetch(next));
    ++m_depth;
    m_cursor[m_depth] = {next, p.itemCount};
    next = p.childAt(p.itemCount);
  }
  if (m_depth == 0) return false;
  while (m_depth > 1 && m_cursor[m_depth].position == 0) --m_depth;
  if (m_cursor[m_depth].position > 0) {
    reportAt(record, key);
    if (onItem && compareKeys(key, from.keyView()) >= 0) return stopDamaged();
    return true;
  }
  m_depth = 0;
  return false;
}

// ---- insertion ----

bool IndexFile::insertEntry(int32_t record, std::string_view key) {
  Context ctx;
  ctx.key = cut(key);
  ctx.record = record;
  if (place(ctx, m_root, 1)) {
    int32_t page = 0;
    const int slot = m_cache->allocatePage(*this, page);
    IndexPage& p = m_cache->page(slot);
    p.itemCount = 1;
    p.leftPage = m_root;
    p.items[1] = ctx.handedUp;
    m_cache->markPageDirty(slot);
    m_root = page;
  }
  m_depth = 0;
  return ctx.done;
}

// Places the key in the subtree at `page`; true when an item is handed up to the parent.
bool IndexFile::place(Context& ctx, int32_t page, int depth) {
  if (page == 0 || !validPage(page) || depth > kMaxDepth) {
    if (page != 0) m_damaged = true;
    ctx.handedUp = IndexItem{};
    ctx.handedUp.recordRef = ctx.record;
    ctx.handedUp.setKey(ctx.key);
    return true;
  }
  const IndexPage& p = m_cache->page(fetch(page));
  const PageSearch s = searchPage(p, ctx.key);
  if (s.found) {
    ctx.done = false;
    return false;
  }
  if (!place(ctx, p.childAt(s.below), depth + 1)) return false;
  return insertAfter(ctx, page, s.below);
}

// Inserts ctx.handedUp after `position` of `page`. When the page is full it splits, the middle
// item becomes ctx.handedUp and the result is true: it goes up to the parent.
bool IndexFile::insertAfter(Context& ctx, int32_t page, int position) {
  const IndexItem x = ctx.handedUp;
  const int ps = fetch(page);
  IndexPage& p = m_cache->page(ps);
  m_cache->markPageDirty(ps);
  if (p.itemCount < IndexPage::kMaxItems) {
    for (int i = p.itemCount; i > position; --i) p.items[i + 1] = p.items[i];
    p.items[position + 1] = x;
    ++p.itemCount;
    return false;
  }
  int32_t qPage = 0;
  const int qs = m_cache->allocatePage(*this, qPage);
  IndexPage& q = m_cache->page(qs);
  IndexItem middle;
  if (position <= 11) {
    if (position == 11) {
      middle = x;
    } else {
      middle = p.items[11];
      for (int i = 10; i > position; --i) p.items[i + 1] = p.items[i];
      p.items[position + 1] = x;
    }
    for (int i = 1; i <= 11; ++i) q.items[i] = p.items[11 + i];
  } else {
    const int r = position - 11;
    middle = p.items[12];
    for (int i = 1; i <= r - 1; ++i) q.items[i] = p.items[12 + i];
    q.items[r] = x;
    for (int i = r + 12; i <= 22; ++i) q.items[i - 11] = p.items[i];
  }
  p.itemCount = 11;
  q.itemCount = 11;
  q.leftPage = middle.rightPage;
  middle.rightPage = qPage;
  m_cache->markPageDirty(qs);
  ctx.handedUp = middle;
  return true;
}

// ---- removal ----

bool IndexFile::removeEntry(int32_t record, std::string_view key) {
  Context ctx;
  ctx.key = cut(key);
  ctx.record = record;
  if (remove(ctx, m_root, 1) && validPage(m_root)) {
    const int slot = fetch(m_root);
    if (m_cache->page(slot).itemCount == 0) {
      const int32_t newRoot = m_cache->page(slot).leftPage;
      m_cache->discardPage(slot);
      m_root = newRoot;
    }
  }
  m_depth = 0;
  return ctx.done;
}

// Removes the key from the subtree at `page`; true when that page is left too small.
bool IndexFile::remove(Context& ctx, int32_t page, int depth) {
  if (page == 0 || !validPage(page) || depth > kMaxDepth) {
    if (page != 0) m_damaged = true;
    ctx.done = false;
    return false;
  }
  const int ps = fetch(page);
  IndexPage& p = m_cache->page(ps);
  const PageSearch s = searchPage(p, ctx.key);
  const int32_t child = p.childAt(s.below);
  if (s.found && child == 0) {
    for (int i = s.match; i < p.itemCount; ++i) p.items[i] = p.items[i + 1];
    --p.itemCount;
    m_cache->markPageDirty(ps);
    return p.itemCount < IndexPage::kMinItems;
  }
  const bool tooSmall =
      s.found ? predecessor(ctx, page, child, s.match, depth + 1) : remove(ctx, child, depth + 1);
  return tooSmall && underflow(page, child, s.below);
}

// Replaces item `position` of `page` by the largest item of the subtree at `q`; true when the
// page it came from (at the level of `q`) is left too small.
bool IndexFile::predecessor(Context& ctx, int32_t page, int32_t q, int position, int depth) {
  if (!validPage(q) || depth > kMaxDepth) {
    m_damaged = true;
    ctx.done = false;
    return false;
  }
  const IndexPage& qp = m_cache->page(fetch(q));
  const int count = qp.itemCount;
  const int32_t x = qp.childAt(count);
  if (x != 0) return predecessor(ctx, page, x, position, depth + 1) && underflow(q, x, count);
  if (count == 0) {
    ctx.done = false;
    return false;
  }
  const int ps = fetch(page);
  const int qs = fetch(q);
  IndexPage& p = m_cache->page(ps);
  IndexPage& leaf = m_cache->page(qs);
  IndexItem last = leaf.items[leaf.itemCount];
  last.rightPage = p.items[position].rightPage;
  p.items[position] = last;
  --leaf.itemCount;
  m_cache->markPageDirty(ps);
  m_cache->markPageDirty(qs);
  return leaf.itemCount < IndexPage::kMinItems;
}

// Page `x`, the subtree at `position` of page `p`, has one item too few: borrow from a neighbour
// or merge with it. True when `p` is left too small.
bool IndexFile::underflow(int32_t p, int32_t x, int position) {
  const int count = m_cache->page(fetch(p)).itemCount;
  if (count == 0) return true;
  if (position < count) {
    const int r = position + 1;
    const int32_t y = m_cache->page(fetch(p)).items[r].rightPage;
    if (!validPage(x) || !validPage(y)) return false;
    const int ps = fetch(p);
    const int xs = fetch(x);
    const int ys = fetch(y);
    IndexPage& pp = m_cache->page(ps);
    IndexPage& xp = m_cache->page(xs);
    IndexPage& yp = m_cache->page(ys);
    const int k = (yp.itemCount - 10) / 2;
    xp.items[11] = pp.items[r];
    xp.items[11].rightPage = yp.leftPage;
    bool tooSmall = false;
    if (k > 0) {
      for (int i = 1; i <= k - 1; ++i) xp.items[11 + i] = yp.items[i];
      IndexItem up = yp.items[k];
      yp.leftPage = up.rightPage;
      up.rightPage = y;
      pp.items[r] = up;
      for (int i = 1; i <= yp.itemCount - k; ++i) yp.items[i] = yp.items[i + k];
      yp.itemCount = static_cast<uint8_t>(yp.itemCount - k);
      xp.itemCount = static_cast<uint8_t>(10 + k);
      m_cache->markPageDirty(ys);
    } else {
      for (int i = 1; i <= 11; ++i) xp.items[11 + i] = yp.items[i];
      for (int i = r; i < pp.itemCount; ++i) pp.items[i] = pp.items[i + 1];
      xp.itemCount = IndexPage::kMaxItems;
      --pp.itemCount;
      m_cache->discardPage(ys);
      tooSmall = pp.itemCount < IndexPage::kMinItems;
    }
    m_cache->markPageDirty(xs);
    m_cache->markPageDirty(ps);
    return tooSmall;
  }
  const int32_t y = m_cache->page(fetch(p)).childAt(position - 1);
  if (!validPage(x) || !validPage(y)) return false;
  const int ps = fetch(p);
  const int xs = fetch(x);
  const int ys = fetch(y);
  IndexPage& pp = m_cache->page(ps);
  IndexPage& xp = m_cache->page(xs);
  IndexPage& yp = m_cache->page(ys);
  int c = yp.itemCount + 1;
  const int k = (yp.itemCount - 10) / 2;
  bool tooSmall = false;
  if (k > 0) {
    for (int i = 10; i >= 1; --i) xp.items[i + k] = xp.items[i];
    xp.items[k] = pp.items[position];
    xp.items[k].rightPage = xp.leftPage;
    c -= k;
    for (int i = 1; i <= k - 1; ++i) xp.items[i] = yp.items[c + i];
    xp.leftPage = yp.items[c].rightPage;
    IndexItem up = yp.items[c];
    up.rightPage = x;
    pp.items[position] = up;
    yp.itemCount = static_cast<uint8_t>(c - 1);
    xp.itemCount = static_cast<uint8_t>(10 + k);
    m_cache->markPageDirty(xs);
  } else {
    IndexItem down = pp.items[position];
    down.rightPage = xp.leftPage;
    yp.items[c] = down;
    for (int i = 1; i <= 10; ++i) yp.items[c + i] = xp.items[i];
    yp.itemCount = IndexPage::kMaxItems;
    --pp.itemCount;
    m_cache->discardPage(xs);
    tooSmall = pp.itemCount < IndexPage::kMinItems;
  }
  m_cache->markPageDirty(ys);
  m_cache->markPageDirty(ps);
  return tooSmall;
}

// ---- bulk build ----

namespace {

// Pages of one level holding `items` items with a separator between neighbours: as near to
// `fill` items per page as the 11..22 bounds allow. Such a count exists for every items > 22.
int64_t pagesForLevel(int64_t items, int fill) {
  const int64_t wanted = (items + 1 + fill) / (fill + 1);
  const int64_t fewest = (items + 1 + IndexPage::kMaxItems) / (IndexPage::kMaxItems + 1);
  const int64_t most = (items + 1) / (IndexPage::kMinItems + 1);
  return std::clamp(wanted, fewest, most);
}

// Packs pages into consecutive records and appends them to the file in blocks.
class PageWriter {
 public:
  PageWriter(DataFile& file, int keyLength)
      : m_file(file),
        m_keyLength(keyLength),
        m_buffer(static_cast<size_t>(pageRecordSize(keyLength)) * kBlock) {}
  bool add(const IndexPage& page) {
    packPage(page, m_keyLength,
             m_buffer.data() + static_cast<size_t>(m_pending) * pageRecordSize(m_keyLength));
    return ++m_pending < kBlock || flush();
  }
  bool flush() {
    const int32_t pending = m_pending;
    m_pending = 0;
    return pending == 0 || m_file.appendRecords(pending, m_buffer.data()) != 0;
  }

 private:
  static constexpr int kBlock = 128;
  DataFile& m_file;
  int m_keyLength;
  std::vector<unsigned char> m_buffer;
  int32_t m_pending = 0;
};

}  // namespace

bool IndexFile::buildFromSorted(int64_t count, const std::function<void(int64_t, IndexItem&)>& item,
                                int fill) {
  fill = std::clamp(fill, static_cast<int>(IndexPage::kMinItems), static_cast<int>(IndexPage::kMaxItems));
  if (!m_data.isOpen() || m_data.isReadOnly() || m_root != 0 || m_data.recordCount() != 1) {
    m_damaged = true;
    return false;
  }
  m_depth = 0;
  if (count <= 0) return true;
  // The shape first, so that every page's number is known before it is written: level 0 (the
  // leaves) from page 1, each level above right after the one below, the root last.
  std::vector<int64_t> pagesPerLevel;
  for (int64_t items = count; items > IndexPage::kMaxItems;) {
    pagesPerLevel.push_back(pagesForLevel(items, fill));
    items = pagesPerLevel.back() - 1;
  }
  pagesPerLevel.push_back(1);
  int64_t total = 0;
  for (int64_t pages : pagesPerLevel) total += pages;
  if (total >= INT32_MAX) {
    m_damaged = true;
    return false;
  }

  PageWriter writer(m_data, m_keyLength);
  IndexPage page;
  std::vector<IndexItem> below;  // the level below's separators (each rightPage a page there)
  std::vector<IndexItem> above;
  int32_t firstPage = 1;
  int32_t leadingChild = 0;  // the page left of the level's first item
  int64_t items = count;
  for (const int64_t pages : pagesPerLevel) {
    const bool leaves = below.empty() && leadingChild == 0;
    const int64_t onPages = items - (pages - 1);
    const int64_t base = onPages / pages;
    const int64_t extra = onPages % pages;
    int64_t next = 0;
    const auto take = [&](IndexItem& out) {
      if (leaves)
        item(next, out);
      else
        out = below[static_cast<size_t>(next)];
      ++next;
    };
    above.clear();
    int32_t child = leadingChild;
    for (int64_t p = 0; p < pages; ++p) {
      page.itemCount = static_cast<uint8_t>(base + (p < extra ? 1 : 0));
      page.leftPage = child;
      for (int i = 1; i <= page.itemCount; ++i) {
        take(page.items[i]);
        if (leaves) page.items[i].rightPage = 0;
      }
      if (!writer.add(page)) return stopDamaged();
      if (p + 1 < pages) {
        IndexItem separator;
        take(separator);
        child = leaves ? 0 : separator.rightPage;
        separator.rightPage = static_cast<int32_t>(firstPage + p + 1);
        above.push_back(separator);
      }
    }
    leadingChild = firstPage;
    firstPage = static_cast<int32_t>(firstPage + pages);
    items = pages - 1;
    below.swap(above);
  }
  if (!writer.flush()) return stopDamaged();
  m_root = firstPage - 1;
  return true;
}

}  // namespace qb
