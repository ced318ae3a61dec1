/*
 * Checks how records are found: by conditions in four directions, through a filter, by the start
 * of an index key, and through a link to another Database. Searches follow the current index, so
 * the same conditions or text can lead to another record once setIndex has changed it. A search
 * starts from a record number together with its key, and the two must belong to the same record
 * and index. Messages collect in the prompter, so tests clear them before comparing the whole list
 * again. The last test builds its own pair of linked Databases and also checks the field chooser
 * on them.
 */
#include <gtest/gtest.h>

#include "core/database/IndexKey.h"
#include "core/database/Links.h"
#include "core/layout/FieldChooser.h"
#include "core/selection/SelectionFixture.h"

namespace qb::test {
namespace {

using Row = ConditionRow;

// People in Name order: Brown (4), Jones (2), Smith (1), Smithson (3); Smith and Smithson are
// flagged Y.
class SearchTest : public ::testing::Test {
 protected:
  SelectionFixture fx;
  Database* db = nullptr;
  void SetUp() override {
    fx.makeDesign(
        "People",
        {makeField("Name", FieldType::Character, "Genera", 10),
         makeField("Amount", FieldType::Numeric, "Fix. 2", 8), makeField("Born", FieldType::Date, "A", 10),
         makeField("Flag", FieldType::Character, "Genera", 1)},
        {makeIndex("People", {{1, 'A'}}), makeIndex("Down", {{1, 'D'}}), makeIndex("Byborn", {{3, 'A'}})});
    db = fx.openPeople();
    ASSERT_NE(db, nullptr);
    fx.add(*db, {"Smith", "", "07-04-1990", "Y"});
    fx.add(*db, {"Jones", "", "12-31-1989", ""});
    fx.add(*db, {"Smithson", "", "01-01-1991", "Y"});
    fx.add(*db, {"Brown", "", "", ""});
    setIndex(*db, 1);
  }
  // Puts the cursor on a record. The key is built from the values just loaded and for the current
  // index, so loadRecord comes first here and a setIndex has to come before the call.
  void goTo(int32_t record) {
    loadRecord(*db, record);
    db->currentRecord = record;
    db->currentKey = buildKey(*db, db->currentValues, record, db->currentIndex);
  }
};

TEST_F(SearchTest, ConditionSearchInEveryDirection) {
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Flag", Row::kEqual, "Y"}}));
  // Brown and Jones come first in Name order but have no flag, so the first hit is Smith.
  EXPECT_EQ(locateRecord(*db, SearchDirection::Forward), 1);
  EXPECT_EQ(db->foundRecord, 1);
  EXPECT_EQ(locateRecord(*db, SearchDirection::BackwardFromStart), 3);
  goTo(1);
  EXPECT_EQ(locateRecord(*db, SearchDirection::Next), 3);
  // Finding Smithson did not move the current record: this search still starts at Smith. From
  // Smithson it would have found Smith.
  EXPECT_EQ(locateRecord(*db, SearchDirection::Previous), 0);  // nothing before Smith passes
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Locate: No Record found."});
  goTo(3);
  EXPECT_EQ(locateRecord(*db, SearchDirection::Previous), 1);
  EXPECT_EQ(locateRecord(*db, SearchDirection::Next), 0);  // Smithson is the last record
  EXPECT_EQ(db->foundRecord, 0);
  EXPECT_EQ(db->currentRecord, 3);

  // Without conditions the cursor takes one step.
  int32_t record = 2;
  // The key is written out by hand for Jones, with Name padded to its ten characters, and has to
  // match record 2. The search then changes record to the one it reaches.
  std::string key = buildKey(*db, {"Jones     ", "", "12-31-1989", " "}, 2, 1);
  EXPECT_EQ(conditionSearch(*db, 1, record, key, SearchDirection::Next, false), SearchOutcome::Found);
  EXPECT_EQ(record, 1);

  // A set no record passes visits every record and says so.
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Name", Row::kEqual, "Zed"}}));
  fx.prompter.messages.clear();
  EXPECT_EQ(locateRecord(*db, SearchDirection::Forward), 0);
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Locate: No Record found."});
}

TEST_F(SearchTest, TheFilterShowsOnlyPassingRecords) {
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Flag", Row::kEqual, "Y"}}));
  ASSERT_TRUE(setFilter(*db));
  EXPECT_EQ(DatabaseFixture::order(*db), (std::vector<int32_t>{1, 3}));
  // The filter stays on when the index changes; only the order of the passing records turns round.
  setIndex(*db, 2);  // descending names
  EXPECT_EQ(DatabaseFixture::order(*db), (std::vector<int32_t>{3, 1}));
  unsetFilter(*db);
  EXPECT_EQ(DatabaseFixture::order(*db), (std::vector<int32_t>{3, 1, 2, 4}));

  // A filter nothing passes switches itself off.
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Name", Row::kEqual, "Zed"}}));
  fx.prompter.messages.clear();
  EXPECT_FALSE(setFilter(*db));
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Locate: No Record found."});
  EXPECT_EQ(DatabaseFixture::order(*db).size(), 4u);
}

TEST_F(SearchTest, AnInterruptedSearchSwitchesTheFilterOff) {
  // Both callbacks count in this one variable. While it is low the filter can be set without a
  // stop; setting it to 100 makes the following poll return true.
  int polls = 0;
  installSelection(fx.ws, [&] { return ++polls > 100; });
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Flag", Row::kEqual, "Y"}}));
  ASSERT_TRUE(setFilter(*db));
  polls = 100;  // the next poll asks to stop
  goTo(1);
  int32_t record = 1;
  std::string key = db->currentKey;
  EXPECT_EQ(conditionSearch(*db, 1, record, key, SearchDirection::Next, true, [&] { return ++polls > 100; }),
            SearchOutcome::Interrupted);
  // The record number is emptied, so a caller cannot take the starting record for a hit.
  EXPECT_EQ(record, 0);
  EXPECT_FALSE(db->filterActive);
  EXPECT_EQ(fx.prompter.messages.back(), "Locate: Search interrupted.");
  EXPECT_EQ(DatabaseFixture::order(*db).size(), 4u);
}

TEST_F(SearchTest, QuickSearchOnDescendingAndDateKeys) {
  setIndex(*db, 2);  // Smithson, Smith, Jones, Brown
  // Both Smith and Smithson start with Smi. In descending order Smithson comes first, so it is the
  // one found; ascending names would give Smith.
  EXPECT_EQ(quickSearch(*db, {"Smi"}), 3);
  EXPECT_EQ(db->foundRecord, 3);
  EXPECT_EQ(quickSearch(*db, {"j"}), 2);
  setIndex(*db, 3);  // Brown (no date), Jones 1989, Smith 1990, Smithson 1991
  EXPECT_EQ(quickSearch(*db, {"?\?-?\?-1990"}), 1);
  EXPECT_EQ(quickSearch(*db, {"?\?/?\?/91"}), 3);
  EXPECT_EQ(quickSearch(*db, {"?\?-?\?-1992"}), 0);
  EXPECT_EQ(fx.prompter.messages.back(), "Quick Search: No Record found.");
  // A refused date is asked again; Cancel abandons the search.
  fx.prompter.messages.clear();
  EXPECT_EQ(quickSearch(*db, {"13/45/90"}), 0);
  EXPECT_EQ(fx.prompter.asked.back().caption, "Invalid Date Entry");
  EXPECT_TRUE(fx.prompter.messages.empty());
  // Under a filter a failing record leads on to the next passing one.
  setIndex(*db, 1);
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Flag", Row::kEqual, "Y"}}));
  ASSERT_TRUE(setFilter(*db));
  // Brown is the first name under B but has no flag, nor does Jones after it, so the search ends
  // at Smith.
  EXPECT_EQ(quickSearch(*db, {"B"}), 1);
}

TEST_F(SearchTest, DeletedRecordsAreNoLongerMarked) {
  // Markers hold record numbers, and 0 means unset. Two of them point to the record about to be
  // deleted and both must be emptied, while the one on record 2 stays.
  db->markers[0] = 1;
  db->markers[7] = 1;
  db->markers[9] = 2;
  db->foundRecord = 1;
  ASSERT_TRUE(deleteRecord(*db, 1));
  EXPECT_EQ(db->markers[0], 0);
  EXPECT_EQ(db->markers[7], 0);
  EXPECT_EQ(db->markers[9], 2);
  EXPECT_EQ(db->foundRecord, 0);
}

// Owners linked to Pets, where Smith has two pets (Tom and Kit).
TEST(LinkedConditionsTest, ConditionsOnLinkedFieldsTryEverySlaveRecord) {
  SelectionFixture fx;
  fx.makeDesign("Pets",
                {makeField("Owner", FieldType::Character, "Genera", 10),
                 makeField("Pet", FieldType::Character, "Genera", 10)},
                {makeIndex("Byowner", {{1, 'A'}})});
  Database* pets = fx.open("Pets");
  ASSERT_NE(pets, nullptr);
  // The owners differ in letter case from the names in Owners, and SMITHSON begins with SMITH, so
  // the link has to ignore case without taking a longer name for a match.
  for (const auto& [owner, pet] : std::vector<std::pair<std::string, std::string>>{
           {"SMITHSON", "Rex"}, {"SMITH", "Tom"}, {"JONES", "Fido"}, {"smith", "Kit"}})
    fx.add(*pets, {owner, pet});
  closeDatabase(fx.ws, pets->databaseNumber);
  {
    auto design = constructDatabase(fx.ws, fx.folder(), "Owners", 0, 1);
    design->fields = {makeField("Name", FieldType::Character, "Genera", 10),
                      makeField("City", FieldType::Character, "Genera", 10)};
    design->indexes = {makeIndex("Owners", {{1, 'A'}})};
    // Ties Name in Owners to Owner in Pets, looked up through the first index of Pets, Byowner.
    LinkDef link;
    link.kind = LinkDef::kLinkedIsSlave;
    link.database = 1;
    link.slaveIndex = 1;
    link.slaveField = 1;
    link.masterField = 1;
    link.name = "Pets";
    design->links = {link};
    ASSERT_TRUE(writeDesign(*design));
  }
  Database* owners = fx.open("Owners");
  ASSERT_NE(owners, nullptr);
  const int o = owners->databaseNumber;
  // Pets was closed above, so the callback has to open it. The Owners pointer is fetched again
  // afterwards, as another Database has been opened meanwhile.
  resolveLinks(fx.ws, o, [&](const std::string& dir, const std::string& name) {
    return openDatabase(fx.ws, dir, name, 1).ok();
  });
  owners = fx.ws.database(o);
  for (const char* name : {"Smith", "Jones", "Brown", "Smithson"}) fx.add(*owners, {name, "Leeds"});

  struct Case {
    std::vector<RowInput> rows;
    std::vector<int32_t> expected;
  };
  // The last two cases join a row on Owners with one on Pets. Rex belongs to Smithson, so Smith
  // with Rex gives nothing. For names with an s and pets with an i, Smith passes through Kit and
  // Jones through Fido, while Smithson has only Rex.
  const std::vector<Case> cases = {
      {{{0, "pets~pet", Row::kEqual, "Kit"}}, {1}},  // Smith's second pet
      {{{0, "Pets~Pet", Row::kEqual, "Tom"}}, {1}},
      {{{0, "Pets~Pet", Row::kEqual, ""}}, {}},  // Brown has no pet: no slave record, so the row is false
      {{{0, "Pets~Pet", Row::kNotEqual, ""}}, {1, 2, 4}},
      {{{0, "Name", Row::kEqual, "Smith"}, {1, "Pets~Pet", Row::kEqual, "Rex"}}, {}},
      {{{0, "Name", Row::kContains, "s"}, {1, "Pets~Pet", Row::kContains, "I"}}, {1, 2}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(fx.setConditions(*owners, c.rows));
    EXPECT_TRUE(owners->conditionsSpanLinks);
    EXPECT_EQ(fx.passing(*owners), c.expected) << c.rows.back().field << " " << c.rows.back().value;
  }

  // The field chooser lists the special items of the layout kind, the offered fields, and for
  // labels and reports the linked Databases' fields.
  const int p = owners->links[0].database;
  std::bitset<121> offered;
  offered.set(1).set(2);
  std::vector<std::pair<int, std::string>> got;
  for (const FieldChoice& c : chooseFieldEntries(fx.ws, o, LayoutKind::Label, offered))
    got.emplace_back(c.code, c.text);
  // A field's code is its Database number times 256 plus its field number, so field 2 of Database
  // 1 is 258. The special items stay below 256 and cannot collide with these.
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{246, "<Calcultd>"},
                                                           {247, "{Date}"},
                                                           {248, "{Time}"},
                                                           {249, "{Page #}"},
                                                           {250, "{New Page}"},
                                                           {o * 256 + 1, "Name"},
                                                           {o * 256 + 2, "City"},
                                                           {p * 256 + 1, "Pets~Owner"},
                                                           {p * 256 + 2, "Pets~Pet"}}));
  EXPECT_EQ(chooseFieldEntries(fx.ws, o, LayoutKind::Report, offered).size(), 14u);
  offered.reset(1);
  // A table gets neither special items nor linked fields, so with Name withdrawn only City is
  // left.
  const std::vector<FieldChoice> table = chooseFieldEntries(fx.ws, o, LayoutKind::Table, offered);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].code, o * 256 + 2);
  EXPECT_EQ(chooseFieldEntries(fx.ws, o, LayoutKind::Form, offered).front().text, "<Calcultd>");
}

}  // namespace
}  // namespace qb::test
