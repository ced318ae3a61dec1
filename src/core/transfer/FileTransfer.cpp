/*
 * Exports a Database to a file and imports files into it, in the comma, fixed-length, Word merge
 * (export only) and dBASE formats. exportFile walks the records, turns each into text or dBASE
 * bytes and sends them through OutputFile. On import, a Reader buffers a ByteSource, one function
 * per kind of layout cuts records out of it, and RecordAdder writes them. RecordAdder's finish
 * syncs the Database and reports the end, so an import that has begun adding must return through
 * it. Reader and ByteSource mark a read error apart from the end of the data.
 */
#include "core/transfer/FileTransfer.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/database/DatabaseTable.h"
#include "core/database/Workspace.h"
#include "core/host/Prompter.h"
#include "core/platform/Bytes.h"
#include "core/platform/Clock.h"
#include "core/platform/File.h"
#include "core/selection/ConditionEditor.h"
#include "core/selection/ConditionEvaluation.h"
#include "core/selection/GlobalUpdate.h"
#include "core/transfer/DbaseFile.h"
#include "core/transfer/TextFormats.h"

namespace qb {

namespace {

constexpr size_t kWriteChunk = 64 * 1024;
constexpr size_t kReadChunk = 64 * 1024;
// Fixed with Return looks this far for the first line end.
constexpr size_t kLineEndSearch = 9126;

// Output written in large pieces; the first failed write is kept and ends all writing.
class OutputFile {
 public:
  explicit OutputFile(FileSystem& fs) : m_file(fs) {}
  bool create(const std::string& path) { return m_file.create(path); }
  // True may mean that the bytes are only buffered; a write error can surface at a later put, at
  // writeAt or at finish. The result of finish is therefore the one that counts.
  bool put(std::string_view bytes) {
    m_pending.append(bytes);
    return m_pending.size() < kWriteChunk || flush();
  }
  bool flush() {
    if (m_failed) return false;
    if (!m_pending.empty() && !m_file.writeAt(m_offset, m_pending.data(), m_pending.size())) {
      m_failed = true;
      return false;
    }
    m_offset += static_cast<int64_t>(m_pending.size());
    m_pending.clear();
    return true;
  }
  // Overwrites bytes already put. Pending output is flushed first so that the range exists in the
  // file, and m_offset is left alone so that later output still goes to the end.
  bool writeAt(int64_t offset, const void* bytes, size_t size) {
    if (!flush()) return false;
    if (!m_file.writeAt(offset, bytes, size)) m_failed = true;
    return !m_failed;
  }
  // The comma expression records a failed sync in m_failed and still yields false.
  bool finish() { return flush() && (m_file.sync() || (m_failed = true, false)); }
  std::string problem() const { return fileErrorText(m_file.lastStatus()); }

 private:
  File m_file;
  std::string m_pending;
  int64_t m_offset = 0;
  bool m_failed = false;
};

// A file read from its start.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(File& file) : m_file(&file) {}
  int64_t read(void* buffer, size_t size) override {
    const int64_t length = m_file->length();
    if (length < 0) return -1;
    // Asks for no more than the file has left, so readAt is expected to deliver the whole piece. 0
    // means the end and -1 an error, which is what Reader::fill relies on.
    const size_t n =
        static_cast<size_t>(std::clamp<int64_t>(length - m_offset, 0, static_cast<int64_t>(size)));
    if (n == 0) return 0;
    if (!m_file->readAt(m_offset, buffer, n)) return -1;
    m_offset += static_cast<int64_t>(n);
    return static_cast<int64_t>(n);
  }
  int64_t size() override { return m_file->length(); }

 private:
  File* m_file;
  int64_t m_offset = 0;
};

// Buffered reading of a ByteSource: whole pieces, lines, and skipping.
class Reader {
 public:
  explicit Reader(ByteSource& source) : m_source(&source) {}

