/*
 * Tests the rules behind the transfer dialog without any window: which types, formats and
 * conditions are offered, which file a job may use, and the texts shown for it. A
 * TransferDialogModel is built from a TransferChoices and the state of the Database, and clicks on
 * the model change the choices, which outlive it and feed the next one. Only the file check needs
 * real files, so it alone uses the Database fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/database/DatabaseFixture.h"
#include "core/platform/FileSystem.h"
#include "core/transfer/TransferDialogModel.h"

namespace qb::test {
namespace {

using T = TransferType;
using F = TransferFormat;

// The first flag is needed for any output from the Database, the second rules out Move and
// conditions because there is at most one record, and the third is an active filter. An empty
// Database therefore has the second flag set as well.
constexpr TransferDatabaseState kMany{true, false, false};
constexpr TransferDatabaseState kOne{true, true, false};
constexpr TransferDatabaseState kEmpty{false, true, false};
constexpr TransferDatabaseState kFiltered{true, false, true};

TEST(TransferDialogModel, RefreshRulesForEachType) {
  struct Case {
    T type;
    TransferDatabaseState db;
    F format;
    bool useConditions, conditionsEnabled, groupEnabled, mergeEnabled;
  };
  // lastFormat is MS Word Merge and lastConditions on throughout.
  const Case cases[] = {
      {T::Import, kMany, F::FixedLength, false, false, true, false},  // merge shown as Fixed Length
      {T::AddIn, kMany, F::None, false, false, false, false},
      {T::Export, kMany, F::WordMerge, true, true, true, true},
      {T::CopyOut, kMany, F::None, true, true, false, false},
      {T::Move, kMany, F::None, true, false, false, false},
      {T::Export, kFiltered, F::WordMerge, false, false, true, true},  // a filter stands for conditions
      {T::Move, kFiltered, F::None, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Gives each row its own number, as Export and Move occur twice: the last digit is 1 for the
    // row with a filter.
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + (c.db.filterActive ? 1 : 0));
    TransferChoices choices;
    choices.lastFormat = F::WordMerge;
    choices.type = c.type;
    // The type has to be set before this line, because the model takes its starting state from the
    // choices when it is built.
    TransferDialogModel model(choices, c.db);
    EXPECT_EQ(model.type(), c.type);
    EXPECT_EQ(model.format(), c.format);
    EXPECT_EQ(model.useConditions(), c.useConditions);
    // Whether conditions are used and whether the box can be changed are separate answers: for
    // Move without a filter they are used while the box is disabled.
    EXPECT_EQ(model.conditionsEnabled(), c.conditionsEnabled);
    EXPECT_EQ(model.formatGroupEnabled(), c.groupEnabled);
    // DBase stands for the ordinary formats, which follow the whole group. The merge formats have
    // a rule of their own: for Import the group is enabled and they are not.
    EXPECT_EQ(model.formatEnabled(F::DBase), c.groupEnabled);
    EXPECT_EQ(model.formatEnabled(F::WordPerfectMerge), c.mergeEnabled);
  }
}

TEST(TransferDialogModel, SmallDatabasesDisableMoveConditionsAndOutput) {
  TransferChoices choices;
  choices.type = T::Move;
  TransferDialogModel one(choices, kOne);
  // The remembered Move is not available: the dialog starts on Import.
  EXPECT_EQ(one.type(), T::Import);
  EXPECT_FALSE(one.typeEnabled(T::Move));
  EXPECT_TRUE(one.typeEnabled(T::Export));
  EXPECT_TRUE(one.typeEnabled(T::CopyOut));
  one.clickType(T::Export);
  EXPECT_EQ(one.type(), T::Export);
  // One record leaves nothing to select from, so conditions are off for Export here, although the
  // same type offers them with more records.
  EXPECT_FALSE(one.conditionsEnabled());
  one.clickType(T::Move);  // disabled: nothing happens
  EXPECT_EQ(one.type(), T::Export);

  // The choices are shared with the model above. Whether they now hold Move or the clicked Export,
  // neither is available in an empty Database, so Import is the start in both cases.
  TransferDialogModel empty(choices, kEmpty);
  EXPECT_EQ(empty.type(), T::Import);
  EXPECT_FALSE(empty.typeEnabled(T::Export));
  EXPECT_FALSE(empty.typeEnabled(T::CopyOut));
  EXPECT_FALSE(empty.typeEnabled(T::Move));
  // Add in brings records in, so an empty Database does not rule it out.
  EXPECT_TRUE(empty.typeEnabled(T::AddIn));
}

TEST(TransferDialogModel, ClicksAreRememberedAcrossOpenings) {
  TransferChoices choices;
  {
    TransferDialogModel model(choices, kMany);
    EXPECT_EQ(model.type(), T::Import);
    EXPECT_EQ(model.format(), F::FixedLength);
    model.clickFormat(F::WordMerge);  // not offered for Import
    EXPECT_EQ(model.format(), F::FixedLength);
    model.clickType(T::Export);
    EXPECT_TRUE(model.useConditions());  // lastConditions starts on
    model.clickFormat(F::WordPerfectMerge);
    model.clickConditions();
    EXPECT_FALSE(model.useConditions());
    model.clickType(T::CopyOut);
    // Types that work on whole Databases have no format, but the clicked one is kept in the
    // choices for later.
    EXPECT_EQ(model.format(), F::None);
    EXPECT_FALSE(model.useConditions());
    model.clickType(T::Import);
    EXPECT_EQ(model.format(), F::FixedLength);  // WordPerfect Merge cannot be imported
  }
  // The model last showed Fixed Length for Import, yet the clicked format is still remembered: a
  // format shown as a substitute does not overwrite the choice.
  EXPECT_EQ(choices.lastFormat, F::WordPerfectMerge);
  EXPECT_FALSE(choices.lastConditions);
  choices.type = T::Export;
  TransferDialogModel again(choices, kMany);
  EXPECT_EQ(again.format(), F::WordPerfectMerge);
  EXPECT_FALSE(again.useConditions());
  again.clickConditions();
  EXPECT_TRUE(again.useConditions());
  again.clickType(T::AddIn);
  EXPECT_FALSE(again.useConditions());
  again.clickConditions();  // disabled for Add in
  EXPECT_FALSE(again.useConditions());
  // The remembered setting went off with the first click and on again with the click under Export.
  // Add in shows conditions as unused without changing it, and the disabled click did not flip it
  // either.
  EXPECT_TRUE(choices.lastConditions);
}

struct TransferFileCheckTest : ::testing::Test, DatabaseFixture {};

TEST_F(TransferFileCheckTest, ChecksInOrderWithTheirMessages) {
  ASSERT_TRUE(makeDesign("Cards", {makeField("Name", FieldType::Character, "Genera", 10)}));
  Database* db = open("Cards");
  ASSERT_NE(db, nullptr);
  const std::string f = folder();
  std::filesystem::create_directory(f + "v1.2");
  // The content is a single byte, so other.dsn is no real design. It is accepted below all the
  // same, since the check goes by name and existence.
  for (const char* name : {"present.txt", "old.ndx", "other.dsn"}) writeAllBytes(f + name, {'x'});
  struct Case {
    T type;
    std::string path;
    const char* message;
    bool create;
  };
  // Some rows break two rules at once and so fix the order. Exporting to cards.dsn reports the
  // same file, not the reserved extension; importing missing.dta reports the missing source first;
  // old.ndx exists, so its extension is what gets refused.
  const Case cases[] = {
      {T::CopyOut, f + "CARDS.DSN", kSameFileMessage, false},
      {T::Export, f + "cards.dsn", kSameFileMessage, false},
      {T::Import, f + "missing.txt", kNonExistentSourceMessage, false},
      {T::AddIn, f + "missing.dsn", kNonExistentSourceMessage, false},
      {T::Import, f + "missing.dta", kNonExistentSourceMessage, false},
      {T::CopyOut, f + "archive.dsn", nullptr, true},
      {T::Move, f + "archive.dsn", nullptr, true},
      {T::CopyOut, f + "other.dsn", nullptr, false},
      {T::AddIn, f + "other.dsn", nullptr, false},
      {T::Export, f + "new.txt", nullptr, false},
      {T::Export, f + "new.DSN", kReservedExtensionMessage, false},
      {T::Export, f + "new.Ext", kReservedExtensionMessage, false},
      {T::Import, f + "old.ndx", kReservedExtensionMessage, false},
      {T::Import, f + "present.txt", nullptr, false},
      {T::Export, f + "v1.2/out", nullptr, false},  // a "." in the folder is no extension
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const TransferFileCheck check = checkTransferFile(*db, c.type, c.path, realFileSystem());
    // A null message means that the file is accepted. Both sides turn null into an empty string so
    // that one comparison serves accepted and refused files.
    EXPECT_STREQ(check.message ? check.message : "", c.message ? c.message : "");
    // True only where Copy out or Move names a design that does not exist yet and so has to be
    // created before the job.
    EXPECT_EQ(check.createTarget, c.create);
  }
}

TEST(TransferDialogModel, TitlesAndFileChoices) {
  EXPECT_EQ(transferJobTitle(T::Import, "Cards"), "Importing to Database:  Cards");
  EXPECT_EQ(transferJobTitle(T::AddIn, "Cards"), "Adding to Database:  Cards");
  EXPECT_EQ(transferJobTitle(T::Export, "Cards"), "Exporting from Database:  Cards");
  EXPECT_EQ(transferJobTitle(T::CopyOut, "Cards"), "Copying from Database:  Cards");
  EXPECT_EQ(transferJobTitle(T::Move, "Cards"), "Moving from Database:  Cards");
  struct Case {
    T type;
    F format;
    const char *title, *filter, *extension;
  };
  // The type decides between source and target, and the format matters just for Import and Export.
  // Comma-delimited and merge files share the *.TXT filter and get no default extension, so a name
  // typed without one stays as it is.
  const Case cases[] = {{T::Import, F::CommaDelimited, "Source File", "*.TXT", ""},
                        {T::Import, F::DBase, "Source File", "*.DBF", "DBF"},
                        {T::AddIn, F::None, "Source File", "*.DSN", "DSN"},
                        {T::Export, F::WordMerge, "Target File", "*.TXT", ""},
                        {T::Move, F::None, "Target File", "*.DSN", "DSN"}};
  for (const Case& c : cases) {
    const TransferFileChoice choice = transferFileChoice(c.type, c.format);
    EXPECT_EQ(choice.title, c.title);
    EXPECT_EQ(choice.filter, c.filter);
    EXPECT_EQ(choice.defaultExtension, c.extension);
  }
}

}  // namespace
}  // namespace qb::test
