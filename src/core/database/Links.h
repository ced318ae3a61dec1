#pragma once

// Links between Databases: a master Database's field is looked up, through an index of a slave
// Database, in the slave field (the first key field of that index). A Database follows only its
// own links of kind 2 (LinkDef::kLinkedIsSlave).

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/database/DesignRecords.h"
#include "core/host/Status.h"

namespace qb {

class Workspace;
struct Database;

inline constexpr int kDatabaseNumbers = 21;  // 0 (design in progress) and 1..20

// A set of Database numbers.
using DatabaseSet = std::bitset<kDatabaseNumbers>;

// The program-wide state of link following, indexed by Database number. Rebuilt by every
// followLinks from the active Database; never saved.
struct LinkState {
  // The slave record reached by the last link following (0: none); the active Database's entry
  // is its current record.
  std::array<int32_t, kDatabaseNumbers> linkedRecord{};
  // The Database whose link reached each Database, and that link's number (1..12).
  std::array<int, kDatabaseNumbers> linkParent{};
  std::array<int, kDatabaseNumbers> linkVia{};
  // The Databases already visited by the running link following.
  DatabaseSet reached;
};

// The slave record reached from Database `number` by the last link following (0: none).
int32_t linkedRecord(const Workspace& ws, int number);

// Asked by resolveLinks to open the Database `name` from `directory` the way the program opens
// one (qbui with a window of its own, qbsutil directly) and with the Access of the Database
// whose links are resolved (a reader opens its linked Databases for reading); true when it is
// now open.
using OpenLinkedDatabase = std::function<bool(const std::string& directory, const std::string& name)>;

// After Database `opened` was opened: opens, through `openLinked`, every Database its links (and
// those of the Databases opened so) name that is not open yet and whose design is in the same
// folder; then sets every open Database's link numbers from the link names (the highest slot of
// that name) and clears (all zero) each link whose Database is not open, so that the next design
// write drops it; then every open Database reads its calculated items again, since they name
// Databases by number. `opened` is the active Database afterwards.
void resolveLinks(Workspace& ws, int opened, const OpenLinkedDatabase& openLinked);

// Fills the current values of every slave reachable from Database `a` with its first matching
// slave record (empty values when none matches), reading the master fields from editValues when
// `useEdit` is set. From the active Database it starts afresh: the reached set is {a} and every
// linkedRecord is cleared. The match ignores the letter case of a-z and compares whole texts:
// Smith finds SMITH but not Smithson.
void followLinks(Workspace& ws, int a, bool useEdit);

// One step of the chain of links a condition set spans: the slave Database reached through
// `slaveIndex`, looked up by the value of `masterField` of `source`.
struct ConditionLink {
  int source = 0;
  int masterField = 0;
  int slave = 0;
  int slaveIndex = 0;
  int slaveField = 0;
};

// The kind-2 links reachable from Database `a` whose slave is open, depth first, each slave once
// (at most 20): the chain a condition set that names linked fields walks.
std::vector<ConditionLink> conditionLinksFrom(Workspace& ws, int a);

// Whether record `record` of Database `a`, together with some choice of one record per entry of
// `conditionLinks` (or none, when a master has no slave record), passes `evaluateConditions`,
// which reads the current values of the Databases. The record is loaded into a's current values
// first; when `spanLinks` is false the conditions are evaluated once on that record alone. The
// search stops at the first choice that passes.
bool matchAcrossLinks(Workspace& ws, int a, int32_t record, const std::vector<ConditionLink>& conditionLinks,
                      bool spanLinks, const std::function<bool()>& evaluateConditions);
// The records chosen by one step of matchAcrossLinks, one per Database number: the record of `a`,
// the slave record chosen for each level (below 1 when a level has none) and 0 elsewhere.
using ChosenRecords = std::array<int32_t, kDatabaseNumbers>;
// matchAcrossLinks whose evaluation is told which record of each Database is in hand.
bool matchAcrossLinks(Workspace& ws, int a, int32_t record, const std::vector<ConditionLink>& conditionLinks,
                      bool spanLinks, const std::function<bool(const ChosenRecords&)>& evaluateConditions);

// Whether a master field can look up a slave field: the same type and, except for Dates (whose
// stored form does not depend on the format), the same format and width.
bool canLinkFields(const FieldDef& master, const FieldDef& slave);

// Makes the link of a Database `masterName` of `masterFields` in `directory` (being designed, not
// open) to the Database `slaveName` of the same folder through its index `slaveIndex` (a name or
// a number 1..10), looking up the master field named `masterField` in that index's first key
// field. `existing` are the links made before it; the new one takes the slot the slave gets when
// it is opened after the master (opening re-establishes it by name). Reads the slave's design
// only, through `ws`, and changes nothing. Fails, with the reason, when a link to the slave exists
// already ("Such a Link already exists."), there is no such Database, index or field, or the
// fields cannot be linked.
Status makeLink(Workspace& ws, const std::string& directory, const std::string& masterName,
                const std::vector<FieldDef>& masterFields, const std::vector<LinkDef>& existing,
                const std::string& slaveName, const std::string& slaveIndex, const std::string& masterField,
                LinkDef& link);

// Database `a` and every open Database reachable from it through kind-2 links.
DatabaseSet reachableDatabases(Workspace& ws, int a);

}  // namespace qb
