/*
 * Creates a Database from the command line: field, index and link texts become definitions, a
 * design is written from them, and the normal opening for writing then makes the remaining files.
 * The order matters, because indexes and links name fields and can be resolved only once the
 * fields are parsed. Syntax, limits and name clashes are checked before the design is written, so
 * a refused command leaves no design behind. The parsing helpers share one convention: they return
 * false and put the reason into error, and runCreate adds the "create: " prefix and picks the exit
 * status.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"
#include "core/database/DesignFile.h"
#include "core/database/Links.h"
#include "core/platform/FileNames.h"
#include "core/values/FieldFormats.h"

namespace qb::cli {
namespace {

// A Database or index name is both stored text (code page 437) and the stem of file names
// (UTF-8 here); only ASCII reads the same in both, so nothing else is accepted.
bool validFileStem(const std::string& name, size_t limit) {
  // The test on c holds whether char is signed or not: a byte above 127 is either negative and
  // fails the first comparison, or too large and fails the second.
  if (name.empty() || name.size() > limit) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return c > ' ' && c < 127 && c != '.' && c != '/'; });
}

bool allDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Empty parts are kept, so "A,,B" gives three parts and a text without the separator gives one.
// The result is never empty, which lets parseField and parseIndex judge the text by its parts.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

bool parseField(const std::string& given, bool raw, FieldDef& field, std::string& error) {
  const std::vector<std::string> parts = split(given, ':');
  if (parts.size() < 2 || parts.size() > 4) {
    error = "field " + given + ": expected NAME:TYPE[:FORMAT][:WIDTH]";
    return false;
  }
  const std::optional<std::string> name = toStored(parts[0], raw);
  if (!name) {
    error = "field " + given + ": a character of the name has no code page 437 byte";
    return false;
  }
  if (name->empty() || name->size() > FieldDef::kNameCapacity || name->find(' ') == 0) {
    error = "field " + given + ": a field name has 1 to 10 characters";
    return false;
  }
  // Either letter case is taken; a type text of any length but one is refused without looking at
  // its first character.
  const std::optional<FieldType> type =
      parts[1].size() == 1 ? fieldTypeOf(static_cast<char>(std::toupper(parts[1][0]))) : std::nullopt;
  if (!type) {
    error = "field " + parts[0] + ": type " + parts[1] + " is not one of C, N, D, T, E";
    return false;
  }
  field.name = *name;
  field.type = *type;
  std::string format, width;
  // With three parts the last one is a width if it is all digits and a format otherwise: Price:N:8
  // sets width 8, Price:N:F2 sets format F2. With four parts the places are fixed, so Price:N::8
  // has an empty format and width 8.
  if (parts.size() == 4) {
    format = parts[2];
    width = parts[3];
  } else if (parts.size() == 3) {
    (allDigits(parts[2]) ? width : format) = parts[2];
  }
  std::string why;
  field.format = formatTextOfCode(field.type, format, why);
  if (field.format.empty()) {
    error = "field " + parts[0] + ": " + why;
    return false;
  }
  // The valid widths depend on the format and its decimals, so field.format has to be set before
  // this call.
  const WidthRange range = validWidths(field.type, field.formatLetter(), field.decimals());
  // The default width is 10, moved to the nearest valid one: a range of 1-8 would give 8, a range
  // of 12-20 would give 12.
  int w = std::clamp(10, range.minimum, range.maximum);
  if (!width.empty()) {
    // Three digits at most keep std::stoi from overflowing and throwing; the range test below then
    // handles values such as 999.
    if (!allDigits(width) || width.size() > 3) {
      error = "field " + parts[0] + ": width " + width + " is not a number";
      return false;
    }
    w = std::stoi(width);
  }
  if (w < range.minimum || w > range.maximum) {
    error = "field " + parts[0] + ": width " + std::to_string(w) + " outside the valid widths " +
            std::to_string(range.minimum) + "-" + std::to_string(range.maximum);
    return false;
  }
  field.width = static_cast<uint8_t>(w);
  return true;
}

namespace {

// Returns the field's number counted from 1, the form in which an index stores its keys, or 0 when
// no field has the name. Trailing blanks and letter case do not count.
int findField(const std::vector<FieldDef>& fields, const std::string& name) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (equalsIgnoringCase(fields[i].trimmedName(), name)) return static_cast<int>(i) + 1;
  return 0;
}

// Keys are appended to index, so the caller has to pass a fresh IndexDef. For ByName=Last,Date/D
// the keys are Last ascending, the default, and Date descending. On failure index may be partly
// filled.
bool parseIndex(const std::string& given, const std::vector<FieldDef>& fields, bool raw, IndexDef& index,
                std::string& error) {
  const size_t eq = given.find('=');
  if (eq == std::string::npos) {
    error = "index " + given + ": expected NAME=KEY[,KEY...]";
    return false;
  }
  const std::optional<std::string> name = toStored(given.substr(0, eq), raw);
  if (!name || !validFileStem(*name, IndexDef::kNameCapacity)) {
    error = "index " + given + ": an index name has 1 to 8 ASCII characters and no blank, \".\" or \"/\"";
    return false;
  }
  index.name = standardCase(*name);  // as the index design stores it
  const std::vector<std::string> keys = split(given.substr(eq + 1), ',');
  // Tested before the loop, as the loop writes into the key arrays without checking their bounds.
  if (keys.size() > IndexDef::kMaxKeyFields) {
    error = "index " + *name + ": at most 10 key fields";
    return false;
  }
  for (const std::string& key : keys) {
    std::string fieldName = key;
    char order = 'A';
    // The last slash separates the order, so a field name that contains a slash can be a key when
    // the order is written out: In/Out/A is field In/Out, ascending, while In/Out is refused for
    // its order "Out".
    if (const size_t slash = key.rfind('/'); slash != std::string::npos) {
      const std::string o = asciiUpper(key.substr(slash + 1));
      if (o != "A" && o != "D") {
        error = "index " + *name + ": key " + key + ": order must be /A or /D";
        return false;
      }
      order = o[0];
      fieldName = key.substr(0, slash);
    }
    const std::optional<std::string> stored = toStored(fieldName, raw);
    const int f = stored ? findField(fields, *stored) : 0;
    if (f == 0) {
      error = "index " + *name + ": no field named " + fieldName;
      return false;
    }
    if (fields[static_cast<size_t>(f - 1)].type == FieldType::Extended) {
      error = "index " + *name + ": Extended field " + fieldName + " cannot be a key";
      return false;
    }
    index.keyFields[index.keyFieldCount] = static_cast<uint8_t>(f);
    index.keyOrders[index.keyFieldCount] = order;
    ++index.keyFieldCount;
  }
  return true;
}

// The file among those a new Database would make that exists already, as a message; empty when
// there is none. Opening the new Database would take such a file over: a data file left behind,
// or the index file of another Database of the folder, which both would then write. An index
// named like another Database of the folder is refused as the index design refuses it.
std::string existingFileInTheWay(const DatabasePath& path, const std::vector<FieldDef>& fields,
                                 const std::vector<IndexDef>& indexes) {
  // The message names the file as it was found on the disk, which may differ from the given name
  // in letter case.
  auto existing = [&](const std::string& stem, const std::string& extension) {
    const std::string found = findExistingFile(path.directory, stem + extension);
    return found.empty() ? found : std::filesystem::path(found).filename().string() + " exists already";
  };
  if (std::string clash = existing(path.name, ".dta"); !clash.empty()) return clash;
  const bool extended = std::any_of(fields.begin(), fields.end(),
                                    [](const FieldDef& f) { return f.type == FieldType::Extended; });
  // The .ext file matters only when the design has an Extended field; otherwise one that lies in
  // the folder is no obstacle.
  if (std::string clash = extended ? existing(path.name, ".ext") : std::string(); !clash.empty())
    return clash;
  std::vector<std::string> stems;
  for (const IndexDef& index : indexes) stems.push_back(index.name);
  // Without --index the Database's own name, cut to the length of an index name, is the stem to
  // check.
  if (stems.empty()) stems.push_back(path.name.substr(0, IndexDef::kNameCapacity));
  for (const std::string& stem : stems) {
    if (std::string clash = existing(stem, ".ndx"); !clash.empty())
      return clash + " (an index file of another Database?)";
    // The Database's own name is left out here because runCreate has already made sure that no
    // design of that name exists.
    if (!equalsIgnoringCase(stem, path.name) && !existing(stem, ".dsn").empty())
      return "index " + stem + " is named like the Database " + stem + " of the same folder";
  }
  return {};
}

// The --link SLAVE:SLAVEINDEX=MASTERFIELD options, as links of a new Database of `fields` in the
// folder of `master`.
bool parseLinkOptions(Workspace& ws, const std::vector<std::string>& givenTexts, const DatabasePath& master,
                      const std::vector<FieldDef>& fields, bool raw, std::vector<LinkDef>& links,
                      std::string& error) {
  if (givenTexts.size() > static_cast<size_t>(kMaxLinks)) {
    error = "at most 12 links";
    return false;
  }
  for (const std::string& given : givenTexts) {
    const size_t colon = given.find(':');
    // The "=" is looked for after the colon. In Orders:ByCust=CustNo the colon is at 6 and the "="
    // at 13, so the index name is the 6 characters from 7 on. Without a colon the search starts at
    // 0, and the test below refuses the text anyway.
    const size_t eq = given.find('=', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || eq == std::string::npos) {
      error = "link " + given + ": expected SLAVE:SLAVEINDEX=MASTERFIELD";
      return false;
    }
    const std::optional<std::string> slaveName = toStored(given.substr(0, colon), raw);
    const std::optional<std::string> indexName = toStored(given.substr(colon + 1, eq - colon - 1), raw);
    const std::optional<std::string> fieldName = toStored(given.substr(eq + 1), raw);
    if (!slaveName || !indexName || !fieldName || slaveName->empty() ||
        slaveName->size() > kMaxDatabaseName) {
      error = "link " + given + ": a Database name has 1 to 8 characters";
      return false;
    }
    // The links accepted so far are passed along, so each new link is made with knowledge of those
    // before it; the list therefore grows one by one inside the loop.
    LinkDef link;
    const Status made =
        makeLink(ws, master.directory, master.name, fields, links, *slaveName, *indexName, *fieldName, link);
    if (!made.ok()) {
      error = "link " + given + ": " + made.reason();
      return false;
    }
    links.push_back(link);
  }
  return true;
}

}  // namespace

int runCreate(const Args& args) {
  if (args.positional.size() < 2) return report(kRefused, "create: give the Database and at least one field");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "create: " + error);
  if (!validFileStem(path.name, kMaxDatabaseName))
    return report(kRefused, "create: a Database name has 1 to 8 ASCII characters and no blank or \".\"");
  const bool raw = args.has("raw");

  std::vector<FieldDef> fields;
  if (args.positional.size() - 1 > static_cast<size_t>(kMaxFields))
    return report(kRefused, "create: at most 120 fields");
  int totalWidth = 0;
  for (size_t i = 1; i < args.positional.size(); ++i) {
    FieldDef field;
    if (!parseField(args.positional[i], raw, field, error)) return report(kRefused, "create: " + error);
    // Only the fields already accepted are searched, so the new one cannot match itself. Names
    // differing only in letter case count as the same, since findField could never reach the
    // second.
    if (findField(fields, field.trimmedName()) != 0)
      return report(kRefused, "create: two fields are named " +
                                  args.positional[i].substr(0, args.positional[i].find(':')));
    totalWidth += field.width;
    fields.push_back(field);
  }
  if (totalWidth < 14) return report(kRefused, "create: Field Widths must total at least 14.");

  std::vector<IndexDef> indexes;
  const std::vector<std::string> indexSpecs = args.values("index");
  if (indexSpecs.size() > static_cast<size_t>(kMaxIndexes))
    return report(kRefused, "create: at most 10 indexes");
  for (const std::string& given : indexSpecs) {
    IndexDef index;
    if (!parseIndex(given, fields, raw, index, error)) return report(kRefused, "create: " + error);
    // Each index has a file named after it, so two indexes of one name would share a single .ndx
    // file.
    for (const IndexDef& other : indexes)
      if (equalsIgnoringCase(other.name, index.name))
        return report(kRefused, "create: two indexes are named " + index.name);
    indexes.push_back(index);
  }

  Session session(args);
  std::vector<LinkDef> links;
  if (!parseLinkOptions(session.ws, args.values("link"), path, fields, raw, links, error))
    return report(kRefused, "create: " + error);

  std::error_code ec;
  std::filesystem::create_directories(path.directory, ec);
  // This has to come before existingFileInTheWay, which does not look for a design under the
  // Database's own name.
  if (!findExistingFile(path.directory, path.name + ".dsn").empty())
    return report(kRefused, "create: " + path.shown + " exists already");
  if (const std::string clash = existingFileInTheWay(path, fields, indexes); !clash.empty())
    return report(kRefused, "create: " + clash);

  // The design is built in slot 0, apart from the opening that follows. design is a reference to
  // the slot, so the assignment puts the new Database into the workspace.
  auto& design = session.ws.slot(0);
  design = constructDatabase(session.ws, path.directory, path.name, 0, session.dateStyle);
  design->fields = fields;
  design->indexes = indexes;
  design->links = links;
  // Names are padded with blanks to their full 10 characters only in the design; the lookups for
  // indexes and links are finished by then.
  for (FieldDef& f : design->fields) f.name.resize(FieldDef::kNameCapacity, ' ');
  if (!writeDesign(*design))
    return report(kDamaged, "create: " + path.shown + ": Unable to save this Design.");
  // The path is taken now because the design object is gone after the next statement, while the
  // cleanup of a failed open still needs it.
  const std::string designPath = design->filePath(design->name, ".dsn");
  destroyDatabase(design);
  if (const int code = session.open(path, Access::Write); code != kSuccess) {
    // The open removed the files it made; the design goes too, so a failed create leaves nothing.
    std::filesystem::remove(designPath, ec);
    return code;
  }
  return session.finish("create", path);
}

}  // namespace qb::cli
