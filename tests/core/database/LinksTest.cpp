/*
 * Checks how a master Database finds records in the slaves it links to. A link is stored with the
 * slave's name, and resolveLinks sets its Database number once the slave is open; followLinks then
 * loads the slave record that matches the master's current one, while matchAcrossLinks puts a
 * condition to the matching records. The helpers write designs, fill Pets and close it again, then
 * open Owners and resolve, so links are read from files. Pets therefore has to be made before
 * Owners is opened.
 */
#include <gtest/gtest.h>

#include "core/database/DatabaseFixture.h"
#include "core/database/Links.h"
#include "core/formulas/Formula.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/platform/FileNames.h"

namespace qb::test {
namespace {

LinkDef slaveLink(const std::string& name, int slaveIndex, int slaveField, int masterField) {
  LinkDef link;
  link.kind = LinkDef::kLinkedIsSlave;
  link.database = 1;  // a number from an earlier session; re-established by name
  link.slaveIndex = static_cast<uint8_t>(slaveIndex);
  link.slaveField = static_cast<uint8_t>(slaveField);
  link.masterField = static_cast<uint8_t>(masterField);
  link.name = name;
  return link;
}

// Owners (Name, City) links to its slave Pets (Owner, Pet) through Pets' index on Owner.
class LinksTest : public ::testing::Test {
 protected:
  DatabaseFixture fx;
  std::vector<std::string> openedByCallback;

  // Hides the free function of the same name, hence the qb:: below. A failed ASSERT in it leaves
  // this helper but not the calling test.
  void writeDesign(const std::string& name, const std::vector<FieldDef>& fields,
                   const std::vector<IndexDef>& indexes, const std::vector<LinkDef>& links,
                   const std::vector<FormFormula>& formulas = {}) {
    auto db = constructDatabase(fx.ws, fx.folder(), name, 0, 1);
    db->fields = fields;
    db->indexes = indexes;
    db->links = links;
    // Formulas go with a form, so a design that has them also gets a label and a form field for
    // each field.
    if (!formulas.empty()) {
      for (int f = 1; f <= static_cast<int>(fields.size()); ++f) {
        db->formLabels.push_back({1, static_cast<uint8_t>(f), "x"});
        db->formFields.push_back({16, static_cast<uint8_t>(f), static_cast<uint8_t>(f)});
      }
      db->formulas = formulas;
    }
    ASSERT_TRUE(qb::writeDesign(*db));
  }

  void makePets(const std::vector<LinkDef>& links = {}) {
    writeDesign("Pets",
                {makeField("Owner", FieldType::Character, "Genera", 10),
                 makeField("Pet", FieldType::Character, "Genera", 10)},
                {makeIndex("Byowner", {{1, 'A'}})}, links);
    Database* pets = fx.open("Pets");
    ASSERT_NE(pets, nullptr);
    // These become records 1 to 4. Compared without case, the index order is JONES (3), SMITH (2),
    // smith (4), SMITHSON (1), unlike the record order.
    for (const auto& [owner, pet] : std::vector<std::pair<std::string, std::string>>{
             {"SMITHSON", "Rex"}, {"SMITH", "Tom"}, {"JONES", "Fido"}, {"smith", "Kit"}})
      fx.add(*pets, {owner, pet});
    // Closed again so that opening Pets is left to the callback of resolveLinks.
    closeDatabase(fx.ws, pets->databaseNumber);
  }

  void makeOwners(const std::vector<LinkDef>& links, const std::vector<FormFormula>& formulas = {}) {
    writeDesign("Owners",
                {makeField("Name", FieldType::Character, "Genera", 10),
                 makeField("City", FieldType::Character, "Genera", 10)},
                {makeIndex("Names", {{1, 'A'}})}, links, formulas);
  }

  // Opens Owners and resolves its links, opening linked Databases as qbsutil does.
  Database* openOwners() {
    Database* owners = fx.open("Owners");
    if (!owners) return nullptr;
    resolveLinks(fx.ws, owners->databaseNumber, [&](const std::string& dir, const std::string& name) {
      openedByCallback.push_back(name);
      return openDatabase(fx.ws, dir, name, 1).ok();
    });
    return owners;
  }

  Database* named(const std::string& name) {
    for (int n = 1; n <= 20; ++n)
      if (Database* db = fx.ws.database(n); db && asciiLower(db->name) == asciiLower(name)) return db;
    return nullptr;
  }

