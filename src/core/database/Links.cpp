/*
 * Turns the link names of open Databases into slot numbers, follows those links to slave records,
 * and checks a new link before it is made. resolveLinks has to run after an open, because the
 * lookups find a slave by the slot number it sets. followLinks and matchAcrossLinks share
 * firstMatch, which builds its search key in the slave's own current values, so a lookup replaces
 * whatever record the slave had loaded. Below the starting Database, master values also come from
 * current values, so a master must be loaded before its slaves. followLinks records its results in
 * linkState, while matchAcrossLinks hands its choices to the evaluation.
 */
#include "core/database/Links.h"

#include <algorithm>
#include <set>

#include "core/database/Database.h"
#include "core/database/DesignFile.h"
#include "core/database/IndexKey.h"
#include "core/database/Workspace.h"
#include "core/formulas/FormulaText.h"
#include "core/platform/FileNames.h"

namespace qb {

namespace ft = formulatext;

namespace {

// Master field 0 means there is no value to look up, so followLinks and conditionLinksFrom pass
// over such a link.
bool isSlaveLink(const LinkDef& link) {
  return link.kind == LinkDef::kLinkedIsSlave && link.masterField != 0;
}

// The open Database a link leads to, or null.
Database* linkedDatabase(Workspace& ws, const LinkDef& link) {
  return link.database >= 1 && link.database <= Workspace::kMaxOpen ? ws.database(link.database) : nullptr;
}

// The highest slot of an open Database called `name` (any case), or 0.
int openDatabaseNamed(Workspace& ws, const std::string& name) {
  const std::string wanted = ft::upperTrimmed(name);
  // A blank name matches nothing, not even an open Database with a blank name, so resolveLinks
  // clears a link without a name.
  if (wanted.empty()) return 0;
  // Counting down makes the highest slot win: with the same name open in slots 2 and 5, the result
  // is 5.
  for (int n = Workspace::kMaxOpen; n >= 1; --n)
    if (Database* db = ws.database(n); db && ft::upperTrimmed(db->name) == wanted) return n;
  return 0;
}

void clearValues(Database& db) {
  for (int f = 1; f <= db.fieldCount(); ++f)
    db.currentValues[static_cast<std::size_t>(f - 1)] = emptyValue(db.field(f));
}

// `v` at the width of field f of `db`.
std::string fitted(const Database& db, int f, std::string v) {
  // Pads with blanks or cuts: at width 5, "AB" becomes "AB   " and "ABCDEFG" becomes "ABCDE".
  // loadIfMatching compares whole field texts, so an unpadded value would miss its record.
  v.resize(db.field(f).width, ' ');
  return v;
}

bool validLookup(const Database& slave, int slaveIndex, int slaveField) {
  // The range test must precede the indexFiles access, which would otherwise read outside the
  // array for index 0.
  return slaveIndex >= 1 && slaveIndex <= slave.indexCount() &&
         slave.indexFiles[static_cast<std::size_t>(slaveIndex - 1)] && slaveField >= 1 &&
         slaveField <= slave.fieldCount();
}

// Loads `record` into the slave's current values; true when its slave field equals `v`
// ignoring the case of a-z.
bool loadIfMatching(Database& slave, int32_t record, int slaveField, const std::string& v) {
  // Loading overwrites the slave's current values even when the comparison then fails, so the
  // callers clear them after a miss.
  loadRecord(slave, record);
  return ft::upper(slave.currentValues[static_cast<std::size_t>(slaveField - 1)]) == ft::upper(v);
}

// The first slave record whose slave field equals `v` (already fitted to the field), after
// putting `v` into the slave's current values to build the search key; 0 when there is none.
// The matching record is left loaded; otherwise the current values are cleared.
int32_t firstMatch(Database& slave, int slaveIndex, int slaveField, const std::string& v) {
  clearValues(slave);
  if (!validLookup(slave, slaveIndex, slaveField)) return 0;
  slave.currentValues[static_cast<std::size_t>(slaveField - 1)] = v;
  std::string key = buildKey(slave, slave.currentValues, 0, slaveIndex);
  int32_t record = 0;
  // locateAtLeast can land on a higher key, such as SMITHSON when SMITH is absent, so the loaded
  // field is compared before the record counts.
  if (slave.indexFile(slaveIndex).locateAtLeast(key, record) && loadIfMatching(slave, record, slaveField, v))
    return record;
  clearValues(slave);
  return 0;
}

// The slave record after `record` in the slave index when its slave field still equals `v`;
// 0 (values cleared) otherwise.
int32_t nextMatch(Database& slave, int slaveIndex, int slaveField, int32_t record, const std::string& v) {
  if (!validLookup(slave, slaveIndex, slaveField)) return 0;
  IndexFile& index = slave.indexFile(slaveIndex);
  // The key is rebuilt from the slave's current values, so `record` must still be the one loaded
  // there. locateExact then sets the position from which stepForward moves on.
  const std::string key = buildKey(slave, slave.currentValues, record, slaveIndex);
  int32_t found = 0;
  std::string nextKey;
  if (index.locateExact(key, found) && index.stepForward(found, nextKey) &&
      loadIfMatching(slave, found, slaveField, v))
    return found;
  clearValues(slave);
  return 0;
}

}  // namespace

int32_t linkedRecord(const Workspace& ws, int number) {
  if (number < 0 || number >= kDatabaseNumbers) return 0;
  return ws.linkState.linkedRecord[static_cast<std::size_t>(number)];
}

void resolveLinks(Workspace& ws, int opened, const OpenLinkedDatabase& openLinked) {
  // Open the named Databases, following the links of each one opened in turn.
  std::vector<int> pending{opened};
  // A name goes in before the open is attempted, so a Database that fails to open is not asked for
  // again when another one links to it.
  std::set<std::string> tried;
  while (!pending.empty()) {
    const int n = pending.back();
    pending.pop_back();
    Database* db = ws.database(n);
    if (!db) continue;
    // Works on a copy, so the loop stays valid if openLinked changes this Database's links or the
    // Workspace while it runs.
    const std::vector<LinkDef> links = db->links;
    for (const LinkDef& link : links) {
      const std::string name(valuetext::trimmed(link.name));
      if (link.database == 0 || name.empty() || openDatabaseNamed(ws, name) != 0) continue;
      if (!tried.insert(ft::upper(name)).second) continue;
      if (findExistingFile(db->directory, name + ".dsn").empty() || !openLinked) continue;
      if (openLinked(db->directory, name))
        if (const int slave = openDatabaseNamed(ws, name)) pending.push_back(slave);
    }
  }
  // Number every link by name; clear those whose Database is not open.
  for (int n = 1; n <= Workspace::kMaxOpen; ++n) {
    Database* db = ws.database(n);
    if (!db) continue;
    for (LinkDef& link : db->links) {
      // Numbering waits until all opens are done, since a Database opened late can take a higher
      // slot under the same name and would then be the one chosen.
      const int slot = openDatabaseNamed(ws, link.name);
      if (slot == 0)
        link = LinkDef{};
      else
        link.database = static_cast<uint8_t>(slot);
    }
  }
  // Must follow the renumbering, or the calculated items would be read against the old slot
  // numbers.
  for (int n = 1; n <= Workspace::kMaxOpen; ++n)
    if (Database* db = ws.database(n)) rereadFormulas(*db);
  // Set last, so that `opened` ends up active whatever the opens above did to activeDatabase.
  if (ws.database(opened)) ws.activeDatabase = opened;
}

void followLinks(Workspace& ws, int a, bool useEdit) {
  Database* master = ws.database(a);
  if (!master) return;
  LinkState& state = ws.linkState;
  const auto at = [](int n) { return static_cast<std::size_t>(n); };
  // Only the active Database resets the state. The recursive calls below are for other slots,
  // because the active one is already in `reached`, so they add to the same state.
  if (a == ws.activeDatabase) {
    state.reached.reset();
    state.reached.set(at(a));
    state.linkedRecord.fill(0);
    state.linkedRecord[at(a)] = master->currentRecord;
  }
  for (std::size_t i = 0; i < master->links.size(); ++i) {
    const LinkDef& link = master->links[i];
    Database* slave = isSlaveLink(link) ? linkedDatabase(ws, link) : nullptr;
    // Testing `reached` ends cycles: with links 1 to 2 and 2 to 1, the walk stops on returning to
    // 1. When two links lead to one slave, the first one visited keeps it.
    if (!slave || state.reached.test(at(link.database))) continue;
    const int s = link.database;
    state.linkParent[at(s)] = a;
    state.linkVia[at(s)] = static_cast<int>(i + 1);
    state.reached.set(at(s));
    std::string v;
    // isSlaveLink has ruled out field 0, so the subtraction cannot wrap. A field number past the
    // last one leaves `v` empty, which is then looked up as blanks.
    if (link.masterField <= master->fieldCount())
      v = (useEdit ? master->editValues : master->currentValues)[at(link.masterField - 1)];
    clearValues(*slave);
    state.linkedRecord[at(s)] = 0;
    // A master without a record looks up nothing, so its slave keeps the empty values and record 0
    // set just above.
    if (state.linkedRecord[at(a)] > 0 && validLookup(*slave, link.slaveIndex, link.slaveField))
      state.linkedRecord[at(s)] =
          firstMatch(*slave, link.slaveIndex, link.slaveField, fitted(*slave, link.slaveField, v));
    // Runs even when no record matched, so that slaves further down are emptied too instead of
    // keeping records from an earlier master. Edit values apply only to the first Database; a
    // slave's values were just loaded as current values.
    followLinks(ws, s, false);
  }
}

std::vector<ConditionLink> conditionLinksFrom(Workspace& ws, int a) {
  std::vector<ConditionLink> chain;
  DatabaseSet seen;
  // Marking the start as seen keeps `a` from appearing as a slave in its own chain.
  seen.set(static_cast<std::size_t>(a));
  const auto walk = [&](auto&& self, int source) -> void {
    Database* db = ws.database(source);
    if (!db) return;
    for (const LinkDef& link : db->links) {
      if (!isSlaveLink(link) || !linkedDatabase(ws, link) || seen.test(link.database)) continue;
      if (chain.size() >= static_cast<std::size_t>(Workspace::kMaxOpen)) return;
      seen.set(link.database);
      // The entry is added before the walk goes deeper, so a source's own lookup precedes those
      // that depend on it. Links 1 to 2, 1 to 4 and 2 to 3 give the order 1-2, 2-3, 1-4.
      chain.push_back({source, link.masterField, link.database, link.slaveIndex, link.slaveField});
      self(self, link.database);
    }
  };
  walk(walk, a);
  return chain;
}

bool matchAcrossLinks(Workspace& ws, int a, int32_t record, const std::vector<ConditionLink>& conditionLinks,
                      bool spanLinks, const std::function<bool()>& evaluateConditions) {
  return matchAcrossLinks(ws, a, record, conditionLinks, spanLinks,
                          [&](const ChosenRecords&) { return evaluateConditions(); });
}

bool matchAcrossLinks(Workspace& ws, int a, int32_t record, const std::vector<ConditionLink>& conditionLinks,
                      bool spanLinks, const std::function<bool(const ChosenRecords&)>& evaluate) {
  // Tries the record combinations like an odometer, with the last level turning fastest. If two
  // levels hang directly on `a`, one matching records 5 and 8 and the other 3 and 6, the order is
  // 5/3, 5/6, 8/3, 8/6.
  Database* master = ws.database(a);
  if (!master) return false;
  ChosenRecords chosen{};
  chosen[static_cast<std::size_t>(a)] = record;
  const auto evaluateConditions = [&] { return evaluate(chosen); };
  loadRecord(*master, record);
  if (!spanLinks || conditionLinks.empty()) return evaluateConditions();

  // The usable entries: both ends open, each slave once.
  std::vector<ConditionLink> levels;
  for (const ConditionLink& entry : conditionLinks) {
    if (levels.size() >= static_cast<std::size_t>(Workspace::kMaxOpen)) break;
    // A slave equal to `a` is refused because its lookup would overwrite the record under test.
    if (entry.source < 1 || entry.source > Workspace::kMaxOpen || entry.slave < 1 ||
        entry.slave > Workspace::kMaxOpen || entry.slave == a || !ws.database(entry.source) ||
        !ws.database(entry.slave))
      continue;
    // Two levels on one slave would share its current values and its entry in `chosen`, so the
    // first one is kept.
    if (std::any_of(levels.begin(), levels.end(),
                    [&](const ConditionLink& l) { return l.slave == entry.slave; }))
      continue;
    levels.push_back(entry);
  }
  if (levels.empty()) return evaluateConditions();

  const auto slot = [](int n) { return static_cast<std::size_t>(n); };
  // Sets level k: its first record (chosen 0), its next one (chosen > 0) or none (chosen < 0).
  // Returns whether a record counts; deeper levels are reset either way.
  const auto setLevel = [&](std::size_t k) {
    const ConditionLink& level = levels[k];
    Database& source = *ws.database(level.source);
    Database& slave = *ws.database(level.slave);
    int32_t& choice = chosen[slot(level.slave)];
    std::string v;
    if (level.masterField >= 1 && level.masterField <= source.fieldCount() && level.slaveField >= 1 &&
        level.slaveField <= slave.fieldCount())
      v = fitted(slave, level.slaveField, source.currentValues[slot(level.masterField - 1)]);
    int32_t found = 0;
    if (choice > 0)
      found = nextMatch(slave, level.slaveIndex, level.slaveField, choice, v);
    else if (choice == 0)
      found = firstMatch(slave, level.slaveIndex, level.slaveField, v);
    else
      clearValues(slave);
    // -1 marks a level as tried and without a record; 0 would make the next setLevel start again
    // from the first match.
    choice = found > 0 ? found : -1;
    // Deeper choices depend on values that may just have changed, so they cannot simply step on
    // from their old record.
    for (std::size_t j = k + 1; j < levels.size(); ++j)
      chosen[slot(levels[j].slave)] = found == 0 && levels[j].source == level.slave ? -1 : 0;
    return found > 0;
  };
  const auto descendFrom = [&](std::size_t k) {
    for (; k < levels.size(); ++k) setLevel(k);
  };

  descendFrom(0);
  while (true) {
    // The first evaluation happens even when no level found a record, so a master without slaves
    // is still tested once, with empty slave values.
    if (evaluateConditions()) return true;
    // Back up to the deepest level that still has a record and take its next one; a level
    // whose records are used up sends the search further back.
    while (true) {
      // The value levels.size() stands for no level found, which means all combinations have been
      // tried.
      std::size_t j = levels.size();
      for (std::size_t i = levels.size(); i-- > 0;)
        if (chosen[slot(levels[i].slave)] > 0) {
          j = i;
          break;
        }
      if (j == levels.size()) return false;
      // When this level runs out, its choice becomes -1, so the next pass looks further back
      // without evaluating the emptied level.
      if (setLevel(j)) {
        descendFrom(j + 1);
        break;
      }
    }
  }
}

DatabaseSet reachableDatabases(Workspace& ws, int a) {
  DatabaseSet set;
  // Keeps set.set below from throwing on a number outside the bitset.
  if (a < 0 || a >= kDatabaseNumbers) return set;
  set.set(static_cast<std::size_t>(a));
  std::vector<int> pending{a};
  while (!pending.empty()) {
    Database* db = ws.database(pending.back());
    pending.pop_back();
    if (!db) continue;
    for (const LinkDef& link : db->links)
      if (link.kind == LinkDef::kLinkedIsSlave && linkedDatabase(ws, link) && !set.test(link.database)) {
        // Marked when queued, not when processed, so a Database is queued once and cycles end.
        set.set(link.database);
        pending.push_back(link.database);
      }
  }
  return set;
}

bool canLinkFields(const FieldDef& master, const FieldDef& slave) {
  return master.type == slave.type &&
         (master.type == FieldType::Date || (master.format == slave.format && master.width == slave.width));
}

Status makeLink(Workspace& ws, const std::string& directory, const std::string& masterName,
                const std::vector<FieldDef>& masterFields, const std::vector<LinkDef>& existing,
                const std::string& slaveName, const std::string& slaveIndex, const std::string& masterField,
                LinkDef& link) {
  for (const LinkDef& other : existing)
    if (equalsIgnoringCase(other.name, slaveName)) return Status::failure("Such a Link already exists.");
  auto slave = constructDatabase(ws, directory, slaveName, 0, 1);
  // A Database cannot link to itself. The name test comes first, so the design is not read in that
  // case.
  if (equalsIgnoringCase(slaveName, masterName) || !readDesign(*slave))
    return Status::failure("no Database " + slaveName + " in " + directory);
  int index = 0;
  // Accepts a name or a decimal slot number. The loop runs to the end, so the last matching slot
  // is used.
  for (int i = 1; i <= slave->indexCount(); ++i)
    if (equalsIgnoringCase(slave->index(i).name, slaveIndex) || slaveIndex == std::to_string(i)) index = i;
  if (index == 0) return Status::failure(slaveName + " has no index " + slaveIndex);
  const IndexDef& def = slave->index(index);
  const int slaveField = def.keyFieldCount > 0 ? def.keyFields[0] : 0;
  int master = 0;
  for (size_t f = 0; f < masterFields.size(); ++f)
    if (equalsIgnoringCase(masterFields[f].trimmedName(), masterField)) master = static_cast<int>(f) + 1;
  if (master == 0) return Status::failure("no field named " + masterField);
  // The zero test comes first, so an index without key fields fails here before field 0 is asked
  // for.
  if (slaveField == 0 ||
      !canLinkFields(masterFields[static_cast<size_t>(master - 1)], slave->field(slaveField)))
    return Status::failure("field " + masterField + " cannot be linked to the first key field of " +
                           slaveName + "~" + slaveIndex);
  // `link` is written only after all checks have passed, so a failure leaves the caller's value
  // untouched.
  link = LinkDef();
  link.kind = LinkDef::kLinkedIsSlave;
  // Assumes the master in slot 1 and earlier links in the slots after it: with two existing links,
  // the new slave gets 4.
  link.database = static_cast<uint8_t>(existing.size() + 2);
  link.slaveIndex = static_cast<uint8_t>(index);
  link.slaveField = static_cast<uint8_t>(slaveField);
  link.masterField = static_cast<uint8_t>(master);
  link.name = slave->name;
  return Status::success();
}

}  // namespace qb
