/*
 * Checks the formula language around evaluation: the function table, the helpers that scan formula
 * text, the check of typed input, and the conversion between typed names and stored numbers. A
 * typed formula is first checked, which yields an error code or asks the user again, then encoded
 * into marks and numbers, and decoded back when names are needed. Passing the check does not
 * guarantee that encoding succeeds, since encoding also needs every named Database to be
 * reachable. The last tests carry formulas through the design file, which holds the typed form,
 * and back into an open Database.
 */
#include <gtest/gtest.h>

#include "FormulaFixture.h"
#include "core/database/Links.h"
#include "core/formulas/FunctionTable.h"

namespace qb::test {
namespace {

// A function's position in the table, counted from 1, is the number that stands for it in stored
// formulas, so the order matters as much as the content. Inserting an entry shifts all later ones,
// and with them the numbers written out in these tests, such as 17 for Join and 38 for Ucase.
TEST(FunctionTable, FortyOneFunctionsWithTheirParameters) {
  ASSERT_EQ(kFunctions.size(), 41u);
  std::string all;
  for (const FunctionDef& f : kFunctions) {
    all += std::string(f.name) + ":" + std::to_string(f.parameterCount) + std::string(f.parameters) + " ";
    EXPECT_EQ(f.parameters.size(), 3u);
    // The parameter string has three places, one letter per parameter with blanks after them. A
    // place is blank exactly when its index reaches the parameter count.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(f.parameters[static_cast<size_t>(i)] == ' ', i >= f.parameterCount) << f.name;
  }
  EXPECT_EQ(all,
            "Abs:1N   Add:2NN  Adddays:2DN  Addmonths:2DN  Addyears:2DN  Ascii:1C   Atan:1N   Chain:2NC  "
            "Char:1N   Cos:1N   Day:1D   Dayname:1D   Div:2NN  Frac:1N   Hours:1N   Int:1N   Join:2CC  "
            "Lcase:1C   Length:1C   Minutes:1N   Month:1D   Monthname:1D   Mult:2NN  Now:0    Pi:0    "
            "Powered:2NN  Proper:1C   Rand:2NN  Round:2NN  Seconds:1N   Sin:1N   Sqr:1N   Sqrt:1N   "
            "String:3NNN Substr:3CNN Subt:2NN  Today:0    Ucase:1C   Value:1C   Where:2CC  Year:1D   ");
  // The lookup ignores case and outer blanks and returns the position from 1, which leaves 0 free
  // to mean not found.
  EXPECT_EQ(findFunction("  addMONTHS "), 4);
  EXPECT_EQ(findFunction("Year"), 41);
  EXPECT_EQ(findFunction("Upper"), 0);
  EXPECT_EQ(findFunction(""), 0);
}

TEST(FormulaText, MatchingParenthesisAndTopLevelComma) {
  using P = std::pair<size_t, size_t>;
  // The pair holds the positions, counted from 1, of the first opening parenthesis and the one
  // that closes it; 0 means missing. In "a(b(c)d)e" the inner pair at 4 and 6 is passed over,
  // giving 2 and 8. "ab)c)" gives 0 and 3, a closing one with no opening one, and "x((1)" gives 2
  // and 0.
  EXPECT_EQ(matchingParenthesis("a(b(c)d)e"), P(2, 8));
  EXPECT_EQ(matchingParenthesis("(1)(2)"), P(1, 3));
  EXPECT_EQ(matchingParenthesis("ab)c)"), P(0, 3));
  EXPECT_EQ(matchingParenthesis("abc"), P(0, 0));
  EXPECT_EQ(matchingParenthesis("x((1)"), P(2, 0));
  // This position counts from 1 too, with 0 for none. In "f(a,b),c" the comma at 4 lies inside
  // parentheses and is skipped, so the answer is 7.
  EXPECT_EQ(topLevelComma("a,b"), 2u);
  EXPECT_EQ(topLevelComma("f(a,b),c"), 7u);
  EXPECT_EQ(topLevelComma("(a,b)"), 0u);
  EXPECT_EQ(topLevelComma(""), 0u);
}

TEST(FormulaText, ErrorMessages) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, ""},
      {1, "Formula Error: No Parentheses after Function"},
      {2, "Formula Error: Unbalanced Parentheses"},
      {3, "Formula Error: Invalid Function Name"},
      {4, "Formula Error: Wrong Number of Parameters"},
      {5, "Formula Error: Unbalanced Braces"},
      {6, "Formula Error: Invalid Field Name"},
  };
  for (const auto& [code, message] : cases) EXPECT_EQ(formulaErrorMessage(code, FieldType::Numeric), message);
  // Code 7 is the one whose message is checked for two types: it names the kind of constant that
  // was refused.
  EXPECT_EQ(formulaErrorMessage(7, FieldType::Date), "Invalid Date Entry");
  EXPECT_EQ(formulaErrorMessage(7, FieldType::Time), "Invalid Time Entry");
}

