/*
 * Adds one record to a Database from the values on the command line and prints its number. The
 * values are first brought into stored form by storedEntry against a copy of the design read into
 * slot 0; that copy is dropped before the Database is opened for writing. The record is written
 * next, and long texts follow because they are stored under its number. If any step fails, the
 * number is not printed.
 */
#include <iostream>

#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"
#include "core/database/LongText.h"
#include "core/values/NumberText.h"
#include "core/values/ReentryPrompt.h"
#include "core/values/ValueEntry.h"
#include "core/values/ValueText.h"

namespace qb::cli {
namespace {

// Brings one typed value into the field's stored form; false with `error` when it is refused.
bool storedEntry(Database& design, int f, const std::string& typed, bool raw, std::string& value,
                 std::string& error) {
  // Fields count from 1, while the pictures and the values vector count from 0, hence the f - 1 at
  // each lookup.
  const FieldDef& field = design.field(f);
  const std::string name = toTerminal(field.trimmedName(), raw);
  const std::optional<std::string> stored = toStored(typed, raw);
  if (!stored) {
    error = "field " + name + ": a character has no code page 437 byte";
    return false;
  }
  value = *stored;
  // Long text leaves here without a picture or padding: the record itself does not hold it, and
  // runAdd stores it separately.
  if (field.type == FieldType::Extended) {
    if (value.size() > ExtendedFile::kMaxTextLength) {
      error = "field " + name + ": longer than 1259 characters";
      return false;
    }
    return true;
  }
  // The length is counted after conversion, so an accented letter that takes two UTF-8 bytes
  // counts as one character here.
  if (field.type == FieldType::Character && value.size() > field.width) {
    error = "field " + name + ": longer than its width " + std::to_string(field.width);
    return false;
  }
  // A typing slip in a number must not become 0.00 unnoticed.
  if (field.type == FieldType::Numeric && !valuetext::trimmed(value).empty() && !isNumberText(value)) {
    error = "field " + name + ": " + typed + " is not a number";
    return false;
  }
  const std::string& picture =
      design.pictures.empty() ? std::string() : design.pictures[static_cast<size_t>(f - 1)];
  if (!normaliseEntry(value, field.type, field.format, picture, field.width, design.dateFormatFlag != 0)) {
    error = "field " + name + ": " + std::string(reentryCaption(field.type));
    return false;
  }
  // The rules above may have changed the length, so it is measured again; otherwise the resize
  // below could cut characters off silently.
  if (value.size() > field.width) {
    error = "field " + name + ": longer than its width " + std::to_string(field.width);
    return false;
  }
  // Stored values fill their field: "Ann" in a field of width 10 gets seven blanks.
  value.resize(field.width, ' ');
  return true;
}

}  // namespace

int runAdd(const Args& args) {
  if (args.positional.empty()) return report(kRefused, "add: give the Database and one value per field");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "add: " + error);
  Session session(args);

  // Every value is checked against the design before any file is opened, so a refused record
  // changes nothing.
  Database* design = nullptr;
  if (const int code = session.readDesignOnly(path, design); code != kSuccess) return code;
  buildDisplayTables(*design);
  const size_t given = args.positional.size() - 1;
  if (given != static_cast<size_t>(design->fieldCount()))
    return report(kRefused, "add: " + path.shown + " has " + std::to_string(design->fieldCount()) +
                                " fields; " + std::to_string(given) + " values given");
  std::vector<std::string> values(given);
  for (int f = 1; f <= design->fieldCount(); ++f)
    if (!storedEntry(*design, f, args.positional[static_cast<size_t>(f)], session.raw,
                     values[static_cast<size_t>(f - 1)], error))
      return report(kRefused, "add: " + error);
  // This frees the object design points to, so design must not be used from here on; the values
  // were copied out above.
  destroyDatabase(session.ws.slot(0));

  if (const int code = session.open(path, Access::Write); code != kSuccess) return code;
  Database& db = *session.db;
  // Extended fields start with the value for 0, and their real text is stored once writeRecord has
  // given the record its number.
  for (int f = 1; f <= db.fieldCount(); ++f)
    db.editValues[static_cast<size_t>(f - 1)] =
        db.field(f).type == FieldType::Extended ? extendedValueOf(0) : values[static_cast<size_t>(f - 1)];
  int32_t record = 0;
  bool added = writeRecord(db, record, true).written;
  for (int f = 1; f <= db.fieldCount() && added; ++f)
    if (db.field(f).type == FieldType::Extended && !values[static_cast<size_t>(f - 1)].empty())
      added = storeExtendedText(db, f, record, values[static_cast<size_t>(f - 1)]);
  // A record whose long text did not reach the disk is taken out again rather than kept short.
  if (!added && record != 0 && isLiveRecord(db, record)) deleteRecord(db, record);
  // Called even when added is false, since finish also closes the Database and reports the
  // failure.
  if (const int code = session.finish("add", path, added); code != kSuccess) return code;
  std::cout << record << '\n';
  return kSuccess;
}

}  // namespace qb::cli
