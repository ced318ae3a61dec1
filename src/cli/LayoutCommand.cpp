/*
 * Describes a label or report layout file as text, or builds one from a readable source given with
 * --from. For building, the source is read line by line into lists of lines and items, which are
 * then checked, sorted and copied into the layout; the file is written only when all of this
 * succeeded. Field names are resolved through the layout's Database references, so the Database
 * and its linked ones are opened first. Describing also works without a Database, and then shows
 * reference and field numbers instead of names.
 */
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "cli/Commands.h"
#include "core/database/Links.h"
#include "core/formulas/Formula.h"
#include "core/layout/FormLayout.h"
#include "core/layout/LayoutFile.h"
#include "core/platform/FileNames.h"
#include "core/values/FieldFormats.h"

namespace qb::cli {
namespace {

// The line types a source names, blanks left out of their names ("reporthead", "group1foot").
int lineTypeOfWord(const std::string& word) {
  for (int type = kReportHead; type <= kReportFoot; ++type) {
    std::string name(lineTypeName(type));
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    if (equalsIgnoringCase(name, word)) return type;
  }
  // 0 is free to mean "no such type" because callers test the result as a condition.
  return 0;
}

// Words of a source line: blanks separate them, double quotes hold blanks together and are
// dropped ("{Page #}", text="two words").
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  // any tells an empty quoted word from no word at all: "" yields one empty word, while a run of
  // blanks yields none.
  bool quoted = false, any = false;
  for (const char c : line) {
    if (c == '"') {
      // Quotes may open in the middle of a word, so text="two words" becomes the single word
      // text=two words. A quote left open holds everything to the end of the line together.
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) out.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) out.push_back(word);
  return out;
}

bool number(const std::string& text, int low, int high, int& value) {
  // Four digits at most keep stoi from overflowing, and signs are refused with the other
  // non-digits.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // value is set even when it is out of range: "300" against a high of 255 stores 300 and returns
  // false. Use it only after a true result.
  value = std::stoi(text);
  return value >= low && value <= high;
}

// The open Database a layout reference stands for.
Database* refDatabase(Workspace& ws, const Layout& layout, int ref) {
  // Slot 0 stands for a reference that no Database is assigned to.
  const int slot = layout.refs.database(ref);
  return slot ? ws.database(slot) : nullptr;
}

// A field named "Field" (the layout's own Database) or "Database~Field": its reference and
// number; false when there is none.
bool findField(Workspace& ws, const Layout& layout, const std::string& given, int& ref, int& field) {
  std::string database, name = given;
  if (const size_t tilde = given.find('~'); tilde != std::string::npos) {
    database = given.substr(0, tilde);
    name = given.substr(tilde + 1);
  }
  for (ref = kOwnDatabaseRef; ref <= kLastDatabaseRef; ++ref) {
    Database* db = refDatabase(ws, layout, ref);
    // Without a Database name only the own reference is considered; with one, the own Database can
    // be matched by its name as well.
    if (!db || (database.empty() ? ref != kOwnDatabaseRef : !equalsIgnoringCase(db->name, database)))
      continue;
    for (field = 1; field <= db->fieldCount(); ++field)
      if (equalsIgnoringCase(db->field(field).trimmedName(), name)) return true;
    // The first Database of that name settles the search; a later reference with the same name is
    // not tried. On failure ref and field hold leftover values.
    return false;
  }
  return false;
}

std::string fieldText(Workspace* ws, const Layout& layout, int ref, int field) {
  // Tested before the Database is looked up, since a calculated value is no field number and can
  // be named without any Database.
  if (field == kCalculatedValue) return "<Calcultd>";
  Database* db = ws ? refDatabase(*ws, layout, ref) : nullptr;
  // With no Database open for the reference, the numbers are shown instead, for example "ref 2
  // field 5".
  if (!db || field < 1 || field > db->fieldCount())
    return "ref " + std::to_string(ref) + " field " + std::to_string(field);
  const std::string name = db->field(field).trimmedName();
  return ref == kOwnDatabaseRef ? name : db->name + "~" + name;
}

// The readable description of a layout; `ws` is null when no Database was given.
std::string describe(const Layout& layout, Workspace* ws, bool raw) {
  std::ostringstream out;
  const bool label = layout.kind == LayoutKind::Label;
  out << (label ? "Label" : "Report") << " layout: width " << layout.width << ", " << layout.lineCount
      << " lines, " << layout.usedSlots() << " item slots\n";
  if (label) {
    const LabelOptions& o = layout.labelOptions;
    out << "Options: left margin " << int(o.leftMargin) << ", top margin " << int(o.topMargin) << ", "
        << int(o.labelsAcross) << " across, " << int(o.linesPerPage) << " lines per page, label width "
        << int(o.labelWidth) << ", " << int(o.spacesAfter) << " spaces after, label height "
        << int(o.labelHeight) << ", " << int(o.linesAfter) << " lines after, skip blank lines "
        << (o.skipBlankLines ? "on" : "off") << "\n";
  } else {
    const ReportOptions& o = layout.reportOptions;
    out << "Options: left margin " << int(o.leftMargin) << ", top margin " << int(o.topMargin)
        << ", report width " << int(o.reportWidth) << ", " << int(o.linesPerPage) << " lines per page\n";
    // Levels count from 1 and the array from 0; a group field of 0 means that the level is unused
    // and prints nothing.
    for (int level = 1; level <= kGroupLevels; ++level)
      if (const int field = o.groupFields[static_cast<size_t>(level - 1)])
        out << "Group " << level << ": " << fieldText(ws, layout, kOwnDatabaseRef, field) << "\n";
  }
  out << "Lines:\n";
  for (int n = 1; n <= layout.lineCount; ++n) {
    std::string type;
    if (!label) {
      // With a workspace the name can depend on the layout's references; without one only the
      // plain type name is available.
      type = ws ? lineTypeName(*ws, layout.refs, layout.lineType(n))
                : std::string(lineTypeName(layout.lineType(n)));
      if (type.empty()) type = "type " + std::to_string(layout.lineType(n));
      type.erase(0, type.find_first_not_of(' '));
      // Pads to 14 so that the bars before the line texts stand under each other; a longer name is
      // kept whole.
      type.resize(std::max<size_t>(type.size(), 14), ' ');
    }
    char number[8];
    std::snprintf(number, sizeof number, "%3d ", n);
    out << number << (label ? "" : type + " ") << "|" << toTerminal(layout.line(n), raw) << "|\n";
  }
  out << "Items:\n";
  // Indexed by an item's type, in the same order as the letters CNDTE that a source uses for
  // type=, with 0 for none.
  static const char* const kTypes[] = {"?", "Character", "Numeric", "Date", "Time", "Extended"};
  for (int s = 1; s <= layout.usedSlots(); ++s) {
    const LayoutItem& item = layout.item(s);
    out << std::setw(3) << s << " ";
    // A free slot is listed too, so that the numbers printed here stay the slot numbers.
    if (item.code == kFreeItem) {
      out << "(free)\n";
      continue;
    }
    out << (isSpecialItem(item.code) ? std::string(specialItemName(item.code))
                                     : fieldText(ws, layout, item.databaseRef, item.code))
        << ": line " << int(item.line) << ", column " << int(item.column) << ", width "
        << int(item.displayWidth) << ", value width " << int(item.valueWidth) << ", "
        << (item.type <= 5 ? kTypes[item.type] : "?") << " format " << int(item.format);
    // Formats count from 1, so format 1 shows names[0]. A number beyond the list is printed
    // without a name.
    if (const auto type = itemFieldType(item.type); type && item.format >= 1) {
      const std::vector<std::string> names = formatNames(*type, true);
      if (item.format <= names.size()) out << " (" << toTerminal(names[item.format - 1u], raw) << ")";
    }
    out << ", decimals " << int(item.decimals);
    if (isSummaryItem(item.code)) out << ", of " << fieldText(ws, layout, item.summaryRef, item.summaryField);
    if (item.cumulative) out << ", cumulative";
    if (item.trim) out << ", trim";
    if (item.absolute) out << ", absolute";
    if (item.onlyWhenChanged) out << ", only when changed";
    if (!item.formula.empty()) out << ", formula " << toTerminal(item.formula, raw);
    out << "\n";
  }
  return out.str();
}

// Where and why a source was refused; lines count from 1.
struct SourceError {
  int line;
  std::string text;
};

// Builds a layout of `kind` for Database `own` from the readable source (see the command's help).
bool buildFromSource(Session& session, int own, LayoutKind kind, std::istream& in, Layout& layout,
                     SourceError& error) {
  // own must be the number of an open Database, as it is dereferenced without a test.
  Workspace& ws = session.ws;
  Database& db = *ws.database(own);
  layout = Layout{};
  layout.kind = kind;
  layout.database = static_cast<uint8_t>(own);
  // Numbered before any line is read, because findField and the sub: lines search these
  // references.
  layout.refs = numberDatabaseRefs(ws, own);
  const bool label = kind == LayoutKind::Label;
  // 0 means that no height was given; the number of lines then decides it.
  int height = 0;
  std::vector<std::pair<int, std::string>> lines;
  std::vector<LayoutItem> items;
  std::string text;
  int n = 0;
  // Returns false so that a refusal can be written as a single return, with the current line
  // number filled in.
  const auto bad = [&](const std::string& why) {
    error = {n, why};
    return false;
  };
  while (std::getline(in, text)) {
    ++n;
    // getline leaves the carriage return of a CR LF ending in the text, where it would stick to
    // the last word.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::vector<std::string> w = words(text);
    // Comments are skipped before the conversion, so they may hold characters that code page 437
    // lacks.
    if (w.empty() || w[0][0] == '#') continue;
    const std::optional<std::string> stored = toStored(text, session.raw);
    if (!stored) return bad("a character outside code page 437");
    // Split again from the converted text, because the names and texts below are compared and kept
    // in their stored form.
    const std::vector<std::string> sw = words(*stored);
    const std::string& keyword = sw[0];
    if (keyword == "options") {
      for (size_t i = 1; i < sw.size(); ++i) {
        const size_t eq = sw[i].find('=');
        if (eq == std::string::npos) return bad("an option is NAME=VALUE: " + sw[i]);
        const std::string key = sw[i].substr(0, eq), value = sw[i].substr(eq + 1);
        // Accepts group1 to group4 for reports; key[5] - '1' turns the digit into array index 0 to
        // 3.
        if (!label && key.rfind("group", 0) == 0 && key.size() == 6 && key[5] >= '1' && key[5] <= '4') {
          int ref = 0, field = 0;
          // A field of a linked Database is refused here: groupFields holds a bare field number
          // with no reference beside it.
          if (!findField(ws, layout, value, ref, field) || ref != kOwnDatabaseRef)
            return bad("no field " + value + " to group on");
          layout.reportOptions.groupFields[static_cast<size_t>(key[5] - '1')] = static_cast<uint8_t>(field);
          continue;
        }
        int v = 0;
        // The limit of 255 makes the later cast to a byte lossless.
        if (!number(value, 0, 255, v)) return bad("option " + key + " takes a number 0-255");
        LabelOptions& lo = layout.labelOptions;
        ReportOptions& ro = layout.reportOptions;
        // Stays null when no key matches, which is how an unknown option is noticed. Labels and
        // reports have separate key tables, so across is unknown to a report.
        uint8_t* target = nullptr;
        if (label) {
          const std::pair<const char*, uint8_t*> keys[] = {
              {"left", &lo.leftMargin},    {"top", &lo.topMargin},    {"across", &lo.labelsAcross},
              {"lines", &lo.linesPerPage}, {"width", &lo.labelWidth}, {"spaces", &lo.spacesAfter},
              {"height", &lo.labelHeight}, {"after", &lo.linesAfter}, {"skip", &lo.skipBlankLines}};
          for (const auto& [name, byte] : keys)
            if (key == name) target = byte;
        } else {
          const std::pair<const char*, uint8_t*> keys[] = {{"left", &ro.leftMargin},
                                                           {"top", &ro.topMargin},
                                                           {"width", &ro.reportWidth},
                                                           {"lines", &ro.linesPerPage}};
          for (const auto& [name, byte] : keys)
            if (key == name) target = byte;
        }
        if (!target) return bad("no option " + key);
        *target = static_cast<uint8_t>(v);
        // Kept apart from labelHeight so that the end of the build can tell a given height from
        // none; height=0 counts as none.
        if (label && key == "height") height = v;
      }
      // Runs after each options line, so a second such line starts from values already corrected.
      layout.labelOptions = corrected(layout.labelOptions);
      layout.reportOptions = corrected(layout.reportOptions);
    } else if (keyword == "line") {
      // Index of the word that holds the line's text: 1 for a label, 2 for a report, whose first
      // argument is the type.
      size_t at = 1;
      int type = 0;
      if (!label) {
        if (sw.size() < 2) return bad("a report line names its type");
        const std::string& t = sw[1];
        if (t.rfind("sub:", 0) == 0) {
          // A linked Database's line uses the reference number itself as its type; setting it also
          // ends the loop.
          for (int ref = kOwnDatabaseRef + 1; ref <= kLastDatabaseRef && !type; ++ref)
            if (Database* linked = refDatabase(ws, layout, ref);
                linked && equalsIgnoringCase(linked->name, t.substr(4)))
              type = ref;
          if (!type) return bad("no linked Database " + t.substr(4));
        } else if (!(type = lineTypeOfWord(t))) {
          return bad("no line type " + t);
        }
        at = 2;
      }
      // Unquoted blanks make extra words: line reporthead Total due has four and is refused, while
      // line reporthead "Total due" has three and passes.
      if (sw.size() > at + 1) return bad("put a line's text in double quotes");
      lines.emplace_back(type, sw.size() > at ? sw[at] : "");
    } else if (keyword == "item") {
      if (sw.size() < 2) return bad("an item names a field or special item");
      LayoutItem item;
      int special = 0;
      // Special names must match exactly, letter case included, unlike field names.
      for (int code = kFirstSpecialItem; code <= kSumItem; ++code)
        if (sw[1] == specialItemName(code)) special = code;
      // A column of 0 is valid, so -1 marks it as missing; lines start at 1, so 0 serves there.
      int widthGiven = -1, valueGiven = -1, line = 0, column = -1;
      if (special) {
        // The width of 1 is only a start value, since a special item must bring its own width=N
        // below.
        item = placedSpecialItem(special, 1);
      } else {
        int ref = 0, field = 0;
        if (!findField(ws, layout, sw[1], ref, field)) return bad("no field " + sw[1]);
        Database& owner = *refDatabase(ws, layout, ref);
        // A field item starts from the field's own display width, so width= is optional for it.
        item = placedFieldItem(owner.field(field), field, ref, displayWidthOf(owner.field(field)));
      }
      for (size_t i = 2; i < sw.size(); ++i) {
        const std::string& a = sw[i];
        const size_t eq = a.find('=');
        // Without an equals sign the whole word becomes the key and the value is empty, which
        // number() refuses.
        const std::string key = a.substr(0, eq), value = eq == std::string::npos ? "" : a.substr(eq + 1);
        int v = 0;
        // Range and applicability tests are part of each condition, so a known key with a bad
        // value falls through to "cannot read". For type=, the place in CNDTE plus one is stored:
        // D is at 2 and gives 3, the Date entry of the list used by describe.
        if (a == "trim")
          item.trim = 1;
        else if (a == "absolute")
          item.absolute = 1;
        else if (a == "changed")
          item.onlyWhenChanged = 1;
        else if (a == "cumulative")
          item.cumulative = 1;
        else if (key == "line" && number(value, 1, kLayoutLines, v))
          line = v;
        else if (key == "col" && number(value, 0, 254, v))
          column = v;
        else if (key == "width" && number(value, 1, 255, v))
          widthGiven = v;
        else if (key == "value" && number(value, 1, 255, v))
          valueGiven = v;
        else if (key == "format" && number(value, 1, 6, v))
          item.format = static_cast<uint8_t>(v);
        else if (key == "decimals" && number(value, 0, 18, v))
          item.decimals = static_cast<uint8_t>(v);
        else if (key == "type" && special && value.size() == 1 &&
                 std::string("CNDTE").find(value[0]) != std::string::npos)
          item.type = static_cast<uint8_t>(std::string("CNDTE").find(value[0]) + 1);
        else if (key == "formula" && hasFormula(item.code) && !value.empty())
          item.formula = value;
        else if (key == "of" && isSummaryItem(item.code)) {
          int ref = 0, field = 0;
          // Unlike a group field, the summarized field may belong to a linked Database, so its
          // reference is stored with it.
          if (!findField(ws, layout, value, ref, field)) return bad("no field " + value + " to summarize");
          item.summaryRef = static_cast<uint8_t>(ref);
          item.summaryField = static_cast<uint8_t>(field);
        } else
          return bad("cannot read " + a);
      }
      if (line == 0 || column < 0) return bad("an item needs line=N and col=N");
      if (special && widthGiven < 0) return bad("a special item needs width=N");
      item.line = static_cast<uint8_t>(line);
      item.column = static_cast<uint8_t>(column);
      if (widthGiven > 0) item.displayWidth = static_cast<uint8_t>(widthGiven);
      // A special item's value is as wide as its display unless value= says otherwise, so this
      // must come before the next step: width=10 value=6 ends with a value width of 6.
      if (special) item.valueWidth = item.displayWidth;
      if (valueGiven > 0) item.valueWidth = static_cast<uint8_t>(valueGiven);
      // Encoded only as a test, with an empty result meaning failure; the item keeps the formula
      // as text.
      if (!item.formula.empty() && encodeFormula(item.formula, db).empty())
        return bad("the formula names something that does not exist: " + item.formula);
      items.push_back(item);
    } else {
      return bad("a line begins with options, line or item");
    }
  }
  // Refusals from here on concern the whole source and are reported one past its last line.
  ++n;
  if (lines.empty()) return bad("no line");
  // Three lines without a height make a label three high; three lines with height=6 leave the last
  // three without text.
  if (label && height == 0) height = static_cast<int>(lines.size());
  if (label && static_cast<int>(lines.size()) > height) return bad("more lines than the label height");
  if (!label && lines.size() > static_cast<size_t>(kLayoutLines)) return bad("more than 200 lines");
  if (items.size() > static_cast<size_t>(kLayoutItems)) return bad("more than 200 items");
  // Set again from the height found above, since it may come from the line count; a report keeps
  // its value.
  layout.labelOptions.labelHeight = static_cast<uint8_t>(label ? height : layout.labelOptions.labelHeight);
  layout.width = label ? layout.labelOptions.labelWidth : layout.reportOptions.reportWidth;
  layout.lineCount = static_cast<uint16_t>(label ? height : static_cast<int>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    layout.lineTypes[i] = label ? 0 : static_cast<uint8_t>(lines[i].first);
    layout.lines[i] = lines[i].second;
  }
  // Top to bottom the types never go down; the lines of a linked Database stand where the
  // sub-record type (8) would.
  const auto rank = [](int type) { return type >= kFirstLinkedLine ? int{kSubRecordLine} : type; };
  // type carries the rank of the line before, starting at 0. Lines of different linked Databases
  // share one rank and may stand in any order among themselves.
  for (int type = 0, i = 1; i <= layout.lineCount; ++i) {
    if (!label && rank(layout.lineType(i)) < type)
      return bad("report line types go down from line " + std::to_string(i));
    type = rank(layout.lineType(i));
  }
  // Items go by line, then column; a stable sort keeps source order for two at the same place.
  std::stable_sort(items.begin(), items.end(), [](const LayoutItem& a, const LayoutItem& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  std::copy(items.begin(), items.end(), layout.items.begin());
  // The rules every reading applies must keep everything, or the source names something wrong.
  Layout checked = layout;
  // Works on a copy, so that the layout as written in the source remains for the comparison. The
  // callback gives the field count behind a reference, or -1 when no Database is open for it.
  applyReadingRules(checked, [&](int ref) {
    Database* d = refDatabase(ws, layout, ref);
    return d ? d->fieldCount() : -1;
  });
  // The items were copied in sorted order, so index i names the same item in all three lists. The
  // message gives the item's position because the source line is no longer known here.
  for (size_t i = 0; i < items.size(); ++i)
    if (checked.items[i] != layout.items[i])
      return bad("item " + std::string(items[i].name) + " at line " + std::to_string(items[i].line) +
                 " column " + std::to_string(items[i].column) +
                 " is outside the width, on a missing line or over another item");
  layout.lines = checked.lines;  // every line as wide as the layout, blank under the items
  return true;
}

}  // namespace

int runLayout(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "layout: give one layout file (.lbl or .rpt)");
  const std::string file = args.positional[0];
  const LayoutKind kind = layoutKindFromPath(file);
  if (kind == LayoutKind::None)
    return report(kRefused, "layout: " + file + ": the name ends in neither .lbl nor .rpt");
  const bool writing = args.has("from");
  // A source names fields and formulas, which can be resolved only against an open Database.
  if (writing && !args.has("db")) return report(kRefused, "layout: --from needs --db");
  Session session(args);
  Database* db = nullptr;
  DatabasePath path;
  if (args.has("db")) {
    std::string error;
    if (!splitDatabasePath(args.values("db").back(), path, error))
      return report(kRefused, "layout: " + error);
    if (const int code = session.open(path, Access::Read); code != kSuccess) return code;
    // The number is kept across the opening of the linked Databases, and the pointer is fetched
    // again from it afterwards.
    const int opened = session.db->databaseNumber;
    resolveLinks(session.ws, opened, [&](const std::string& directory, const std::string& name) {
      return openDatabase(session.ws, directory, name, session.dateStyle, OpenFailure::Quiet, Access::Read)
          .ok();
    });
    db = session.db = session.ws.database(opened);
  }
  // Closes the open Databases from the highest slot down and clears the session's pointer to them.
  // With none open it does nothing, so the paths without --db can call it too.
  const auto closeAll = [&] {
    for (int n = Workspace::kMaxOpen; n >= 1; --n)
      if (session.ws.database(n)) closeDatabase(session.ws, n);
    session.db = nullptr;
  };

  Layout layout;
  if (writing) {
    const std::string source = args.values("from").back();
    std::ifstream in(source);
    if (!in) {
      closeAll();
      return report(kRefused, "layout: " + source + ": cannot be read");
    }
    SourceError error;
    const bool built = buildFromSource(session, db->databaseNumber, kind, in, layout, error);
    if (!built) {
      closeAll();
      return report(kRefused, "layout: " + source + ":" + std::to_string(error.line) + ": " + error.text);
    }
    // The status is kept while the Databases are closed and reported afterwards. A failed write
    // gives kDamaged, while a source that cannot be used gives kRefused.
    const Status written = writeLayoutFile(session.ws.fileSystem(), file, layout);
    closeAll();
    if (!written) return report(kDamaged, "layout: " + written.reason());
    std::cout << file << ": " << layout.lineCount << " lines, " << layout.usedSlots() << " items\n";
    return kSuccess;
  }

  Status read = Status::success();
  if (db) {
    // Anything but a regular file, such as a directory, is refused before the reader sees it.
    if (session.ws.fileSystem().kind(file) != PathKind::Regular) {
      closeAll();
      return report(kRefused, std::string("layout: ") + file + ": " + kUnableToOpenLayout);
    }
    read = readLayoutForDesign(session.ws, db->databaseNumber, file, kind, {}, {}, layout);
  } else {
    // Binary mode keeps the bytes as they are on disk, with no line end conversion before
    // decoding.
    std::ifstream in(file, std::ios::binary);
    if (!in) return report(kRefused, std::string("layout: ") + file + ": " + kUnableToOpenLayout);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    read = decodeLayoutFile(bytes, kind, layout);
  }
  if (!read) {
    closeAll();
    return report(kRefused,
                  std::string("layout: ") + file + ": " + kUnableToOpenLayout + " (" + read.reason() + ")");
  }
  // A null workspace tells describe to fall back on plain type names and field numbers.
  std::cout << describe(layout, db ? &session.ws : nullptr, session.raw);
  closeAll();
  return kSuccess;
}

}  // namespace qb::cli
