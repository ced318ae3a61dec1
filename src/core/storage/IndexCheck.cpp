/*
 * Checks an index file by following its two structures, the free chain and the page tree, while
 * remembering which pages each has met. The chain goes first, because the tree walk looks its
 * pages up in the chain's set and the test for pages past the end needs the results of both. The
 * walk takes the tree in key order, so one remembered key is enough to test the order across
 * pages. A page that cannot be entered is noted and the walk goes on with its neighbours.
 */
#include "core/storage/IndexCheck.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <vector>

#include "core/platform/Bytes.h"
#include "core/storage/DataFile.h"
#include "core/storage/FileLayoutCheck.h"
#include "core/storage/IndexPage.h"

namespace qb {
namespace {

// Deeper than any real tree can grow; stops runaway walks through damaged pages.
constexpr int kDepthLimit = 64;

// Serves one check of one file: the page sets, the last key and the leaf depth are not reset
// between calls. The file, the report and the visitor are held by reference and must outlive it.
class Checker {
 public:
  Checker(DataFile& file, int keyLength, IndexCheckReport& report,
          const std::function<void(int32_t, std::string_view)>& visit)
      : m_file(file),
        m_keyLength(keyLength),
        m_report(report),
        m_visit(visit),
        m_record(static_cast<size_t>(pageRecordSize(keyLength)), 0) {}

  void checkFreeChain() {
    int32_t link = m_file.firstFree();
    int32_t count = 0;
    while (link != -1) {
      // Record 0 is the header, so pages run from 1 to recordCount() - 1.
      if (link < 1 || link >= m_file.recordCount()) {
        problem("the free chain names page " + std::to_string(link) + ", outside the file");
        break;
      }
      if (!m_free.insert(link).second) {
        problem("the free chain runs in a loop at page " + std::to_string(link));
        break;
      }
      ++count;
      std::vector<unsigned char> bytes(static_cast<size_t>(pageRecordSize(m_keyLength)), 0);
      m_file.readRecordAt(link, bytes.data());
      link = getI32LE(bytes.data());
    }
    if (count != m_file.freeCount())
      problem("the header counts " + std::to_string(m_file.freeCount()) + " free pages, the chain holds " +
              std::to_string(count));
  }

  // The root is at depth 1, so the greatest depth met is the height of the tree. Root 0 stands for
  // an empty tree and yields no note.
  void checkTree(int32_t root) {
    if (root == 0) return;
    walk(root, 1, true);
    const int32_t unaccounted =
        m_file.recordCount() - 1 - static_cast<int32_t>(m_seen.size()) - static_cast<int32_t>(m_free.size());
    if (unaccounted > 0)
      m_report.notes.push_back(std::to_string(unaccounted) + " pages are neither in the tree nor free");
  }

  // Pages past the last one the tree or the free chain holds are pages the header does not
  // account for (a file grown by whole pages, or pages written after the header last was).
  void checkEnd() {
    int32_t last = m_highestInTree;
    // With an empty tree and no free pages `last` stays 0, the header. With 10 records, a highest
    // tree page of 6 and a highest free page of 7, 10 - 1 - 7 gives 2 pages beyond.
    if (!m_free.empty()) last = std::max(last, *m_free.rbegin());
    const int64_t beyond = static_cast<int64_t>(m_file.recordCount()) - 1 - last;
    if (beyond > 0)
      problem("the file extends " + std::to_string(beyond) + (beyond == 1 ? " page" : " pages") +
              " beyond the last page in the tree or on the free chain (page " + std::to_string(last) + ")");
  }

 private:
  void problem(std::string text) { m_report.problems.push_back(std::move(text)); }

