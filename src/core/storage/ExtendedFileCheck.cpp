/*
 * Gathers the faults of one long-text file as lines of text, going on after a fault where the rest
 * can still be judged. The size comes first, since the block count bounds the numbers tested
 * later. The free chain is then followed from the header's link, and the blocks it meets form the
 * set against which the used blocks and the final tally are measured. One block buffer serves all
 * reads, so each read replaces the block before it.
 */
#include "core/storage/ExtendedFileCheck.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_set>

#include "core/platform/Bytes.h"
#include "core/platform/File.h"
#include "core/storage/ExtendedFile.h"
#include "core/storage/FileLayoutCheck.h"

namespace qb {
namespace {

using Block = std::array<unsigned char, ExtendedFile::kBlockSize>;

// The first byte from `from` on that is not zero, or -1.
int nonZeroFrom(const Block& block, int from) {
  const auto it = std::find_if(block.begin() + from, block.end(), [](unsigned char b) { return b != 0; });
  return it == block.end() ? -1 : static_cast<int>(it - block.begin());
}

}  // namespace

ExtendedCheckReport checkExtendedFile(const std::string& path, const std::vector<int32_t>* usedBlocks) {
  ExtendedCheckReport report;
  auto problem = [&](std::string text) { report.problems.push_back(std::move(text)); };
  File file;
  if (!file.open(path)) {
    problem("the file cannot be opened");
    return report;
  }
  FileSizeReport size = checkFileSize(path, ExtendedFile::kBlockSize, "block");
  for (std::string& p : size.problems) problem(std::move(p));
  report.blocks = size.units;
  // A size that could not be measured leaves 0 units and ends here too.
  if (report.blocks < 1) {
    problem("the file is shorter than its header block");
    return report;
  }
  // Block numbers are 32-bit; a longer file is reported above and checked as far as they reach.
  const int64_t blocks = std::min<int64_t>(report.blocks, INT32_MAX);
  Block block{};
  auto read = [&](int64_t b) {
    return file.readAt(b * ExtendedFile::kBlockSize, block.data(), block.size());
  };

  if (!read(0)) {
    problem("the header block cannot be read");
    return report;
  }
  if (const int at = nonZeroFrom(block, 4); at >= 0)
    problem("byte " + std::to_string(at) + " of the header block is not zero (bytes 4 to 1267 must be)");

  // The chain runs from the head through free blocks to the block just past the end. Each step
  // takes a block not met before, so it ends within the number of blocks; a block never written
  // reads as zeros and its link 0 ends it at once.
  std::unordered_set<int32_t> free;
  // In a new file the header is the one block and its link is 1, equal to the block count, so the
  // loop is not entered and the chain is empty.
  int64_t link = getI32LE(block.data());
  int64_t from = 0;
  while (link != blocks) {
    const std::string where = from == 0 ? "the header" : "free block " + std::to_string(from);
    if (link < 1 || link > blocks) {
      problem("the free chain leads from " + where + " to block " + std::to_string(link) +
              ", outside the file (" + std::to_string(blocks) + " blocks)");
      break;
    }
    // A block enters the set before it is read, so one that cannot be read still counts as free.
    // After a break the rest of the chain is missing from the set, and its blocks turn up in the
    // tally at the end unless they are named as used.
    if (!free.insert(static_cast<int32_t>(link)).second) {
      problem("the free chain runs in a circle at block " + std::to_string(link));
      break;
    }
    if (!read(link)) {
      problem("free block " + std::to_string(link) + " cannot be read whole");
      break;
    }
    if (const int at = nonZeroFrom(block, 4); at >= 0)
      problem("free block " + std::to_string(link) + " holds a non-zero byte " + std::to_string(at) +
              " past its link");
    from = link;
    link = getI32LE(block.data());
  }
  report.freeBlocks = static_cast<int32_t>(free.size());
  if (!usedBlocks) return report;

  std::set<int32_t> used;
  // The set drops block numbers given twice and puts the reports in ascending order.
  for (int32_t b : *usedBlocks)
    if (b >= 1 && b < blocks && !free.count(b)) used.insert(b);
  for (int32_t b : used) {
    const std::string name = "used block " + std::to_string(b);
    if (!read(b)) {
      problem(name + " cannot be read whole");
      continue;
    }
    const int32_t status = getI32LE(block.data());
    const int mark = getU16LE(block.data() + ExtendedFile::kLengthMarkOffset);
    const int length = getU16LE(block.data() + ExtendedFile::kTextLengthOffset);
    if (status != 0) problem(name + " starts with " + std::to_string(status) + ", not 0");
    if (mark != ExtendedFile::kLengthMark)
      problem(name + " has the length mark " + std::to_string(mark) + ", not " +
              std::to_string(ExtendedFile::kLengthMark));
    // The length is tested before it serves as an index: at the limit of 1259 the zero byte is at
    // 8 + 1259 = 1267, the last byte of the block.
    if (length > ExtendedFile::kMaxTextLength)
      problem(name + " gives a text length of " + std::to_string(length) + ", more than " +
              std::to_string(ExtendedFile::kMaxTextLength));
    else if (block[static_cast<size_t>(ExtendedFile::kTextOffset + length)] != 0)
      problem(name + " has no zero byte after its text of " + std::to_string(length) + " characters");
  }
  // The 1 is the header. With 10 blocks, 3 free and 5 used, 10 - 1 - 3 - 5 leaves 1 unaccounted
  // for.
  const int64_t unaccounted =
      blocks - 1 - static_cast<int64_t>(free.size()) - static_cast<int64_t>(used.size());
  if (unaccounted > 0)
    problem(std::to_string(unaccounted) + (unaccounted == 1 ? " block is" : " blocks are") +
            " neither in use nor on the free chain");
  return report;
}

}  // namespace qb
