#include <gtest/gtest.h>

#include <filesystem>

#include "core/database/DatabaseFixture.h"
#include "core/database/LinkDesign.h"
#include "core/database/Links.h"

namespace qb::test {
namespace {

// Owners (Name, Pet, Tag Fixed 2 width 8, Tag3 Fixed 3, Tag9 Fixed 2 width 9, Born Date A) and
// Pets (Pet, Tag Fixed 2 width 8, Seen Date C) open in one folder, with Pets indexed on each field
// and once without a key; Far is open from another folder.
struct LinkDesignTest : ::testing::Test {
  enum { Name = 1, Pet, Tag, Tag3, Tag9, Born };
  enum { ByPet = 1, ByTag, BySeen, NoKey };
  DatabaseFixture fx;
  Database* owners = nullptr;
  Database* pets = nullptr;

  void SetUp() override {
    ASSERT_TRUE(fx.makeDesign(
        "Pets",
        {makeField("Pet", FieldType::Character, "Genera", 10),
         makeField("Tag", FieldType::Numeric, "Fix. 2", 8), makeField("Seen", FieldType::Date, "C", 10)},
        {makeIndex("Bypet", {{1, 'A'}}), makeIndex("Bytag", {{2, 'A'}}), makeIndex("Byseen", {{3, 'A'}}),
         makeIndex("Nokey", {})}));
    ASSERT_TRUE(fx.makeDesign("Owners", {makeField("Name", FieldType::Character, "Genera", 10),
                                         makeField("Pet", FieldType::Character, "Genera", 10),
                                         makeField("Tag", FieldType::Numeric, "Fix. 2", 8),
                                         makeField("Tag3", FieldType::Numeric, "Fix. 3", 8),
                                         makeField("Tag9", FieldType::Numeric, "Fix. 2", 9),
                                         makeField("Born", FieldType::Date, "A", 10)}));
    pets = fx.open("Pets");
    ASSERT_NE(pets, nullptr);
    fx.add(*pets, {"Rex", "    1.00"});
    fx.add(*pets, {"Tom", "    2.00"});
    std::filesystem::create_directory(fx.folder() + "far");
    {
      auto far = constructDatabase(fx.ws, fx.folder() + "far/", "Far", 0, 1);
      far->fields = {makeField("Pet", FieldType::Character, "Genera", 10)};
      ASSERT_TRUE(writeDesign(*far));
    }
    ASSERT_TRUE(openDatabase(fx.ws, fx.folder() + "far/", "Far", 1).ok());
    owners = fx.open("Owners");
    ASSERT_NE(owners, nullptr);
    fx.ws.activeDatabase = owners->databaseNumber;
  }

  static std::vector<std::string> texts(const std::vector<LinkChoice>& choices) {
    std::vector<std::string> all;
    for (const LinkChoice& c : choices) all.push_back(c.text);
    return all;
  }

  // The links dialog's OK with one link: Pets is Owners' slave through its index on Pet, looked
  // up by Owners' Pet; then the application to every open Database.
  bool linkPetsToOwners() {
    LinksModel model(fx.ws, owners->databaseNumber);
    model.chooseKind(1, LinkDef::kLinkedIsSlave);
    model.chooseDatabase(1, pets->databaseNumber);
    model.chooseSlaveIndex(1, ByPet);
    model.chooseMasterField(1, Pet);
    model.accept();
    return applyLinkDesign(fx.ws, owners->databaseNumber);
  }

