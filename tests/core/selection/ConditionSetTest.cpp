#include <gtest/gtest.h>

#include <functional>

#include "core/selection/ConditionLayout.h"
#include "core/selection/SelectionFixture.h"
#include "support/TempDir.h"

namespace qb::test {
namespace {

using Row = ConditionRow;

// --- The .cnd bytes, checked against a layout written out here independently. ---

TEST(ConditionLayoutTest, RowBytesFollowTheFileLayout) {
  ConditionSet set;
  Row& r = set[1];  // row 2: bytes 153..305
  r.link = Row::kOr;
  r.databaseNumber = 3;
  r.fieldNumber = 7;
  r.operatorNumber = Row::kContains;
  r.rowKind = Row::kCondition;
  r.functionNumber = 3;
  r.valueText = "@Adddays({Born},30)";
  r.databaseName = "PEOPLE";
  r.argumentDatabases = {3, 0, 0};
  r.argumentFields = {5, 0, 0};
  r.argumentTexts = {"{Born}", "30", ""};

  std::vector<unsigned char> expected(2448, 0);
  const size_t base = 153;
  const auto text = [&](size_t at, const std::string& s) {
    expected[base + at] = static_cast<unsigned char>(s.size());
    for (size_t i = 0; i < s.size(); ++i) expected[base + at + 1 + i] = static_cast<unsigned char>(s[i]);
  };
  expected[base + 0] = 2;
  expected[base + 1] = 3;
  expected[base + 2] = 7;
  expected[base + 3] = 7;
  expected[base + 4] = 1;
  expected[base + 5] = 3;
  text(6, "@Adddays({Born},30)");
  text(57, "PEOPLE");
  expected[base + 66] = 3;
  expected[base + 69] = 5;
  text(72, "{Born}");
  text(72 + 27, "30");

  const ConditionBytes bytes = encodeConditionSet(set);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(decodeConditionSet(bytes), set);

  // Through a file and back; a file of any other size is not a condition file.
  TempDir dir;
  ASSERT_TRUE(writeConditionFile(dir.file("a.cnd"), set));
  EXPECT_EQ(readAllBytes(dir.file("a.cnd")), expected);
  ConditionSet back;
  ASSERT_TRUE(readConditionFile(dir.file("a.cnd"), back));
  EXPECT_EQ(back, set);
  expected.push_back(0);
  writeAllBytes(dir.file("b.cnd"), expected);
  EXPECT_FALSE(readConditionFile(dir.file("b.cnd"), back));
  EXPECT_FALSE(readConditionFile(dir.file("none.cnd"), back));
}

// --- Joining rows: a model test over every combination of four row outcomes. ---

class JoiningTest : public ::testing::Test {
 protected:
  SelectionFixture fx;
  Database* db = nullptr;
  void SetUp() override {
    fx.makeDesign(
        "Bits",
        {makeField("A", FieldType::Character, "Genera", 4), makeField("B", FieldType::Character, "Genera", 4),
         makeField("C", FieldType::Character, "Genera", 4),
         makeField("D", FieldType::Character, "Genera", 4)},
        {makeIndex("Bits", {{1, 'A'}})});
    db = fx.open("Bits");
    ASSERT_NE(db, nullptr);
    for (int bits = 0; bits < 16; ++bits) {
      std::vector<std::string> values;
      for (int i = 0; i < 4; ++i) values.push_back((bits >> i) & 1 ? "T" : "F");
      fx.add(*db, values);  // record bits + 1
    }
  }
  // Checks the set on all 16 records against `model` of the four field truths.
  void expectModel(const std::vector<RowInput>& rows,
                   const std::function<bool(bool, bool, bool, bool)>& model) {
    ASSERT_TRUE(fx.setConditions(*db, rows));
    for (int bits = 0; bits < 16; ++bits) {
      const bool a = bits & 1, b = bits & 2, c = bits & 4, d = bits & 8;
      EXPECT_EQ(recordPasses(fx.ws, db->databaseNumber, bits + 1), model(a, b, c, d)) << "bits " << bits;
    }
  }
};

TEST_F(JoiningTest, AndBindsTighterThanOrAndSeparatorsJoinGroups) {
  const uint8_t eq = Row::kEqual;
  expectModel({}, [](bool, bool, bool, bool) { return true; });
  expectModel({{0, "A", eq, "T"}, {1, "B", eq, "T"}, {2, "C", eq, "T"}, {1, "D", eq, "T"}},
              [](bool a, bool b, bool c, bool d) { return (a && b) || (c && d); });
  expectModel({{0, "A", eq, "T"}, {2, "B", eq, "T"}, {1, "C", eq, "T"}},
              [](bool a, bool b, bool c, bool) { return a || (b && c); });
  expectModel({{0, "A", eq, "T"}, {2, "B", eq, "T"}, {1, "", 0, ""}, {0, "C", eq, "T"}, {2, "D", eq, "T"}},
              [](bool a, bool b, bool c, bool d) { return (a || b) && (c || d); });
  // An "or" on a row without a field moves to the next row.
  expectModel({{0, "A", eq, "T"}, {2, "", 0, ""}, {0, "B", eq, "T"}},
              [](bool a, bool b, bool, bool) { return a || b; });
  EXPECT_EQ(db->conditions[1].rowKind, Row::kEmpty);
  EXPECT_EQ(db->conditions[2].link, Row::kOr);
}

// --- Comparisons. ---

class ComparisonTest : public ::testing::Test {
 protected:
  SelectionFixture fx;
  Database* db = nullptr;
  void open(int dateStyle) {
    fx.makePeople();
    db = fx.openPeople(dateStyle);
    ASSERT_NE(db, nullptr);
    fx.add(*db, {"Smith", "   12.50", "07-04-1990", "Y"});     // 1
    fx.add(*db, {"Jones", "", "12-31-1989", ""});              // 2
    fx.add(*db, {"Smithson", "  100.00", "01-01-1991", "Y"});  // 3
    fx.add(*db, {"Brown", "    9.00", "", ""});                // 4
  }
};

TEST_F(ComparisonTest, TextNumberEmptyAndDateRows) {
  open(1);
  struct Case {
    RowInput row;
    std::vector<int32_t> expected;
  };
  const std::vector<Case> cases = {
      {{0, "name", Row::kEqual, "SMITH"}, {1}},  // letter case and trailing blanks ignored
      {{0, "Name", Row::kContains, "mit"}, {1, 3}},
      {{0, "Name", Row::kNotContains, "mit"}, {2, 4}},
      {{0, "Name", Row::kLess, "Jones"}, {4}},
      {{0, "Amount", Row::kGreater, ""}, {1, 3, 4}},  // ">" with an empty value: not blank
      {{0, "Amount", Row::kEqual, ""}, {2}},
      {{0, "Amount", Row::kNotEqual, ""}, {1, 3, 4}},
      {{0, "Amount", Row::kGreaterOrEqual, "12.5"}, {1, 3}},  // numbers, not texts
      {{0, "Amount", Row::kLess, "10"}, {2, 4}},              // a blank Amount reads as 0
      {{0, "Born", Row::kLess, "7/4/90"}, {2, 4}},            // day numbers; an empty date is 0
      {{0, "Born", Row::kContains, "1990"}, {1}},
      {{0, "Flag", Row::kEqual, "{Flag}"}, {1, 2, 3, 4}},
      {{0, "Name", Row::kEqual, "@Join(SMI,TH)"}, {1}},
      {{0, "Born", Row::kGreater, "@Adddays(12/31/89,1)"}, {1, 3}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(fx.setConditions(*db, {c.row})) << c.row.field << " " << c.row.value;
    EXPECT_EQ(fx.passing(*db), c.expected) << c.row.field << " " << int(c.row.op) << " " << c.row.value;
  }
  // The date literal was stored month first.
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Born", Row::kLess, "7/4/90"}}));
  EXPECT_EQ(db->conditions[0].valueText, "07-04-1990");
  EXPECT_EQ(fx.prompter.calls(), 0u);
}

TEST_F(ComparisonTest, InternationalDatesAreTypedAndSearchedDayFirst) {
  open(0);
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Born", Row::kContains, "04.07"}}));
  EXPECT_EQ(fx.passing(*db), std::vector<int32_t>{1});
  ASSERT_TRUE(fx.setConditions(*db, {{0, "Born", Row::kEqual, "4.7.1990"}}));
  EXPECT_EQ(db->conditions[0].valueText, "07-04-1990");
  EXPECT_EQ(fx.passing(*db), std::vector<int32_t>{1});
  // The dialog shows it day first again.
  ConditionEditor editor(fx.ws, db->databaseNumber);
  EXPECT_EQ(editor.row(1).valueText, "04.07.1990");
}

// --- Values that need asking again. ---

TEST_F(ComparisonTest, RefusedValuesAreAskedAgainAndCancelEmptiesThem) {
  open(1);
  struct Case {
    RowInput row;
    std::string caption;
    std::optional<std::string> answer;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {{0, "Name", Row::kEqual, "@Lcase(X)"}, "Invalid Function", std::nullopt, ""},
      {{0, "Amount", Row::kEqual, "@Add(1)"},
       "Wrong Number of Parameters",
       std::string("@Add(1,2)"),
       "@Add(1,2)"},
      {{0, "Name", Row::kEqual, "{Nope}"}, "Invalid Fieldname", std::string("{name}"), "{name}"},
      {{0, "Born", Row::kEqual, "13/13/90"}, "Invalid Date Entry", std::string("7/4/90"), "07-04-1990"},
      {{0, "Born", Row::kEqual, "@Adddays(x,1"}, "Invalid Date Entry", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    fx.prompter.asked.clear();
    fx.prompter.answers = {c.answer};
    ASSERT_TRUE(fx.setConditions(*db, {c.row}));
    ASSERT_EQ(fx.prompter.asked.size(), 1u) << c.row.value;
    EXPECT_EQ(fx.prompter.asked[0].caption, c.caption);
    EXPECT_EQ(fx.prompter.asked[0].limit, 50);
    EXPECT_EQ(db->conditions[0].valueText, c.stored);
  }
  EXPECT_EQ(fx.prompter.asked.back().prompt, "New Date:  (in format mm-dd-yyyy)");
}

// --- Row editing rules. ---

TEST_F(ComparisonTest, RowEditingRules) {
  open(1);
  ConditionEditor e(fx.ws, db->databaseNumber);
  const int name = findConditionField(e.fieldEntries(), "Name");
  EXPECT_FALSE(e.setLink(1, Row::kAnd));  // the first row has no link
  EXPECT_TRUE(e.setField(1, name));
  EXPECT_FALSE(e.setValue(1, "x"));  // no operator yet
  EXPECT_TRUE(e.setOperator(1, Row::kEqual));
  EXPECT_TRUE(e.setValue(1, std::string(60, 'x')));
  EXPECT_EQ(e.row(1).valueText.size(), 50u);
  EXPECT_FALSE(e.setField(2, name));  // row 2 needs a link first
  EXPECT_TRUE(e.setLink(2, Row::kAnd));
  EXPECT_FALSE(e.setLink(3, Row::kOr));  // row 2 has no field
  EXPECT_TRUE(e.setLink(3, Row::kNoLink));
  EXPECT_TRUE(e.setField(3, name));  // after a link without a field
  e.setOperator(3, Row::kEqual);
  EXPECT_TRUE(e.insertFieldName(3, name, 0));
  EXPECT_EQ(e.row(3).valueText, "{Name}");
  EXPECT_TRUE(e.insertFunction(3, 17));
  EXPECT_EQ(e.row(3).valueText, "@Join(");
  EXPECT_TRUE(e.insertFieldName(3, name, 6));
  EXPECT_EQ(e.row(3).valueText, "@Join({Name}");
  // Deleting row 1 moves row 2 (a link, no field) up; it loses its link as the first row.
  e.deleteRow(1);
  EXPECT_EQ(e.row(1).link, Row::kNoLink);
  e.insertRow(1);
  EXPECT_EQ(e.row(1), ConditionRow{});
  EXPECT_EQ(e.row(3).fieldNumber, 1);
}

// --- Saving and loading. ---

TEST_F(ComparisonTest, ConditionFilesCarryDatesAcrossSettingsAndDatabasesByName) {
  open(1);
  ASSERT_TRUE(fx.setConditions(
      *db, {{0, "Born", Row::kEqual, "7/4/90"}, {2, "Born", Row::kEqual, "@Adddays(12/31/89,185)"}}));
  const std::vector<int32_t> before = fx.passing(*db);
  EXPECT_EQ(before, std::vector<int32_t>{1});
  const std::string path = fx.folder() + "dates.cnd";
  ASSERT_TRUE(ConditionEditor(fx.ws, db->databaseNumber).save(path));
  closeDatabase(fx.ws, db->databaseNumber);

  // Another Database takes slot 1; People, opened International, is slot 2.
  fx.makeDesign("Other", {makeField("X", FieldType::Character, "Genera", 14)});
  ASSERT_NE(fx.open("Other"), nullptr);
  db = fx.openPeople(0);
  ASSERT_EQ(db->databaseNumber, 2);
  db->name = "people";  // names compare ignoring letter case
  ConditionEditor e(fx.ws, 2);
  int dropped = -1;
  ASSERT_TRUE(e.load(path, &dropped));
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(e.row(1).databaseNumber, 2);
  EXPECT_EQ(e.row(1).valueText, "04.07.1990");
  EXPECT_EQ(e.row(2).valueText, "@Adddays(31.12.1989,185)");
  e.accept();
  EXPECT_EQ(fx.passing(*db), before);

  // A file naming a Database that is not open loses those rows; a file of the wrong size is refused.
  std::vector<unsigned char> bytes = readAllBytes(path);
  bytes[57 + 1] = 'Q';  // row 1's Database name
  writeAllBytes(fx.folder() + "other.cnd", bytes);
  ASSERT_TRUE(e.load(fx.folder() + "other.cnd", &dropped));
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(e.row(1), ConditionRow{});
  bytes.pop_back();
  writeAllBytes(fx.folder() + "short.cnd", bytes);
  const ConditionSet kept = e.rows();
  EXPECT_FALSE(e.load(fx.folder() + "short.cnd"));
  EXPECT_EQ(e.rows(), kept);
  EXPECT_EQ(fx.prompter.messages.back(), "Error: Unable to open this File.");
}

}  // namespace
}  // namespace qb::test