// Gives each test a fresh Orders Database and short access to it.
class FormulaLanguageTest : public ::testing::Test {
 protected:
  FormulaFixture fx;
  Database& db() { return *fx.db; }
  // The formula is taken by value because checkFormula may rewrite its argument, as it does with
  // constant dates. The type also picks a matching format.
  int check(std::string formula, FieldType type = FieldType::Numeric) {
    return checkFormula(formula, type, type == FieldType::Date ? "A - Mo" : "Genera", "", 10, db());
  }
};

TEST_F(FormulaLanguageTest, CheckGivesTheFirstProblemsCode) {
  // Only one code comes back even if several things are wrong, so the order of the checks is part
  // of the result. Parameters are counted by commas outside inner calls: @String(1,@Add(2,3),4)
  // has three. An empty parameter is accepted where one is expected, so @Abs() passes, while
  // @Pi(1) gives a parameter to a function that takes none.
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 0},
      {"   ", 0},
      {"@Abs()", 0},
      {"@Pi(1)", 4},
      {"@Today()", 0},
      {"@abs ( {amount} )", 0},
      {"@Foo(1)", 3},
      {"@Abs 1", 1},
      {"@Abs((1)", 2},
      {"{Amount", 5},
      {"Amount}", 5},
      {"{Nosuchfield}", 6},
      {"@Ucase(@Join({First},{Last}))", 0},
      {"@Join({First})", 4},
      {"@Join({First},{Last},x)", 4},
      {"@String(1,@Add(2,3),4)", 0},
      {"@Substr(abc,1)", 4},
      {"(1+2", 2},
      {"1+2)", 2},
      {"@Foo(1) {Nosuch}", 3},  // functions are checked before braces
      {"{Nosuch} (1", 6},       // braces before parentheses
      {"{Orders~Qty}*2", 0},    // the own Database may be named
      {"{Nobody~Qty}*2", 0},    // an unknown Database name leaves the own one
      {"{Nobody~Nosuch}", 6},
  };
  for (const auto& [formula, code] : cases) EXPECT_EQ(check(formula), code) << formula;
}

TEST_F(FormulaLanguageTest, ConstantDatesAndTimesAreCheckedAndNormalised) {
  // A formula that is just a date is checked at once and rewritten in place, with the month first:
  // 7/4/90 becomes July 4 with two-digit parts and a four-digit year.
  std::string formula = "7/4/90";
  EXPECT_EQ(checkFormula(formula, FieldType::Date, "A - Mo", "##-##-####", 10, db()), 0);
  EXPECT_EQ(formula, "07-04-1990");
  // There is no month 13, so this gives code 7.
  formula = "13/45/90";
  EXPECT_EQ(checkFormula(formula, FieldType::Date, "A - Mo", "##-##-####", 10, db()), 7);
  // Points are accepted as separators, and the accepted time is rewritten with colons and
  // right-aligned in the 9 characters.
  formula = "1.30.00";
  EXPECT_EQ(checkFormula(formula, FieldType::Time, "A - Hr", "###:mm:ss", 9, db()), 0);
  EXPECT_EQ(formula, "  1:30:00");
  // 75 minutes are refused, not carried over into the hours.
  formula = "1:75:00";
  EXPECT_EQ(checkFormula(formula, FieldType::Time, "A - Hr", "###:mm:ss", 9, db()), 7);
  // Not constants: left to evaluation.
  formula = "@Adddays(13/45/90,1)";
  EXPECT_EQ(checkFormula(formula, FieldType::Date, "A - Mo", "##-##-####", 10, db()), 0);
  // A Numeric formula is never a constant date.
  formula = "13/45/90";
  EXPECT_EQ(checkFormula(formula, FieldType::Numeric, "Genera", "", 10, db()), 0);
}

