/*
 * Judges a file from its length, the amount written in it and its first record, without walking
 * through its units. The size check yields the unit count from which callers tell whether there is
 * a header to look at. The header check adds its lines to the caller's list and stays silent where
 * it cannot read.
 */
#include "core/storage/FileLayoutCheck.h"

#include <algorithm>

#include "core/platform/Bytes.h"
#include "core/platform/File.h"
#include "core/platform/FileExtent.h"
#include "core/storage/DataFile.h"

namespace qb {

FileSizeReport checkFileSize(const std::string& path, int unitSize, const std::string& unitName,
                             bool wholeUnits) {
  FileSizeReport report;
  FileExtent extent;
  // A failure here gives no problem line, just 0 units, so the caller has to treat fewer than 1
  // unit as a fault itself.
  if (unitSize < 1 || !measureFileExtent(path, extent)) return report;
  report.length = extent.length;
  report.units = extent.length / unitSize;
  // A file of 2600 bytes in 1268-byte blocks has 2 units and 2600 - 2536 = 64 bytes left over.
  const int64_t partial = extent.length % unitSize;
  if (wholeUnits && partial != 0)
    report.problems.push_back("its length of " + std::to_string(extent.length) +
                              " bytes is not a whole number of " + std::to_string(unitSize) + "-byte " +
                              unitName + "s (" + std::to_string(partial) + " bytes past the last whole " +
                              unitName + ")");
  if (report.units > INT32_MAX) {
    report.problems.push_back("it holds " + std::to_string(report.units) + " " + unitName + "s, more than " +
                              unitName + " numbers reach");
    report.walkable = false;
  }
  // Gaps that add up to less than one unit pass unreported. With 1268-byte blocks a 5000-byte gap
  // is reported but leaves the file walkable, since that changes at 1048576 bytes.
  const int64_t unwritten = extent.length - extent.written;
  if (unwritten >= unitSize) {
    report.problems.push_back(std::to_string(unwritten) + " of its " + std::to_string(extent.length) +
                              " bytes were never written (a sparse file)");
    if (unwritten >= kUnwalkableHoleBytes) report.walkable = false;
  }
  return report;
}

void checkRecordFileHeader(const std::string& path, int recordSize, bool dataFile,
                           std::vector<std::string>& problems) {
  constexpr int kHeaderFields = DataFile::kHeaderBytes;
  if (recordSize <= kHeaderFields) return;
  File file;
  if (!file.open(path)) return;
  const int64_t length = file.length();
  if (length < recordSize) return;  // a short file is reported by its size check
  std::vector<unsigned char> header(static_cast<size_t>(recordSize));
  if (!file.readAt(0, header.data(), header.size())) return;
  // An index file keeps its real root page here, so the test is for data files alone.
  if (dataFile && getI32LE(&header[DataFile::kRootPageOffset]) != 0)
    problems.push_back("the header's root page is " +
                       std::to_string(getI32LE(&header[DataFile::kRootPageOffset])) +
                       ", not 0 as in every data file");
  const auto nonZero =
      std::find_if(header.begin() + kHeaderFields, header.end(), [](unsigned char b) { return b != 0; });
  if (nonZero != header.end())
    problems.push_back("byte " + std::to_string(nonZero - header.begin()) +
                       " of the header record is not zero (bytes 14 to " + std::to_string(recordSize - 1) +
                       " must be)");
}

}  // namespace qb