  void walk(int32_t pageNumber, int depth, bool isRoot) {
    const std::string name = "page " + std::to_string(pageNumber);
    if (pageNumber < 1 || pageNumber >= m_file.recordCount()) {
      problem(name + " is outside the file (" + std::to_string(m_file.recordCount() - 1) + " pages)");
      return;
    }
    // The number enters the set before its subtrees are walked, so a link back to a page higher up
    // ends here instead of recursing again.
    if (!m_seen.insert(pageNumber).second) {
      problem(name + " is reached more than once");
      return;
    }
    if (m_free.count(pageNumber)) problem(name + " is in the tree and on the free chain");
    if (depth > kDepthLimit) {
      problem(name + " lies deeper than " + std::to_string(kDepthLimit) + " levels");
      return;
    }
    ++m_report.pages;
    if (depth > m_report.height) m_report.height = depth;
    m_highestInTree = std::max(m_highestInTree, pageNumber);

    std::fill(m_record.begin(), m_record.end(), 0);
    m_file.readRecordAt(pageNumber, m_record.data());
    const int rawCount = m_record[0];
    if (rawCount > IndexPage::kMaxItems)
      problem(name + " holds " + std::to_string(rawCount) + " items, more than 22");
    else if (!isRoot && rawCount < IndexPage::kMinItems)
      problem(name + " holds " + std::to_string(rawCount) + " items, fewer than 11");
    else if (isRoot && rawCount == 0)
      problem("the root " + name + " holds no items");
    for (int i = 1; i <= IndexPage::kMaxItems && i <= rawCount; ++i) {
      // Items are numbered from 1 and start after 5 bytes, each taking the key length plus 9, with
      // the length byte at offset 8. For a key length of 10, the byte of item 2 is at 5 + 19 + 8 =
      // 32. The loop stops at 22 items whatever the count byte says, which bounds the offset.
      const int rawKeyLength = m_record[static_cast<size_t>(5 + (i - 1) * (m_keyLength + 9) + 8)];
      if (rawKeyLength > m_keyLength)
        problem(name + " item " + std::to_string(i) + " has a key of " + std::to_string(rawKeyLength) +
                " bytes, longer than " + std::to_string(m_keyLength));
    }
    // Unpacked into a local, because the walks into the subtrees below overwrite m_record.
    IndexPage page;
    unpackPage(m_record.data(), m_keyLength, page);

    const bool leaf = page.leftPage == 0;
    if (leaf) {
      // Depths start at 1, so 0 means that no leaf has been met yet. The first leaf reached sets
      // the depth the others are held to.
      if (m_leafDepth == 0)
        m_leafDepth = depth;
      else if (m_leafDepth != depth)
        problem(name + " is a leaf at depth " + std::to_string(depth) + ", others are at depth " +
                std::to_string(m_leafDepth));
    }
    // A page of n items has n + 1 subtrees. With 2 items the order is subtree 0, item 1, subtree
    // 1, item 2, subtree 2, which gives ascending keys in a sound tree.
    for (int i = 0; i <= page.itemCount; ++i) {
      const int32_t child = page.childAt(i);
      if (leaf && child != 0) problem(name + " is a leaf but item " + std::to_string(i) + " has a subtree");
      if (!leaf && child == 0) problem(name + " has no subtree after item " + std::to_string(i));
      if (!leaf && child != 0) walk(child, depth + 1, false);
      if (i < page.itemCount) item(name, i + 1, page.items[i + 1]);
    }
  }

  void item(const std::string& name, int index, const IndexItem& item) {
    const std::string_view key = item.keyView();
    // Equal keys fail as well as descending ones. The first item of the walk has nothing before it
    // and is not compared.
    if (m_haveLast && compareKeys(m_lastKey, key) >= 0)
      problem(name + " item " + std::to_string(index) + " is not above the key before it");
    // Copied, because the page holding the key is a local of walk() and is gone once that returns.
    m_lastKey.assign(key);
    m_haveLast = true;
    ++m_report.keys;
    if (m_visit) m_visit(item.recordRef, key);
  }

  DataFile& m_file;
  int m_keyLength;
  IndexCheckReport& m_report;
  const std::function<void(int32_t, std::string_view)>& m_visit;
  std::vector<unsigned char> m_record;
  std::unordered_set<int32_t> m_seen;
  std::set<int32_t> m_free;
  int m_leafDepth = 0;
  int32_t m_highestInTree = 0;
  std::string m_lastKey;
  bool m_haveLast = false;
};

}  // namespace

IndexCheckReport checkIndexFile(const std::string& path, int keyLength,
                                const std::function<void(int32_t, std::string_view)>& visit) {
  IndexCheckReport report;
  if (keyLength < 1 || keyLength > IndexPage::kMaxKeyLength) {
    report.problems.push_back("key length " + std::to_string(keyLength) + " is outside 1 to 64");
    return report;
  }
  DataFile file;
  const int recordSize = pageRecordSize(keyLength);
  if (!file.openFile(path, recordSize)) {
    report.problems.push_back("the file cannot be opened");
    return report;
  }
  const FileSizeReport size = checkFileSize(path, recordSize, "page");
  report.problems.insert(report.problems.end(), size.problems.begin(), size.problems.end());
  if (size.units < 1) {
    report.problems.push_back("the file is shorter than its header");
    return report;
  }
  checkRecordFileHeader(path, recordSize, false, report.problems);
  if (file.storedRecordSize() != recordSize)
    report.problems.push_back("the header gives a page size of " + std::to_string(file.storedRecordSize()) +
                              " bytes, not " + std::to_string(recordSize));
  Checker checker(file, keyLength, report, visit);
  checker.checkFreeChain();
  const int32_t root = file.rootPage();
  // Without a usable root no tree page is recorded, and checkEnd() would report tree pages past
  // the free chain as beyond the end, so it is skipped together with the walk.
  if (root != 0 && (root < 1 || root >= file.recordCount()))
    report.problems.push_back("the root page " + std::to_string(root) + " is outside the file");
  else {
    checker.checkTree(root);
    checker.checkEnd();
  }
  // Read only: the file is dropped without closeFile(), which would rewrite its header.
  return report;
}

}  // namespace qb