  // Makes `name` the current record of Owners (adding it) and follows the links.
  void followFrom(Database& owners, const std::string& name) {
    // The order matters: the record is added and made current, its values are loaded, and then the
    // links are followed. The final false takes the master value from currentValues rather than
    // editValues. A repeated name adds another Owners record, which does not change the search in
    // Pets.
    owners.currentRecord = fx.add(owners, {name, "Leeds"});
    loadRecord(owners, owners.currentRecord);
    fx.ws.activeDatabase = owners.databaseNumber;
    followLinks(fx.ws, owners.databaseNumber, false);
  }
  static std::string value(Database& db, int field) {
    return db.currentValues[static_cast<size_t>(field - 1)];
  }
};

TEST_F(LinksTest, OpeningResolvesLinksByName) {
  makePets();
  makeOwners({slaveLink("pets", 1, 1, 1)});
  Database* owners = openOwners();
  ASSERT_NE(owners, nullptr);
  Database* pets = named("Pets");
  ASSERT_NE(pets, nullptr);
  EXPECT_EQ(openedByCallback, std::vector<std::string>{"pets"});
  EXPECT_EQ(owners->links[0].database, pets->databaseNumber);
  EXPECT_EQ(fx.ws.activeDatabase, owners->databaseNumber);
  // The count includes the starting Database. The link runs one way, so Owners reaches two and
  // Pets just itself.
  EXPECT_EQ(reachableDatabases(fx.ws, owners->databaseNumber).count(), 2u);
  EXPECT_EQ(reachableDatabases(fx.ws, pets->databaseNumber).count(), 1u);
}

TEST_F(LinksTest, FollowingFindsTheFirstSlaveRecordIgnoringCase) {
  makePets();
  makeOwners({slaveLink("Pets", 1, 1, 1)});
  Database* owners = openOwners();
  ASSERT_NE(owners, nullptr);
  Database& pets = *named("Pets");
  const int p = pets.databaseNumber;

  followFrom(*owners, "Smith");
  EXPECT_EQ(linkedRecord(fx.ws, p), 2);  // SMITH/Tom comes before smith/Kit (record 4)
  EXPECT_EQ(value(pets, 2), "Tom       ");
  EXPECT_EQ(linkedRecord(fx.ws, owners->databaseNumber), owners->currentRecord);
  EXPECT_EQ(fx.ws.linkState.linkParent[static_cast<size_t>(p)], owners->databaseNumber);
  EXPECT_EQ(fx.ws.linkState.linkVia[static_cast<size_t>(p)], 1);

  // A master without slave records: nothing found, the slave's values empty.
  followFrom(*owners, "Brown");
  EXPECT_EQ(linkedRecord(fx.ws, p), 0);
  EXPECT_EQ(value(pets, 1), std::string(10, ' '));
  EXPECT_EQ(value(pets, 2), std::string(10, ' '));

  // Smithson sorts right after Smith but is not Smith.
  ASSERT_TRUE(deleteRecord(pets, 2));
  ASSERT_TRUE(deleteRecord(pets, 4));
  // With both Smith records gone, the next key after the search is SMITHSON, record 1. It must not
  // count as a match: the whole field value has to be equal, not just its beginning.
  followFrom(*owners, "Smith");
  EXPECT_EQ(linkedRecord(fx.ws, p), 0);
  EXPECT_EQ(value(pets, 2), std::string(10, ' '));

  // With useEdit the master value comes from the values being edited.
  owners->editValues[0] = "jones     ";
  // currentValues still says Smith, so finding Fido shows that the edited value was used.
  followLinks(fx.ws, owners->databaseNumber, true);
  EXPECT_EQ(value(pets, 2), "Fido      ");
}

TEST_F(LinksTest, CyclesAreFollowedOnce) {
  // Each Database links to the other as its slave, which makes a loop.
  makePets({slaveLink("Owners", 1, 1, 1)});
  makeOwners({slaveLink("Pets", 1, 1, 1)});
  Database* owners = openOwners();
  ASSERT_NE(owners, nullptr);
  Database& pets = *named("Pets");
  fx.add(*owners, {"Smith", "Leeds"});
  // Resolving from Owners also settles the links of Pets, which was opened on the way.
  EXPECT_EQ(pets.links[0].database, owners->databaseNumber);
  EXPECT_EQ(reachableDatabases(fx.ws, owners->databaseNumber).count(), 2u);
  EXPECT_EQ(reachableDatabases(fx.ws, pets.databaseNumber).count(), 2u);

  followFrom(*owners, "Smith");
  EXPECT_EQ(linkedRecord(fx.ws, pets.databaseNumber), 2);
  // The link back to Owners was not followed: its values are the record shown.
  EXPECT_EQ(value(*owners, 1), "Smith     ");
  EXPECT_EQ(value(*owners, 2), "Leeds     ");
  // The chain has the step to Pets and no step back.
  const auto chain = conditionLinksFrom(fx.ws, owners->databaseNumber);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].slave, pets.databaseNumber);
}