TEST_F(FormulaLanguageTest, RefusedFormulasAreAskedForAgain) {
  ScriptedPrompter prompter;
  // The answers are used in order and each is checked like the first formula. The first answer is
  // wrong in another way, so a second question follows, and its caption names the new error
  // instead of the old one.
  prompter.answers = {"@Abs 1", "@Abs(1)"};
  std::string formula = "@Foo(1)";
  EXPECT_TRUE(checkFormulaWithReentry(prompter, formula, FieldType::Numeric, "Genera", "", 10, db(), true));
  EXPECT_EQ(formula, "@Abs(1)");
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[0].caption, "Formula Error: Invalid Function Name");
  EXPECT_EQ(prompter.asked[0].prompt, "New Formula:");
  EXPECT_EQ(prompter.asked[0].text, "@Foo(1)");
  // The design file stores the length of a formula in one byte, which allows no more than 255
  // characters.
  EXPECT_EQ(prompter.asked[0].limit, 255);
  EXPECT_EQ(prompter.asked[1].caption, "Formula Error: No Parentheses after Function");

  // A refused constant date or time is asked for with the date or time prompt; an accepted
  // answer is normalised.
  ScriptedPrompter dates;
  dates.answers = {"7/4/90"};
  formula = "13/45/90";
  EXPECT_TRUE(
      checkFormulaWithReentry(dates, formula, FieldType::Date, "A - Mo", "##-##-####", 10, db(), false));
  EXPECT_EQ(formula, "07-04-1990");
  ASSERT_EQ(dates.asked.size(), 1u);
  EXPECT_EQ(dates.asked[0].caption, "Invalid Date Entry");
  EXPECT_EQ(dates.asked[0].prompt, "New Date:  (in format dd.mm.yyyy)");

  // Cancel empties the formula, which is then accepted.
  ScriptedPrompter times;
  // No answers are prepared for this prompter, so its single question ends as a cancel.
  formula = "90:00";
  EXPECT_FALSE(
      checkFormulaWithReentry(times, formula, FieldType::Time, "A - Hr", "###:mm:ss", 9, db(), true));
  EXPECT_EQ(formula, "");
  ASSERT_EQ(times.asked.size(), 1u);
  EXPECT_EQ(times.asked[0].caption, "Invalid Time Entry");
  EXPECT_EQ(times.asked[0].prompt, "New Time:   (in format hhh:mm:ss)");
}

TEST_F(FormulaLanguageTest, EncodeAndDecodeBetweenNamesAndNumbers) {
  // The decoded form is a field of its own because it need not equal the typed one: names come
  // back in the spelling of the function table and the field definitions.
  struct Case {
    std::string typed, stored, decoded;
  };
  // Blanks around a name inside braces are dropped, while those elsewhere stay, as in "@abs (
  // {amount} )". Field and function names match in any case. Text without names passes through
  // unchanged.
  const std::vector<Case> cases = {
      {"@abs ( {amount} )",
       "\x7f"
       "1( \xae"
       "7\xaf )",
       "@Abs( {Amount} )"},
      {"{ Price }*{QTY}",
       "\xae"
       "3\xaf*\xae"
       "4\xaf",
       "{Price}*{Qty}"},
      {"@Ucase(@Join({First},{Last}))",
       "\x7f"
       "38(\x7f"
       "17(\xae"
       "1\xaf,\xae"
       "2\xaf))",
       "@Ucase(@Join({First},{Last}))"},
      {"@Year(@Today())",
       "\x7f"
       "41(\x7f"
       "37())",
       "@Year(@Today())"},
      {"{orders~note}",
       "\xae"
       "9\xaf",
       "{Note}"},  // the own Database is not written
      {"plain text 1+2", "plain text 1+2", "plain text 1+2"},
      {"a}b", "ab", "ab"},  // a lone "}" is dropped
      {"a{b", "ab", "ab"},  // so is a lone "{"
  };
  for (const Case& c : cases) {
    // Decoding starts from what was actually encoded, so the last check covers the full round
    // trip.
    const std::string stored = encodeFormula(c.typed, db());
    EXPECT_EQ(stored, c.stored) << c.typed;
    EXPECT_EQ(decodeFormula(stored, db()), c.decoded) << c.typed;
  }
}

