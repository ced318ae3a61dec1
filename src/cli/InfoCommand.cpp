/*
 * Prints a readable summary of one Database: its fields, indexes, links and the count of live
 * records. It opens the Database for reading, writes each section in turn to standard output and
 * closes the session. Stored names pass through the terminal conversion on their way out.
 */
#include <iostream>

#include "cli/Commands.h"
#include "core/database/DatabaseTable.h"

namespace qb::cli {

int runInfo(const Args& args) {
  if (args.positional.size() != 1) return report(kRefused, "info: give one Database");
  DatabasePath path;
  std::string error;
  if (!splitDatabasePath(args.positional[0], path, error)) return report(kRefused, "info: " + error);
  Session session(args);
  if (const int code = session.open(path, Access::Read); code != kSuccess) return code;
  Database& db = *session.db;
  auto text = [&](const std::string& stored) { return toTerminal(stored, session.raw); };
  // Stored text is padded before conversion, so that columns count characters, not bytes.
  auto pad = [](std::string s, size_t width) {
    // Only lengthens: a text already wider than its column is printed whole and pushes the rest of
    // the line right.
    s.resize(std::max(s.size(), width), ' ');
    return s;
  };

  std::cout << "Database " << text(db.name) << " in " << db.directory << '\n';
  std::cout << "Fields: " << db.fieldCount() << '\n';
  for (int f = 1; f <= db.fieldCount(); ++f) {
    const FieldDef& field = db.field(f);
    std::cout << "  " << pad(std::to_string(f), 4) << text(pad(field.trimmedName(), 11))
              << pad(typeName(field.type), 10) << text(pad(formatName(field), 19)) << "decimals "
              << pad(std::to_string(field.decimals()), 3) << "width " << int(field.width) << '\n';
  }
  std::cout << "Indexes: " << db.indexCount() << '\n';
  for (int i = 1; i <= db.indexCount(); ++i) {
    const IndexDef& index = db.index(i);
    std::cout << "  " << pad(std::to_string(i), 4) << text(pad(index.name, 9));
    // An index without key fields is ordered by record number, and the loop below then prints
    // nothing.
    if (index.keyFieldCount == 0) std::cout << "(record number)";
    // k counts from 1 for ascending(), while the keyFields array counts from 0.
    for (int k = 1; k <= index.keyFieldCount; ++k)
      std::cout << (k > 1 ? ", " : "")
                << text(db.field(index.keyFields[static_cast<size_t>(k - 1)]).trimmedName())
                << (index.ascending(k) ? " ascending" : " descending");
    std::cout << '\n';
  }
  std::cout << "Links: " << db.links.size() << '\n';
  for (const LinkDef& link : db.links) {
    std::cout << "  " << text(link.name) << " is the "
              << (link.kind == LinkDef::kLinkedIsMaster ? "Master" : "Slave") << " of this Database";
    const bool master = link.kind == LinkDef::kLinkedIsMaster;
    // If the linked Database is the Master, this one is the Slave, so its own side of the link is
    // slaveField, and the other way round.
    const int ownField = master ? link.slaveField : link.masterField;
    // A field number outside this Database's fields is left unprinted rather than looked up.
    if (ownField >= 1 && ownField <= db.fieldCount())
      std::cout << ", through field " << text(db.field(ownField).trimmedName());
    std::cout << '\n';
  }
  std::cout << "Records: " << db.dataFile.liveRecordCount() << '\n';
  session.close();
  return kSuccess;
}

}  // namespace qb::cli