TEST_F(LinksTest, ALinkToAMissingDatabaseIsClearedAndDroppedFromTheNextWrite) {
  makePets();
  makeOwners({slaveLink("Ghost", 1, 1, 1), slaveLink("Pets", 1, 1, 1)});
  Database* owners = openOwners();
  ASSERT_NE(owners, nullptr);
  EXPECT_EQ(openedByCallback, std::vector<std::string>{"Pets"});  // no design, no attempt
  // The lost link keeps its place as an empty entry, so the Pets link stays at position 1 until
  // the design is written.
  ASSERT_EQ(owners->links.size(), 2u);
  EXPECT_EQ(owners->links[0].kind, 0);
  EXPECT_EQ(owners->links[0].masterField, 0);
  EXPECT_EQ(owners->links[0].name, "");
  EXPECT_EQ(owners->links[1].database, named("Pets")->databaseNumber);

  ASSERT_TRUE(qb::writeDesign(*owners));
  // The file ends with the link count and the links: one link, Pets.
  const auto bytes = readAllBytes(fx.dir.path() / "owners.dsn");
  ASSERT_GE(bytes.size(), 15u);
  // The last 15 bytes are the link count and one link of 14: five bytes that begin with the kind,
  // the name length at offset 6 and eight bytes for the name. Had Ghost been written too, the
  // count would not be found here.
  const size_t at = bytes.size() - 15;
  EXPECT_EQ(bytes[at], 1);
  EXPECT_EQ(bytes[at + 1], LinkDef::kLinkedIsSlave);
  EXPECT_EQ(bytes[at + 1 + 5], 4);
  EXPECT_EQ(
      std::string(bytes.begin() + static_cast<long>(at) + 7, bytes.begin() + static_cast<long>(at) + 11),
      "Pets");
}

TEST_F(LinksTest, FormulasNamingLinkedFieldsAreEncodedOnceTheLinksResolve) {
  makePets();
  makeOwners({slaveLink("Pets", 1, 1, 1)}, {{FieldType::Character, "G     ", 10, 20, 1, "{Pets~Pet}"}});
  Database* owners = openOwners();
  ASSERT_NE(owners, nullptr);
  Database& pets = *named("Pets");
  // The stored form puts numbers in place of names: the Database number, then field 2 for Pet,
  // between two marker bytes. The number is known only after Pets is open, so encoding has to wait
  // for the links.
  const std::string stored = "\xae" + std::to_string(pets.databaseNumber) + "~2\xaf";
  ASSERT_EQ(owners->formulas.size(), 1u);
  EXPECT_EQ(owners->formulas[0].formula, stored);

  followFrom(*owners, "smith");
  long double v = 0;
  EXPECT_EQ(evaluateFormula(owners->formulas[0].formula, FieldType::Character, "", 10, v, false, *owners),
            "Tom       ");
  // A Database closed since: the reference fails, the result is blank.
  closeDatabase(fx.ws, pets.databaseNumber);
  EXPECT_EQ(evaluateFormula(stored, FieldType::Character, "", 10, v, false, *owners), std::string(10, ' '));
}