  std::vector<LinkDef> storedLinks(const std::string& name) {
    auto copy = constructDatabase(fx.ws, fx.folder(), name, 0, 1);
    EXPECT_TRUE(readDesign(*copy));
    return copy->links;
  }
};

TEST_F(LinkDesignTest, OnlyOpenDatabasesOfTheSameFolderAreCandidates) {
  LinksModel model(fx.ws, owners->databaseNumber);
  EXPECT_EQ(model.candidates(), std::vector<int>{pets->databaseNumber});
  EXPECT_EQ(texts(model.databaseChoices()), std::vector<std::string>{"Pets"});
  EXPECT_TRUE(model.checkCandidates());
  EXPECT_TRUE(fx.prompter.messages.empty());

  closeDatabase(fx.ws, pets->databaseNumber);
  LinksModel alone(fx.ws, owners->databaseNumber);
  EXPECT_FALSE(alone.checkCandidates());
  EXPECT_EQ(fx.prompter.messages,
            std::vector<std::string>{"Error: Unable to link Databases in different Directories."});
}

TEST_F(LinkDesignTest, ASecondLinkOfOneKindToOneDatabaseIsRefused) {
  const int p = pets->databaseNumber;
  LinksModel model(fx.ws, owners->databaseNumber);
  model.chooseKind(1, LinkDef::kLinkedIsSlave);
  model.chooseDatabase(1, p);
  model.chooseKind(2, LinkDef::kLinkedIsSlave);
  model.chooseDatabase(2, p);  // the Database is cleared, the kind stays
  EXPECT_EQ(model.row(2).database, 0);
  EXPECT_EQ(model.row(2).kind, LinkDef::kLinkedIsSlave);
  model.chooseDatabase(3, p);
  model.chooseKind(3, LinkDef::kLinkedIsSlave);  // kind and Database are cleared
  EXPECT_EQ(model.row(3).database, 0);
  EXPECT_EQ(model.row(3).kind, LinkDef::kUnused);
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>(2, "Error: Such a Link already exists."));
  model.chooseKind(2, LinkDef::kLinkedIsMaster);  // the other kind may name the same Database
  model.chooseDatabase(2, p);
  EXPECT_EQ(model.row(2).database, p);
  EXPECT_EQ(fx.prompter.messages.size(), 2u);
  model.chooseDatabase(2, 99);  // not a candidate: ignored
  EXPECT_EQ(model.row(2).database, p);
}

TEST_F(LinkDesignTest, MasterFieldsMustMatchTheSlaveFieldsTypeFormatAndWidth) {
  LinksModel model(fx.ws, owners->databaseNumber);
  model.chooseKind(1, LinkDef::kLinkedIsSlave);
  model.chooseDatabase(1, pets->databaseNumber);
  EXPECT_EQ(texts(model.slaveIndexChoices(1)),
            (std::vector<std::string>{"Bypet~Pet", "Bytag~Tag", "Byseen~Seen", "Nokey~"}));
  struct Case {
    int index;
    std::vector<std::string> masterFields;
  };
  // Numeric: same format text and width only; Date: any Date field whatever its format.
  const Case cases[] = {{ByPet, {"Name", "Pet"}}, {ByTag, {"Tag"}}, {BySeen, {"Born"}}};
  for (const Case& c : cases) {
    model.chooseSlaveIndex(1, c.index);
    EXPECT_EQ(model.row(1).slaveIndex, c.index);
    EXPECT_EQ(model.row(1).slaveField, c.index);  // each index is keyed on the field of its number
    EXPECT_EQ(texts(model.masterFieldChoices(1)), c.masterFields) << c.index;
  }
  model.chooseMasterField(1, Name);  // not a Date field: ignored
  EXPECT_EQ(model.row(1).masterField, 0);
  model.chooseMasterField(1, Born);
  EXPECT_EQ(model.row(1).masterField, Born);
  EXPECT_TRUE(fx.prompter.messages.empty());

  model.chooseSlaveIndex(1, NoKey);
  EXPECT_EQ(fx.prompter.messages, std::vector<std::string>{"Error: No linkable Fields in Master Database."});
  EXPECT_EQ(model.row(1).slaveIndex, 0);
  EXPECT_EQ(model.row(1).slaveField, 0);
  EXPECT_EQ(model.row(1).masterField, 0);

  // Kind Master: the slave side is this Database, the master fields are the other's.
  model.chooseKind(2, LinkDef::kLinkedIsMaster);
  model.chooseDatabase(2, pets->databaseNumber);
  EXPECT_EQ(texts(model.slaveIndexChoices(2)), std::vector<std::string>{"Owners~Name"});
  model.chooseSlaveIndex(2, 1);
  EXPECT_EQ(texts(model.masterFieldChoices(2)), std::vector<std::string>{"Pet"});
}

TEST_F(LinkDesignTest, RowsShowTheirPartsAndEditLikeAList) {
  LinksModel model(fx.ws, owners->databaseNumber);
  model.chooseKind(1, LinkDef::kLinkedIsSlave);
  model.chooseDatabase(1, pets->databaseNumber);
  model.chooseSlaveIndex(1, ByPet);
  model.chooseMasterField(1, Pet);
  const LinkRowText text = model.rowText(1);
  EXPECT_EQ(text.kind, "Slave:");
  EXPECT_EQ(text.database, "Pets");
  EXPECT_EQ(text.slaveIndex, "Bypet~Pet");
  EXPECT_EQ(text.masterField, "Pet");
  model.chooseKind(2, LinkDef::kLinkedIsMaster);  // incomplete: dropped by accept
  model.insertRow(1);
  EXPECT_EQ(model.row(1).kind, LinkDef::kUnused);
  EXPECT_EQ(model.rowText(2).kind, "Slave:");
  EXPECT_EQ(model.rowText(3).kind, "Master:");
  model.deleteRow(1);
  EXPECT_EQ(model.rowText(1).masterField, "Pet");
  for (int i = 0; i < 11; ++i) model.insertRow(1);  // the twelfth row is lost
  EXPECT_EQ(model.row(12).masterField, Pet);
  model.insertRow(1);
  EXPECT_EQ(model.row(12).kind, LinkDef::kUnused);
  model.clear();
  model.chooseKind(5, LinkDef::kLinkedIsSlave);
  model.chooseDatabase(5, pets->databaseNumber);
  model.chooseSlaveIndex(5, ByTag);
  model.chooseMasterField(5, Tag);
  model.chooseKind(6, LinkDef::kLinkedIsMaster);
  model.accept();
  ASSERT_EQ(owners->links.size(), 1u);
  EXPECT_EQ(owners->links[0].masterField, Tag);
  EXPECT_EQ(owners->links[0].name, "Pets");
}

TEST_F(LinkDesignTest, AppliedLinksAreMirroredWrittenAndFollowed) {
  const int o = owners->databaseNumber, p = pets->databaseNumber;
  // An old link of Pets to Owners goes; Pets' link to a Database not open stays.
  pets->links = {LinkDef{LinkDef::kLinkedIsSlave, static_cast<uint8_t>(o), 1, 1, 2, "Owners"},
                 LinkDef{LinkDef::kLinkedIsSlave, 19, 1, 1, 1, "Gone"}};
  ASSERT_TRUE(linkPetsToOwners());

  const std::vector<LinkDef> mirrored = storedLinks("Pets");
  ASSERT_EQ(mirrored.size(), 2u);
  EXPECT_EQ(mirrored[0].name, "Gone");
  EXPECT_EQ(mirrored[1].kind, LinkDef::kLinkedIsMaster);
  EXPECT_EQ(mirrored[1].name, "Owners");
  EXPECT_EQ(mirrored[1].database, o);
  EXPECT_EQ(mirrored[1].slaveIndex, ByPet);
  EXPECT_EQ(mirrored[1].slaveField, 1);
  EXPECT_EQ(mirrored[1].masterField, Pet);
  const std::vector<LinkDef> own = storedLinks("Owners");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].kind, LinkDef::kLinkedIsSlave);
  EXPECT_EQ(own[0].name, "Pets");

  // The link works at once.
  owners->currentRecord = fx.add(*owners, {"Ann", "TOM"});
  loadRecord(*owners, owners->currentRecord);
  followLinks(fx.ws, o, false);
  EXPECT_EQ(linkedRecord(fx.ws, p), 2);
  EXPECT_EQ(pets->currentValues[0], "Tom       ");
}

TEST_F(LinkDesignTest, ALinkTheOtherDatabaseHasNoRoomForIsDropped) {
  pets->links.assign(kMaxLinks, LinkDef{LinkDef::kLinkedIsSlave, 19, 1, 1, 1, "Gone"});
  ASSERT_TRUE(linkPetsToOwners());
  EXPECT_TRUE(owners->links.empty());
  EXPECT_TRUE(storedLinks("Owners").empty());
  EXPECT_EQ(pets->links.size(), static_cast<size_t>(kMaxLinks));
}

}  // namespace
}  // namespace qb::test