  // Makes `n` bytes available from the read position unless the source ends first; false on a
  // read error.
  bool fill(size_t n) {
    // Used bytes are removed only once they make up half the buffer, so small reads do not shift
    // the rest each time.
    if (m_at > 0 && m_at >= m_buffer.size() / 2) {
      m_buffer.erase(0, m_at);
      m_at = 0;
    }
    while (available() < n && !m_ended) {
      // Reads at least one whole chunk even for a small request. A short read is no end; the loop
      // goes on until `n` bytes are there or the source returns 0.
      const size_t want = std::max(kReadChunk, n - available());
      const size_t old = m_buffer.size();
      m_buffer.resize(old + want);
      const int64_t got = m_source->read(m_buffer.data() + old, want);
      m_buffer.resize(old + static_cast<size_t>(std::max<int64_t>(got, 0)));
      if (got < 0) {
        m_error = true;
        return false;
      }
      // Reaching the end still returns true, so callers must compare available() with what they
      // asked for.
      if (got == 0) m_ended = true;
    }
    return true;
  }
  size_t available() const { return m_buffer.size() - m_at; }
  std::string_view peek(size_t n) const {
    return std::string_view(m_buffer).substr(m_at, std::min(n, available()));
  }
  void drop(size_t n) { m_at += std::min(n, available()); }
  bool error() const { return m_error; }

  // Skips through the next line feed (or to the end).
  bool skipLine() {
    for (;;) {
      if (!fill(1)) return false;
      if (available() == 0) return true;
      const size_t end = peek(available()).find('\n');
      if (end != std::string_view::npos) {
        drop(end + 1);
        return true;
      }
      drop(available());
    }
  }