TEST_F(FormulaLanguageTest, UnresolvableNamesAndNumbersEmptyTheFormula) {
  // One name that cannot be resolved empties the whole formula; no half-converted text is
  // returned. {Nobody~Qty} shows the difference from the check, which accepts it with code 0.
  for (const std::string typed :
       {"@Foo(1)", "@Abs 1", "{Nosuch}", "{Nobody~Qty}", "x}{Qty", "@Abs({Nosuch})"})
    EXPECT_EQ(encodeFormula(typed, db()), "") << typed;
  // The numbers lie just outside the valid ranges where possible: functions run from 1 to 41 and
  // the fields of Orders from 1 to 9. A function number without a parenthesis, a field number that
  // is no number, and Databases that cannot be reached have the same effect.
  for (const std::string stored : {"\x7f"
                                   "42(1)",
                                   "\x7f"
                                   "0(1)",
                                   "\x7f"
                                   "1 1",
                                   "\xae"
                                   "10\xaf",
                                   "\xae"
                                   "0\xaf",
                                   "\xae"
                                   "x\xaf",
                                   "\xae"
                                   "3~1\xaf",
                                   "\xae"
                                   "21~1\xaf"})
    EXPECT_EQ(decodeFormula(stored, db()), "") << stored;
  // A stray end mark is dropped, and so is a start mark that never ends.
  EXPECT_EQ(decodeFormula("1\xaf+2", db()), "1+2");
  EXPECT_EQ(decodeFormula("1\xae+2", db()), "1+2");
}

TEST_F(FormulaLanguageTest, OtherDatabasesMustBeOpenAndLinked) {
  ASSERT_TRUE(fx.makeDesign("Other", {makeField("Code", FieldType::Character, "Genera", 10)}));
  Database* other = fx.open("Other");
  ASSERT_NE(other, nullptr);
  // Orders is made the active Database while Other is open beside it.
  fx.ws.activeDatabase = db().databaseNumber;
  // Open but not linked: the check accepts it, the conversion does not.
  std::string formula = "{Other~Code}";
  EXPECT_EQ(checkFormula(formula, FieldType::Character, "Genera", "", 5, db()), 0);
  EXPECT_EQ(encodeFormula(formula, db()), "");
  // A field of another Database is stored as the Database number, "~" and the field number. The
  // number comes from the open Database, so the expected text is put together here.
  const std::string stored = "\xae" + std::to_string(other->databaseNumber) + "~1\xaf";
  EXPECT_EQ(decodeFormula(stored, db()), "");
  // Once Orders links to Other as its slave, it is reachable.
  LinkDef link;
  // The kind tells which role the linked Database plays, seen from the one that holds the link:
  // here Other is the slave of Orders.
  link.kind = LinkDef::kLinkedIsSlave;
  link.database = static_cast<uint8_t>(other->databaseNumber);
  link.slaveIndex = 1;
  link.slaveField = 1;
  link.masterField = 1;
  link.name = "Other";
  db().links.push_back(link);
  // Blanks around "~" and a different case do not matter. Only the link was added since the same
  // name failed above.
  EXPECT_EQ(encodeFormula("{ other ~ code }", db()), stored);
  EXPECT_EQ(decodeFormula(stored, db()), "{Other~Code}");
  // Linked the other way round (Other is the master) it is not.
  db().links[0].kind = LinkDef::kLinkedIsMaster;
  EXPECT_EQ(encodeFormula("{Other~Code}", db()), "");
}

