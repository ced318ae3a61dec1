#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/storage/DataFile.h"
#include "core/storage/IndexPage.h"

namespace qb {

class PageCache;

// A B-tree index file (order 11; every item carries a record number, internal pages included)
// whose pages are the records of a DataFile. The header's rootPage names the root (0: empty).
// Keys are unique within a file and compare as byte strings; every key handed in is first cut
// to the file's key length.
//
// Page numbers are 32-bit, as in the file layout, so an index is not limited to 32767 pages.
//
// The cursor (up to kMaxDepth levels of page and position) is the only state between calls:
// the locate and step operations move it; insertEntry, removeEntry and resetCursor put it at
// rest (before the first and after the last key).
//
// Damaged files never make an operation read or write outside a buffer or loop. A page number
// outside the file, a page met twice on one path from the root or a path deeper than kMaxDepth
// ends the walk there; a step whose key is not beyond the key it started from (keys out of
// order) ends it too. Either way the file notes that it is damaged. Because every step must
// pass a key strictly beyond the last, a walk by steps visits each item of the file at most once.
class IndexFile {
 public:
  // Eight levels hold at least 2 x 12^6 keys, which was ample while page numbers stopped at
  // 32767; with 32-bit page numbers a tree may grow taller, so the cursor holds 16.
  static constexpr int kMaxDepth = 16;

  explicit IndexFile(PageCache& cache, FileSystem& fileSystem = realFileSystem())
      : m_cache(&cache), m_data(fileSystem) {}
  ~IndexFile();
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  bool createIndexFile(const std::string& path, int keyLength);
  // A `readOnly` index file is only read: nothing is written to it, not even at close.
  bool openIndexFile(const std::string& path, int keyLength, bool readOnly = false);
  // Writes back and forgets this file's cached pages, stores the root in the header, closes.
  // False when a page or the header could not be written (the file is closed all the same).
  bool closeIndexFile();
  // Forgets the cached pages and deletes the file, writing nothing into it.
  void eraseIndexFile();
  bool isOpen() const { return m_data.isOpen(); }
  // Writes the changed pages and the header and puts them on the disk, keeping the pages held.
  bool flush();

  // Items a bulk build puts on a page when the count allows it: the rest of the 22 stay free, so
  // the first inserts after a rebuild do not split pages.
  static constexpr int kBulkFill = 20;
  // Fills a freshly created, empty file with `count` items bottom-up: item(i, out) gives item i
  // (0-based) with its key already cut to the key length, in strictly ascending key order. Every
  // level is laid out left to right, leaves first and the root last, each page holding
  // `fill` items (11..22) where the count allows and every page 11..22 (the root 1..22), all
  // leaves at one depth. The pages go out in blocks of consecutive page numbers, past the cache.
  // False, with the file marked damaged, when a page could not be written or the file was not
  // empty.
  bool buildFromSorted(int64_t count, const std::function<void(int64_t, IndexItem&)>& item,
                       int fill = kBulkFill);

  // False when an equal key is already present (nothing changes).
  bool insertEntry(int32_t record, std::string_view key);
  // False when the key is absent (nothing changes).
  bool removeEntry(int32_t record, std::string_view key);

  // Finds the key; on success the cursor is on it and `record` is its record number.
  bool locateExact(std::string_view key, int32_t& record);
  // Finds the first key not below `key`; on success `key` and `record` are that item's.
  bool locateAtLeast(std::string& key, int32_t& record);
  // The item after the cursor (the first when at rest), or false at the end.
  bool stepForward(int32_t& record, std::string& key);
  // The item before the cursor (the last when at rest), or false at the start.
  bool stepBackward(int32_t& record, std::string& key);
  void resetCursor() { m_depth = 0; }

  // True once an operation met damage (see above), or a page of this file could not be read or
  // written (the tree on disk may miss changes made to it). A locate or step that meets it
  // reports nothing and leaves the cursor at rest. Cleared only by opening or creating the file
  // again; reindexing is the remedy.
  bool damaged() const { return m_damaged; }
  // For callers that find damage the file cannot see by itself, such as keys out of order
  // across separate locate and step calls.
  void markDamaged() { m_damaged = true; }

  int keyLength() const { return m_keyLength; }
  int32_t root() const { return m_root; }
  const std::string& path() const { return m_path; }
  DataFile& dataFile() { return m_data; }
  PageCache& cache() { return *m_cache; }

 private:
  struct Level {
    int32_t page = 0;
    int32_t position = 0;
  };
  struct Context;  // the state of one insert or remove

  bool validPage(int32_t page) const { return page > 0 && page < m_data.recordCount(); }
  // Whether the cursor may go one level deeper to `page`: a page of the file, not on the path
  // already, within kMaxDepth. Notes the damage when not.
  bool canDescend(int32_t page, int depth);
  // Notes damage met by a walk, puts the cursor at rest and reports nothing.
  bool stopDamaged();
  int fetch(int32_t page);
  std::string_view cut(std::string_view key) const;
  bool search(std::string_view key, int32_t& record);
  bool reportAt(int32_t& record, std::string& key);

  bool place(Context& ctx, int32_t page, int depth);
  bool insertAfter(Context& ctx, int32_t page, int position);
  bool remove(Context& ctx, int32_t page, int depth);
  bool predecessor(Context& ctx, int32_t page, int32_t q, int position, int depth);
  bool underflow(int32_t p, int32_t x, int position);

  PageCache* m_cache;
  DataFile m_data;
  std::string m_path;
  int m_keyLength = 0;
  int32_t m_root = 0;
  int m_depth = 0;
  bool m_damaged = false;
  std::array<Level, kMaxDepth + 1> m_cursor{};  // levels 1..kMaxDepth
};

}  // namespace qb