  // The next line without its line end, at most `limit` bytes of it; false at the end or on an
  // error.
  bool readLine(std::string& line, size_t limit) {
    line.clear();
    // One byte more than the limit is needed to see the line feed of a line that is exactly
    // `limit` long. False stands for the end as well as for an error, which the caller tells apart
    // with error().
    if (!fill(limit + 1) || available() == 0) return false;
    const std::string_view piece = peek(limit + 1);
    const size_t end = piece.find('\n');
    if (end != std::string_view::npos) {
      line.assign(piece.substr(0, std::min(end, limit)));
      drop(end + 1);
    } else {
      // A longer line is cut at the limit and its remainder skipped, so the next call starts on a
      // new line and not in the middle of this one.
      line.assign(piece.substr(0, limit));
      drop(line.size());
      if (!skipLine()) return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

 private:
  ByteSource* m_source;
  std::string m_buffer;
  size_t m_at = 0;
  bool m_ended = false;
  bool m_error = false;
};

bool cancelled(JobHost& host, Prompter& prompter) {
  return host.cancelRequested() &&
         prompter.ask(kCancelProcessing, kTransferCaption, PromptIcon::Question, false);
}

void tellCount(Prompter& prompter, long count) {
  prompter.message(countMessage(count, kRecordsTransferredMessage), kTransferCaption,
                   PromptIcon::Information);
}

// Adds imported records with index upkeep, counting them; a record that cannot be written ends
// the import, leaving each record added before it whole.
class RecordAdder {
 public:
  RecordAdder(Database& db, Prompter& prompter) : m_db(&db), m_prompter(&prompter) {}
  bool add(ValueArray values) {
    // The target's editValues are replaced here, so whatever was being edited in this Database is
    // gone once an import adds a record.
    m_db->editValues = std::move(values);
    int32_t record = 0;
    if (!writeRecord(*m_db, record, true).written) return false;
    ++m_count;
    return true;
  }
  long count() const { return m_count; }

  // Puts what was added on the disk and says how the import ended.
  TransferOutcome finish(JobResult result) {
    const bool synced = syncDatabase(*m_db);
    if (result == JobResult::Failed || !synced) {
      const std::string problem = writeProblem(*m_db);
      m_prompter->message("A Record could not be written" + (problem.empty() ? "" : ": " + problem) + ". " +
                              countMessage(m_count, kRecordsTransferredMessage),
                          kTransferCaption, PromptIcon::Stop);
      return {JobResult::Failed, m_count};
    }
    if (result == JobResult::Completed) tellCount(*m_prompter, m_count);
    return {result, m_count};
  }

 private:
  Database* m_db;
  Prompter* m_prompter;
  long m_count = 0;
};

ValueArray emptyRecord(const Database& db) {
  ValueArray values;
  for (const FieldDef& field : db.fields) values.push_back(emptyValue(field));
  return values;
}

TransferOutcome importComma(Database& db, Reader& reader, JobHost& host, Prompter& prompter) {
  RecordAdder adder(db, prompter);
  // The number of lines is not known ahead, so there is no total; the running count is shown as
  // detail instead.
  host.setTotalSteps(0);
  std::string line;
  for (;;) {
    if (cancelled(host, prompter)) return adder.finish(JobResult::Cancelled);
    // The cancel check comes before the read, so no line is taken and then dropped. The loop
    // leaves here on the end of the file and on a read error; the test after it separates them.
    if (!reader.readLine(line, kMaxImportLine)) break;
    // Exactly the field count is asked for, because the loop below takes one text per field by
    // index.
    const std::vector<std::string> texts = splitCommaLine(line, db.fieldCount());
    ValueArray values = emptyRecord(db);
    for (int f = 1; f <= db.fieldCount(); ++f)
      values[static_cast<size_t>(f - 1)] = importFieldValue(db, f, texts[static_cast<size_t>(f - 1)]);
    if (!adder.add(std::move(values))) return adder.finish(JobResult::Failed);
    host.stepProgress(adder.count());
    host.setDetail("Transferred: " + countMessage(adder.count(), ""));
  }
  if (reader.error()) {
    prompter.message(kUnableToReadFile, kErrorCaption, PromptIcon::Information);
    return adder.finish(JobResult::Cancelled);
  }
  return adder.finish(JobResult::Completed);
}

TransferOutcome importFixed(Database& db, Reader& reader, int64_t size, bool withReturn, JobHost& host,
                            Prompter& prompter) {
  RecordAdder adder(db, prompter);
  size_t length = 0;
  bool skipToLineEnd = false;
  if (withReturn) {
    if (!reader.fill(kLineEndSearch)) {
      prompter.message(kUnableToReadFile, kErrorCaption, PromptIcon::Information);
      return {JobResult::Cancelled, 0};
    }
    // The first line sets the length of every record, line end included: "ABCDE" with carriage
    // return and line feed gives 7. Without a line feed in range, the search length is used and
    // the rest of each line is skipped.
    const size_t end = reader.peek(kLineEndSearch).find('\n');
    skipToLineEnd = end == std::string_view::npos;
    length = skipToLineEnd ? kLineEndSearch : end + 1;
  } else {
    for (const FieldDef& field : db.fields) length += field.width;
  }
  // A Database without fields gives length 0, which would divide by zero in the next line and
  // never advance the reader.
  if (length == 0) return adder.finish(JobResult::Completed);
  host.setTotalSteps(size >= 0 ? static_cast<long>(size / static_cast<int64_t>(length)) : 0);
  long read = 0;
  for (;;) {
    if (cancelled(host, prompter)) return adder.finish(JobResult::Cancelled);
    if (!reader.fill(length)) break;
    // A last piece shorter than a full record ends the import without being added.
    if (reader.available() < length) break;
    // Copied, not viewed, because skipLine below may refill the buffer while the record is still
    // to be cut up.
    const std::string record(reader.peek(length));
    reader.drop(length);
    if (skipToLineEnd && !reader.skipLine()) break;
    ValueArray values = emptyRecord(db);
    size_t offset = 0;
    for (int f = 1; f <= db.fieldCount(); ++f) {
      const FieldDef& field = db.field(f);
      // Fields are cut by the target's widths from the left. When the record is shorter than their
      // sum, the start is held at its end and the later fields get an empty slice.
      const std::string_view slice =
          std::string_view(record).substr(std::min(offset, record.size()), field.width);
      offset += field.width;
      // A carriage return means the line ended inside this field, so the field keeps its empty
      // value. The offset has already moved on, which keeps the following fields in place.
      if (field.type == FieldType::Extended || slice.find('\r') != std::string_view::npos) continue;
      values[static_cast<size_t>(f - 1)] = importFieldValue(db, f, slice);
    }
    if (!adder.add(std::move(values))) return adder.finish(JobResult::Failed);
    host.stepProgress(++read);
  }
  if (reader.error()) {
    prompter.message(kUnableToReadFile, kErrorCaption, PromptIcon::Information);
    return adder.finish(JobResult::Cancelled);
  }
  return adder.finish(JobResult::Completed);
}

TransferOutcome importDbase(Database& db, Reader& reader, JobHost& host, Prompter& prompter) {
  RecordAdder adder(db, prompter);
  // For a file that breaks off or cannot be read. Records added before that point stay and are
  // synced by finish; the message is shown here because a Cancelled result is silent there.
  auto unreadable = [&]() {
    prompter.message(kUnableToReadFile, kErrorCaption, PromptIcon::Information);
    return adder.finish(JobResult::Cancelled);
  };
  if (!reader.fill(kDbaseHeaderSize) || reader.available() < kDbaseHeaderSize) return unreadable();
  DbaseSource source =
      readDbaseHeader(reinterpret_cast<const unsigned char*>(reader.peek(kDbaseHeaderSize).data()));
  const size_t descriptors = dbaseDescriptorsToRead(source, db.fieldCount());
  const size_t described = kDbaseHeaderSize + kDbaseDescriptorSize * descriptors;
  // The whole header must be present before descriptors are read from it. Taking the larger of the
  // two lengths also covers a header that claims to be shorter than its own 32 bytes.
  if (!reader.fill(source.headerLength) ||
      reader.available() < std::max<size_t>(described, source.headerLength))
    return unreadable();
  for (size_t i = 0; i < descriptors; ++i)
    addDbaseColumn(source, reinterpret_cast<const unsigned char*>(
                               reader.peek(described).data() + kDbaseHeaderSize + kDbaseDescriptorSize * i));
  // Drops the full stated header length, including descriptors beyond the target's field count, so
  // that the reader stands at the first record.
  reader.drop(source.headerLength);
  // A length of 0 would leave the record view empty, and its first byte is looked at below.
  if (source.count > 0 && source.recordLength == 0) return unreadable();
  host.setTotalSteps(static_cast<long>(source.count));
  const size_t length = source.recordLength;
  for (uint32_t r = 0; r < source.count; ++r) {
    if (cancelled(host, prompter)) return adder.finish(JobResult::Cancelled);
    if (!reader.fill(length)) return unreadable();
    // A count larger than the file: the records that are there are all there is.
    if (reader.available() < length) break;
    const std::string_view record = reader.peek(std::min(length, kDbaseRecordKept));
    // A blank first byte marks a record in use. Others are not added, but they are still dropped
    // from the buffer and counted as progress, so the next record starts at the right byte.
    if (record[0] == ' ') {
      ValueArray values = emptyRecord(db);
      for (int f = 1; f <= db.fieldCount(); ++f)
        values[static_cast<size_t>(f - 1)] =
            dbaseFieldValue(db, f, source, static_cast<size_t>(f - 1), record);
      if (!adder.add(std::move(values))) return adder.finish(JobResult::Failed);
    }
    // The full record length goes, even when only the first kDbaseRecordKept bytes were looked at.
    reader.drop(length);
    host.stepProgress(static_cast<long>(r) + 1);
  }
  return adder.finish(JobResult::Completed);
}

}  // namespace

TransferOutcome exportFile(Workspace& ws, int database, const std::string& path, TransferFormat format,
                           bool useConditions, bool international, JobHost& host, Prompter& prompter) {
  Database* db = ws.database(database);
  if (db == nullptr || format == TransferFormat::None) return {JobResult::Cancelled, 0};
  OutputFile out(ws.fileSystem());
  if (!out.create(path)) {
    prompter.message(kUnableToOpenFile, kErrorCaption, PromptIcon::Information);
    return {JobResult::Cancelled, 0};
  }
  const long total = std::max<long>(db->dataFile.recordCount() - 1, 0);
  host.setTotalSteps(total);
  bool written = true;
  if (format == TransferFormat::WordMerge) written = out.put(wordMergeHeader(*db));
  if (format == TransferFormat::DBase)
    written = out.put(dbaseHeader(*db, static_cast<uint32_t>(total), systemClock().now()));

  // The walk goes through the current index (through every record when there is none) and puts
  // the Database's place back where it was.
  const int32_t current = db->currentRecord;
  const std::string currentKey = db->currentKey;
  const bool byIndex = db->indexCount() > 0;
  int32_t record = 0;
  // Returns the next record number, or 0 at the end. By index it continues from the Database's own
  // currentRecord, so the loop body must not move that; by file order it continues from `record`
  // and skips records that are not live.
  auto next = [&]() {
    if (byIndex) {
      if (record == 0) {
        stepFirst(*db);
        return db->currentRecord;
      }
      return stepNext(*db) ? db->currentRecord : 0;
    }
    for (int32_t r = record + 1; r < db->dataFile.recordCount(); ++r)
      if (isLiveRecord(*db, r)) return r;
    return 0;
  };
  long count = 0;
  long read = 0;
  JobResult result = JobResult::Completed;
  while (written) {
    if (cancelled(host, prompter)) {
      result = JobResult::Cancelled;
      break;
    }
    record = next();
    if (record == 0) break;
    host.stepProgress(++read);
    // Either call has to leave the record's values in currentValues, which the output below is
    // made from.
    const bool passes = useConditions ? recordPasses(ws, database, record) : loadRecord(*db, record);
    if (!passes) continue;
    ++count;
    written = out.put(format == TransferFormat::DBase
                          ? dbaseRecord(*db, db->currentValues)
                          : exportRecordText(*db, db->currentValues, format, international));
  }
  // A cancelled export comes through here as well, so its file also gets an end mark and a count
  // that matches the records in it. With 10 records and 4 passing, the count changes from 10 to 4.
  if (format == TransferFormat::DBase && written) {
    unsigned char bytes[4];
    putU32LE(bytes, static_cast<uint32_t>(count));
    written = out.put(std::string(1, kDbaseFileEnd)) && out.writeAt(kDbaseCountOffset, bytes, sizeof bytes);
  }
  written = written && out.finish();
  // The place is restored on success, cancel and failure alike, and the old record is loaded again
  // because the walk has overwritten currentValues.
  db->currentRecord = current;
  db->currentKey = currentKey;
  if (current != 0) loadRecord(*db, current);
  if (!written) {
    prompter.message("Unable to write this File: " + out.problem() + ". " +
                         countMessage(count, kRecordsTransferredMessage),
                     kTransferCaption, PromptIcon::Stop);
    return {JobResult::Failed, count};
  }
  if (result == JobResult::Completed) {
    host.stepProgress(total);
    tellCount(prompter, count);
  }
  return {result, count};
}

TransferOutcome importStream(Workspace& ws, int database, ByteSource& source, TransferFormat format,
                             JobHost& host, Prompter& prompter) {
  Database* db = ws.database(database);
  if (db == nullptr) return {JobResult::Cancelled, 0};
  // The Reader buffers ahead, so after an import the source may stand beyond the last record used.
  Reader reader(source);
  switch (format) {
    case TransferFormat::CommaDelimited:
      return importComma(*db, reader, host, prompter);
    case TransferFormat::FixedLength:
    case TransferFormat::FixedWithReturn:
      return importFixed(*db, reader, source.size(), format == TransferFormat::FixedWithReturn, host,
                         prompter);
    case TransferFormat::DBase:
      return importDbase(*db, reader, host, prompter);
    // The remaining formats cannot be imported; they end as Cancelled without a message.
    default:
      return {JobResult::Cancelled, 0};
  }
}

TransferOutcome importFile(Workspace& ws, int database, const std::string& path, TransferFormat format,
                           JobHost& host, Prompter& prompter) {
  File file(ws.fileSystem());
  if (!file.open(path, true)) {
    // A comma file that cannot be opened holds no records.
    if (format == TransferFormat::CommaDelimited) {
      tellCount(prompter, 0);
      return {JobResult::Completed, 0};
    }
    prompter.message(kUnableToOpenFile, kErrorCaption, PromptIcon::Information);
    return {JobResult::Cancelled, 0};
  }
  // FileSource keeps a pointer to `file`, so the file must stay open until importStream has
  // returned.
  FileSource source(file);
  return importStream(ws, database, source, format, host, prompter);
}

}  // namespace qb
