#pragma once

// Records to and from files outside Quillbase: export to the fixed, comma, merge and dBASE
// formats, and import from the fixed, comma and dBASE formats. Both are jobs of the progress
// dialog; both end by saying how many records were transferred.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/host/JobHost.h"
#include "core/selection/ConditionEditor.h"  // kUnableToOpenFile, shared with condition files

namespace qb {

class Prompter;
class Workspace;

enum class TransferFormat : uint8_t {
  None = 0,  // Database to Database
  FixedLength = 1,
  FixedWithReturn = 2,
  CommaDelimited = 3,
  WordMerge = 4,
  WordPerfectMerge = 5,
  DBase = 6,
};

inline constexpr const char* kTransferCaption = "Transferring Data";
inline constexpr const char* kRecordsTransferredMessage = " Records transferred.";

// What a finished transfer reports: how it ended and how many records it wrote.
struct TransferOutcome {
  JobResult result = JobResult::Completed;
  long count = 0;
};

// Writes the records of Database `database` (a Workspace slot) in its current index order to
// `path` in `format`, passing over records that fail its conditions when `useConditions` is set.
// `international` writes dates as dd.mm.yyyy. The count message goes through the Prompter.
TransferOutcome exportFile(Workspace& ws, int database, const std::string& path, TransferFormat format,
                           bool useConditions, bool international, JobHost& host, Prompter& prompter);

// Adds the records of `path` in `format` (FixedLength, FixedWithReturn, CommaDelimited, DBase) to
// Database `database`. The count message goes through the Prompter; a failed write ends the job
// Failed with every record counted whole in the Database.
TransferOutcome importFile(Workspace& ws, int database, const std::string& path, TransferFormat format,
                           JobHost& host, Prompter& prompter);

// Bytes read once from start to end: an open file, or a pipe such as standard input.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `buffer`: how many were read, 0 at the end, negative on an error.
  virtual int64_t read(void* buffer, size_t size) = 0;
  // The number of bytes the source holds, or -1 when it is not known (a pipe).
  virtual int64_t size() { return -1; }
};

// importFile from bytes already open (the file's opening and its failure are the caller's).
TransferOutcome importStream(Workspace& ws, int database, ByteSource& source, TransferFormat format,
                             JobHost& host, Prompter& prompter);

// A transfer file that could not be read through (the one it cannot open: kUnableToOpenFile).
inline constexpr const char* kUnableToReadFile = "Unable to read this File.";

}  // namespace qb