TEST_F(LinksTest, MatchingAcrossLinksTriesEverySlaveRecord) {
  makePets();
  makeOwners({slaveLink("Pets", 1, 1, 1)});
  Database* owners = openOwners();
  ASSERT_NE(owners, nullptr);
  Database& pets = *named("Pets");
  const int32_t smith = fx.add(*owners, {"Smith"});
  const int32_t brown = fx.add(*owners, {"Brown"});
  const auto chain = conditionLinksFrom(fx.ws, owners->databaseNumber);
  ASSERT_EQ(chain.size(), 1u);

  std::vector<std::string> tried;
  // Makes a condition that notes each Pet value it is asked about, so the test can check which
  // records were tried and in what order. wanted is copied so the condition does not depend on the
  // argument's lifetime.
  const auto petIs = [&](const std::string& wanted) {
    return [&, wanted] {
      tried.push_back(value(pets, 2));
      return value(pets, 2) == wanted;
    };
  };
  const int o = owners->databaseNumber;
  EXPECT_TRUE(matchAcrossLinks(fx.ws, o, smith, chain, true, petIs("Kit       ")));
  EXPECT_EQ(tried, (std::vector<std::string>{"Tom       ", "Kit       "}));
  tried.clear();
  EXPECT_FALSE(matchAcrossLinks(fx.ws, o, smith, chain, true, petIs("Rex       ")));
  EXPECT_EQ(tried.size(), 2u);  // each of Smith's pets once, never Smithson's
  tried.clear();
  // A master with no slave record is tested once, with the slave's fields empty.
  EXPECT_TRUE(matchAcrossLinks(fx.ws, o, brown, chain, true, petIs(std::string(10, ' '))));
  EXPECT_EQ(tried.size(), 1u);
  tried.clear();
  EXPECT_FALSE(matchAcrossLinks(fx.ws, o, brown, chain, true, petIs("Tom       ")));
  EXPECT_EQ(tried.size(), 1u);
  // Conditions that do not span links see the record alone.
  tried.clear();
  // The test does not load the record itself: matchAcrossLinks has to make smith's values current
  // again after the calls for brown.
  EXPECT_TRUE(
      matchAcrossLinks(fx.ws, o, smith, chain, false, [&] { return value(*owners, 1) == "Smith     "; }));
}

TEST_F(LinksTest, MakingALinkChecksTheSlaveItsIndexAndTheFields) {
  makePets();
  const std::vector<FieldDef> master = {makeField("Name", FieldType::Character, "Genera", 10),
                                        makeField("Short", FieldType::Character, "Genera", 8),
                                        makeField("Born", FieldType::Date, "A - Mo", 10)};
  LinkDef link;
  // Owners has no design here; its fields and existing links are passed in, so a link can be
  // checked before the master is written.
  ASSERT_TRUE(makeLink(fx.ws, fx.folder(), "Owners", master, {}, "pets", "byowner", "name", link).ok());
  EXPECT_EQ(link.kind, LinkDef::kLinkedIsSlave);
  EXPECT_EQ(link.database, 2);
  EXPECT_EQ(link.slaveIndex, 1);
  EXPECT_EQ(link.slaveField, 1);
  EXPECT_EQ(link.masterField, 1);
  EXPECT_EQ(link.name, "pets");  // as given; links are found again ignoring case
  EXPECT_TRUE(makeLink(fx.ws, fx.folder(), "Owners", master, {}, "Pets", "1", "Name", link).ok());

  struct Refusal {
    std::string slave, index, field, reason;
  };
  // Short is a Character field like Owner but 8 wide against 10, and Born has another type, so
  // neither can be linked.
  for (const Refusal& r : std::vector<Refusal>{
           {"Nosuch", "1", "Name", "no Database Nosuch in " + fx.folder()},
           {"Owners", "1", "Name", "no Database Owners in " + fx.folder()},  // the master itself
           {"Pets", "Bypet", "Name", "Pets has no index Bypet"},
           {"Pets", "1", "Nosuch", "no field named Nosuch"},
           {"Pets", "1", "Short", "field Short cannot be linked to the first key field of Pets~1"},
           {"Pets", "1", "Born", "field Born cannot be linked to the first key field of Pets~1"}}) {
    const Status made = makeLink(fx.ws, fx.folder(), "Owners", master, {}, r.slave, r.index, r.field, link);
    EXPECT_FALSE(made.ok()) << r.reason;
    EXPECT_EQ(made.reason(), r.reason);
  }
  // link still has to hold the last accepted link here, so the refused calls must not have spoiled
  // it. Passed in as an existing link, it makes the same slave a duplicate whatever the case of
  // its name.
  EXPECT_EQ(makeLink(fx.ws, fx.folder(), "Owners", master, {link}, "PETS", "1", "Name", link).reason(),
            "Such a Link already exists.");
  // Dates may be linked although their formats differ.
  EXPECT_TRUE(canLinkFields(makeField("A", FieldType::Date, "A - Mo", 10),
                            makeField("B", FieldType::Date, "C - Da", 10)));
}

}  // namespace
}  // namespace qb::test
