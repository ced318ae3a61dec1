/*
 * Exercises the design operations on the indexes of an open Database: which buttons are offered,
 * and how an index is created, keyed, renamed and deleted. The fixture writes the designs to a
 * folder and opens Cards; the tests then compare the Database in memory, the design read back from
 * its file and the index files on disk, which have to agree. A created or re-keyed index needs a
 * reindex before its contents can be relied on. User answers come from the fixture's prompter,
 * which also records the messages shown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/database/DatabaseCheck.h"
#include "core/database/DatabaseFixture.h"
#include "core/database/IndexDesign.h"
#include "core/database/IndexKey.h"
#include "core/database/Reindex.h"
#include "support/FakeJobHost.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// "Cards": Name (C 30), City (C 30), Street (C 30), Note (long text), Born (Date); index Cards on
// Name. A second Database "Other" lives in the same folder.
struct IndexDesignTest : ::testing::Test {
  // Field numbers count from 1 in the order SetUp lists the fields, as key fields do; a vector of
  // values is read at the number less one.
  enum { Name = 1, City, Street, Note, Born };
  DatabaseFixture fx;
  Database* db = nullptr;

  void SetUp() override {
    // Other is written but not opened, so a refusal of its name has to come from the folder.
    ASSERT_TRUE(fx.makeDesign("Other", {makeField("Item", FieldType::Character, "Genera", 10)}));
    ASSERT_TRUE(fx.makeDesign(
        "Cards",
        {makeField("Name", FieldType::Character, "Genera", 30),
         makeField("City", FieldType::Character, "Genera", 30),
         makeField("Street", FieldType::Character, "Genera", 30),
         makeField("Note", FieldType::Extended, "E", 4), makeField("Born", FieldType::Date, "A", 10)},
        {makeIndex("Cards", {{Name, 'A'}})}));
    db = fx.open("Cards");
    ASSERT_NE(db, nullptr);
    // Records 1 to 3 go in out of alphabetical order, so an index order cannot be mistaken for the
    // record order. Each City value is 12 characters long before padding.
    for (const char* name : {"Cole", "Abel", "Beth"}) fx.add(*db, {name, std::string("City of ") + name});
  }

  bool exists(const std::string& file) const { return fs::exists(fx.folder() + file); }

  // The design as a fresh read of the file gives it.
  std::vector<IndexDef> storedIndexes() {
    // Reads into a separate Database object, so a change made in memory but not written shows up
    // as a difference.
    auto copy = constructDatabase(fx.ws, fx.folder(), "Cards", 0, 1);
    EXPECT_TRUE(readDesign(*copy));
    return copy->indexes;
  }

  // Nothing is closed here: the open Database is synced first and then checked. Each problem is
  // also reported with its text, which explains a caller's failed empty().
  std::vector<std::string> problemsAfterClose() {
    EXPECT_TRUE(syncDatabase(*db));
    const std::vector<std::string> found = checkDatabase(fx.ws, db->databaseNumber).problems;
    for (const std::string& p : found) ADD_FAILURE() << p;
    return found;
  }
};

TEST_F(IndexDesignTest, SelectionButtonsFollowAccessIndexCountAndLinks) {
  struct Case {
    bool design, manage;
    int indexes;
    bool linked;
    IndexSelectionButtons expected;
  };
  const Case cases[] = {
      {true, true, 1, false, {true, true, false}},    {true, true, 3, false, {true, true, true}},
      {false, true, 3, false, {false, true, true}},    // New only while designing
      {true, false, 3, false, {false, false, false}},  // below Design
      {true, true, 10, false, {false, true, true}},    // ten indexes: no New
      {true, true, 3, true, {true, false, false}},     // a link in use hides Rename and Delete
  };
  for (const Case& c : cases) {
    // Cutting back to one index first lets a case ask for fewer than the one before, as when ten
    // is followed by three.
    db->indexes.resize(1);
    while (db->indexCount() < c.indexes) db->indexes.push_back(makeIndex("X", {{City, 'A'}}));
    db->links.clear();
    if (c.linked) db->links.push_back(LinkDef{LinkDef::kLinkedIsSlave, 2, 1, 1, 1, "Other"});
    const IndexSelectionButtons b = indexSelectionButtons(*db, c.design, c.manage);
    EXPECT_EQ(b.newShown, c.expected.newShown) << c.indexes << c.design << c.manage << c.linked;
    EXPECT_EQ(b.renameDeleteShown, c.expected.renameDeleteShown) << c.indexes << c.linked;
    EXPECT_EQ(b.deleteEnabled, c.expected.deleteEnabled) << c.indexes << c.linked;
  }
  db->indexes.resize(1);
  db->links.clear();
}

TEST_F(IndexDesignTest, NewIndexNamesAreCheckedAgainstTheFolder) {
  std::ofstream(fx.folder() + "taken.ndx") << "x";
  struct Case {
    std::string typed;
    bool accepted;
  };
  // Another Database's name, an index file that exists, the first index's own name are refused;
  // the Database's own name is accepted while no index file has it.
  const Case cases[] = {{"OTHER", false}, {"taken", false}, {"", false},
                        {"a/b", false},   {"ByCity", true}, {"bycity", false}};
  // The cases build on each other: bycity is refused because ByCity, just before it, created
  // bycity.ndx.
  for (const Case& c : cases) {
    fx.prompter.messages.clear();
    const int n = createIndex(*db, c.typed);
    EXPECT_EQ(n != 0, c.accepted) << c.typed;
    const bool messaged = !fx.prompter.messages.empty();
    // An empty name is turned down without a message; the other refusals do show one.
    EXPECT_EQ(messaged, !c.accepted && !c.typed.empty()) << c.typed;
    if (messaged) {
      EXPECT_EQ(fx.prompter.messages[0], "Error: Unable to create this Index.");
    }
  }
  ASSERT_EQ(db->indexCount(), 2);
  // The typed ByCity is stored with a capital first letter and the rest in lower case, while its
  // file name is in lower case throughout.
  EXPECT_EQ(db->index(2).name, "Bycity");
  EXPECT_TRUE(exists("bycity.ndx"));
  const std::vector<IndexDef> stored = storedIndexes();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].name, "Bycity");
  ASSERT_EQ(stored[1].keyFieldCount, 1);
  EXPECT_EQ(stored[1].keyFields[0], Name);
  EXPECT_EQ(stored[1].keyOrders[0], 'A');
  // Name is 30 wide but a key part takes at most 26 bytes, and the record number adds 4, giving
  // 30. keyLengths counts from 0, so index 2 is at position 1.
  EXPECT_EQ(db->keyLengths[1], 4 + 26);
  // Made empty for the caller to build; once built it holds every record.
  EXPECT_EQ(db->indexFile(2).root(), 0);
  FakeJobHost host;
  // The two numbers are the first and last index to rebuild; without this the index would still be
  // empty beside three records.
  ASSERT_EQ(reindex(*db, 2, 2, host), JobResult::Completed);
  EXPECT_TRUE(problemsAfterClose().empty());
}

TEST_F(IndexDesignTest, ANewIndexMayTakeTheDatabasesOwnNameOnlyWhenItsFileIsFree) {
  // The first index is named after the Database, so its file is taken.
  EXPECT_EQ(createIndex(*db, "cards"), 0);
  // Renames index 1 in memory, in the design and on disk, so that the three still agree while
  // cards.ndx becomes free.
  db->index(1).name = "Byname";
  ASSERT_TRUE(writeDesign(*db));
  fs::rename(fx.folder() + "cards.ndx", fx.folder() + "byname.ndx");
  EXPECT_EQ(createIndex(*db, "Cards"), 2);
  EXPECT_EQ(db->index(2).name, "Cards");
}

// A long text field cannot be a key, so the default of keying on the first field leaves the index
// with no key fields, and its key is the record number alone.
TEST_F(IndexDesignTest, NewIndexOverAnExtendedFirstFieldHasNoKey) {
  ASSERT_TRUE(fx.makeDesign("Notes", {makeField("Text", FieldType::Extended, "E", 4),
                                      makeField("Title", FieldType::Character, "Genera", 20)}));
  Database* notes = fx.open("Notes");
  ASSERT_NE(notes, nullptr);
  ASSERT_EQ(notes->index(1).keyFieldCount, 0);
  const int n = createIndex(*notes, "second");
  ASSERT_EQ(n, 2);
  EXPECT_EQ(notes->index(n).keyFieldCount, 0);
  EXPECT_EQ(notes->keyLengths[1], 4);
}

TEST_F(IndexDesignTest, KeyRowsOfferFreeFieldsAndEditLikeAList) {
  db->indexes.push_back(makeIndex("Two", {{City, 'D'}, {Name, 'A'}}));
  IndexDesignModel model(*db, 2);
  EXPECT_EQ(model.row(1).field, City);
  EXPECT_EQ(model.row(1).order, KeyRow::kDescending);
  EXPECT_EQ(model.row(2).order, KeyRow::kAscending);
  EXPECT_EQ(model.fieldText(1), "City");
  EXPECT_EQ(IndexDesignModel::orderText(model.row(1).order), "Descending");
  // Neither the long text nor a field of another row; the row's own field is offered.
  EXPECT_EQ(model.fieldChoices(1), (std::vector<int>{City, Street, Born}));
  // Row 3 is empty and has no field of its own to add: City and Name belong to rows 1 and 2 and
  // Note is long text, which leaves Street and Born.
  EXPECT_EQ(model.fieldChoices(3), (std::vector<int>{Street, Born}));

  model.chooseField(3, Name);  // used by row 2: ignored
  EXPECT_EQ(model.row(3).field, 0);
  model.chooseOrder(3, KeyRow::kDescending);  // no field: ignored
  EXPECT_EQ(model.row(3).order, KeyRow::kUnset);
  model.chooseField(3, Street);
  EXPECT_EQ(model.row(3).order, KeyRow::kAscending);

  // The rows become empty, City, Name, Street; deleting row 2 then leaves empty, Name, Street.
  model.insertRow(1);
  EXPECT_EQ(model.row(1).field, 0);
  EXPECT_EQ(model.row(2).field, City);
  EXPECT_EQ(model.row(4).field, Street);
  model.deleteRow(2);
  EXPECT_EQ(model.row(2).field, Name);
  EXPECT_EQ(model.row(3).field, Street);
  EXPECT_EQ(model.row(10).field, 0);
  for (int i = 0; i < 7; ++i) model.insertRow(1);  // Name and Street down to rows 9 and 10
  EXPECT_EQ(model.row(10).field, Street);
  model.insertRow(1);  // the tenth row is lost
  EXPECT_EQ(model.row(10).field, Name);
  // Name is now in row 10 and the other rows are empty. The gaps around row 5 have to vanish in
  // keyFields, which packs the used rows in row order: Born first, then Name.
  model.chooseField(5, Born);
  model.chooseOrder(5, KeyRow::kDescending);
  const IndexDef keys = model.keyFields();
  ASSERT_EQ(keys.keyFieldCount, 2);
  EXPECT_EQ(keys.keyFields[0], Born);
  EXPECT_EQ(keys.keyOrders[0], 'D');
  EXPECT_EQ(keys.keyFields[1], Name);
  EXPECT_EQ(keys.keyOrders[1], 'A');
  model.clear();
  EXPECT_EQ(model.keyFields().keyFieldCount, 0);
}

TEST_F(IndexDesignTest, AppliedDesignIsWrittenAndTheRebuiltIndexHoldsTheNewKeys) {
  IndexDesignModel model(*db, 1);
  // Name has to leave row 1 before row 3 can take it, because a field used by another row is
  // ignored.
  model.chooseField(1, City);  // replaces Name in row 1
  model.chooseOrder(1, KeyRow::kDescending);
  model.chooseField(2, Street);
  model.chooseField(3, Name);
  ASSERT_TRUE(applyIndexDesign(*db, 1, model));
  EXPECT_EQ(db->keyLengths[0], 64);  // three keys of 26: cut to 64
  const std::vector<IndexDef> stored = storedIndexes();
  ASSERT_EQ(stored[0].keyFieldCount, 3);
  EXPECT_EQ(stored[0].name, "Cards");
  EXPECT_EQ(stored[0].keyFields[0], City);
  EXPECT_EQ(stored[0].keyOrders[0], 'D');
  EXPECT_EQ(stored[0].keyOrders[2], 'A');
  FakeJobHost host;
  ASSERT_EQ(reindex(*db, 1, 1, host), JobResult::Completed);
  setIndex(*db, 1);
  std::vector<std::string> cities;
  // order gives record numbers in the sequence of the current index, so setIndex has to come
  // first; loadRecord then fills currentValues.
  for (int32_t r : DatabaseFixture::order(*db)) {
    loadRecord(*db, r);
    cities.push_back(db->currentValues[City - 1].substr(0, 12));
  }
  EXPECT_EQ(cities, (std::vector<std::string>{"City of Cole", "City of Beth", "City of Abel"}));
  EXPECT_TRUE(problemsAfterClose().empty());
}

TEST_F(IndexDesignTest, RenameChecksTheNameAndRenamesFileAndDesign) {
  ASSERT_EQ(createIndex(*db, "bycity"), 2);
  FakeJobHost host;
  ASSERT_EQ(reindex(*db, 2, 2, host), JobResult::Completed);
  std::ofstream(fx.folder() + "used.ndx") << "x";
  struct Case {
    std::optional<std::string> typed;
    bool renamed;
    std::string message;
  };
  // Towns comes last because it changes the index; the cases before it must leave Bycity as it
  // was.
  const Case cases[] = {
      {std::nullopt, false, ""},                                // Cancel
      {"other", false, "Error: Unable to rename this Index."},  // another Database's name
      {"used", false, "Error: Unable to rename this Index."},   // its file exists
      {"cards", false, "Error: Unable to rename this Index."},  // the first index's file
      {"Towns", true, ""},
  };
  for (const Case& c : cases) {
    fx.prompter.messages.clear();
    fx.prompter.answers = {c.typed};
    EXPECT_EQ(renameIndex(*db, 2), c.renamed) << c.typed.value_or("<cancel>");
    EXPECT_EQ(fx.prompter.messages.empty() ? "" : fx.prompter.messages[0], c.message);
  }
  ASSERT_FALSE(fx.prompter.asked.empty());
  // asked is not cleared between cases, so entry 0 is the prompt of the first case, when the index
  // was still called Bycity.
  EXPECT_EQ(fx.prompter.asked[0].caption, "Rename Index: Bycity");
  EXPECT_EQ(fx.prompter.asked[0].prompt, "New Index name:");
  EXPECT_EQ(fx.prompter.asked[0].text, "bycity");
  EXPECT_EQ(fx.prompter.asked[0].limit, 8);
  EXPECT_EQ(db->index(2).name, "Towns");
  EXPECT_EQ(storedIndexes()[1].name, "Towns");
  EXPECT_TRUE(exists("towns.ndx"));
  EXPECT_FALSE(exists("bycity.ndx"));
  // The renamed file is the open index: records still reach it.
  fx.add(*db, {"Dora", "Deal"});
  EXPECT_TRUE(problemsAfterClose().empty());
}

TEST_F(IndexDesignTest, DeleteRemovesTheIndexAndMovesTheCurrentOne) {
  ASSERT_EQ(createIndex(*db, "bycity"), 2);
  ASSERT_EQ(createIndex(*db, "bystreet"), 3);
  FakeJobHost host;
  ASSERT_EQ(reindex(*db, 1, 3, host), JobResult::Completed);
  db->currentIndex = 3;

  fx.prompter.answer = false;
  EXPECT_FALSE(deleteIndex(*db, 2));
  EXPECT_EQ(db->indexCount(), 3);
  ASSERT_EQ(fx.prompter.questions.size(), 1u);
  EXPECT_EQ(fx.prompter.questions[0], "Bycity");

  fx.prompter.answer = true;
  // Bystreet moves from number 3 to 2, so the later call with the same number 2 deletes Bystreet.
  EXPECT_TRUE(deleteIndex(*db, 2));
  EXPECT_EQ(db->indexCount(), 2);
  EXPECT_EQ(db->index(2).name, "Bystreet");
  EXPECT_EQ(db->currentIndex, 2);  // below the current one: it moves up with it
  EXPECT_FALSE(exists("bycity.ndx"));
  EXPECT_EQ(storedIndexes().size(), 2u);
  EXPECT_TRUE(deleteIndex(*db, 2));  // the current one: index 1 becomes current
  EXPECT_EQ(db->currentIndex, 1);
  EXPECT_FALSE(deleteIndex(*db, 1));  // the last index stays
  EXPECT_EQ(db->indexCount(), 1);
  fx.add(*db, {"Dora"});
  EXPECT_TRUE(problemsAfterClose().empty());
}

}  // namespace
}  // namespace qb::test
