/*
 * Edits a working copy of the active Database's links and then carries the result into the other
 * open Databases. Within a row the choices build on each other: kind and Database decide which
 * side is slave and which is master, the slave index gives the slave field, and that field limits
 * the master fields. Changing an earlier choice therefore clears the later ones. accept stores the
 * finished rows in the Database, and applyLinkDesign, which reads them from there, must come after
 * it; it writes the designs and mirrors each link on the other side.
 */
#include "core/database/LinkDesign.h"

#include <algorithm>

#include "core/database/Database.h"
#include "core/database/DesignFile.h"
#include "core/database/Links.h"
#include "core/database/RowList.h"
#include "core/database/Workspace.h"

namespace qb {

namespace {

// Makes "/data/" and "/data" compare equal, while the root "/" keeps its only slash.
std::string folderKey(std::string directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

}  // namespace

// Copies the links into the rows and collects the candidates once. Later calls look these
// Databases up by number, so they must stay open while the model is in use.
LinksModel::LinksModel(Workspace& ws, int active) : m_ws(ws), m_active(active) {
  const Database& db = *ws.database(active);
  for (size_t i = 0; i < db.links.size() && i < m_rows.size(); ++i) m_rows[i] = db.links[i];
  for (int n = 1; n <= Workspace::kMaxOpen; ++n) {
    const Database* other = ws.database(n);
    if (n != active && other && folderKey(other->directory) == folderKey(db.directory))
      m_candidates.push_back(n);
  }
}

// Gives null for 0 or a number out of range, so the results of slaveDatabase and masterDatabase
// can be passed in unchecked.
const Database* LinksModel::databaseAt(int number) const {
  return number >= 1 && number <= Workspace::kMaxOpen ? m_ws.database(number) : nullptr;
}

bool LinksModel::checkCandidates() const {
  if (!m_candidates.empty()) return true;
  m_ws.prompter().message(kLinkDirectoriesDiffer, kErrorCaption, PromptIcon::Information);
  return false;
}

std::vector<LinkChoice> LinksModel::databaseChoices() const {
  std::vector<LinkChoice> choices;
  for (int n : m_candidates) choices.push_back({n, databaseAt(n)->name});
  return choices;
}

LinkRowText LinksModel::rowText(int r) const {
  const LinkDef& link = row(r);
  LinkRowText text;
  if (link.kind == LinkDef::kLinkedIsMaster) text.kind = "Master:";
  if (link.kind == LinkDef::kLinkedIsSlave) text.kind = "Slave:";
  text.database = link.name;
  // The index and field numbers are checked against the Database before use; a side that is not
  // open or a number out of range leaves its text empty.
  const Database* slave = databaseAt(slaveDatabase(r));
  if (slave && link.slaveIndex >= 1 && link.slaveIndex <= slave->indexCount()) {
    text.slaveIndex = slave->index(link.slaveIndex).name + "~";
    if (link.slaveField >= 1 && link.slaveField <= slave->fieldCount())
      text.slaveIndex += slave->field(link.slaveField).trimmedName();
  }
  const Database* master = databaseAt(masterDatabase(r));
  if (master && link.masterField >= 1 && link.masterField <= master->fieldCount())
    text.masterField = master->field(link.masterField).trimmedName();
  return text;
}

// Only the same kind counts: one Database may appear once as master and once as slave. Rows still
// lacking a kind or a Database do not clash.
bool LinksModel::duplicate(int r, int kind, int database) const {
  if (kind == LinkDef::kUnused || database == 0) return false;
  for (int other = 1; other <= kRows; ++other)
    if (other != r && row(other).kind == kind && row(other).database == database) return true;
  return false;
}

void LinksModel::chooseKind(int r, int kind) {
  if (kind != LinkDef::kLinkedIsMaster && kind != LinkDef::kLinkedIsSlave) return;
  LinkDef& link = m_rows[static_cast<size_t>(r - 1)];
  link.kind = static_cast<uint8_t>(kind);
  // The row already holds the new kind here, but duplicate skips row r itself, so only another row
  // can match.
  if (duplicate(r, kind, link.database)) {
    m_ws.prompter().message(kLinkExists, kErrorCaption, PromptIcon::Information);
    link.kind = LinkDef::kUnused;
    link.database = 0;
    link.name.clear();
  }
  // A new kind swaps the slave and master sides, so the old index and field numbers would point
  // into the wrong Database.
  link.slaveIndex = link.slaveField = link.masterField = 0;
}

void LinksModel::chooseDatabase(int r, int number) {
  if (std::find(m_candidates.begin(), m_candidates.end(), number) == m_candidates.end()) return;
  LinkDef& link = m_rows[static_cast<size_t>(r - 1)];
  link.database = static_cast<uint8_t>(number);
  link.name = databaseAt(number)->name.substr(0, LinkDef::kNameCapacity);
  if (duplicate(r, link.kind, number)) {
    m_ws.prompter().message(kLinkExists, kErrorCaption, PromptIcon::Information);
    link.database = 0;
    link.name.clear();
  }
  link.slaveIndex = link.slaveField = link.masterField = 0;
}

// With Database 1 active and 3 chosen, kind Master makes 1 the slave and 3 the master; kind Slave
// reverses them. masterDatabase is the counterpart and must stay its mirror image.
int LinksModel::slaveDatabase(int r) const {
  const LinkDef& link = row(r);
  if (link.database == 0) return 0;
  if (link.kind == LinkDef::kLinkedIsMaster) return m_active;
  return link.kind == LinkDef::kLinkedIsSlave ? link.database : 0;
}

int LinksModel::masterDatabase(int r) const {
  const LinkDef& link = row(r);
  if (link.database == 0) return 0;
  if (link.kind == LinkDef::kLinkedIsMaster) return link.database;
  return link.kind == LinkDef::kLinkedIsSlave ? m_active : 0;
}

std::vector<LinkChoice> LinksModel::slaveIndexChoices(int r) const {
  std::vector<LinkChoice> choices;
  const Database* slave = databaseAt(slaveDatabase(r));
  if (!slave) return choices;
  for (int i = 1; i <= slave->indexCount(); ++i) {
    const IndexDef& index = slave->index(i);
    std::string text = index.name + "~";
    // An index without key fields is still listed, with nothing after the "~".
    if (index.keyFieldCount > 0) text += slave->field(index.keyFields[0]).trimmedName();
    choices.push_back({i, text});
  }
  return choices;
}

void LinksModel::chooseSlaveIndex(int r, int index) {
  const Database* slave = databaseAt(slaveDatabase(r));
  if (!slave || index < 1 || index > slave->indexCount()) return;
  LinkDef& link = m_rows[static_cast<size_t>(r - 1)];
  const IndexDef& def = slave->index(index);
  link.slaveIndex = static_cast<uint8_t>(index);
  // Must be set before masterFieldChoices is called, which reads it from the row. An index without
  // a key gives 0, hence no choices, and is turned down with the same message.
  link.slaveField = def.keyFieldCount > 0 ? def.keyFields[0] : 0;
  link.masterField = 0;
  if (masterFieldChoices(r).empty()) {
    m_ws.prompter().message(kNoLinkableFields, kErrorCaption, PromptIcon::Information);
    link.slaveIndex = link.slaveField = 0;
  }
}

std::vector<LinkChoice> LinksModel::masterFieldChoices(int r) const {
  std::vector<LinkChoice> choices;
  const LinkDef& link = row(r);
  const Database* slave = databaseAt(slaveDatabase(r));
  const Database* master = databaseAt(masterDatabase(r));
  if (!slave || !master || link.slaveField < 1 || link.slaveField > slave->fieldCount()) return choices;
  for (int f = 1; f <= master->fieldCount(); ++f)
    if (canLinkFields(master->field(f), slave->field(link.slaveField)))
      choices.push_back({f, master->field(f).trimmedName()});
  return choices;
}

void LinksModel::chooseMasterField(int r, int field) {
  // The slave index is set only together with a linkable slave field, so this keeps the order of
  // choices.
  if (row(r).slaveIndex == 0) return;
  const std::vector<LinkChoice> choices = masterFieldChoices(r);
  if (std::none_of(choices.begin(), choices.end(),
                   [field](const LinkChoice& c) { return c.number == field; }))
    return;
  m_rows[static_cast<size_t>(r - 1)].masterField = static_cast<uint8_t>(field);
}

void LinksModel::insertRow(int r) { insertEmptyRow(m_rows, r); }

void LinksModel::deleteRow(int r) { removeRow(m_rows, r); }

void LinksModel::clear() { m_rows.fill(LinkDef{}); }

void LinksModel::accept() {
  Database& db = *m_ws.database(m_active);
  // An incomplete row names no field to look up; the design would drop it anyway, and until then
  // it must not be followed.
  db.links.clear();
  // Gaps close up here, as only complete rows are appended.
  for (const LinkDef& link : m_rows)
    if (link.masterField != 0 && link.database != 0 && link.kind != LinkDef::kUnused)
      db.links.push_back(link);
}

// Works in three steps: removes the old links back to `active`, mirrors the current ones, then
// saves `active` itself. Removing first keeps repeated calls from piling up mirrored copies.
bool applyLinkDesign(Workspace& ws, int active) {
  Database& db = *ws.database(active);
  bool written = true;
  for (int n = 1; n <= Workspace::kMaxOpen; ++n) {
    Database* other = ws.database(n);
    if (n == active || !other) continue;
    // writeDesign stands before the && so that it still runs after an earlier failure; `written`
    // only remembers that one occurred.
    if (std::erase_if(other->links, [active](const LinkDef& l) { return l.database == active; }) > 0)
      written = writeDesign(*other) && written;
  }
  for (LinkDef& link : db.links) {
    if (link.masterField == 0) continue;
    // A link to the Database itself or to one that is not open has nowhere to be mirrored and is
    // blanked.
    Database* other = link.database != active ? ws.database(link.database) : nullptr;
    if (!other) {
      link = LinkDef{};
      continue;
    }
    // An entry without a master field counts as free and is reused before the list grows, up to
    // kMaxLinks. The list belongs to another Database, so inserting into it leaves `link` valid.
    auto slot = std::find_if(other->links.begin(), other->links.end(),
                             [](const LinkDef& l) { return l.masterField == 0; });
    if (slot == other->links.end()) {
      if (other->links.size() >= static_cast<size_t>(kMaxLinks)) {
        link = LinkDef{};
        continue;
      }
      slot = other->links.insert(other->links.end(), LinkDef{});
    }
    // Index and field numbers carry over unchanged, because both records describe the same slave
    // and master. If 1 names 3 as its master, 3 gets a Slave row naming 1, and the slave side is 1
    // in both.
    LinkDef mirrored = link;
    mirrored.kind =
        link.kind == LinkDef::kLinkedIsMaster ? LinkDef::kLinkedIsSlave : LinkDef::kLinkedIsMaster;
    mirrored.database = static_cast<uint8_t>(active);
    mirrored.name = db.name.substr(0, LinkDef::kNameCapacity);
    *slot = mirrored;
    written = writeDesign(*other) && written;
  }
  // Comes after the loop, which may have blanked links of this Database.
  written = writeDesign(db) && written;
  ws.linkState.reached.reset();
  if (db.currentRecord > 0) loadRecord(db, db.currentRecord);
  return written;
}

}  // namespace qb