// The design file keeps the typed form, the open Database the stored one.
TEST_F(FormulaLanguageTest, CalculatedItemsSurviveDesignWritesAndReads) {
  // The formulas are set in stored form, as an open Database holds them; writing converts them to
  // names for the file.
  db().formulas = {{FieldType::Numeric, "F    2", 10, 5, 7, encodeFormula("{Amount}*2", db())},
                   {FieldType::Character, "G     ", 20, 5, 8, encodeFormula("@Join({First},{Note})", db())}};
  ASSERT_EQ(db().formulas[0].formula,
            "\xae"
            "7\xaf*2");
  ASSERT_TRUE(writeDesign(db()));
  EXPECT_EQ(db().formulas[0].formula,
            "\xae"
            "7\xaf*2");  // encoded again after the write

  // The record as the file holds it: length byte and typed text.
  const auto bytes = readAllBytes(fx.dir.path() / "orders.dsn");
  // Searching for the length byte together with the text finds only a record of exactly this
  // length, not the same text as the start of a longer one.
  const auto contains = [&](const std::string& text) {
    std::string record(1, static_cast<char>(text.size()));
    record += text;
    return std::search(bytes.begin(), bytes.end(), record.begin(), record.end()) != bytes.end();
  };
  EXPECT_TRUE(contains("{Amount}*2"));
  EXPECT_TRUE(contains("@Join({First},{Note})"));

  // Read back: stored form again.
  auto back = constructDatabase(fx.ws, fx.folder(), "Orders", 0, 1);
  ASSERT_TRUE(readDesign(*back));
  ASSERT_EQ(back->formulas.size(), 2u);
  EXPECT_EQ(back->formulas[0].formula,
            "\xae"
            "7\xaf*2");
  EXPECT_EQ(back->formulas[1].formula,
            "\x7f"
            "17(\xae"
            "1\xaf,\xae"
            "9\xaf)");

  // A renamed field: the reference follows the field.
  db().field(FormulaFixture::Amount).name = "Total";
  ASSERT_TRUE(writeDesign(db()));
  EXPECT_TRUE(readDesign(*back));
  EXPECT_EQ(decodeFormula(back->formulas[0].formula, *back), "{Total}*2");

  // A removed field: the formula that named it becomes empty, in the file and in memory.
  db().fields.pop_back();  // Note
  std::erase_if(db().columns, [](const TableColumn& c) { return c.field == FormulaFixture::Note; });
  std::erase_if(db().formFields, [](const FormField& f) { return f.field == FormulaFixture::Note; });
  ASSERT_TRUE(writeDesign(db()));
  EXPECT_EQ(db().formulas[1].formula, "");
  EXPECT_EQ(db().formulas[0].formula,
            "\xae"
            "7\xaf*2");
  // The same object is read a second time and must take over the emptied formula in place of the
  // one it held.
  ASSERT_TRUE(readDesign(*back));
  EXPECT_EQ(back->formulas[1].formula, "");
}

TEST_F(FormulaLanguageTest, AFileFormulaNamingAnUnknownFieldReadsAsEmpty) {
  // This design is built by hand so that its file can hold a formula whose field does not exist;
  // encoding it first would have emptied it before the write.
  auto design = constructDatabase(fx.ws, fx.folder(), "Items", 0, 1);
  design->fields = {makeField("Code", FieldType::Character, "Genera", 10)};
  design->formLabels = {{1, 1, "x"}};
  design->formFields = {{16, 1, 1}};
  design->formulas = {{FieldType::Character, "G     ", 5, 1, 2, "{Gone}"},
                      {FieldType::Character, "G     ", 5, 1, 3, "@Lcase({code})"}};
  ASSERT_TRUE(writeDesign(*design));  // typed text without marks is written as it stands
  Database* items = fx.open("Items");
  ASSERT_NE(items, nullptr);
  // The unknown name does not stop the Database from opening, nor does it remove the item: both
  // formulas are there, and only the text of the first is empty. The second was typed in small
  // letters and still resolves to function 18 and field 1.
  ASSERT_EQ(items->formulas.size(), 2u);
  EXPECT_EQ(items->formulas[0].formula, "");
  EXPECT_EQ(items->formulas[1].formula,
            "\x7f"
            "18(\xae"
            "1\xaf)");
}

}  // namespace
}  // namespace qb::test
