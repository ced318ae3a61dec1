/*
 * Checks what an evaluated formula gives: its text, fitted to the width of an item, and the
 * numeric value returned beside it. Typed formulas are encoded against the open Orders Database by
 * the fixture and then evaluated, so those results depend on the encoder too; malformed input goes
 * straight to evaluateFormula in its stored form. The fixture helpers for numbers and texts trim
 * the result, so checks of blanks, padding or asterisks at a given width use eval and its
 * untrimmed text. Clock and random generator are pinned, which makes the results for Today, Now
 * and Rand repeatable.
 */
#include <gtest/gtest.h>

#include <set>

#include "FormulaFixture.h"
#include "core/database/LongText.h"
#include "core/values/DayNumber.h"
#include "core/values/FieldFormats.h"

namespace qb::test {
namespace {

// Google Test builds a new object of this class for each test, so a field overwritten by one test
// has the values below again in the next.
class FormulaEvaluationTest : public ::testing::Test {
 protected:
  // The texts are laid out as a record holds them. The fixture's set pads on the right only, so
  // right-aligned numbers and times bring their own leading blanks: "  12.50" fills the 7
  // characters of Price and "    3" the 5 of Qty. Only current values are set here; a test that
  // reads edit values must set those itself.
  FormulaEvaluationTest() {
    fx.set(F::First, "John");
    fx.set(F::Last, "Smith");
    fx.set(F::Price, "  12.50");
    fx.set(F::Qty, "    3");
    fx.set(F::Start, "01-15-1992");
    fx.set(F::Due, "03-01-1992");
    fx.set(F::Amount, "    1234.5");
    fx.set(F::Spent, "  1:30:00");
  }
  using F = FormulaFixture;
  FormulaFixture fx;
};

struct Case {
  std::string formula;
  std::string expected;
};

// A bracket is worked out first and its value takes its place in the text, so 3*(2-7) turns into
// 3*-5 and behaves like 3*-2, whose result is the right-hand number alone. Operators of equal rank
// run from left to right: 2^3^2 is 8^2 = 64, and 100-10-1 is 89.
TEST_F(FormulaEvaluationTest, OperatorsFollowTheRewritingOrder) {
  // The % operator rounds both sides to whole numbers first: 7.6%2.4 is 8%2 = 0, while cutting off
  // the decimals would give 7%2 = 1. So 7%0.4 has a divisor of 0, and dividing by 0 gives 0
  // instead of an error. Thousands commas are skipped, and a text that is no number counts as 0.
  const std::vector<Case> cases = {
      {"2+3*4", "14"},
      {"10-4+3", "9"},
      {"(2+3)*4", "20"},
      {"8/2*2", "8"},
      {"2^3^2", "64"},
      {"2*3^2", "18"},
      {"100-10-1", "89"},
      {"7%3", "1"},
      {"-7%3", "-1"},
      {"7.6%2.4", "0"},
      {"7/0", "0"},
      {"7%0", "0"},
      {"7%0.4", "0"},
      {"3*(2-7)", "-5"},
      {"3*-2", "-2"},
      {"10/4", "2.5"},
      {"1,000+1", "1001"},
      {"{Price}*{Qty}", "37.5"},
      {"({Price}+{Qty})*2", "31"},
      {"((((1))))", "1"},
      {"-{Qty}", "-3"},
      {"abc", "0"},
      {"2^0", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(fx.number(c.formula), c.expected) << c.formula;
}

TEST_F(FormulaEvaluationTest, NumericResultsUseTheItemsPicture) {
  // Five places before the point and two after it make 8 characters, so 12.50*3 = 37.5 gets three
  // leading blanks and a second decimal.
  const std::string picture = buildPicture("Fix. 2", FieldType::Numeric, 8);  // "#####.##"
  const auto r = fx.eval("{Price}*{Qty}", FieldType::Numeric, picture, 8);
  EXPECT_EQ(r.text, "   37.50");
  EXPECT_DOUBLE_EQ(static_cast<double>(r.value), 37.5);
  EXPECT_EQ(
      fx.eval("@Mult({Price},2)", FieldType::Numeric, buildPicture("$Mo. 2", FieldType::Numeric, 10), 10)
          .text,
      "$    25.00");
  // The default picture's 18 decimals show no binary noise.
  EXPECT_EQ(fx.eval("@Round(1234.5678,-2)", FieldType::Numeric, defaultPicture(FieldType::Numeric), 39).text,
            std::string(15, ' ') + "1234.570000000000000000");
}

// A result too wide for the picture keeps its asterisks (and its value) instead of being read
// back from them as 0.
TEST_F(FormulaEvaluationTest, OverflowShowsAsterisksAndKeepsTheValue) {
  // 12.50*100000 is 1250000, seven digits for five places. The two sums below use that product as
  // an operand, so they would go wrong if a step passed on the asterisks instead of the number.
  const std::string picture = buildPicture("Fix. 2", FieldType::Numeric, 8);
  for (const std::string formula :
       {"{Price}*100000", "{Price}*100000+1", "1+{Price}*100000", "(1+{Price})*100000"}) {
    const auto r = fx.eval(formula, FieldType::Numeric, picture, 8);
    EXPECT_EQ(r.text, "*****.**") << formula;
    EXPECT_GT(r.value, 1000000) << formula;
  }
  // Without a picture the width alone sets the limit: six digits do not fit in 5 characters.
  const auto general = fx.eval("123456+0", FieldType::Numeric, "", 5);
  EXPECT_EQ(general.text, "*****");
  EXPECT_DOUBLE_EQ(static_cast<double>(general.value), 123456);
  // One that fits is unchanged.
  EXPECT_EQ(fx.eval("{Price}*1000", FieldType::Numeric, picture, 8).text, "12500.00");
  // A Date field read alone is its day number, too wide for the picture: the text a global
  // update writes (from the edit values) must be the asterisks, never 0.00.
  for (const bool edit : {false, true}) {
    // The first pass sets the current value and the second the edit value, so in the second pass
    // both sets hold the same date.
    fx.set(FormulaFixture::Start, "07-04-1990", edit);
    const auto date = fx.eval("{Start}", FieldType::Numeric, picture, 8, edit);
    EXPECT_EQ(date.text, "*****.**");
    // Julian days begin at noon, so a date at midnight has a day number ending in .5.
    EXPECT_DOUBLE_EQ(static_cast<double>(date.value), 2448076.5);  // at midnight
  }
  EXPECT_EQ(fx.eval("{Start}", FieldType::Numeric, buildPicture("Fix. 0", FieldType::Numeric, 8), 8).text,
            " 2448076");  // the half to even
}

TEST_F(FormulaEvaluationTest, CharacterFormulas) {
  // The text helper strips trailing blanks only. The leading blanks kept by {Qty} are therefore
  // real, and the missing ones in "1234.50" were removed by the evaluation, although String was
  // asked for 10 characters. Pieces joined by "+" lose their outer blanks, so a blank between two
  // plus signs adds nothing.
  const std::vector<Case> cases = {
      {"{First}+ +{Last}", "JohnSmith"},
      {"@Join({First},{Last})", "JohnSmith"},
      {"@Ucase(@Join({First},{Last}))", "JOHNSMITH"},
      {"@String({Amount},10,2)", "1234.50"},
      {"a-b*c/d", "a-b*c/d"},  // only "+" is an operator for text
      {"{Qty}", "    3"},      // a field keeps its stored text
      {"{Start}", "01-15-1992"},
      {"@Dayname(01-01-2000)", "Saturday"},
      {"@Monthname(07-04-1990)", "July"},
      {"@Abs(-2)", ""},  // a number has no text
  };
  for (const Case& c : cases) EXPECT_EQ(fx.text(c.formula), c.expected) << c.formula;
  // Character results are left-aligned: a short one is filled with blanks up to the width, and a
  // long one is cut without any asterisks.
  const auto r = fx.eval("{First}", FieldType::Character, "", 6);
  EXPECT_EQ(r.text, "John  ");
  EXPECT_EQ(fx.eval("{First}+{Last}", FieldType::Character, "", 6).text, "JohnSm");
}

// Day returns a text, which counts as 0 in a Numeric formula until Value turns it into a number.
// Length and Where return numbers directly. Length counts "John" as 4 although the field is padded
// to 10, and Where counts positions from 1, with 0 for not found.
TEST_F(FormulaEvaluationTest, TextAndNumberConvertOnlyThroughValueAndString) {
  EXPECT_EQ(fx.number("@Value(@Day({Start}))"), "15");
  EXPECT_EQ(fx.number("@Day({Start})"), "0");
  EXPECT_EQ(fx.number("@Length(abc)"), "3");
  EXPECT_EQ(fx.number("@Length({First})"), "4");
  EXPECT_EQ(fx.number("@Where(b,abc)"), "2");
  EXPECT_EQ(fx.number("@Where(x,abc)"), "0");
  // A text result in an item of another type gives that type's empty form: blanks for a date, but
  // a written zero for a time or a number.
  EXPECT_EQ(fx.eval("@Ucase(a)", FieldType::Date, "mm-dd-yyyy", 10).text, "          ");
  EXPECT_EQ(fx.eval("@Ucase(a)", FieldType::Time, "###:mm:ss", 9).text, "  0:00:00");
  EXPECT_EQ(fx.eval("@Ucase(a)", FieldType::Numeric, "#####.##", 8).text, "    0.00");
}

TEST_F(FormulaEvaluationTest, DatesAndDurations) {
  // When the target month lacks the day, the result is the first of the next month, not a count of
  // the surplus days: 12-31-1992 plus 2 months would be 02-31-1993 and gives 03-01-1993, not
  // 03-03. Month counts cross years in both directions, so -13 from January 1992 is December 1990.
  const std::vector<Case> dates = {
      {"@Adddays({Start},30)", "02-14-1992"},
      {"@Adddays(02-28-1992,1)", "02-29-1992"},
      {"@Adddays(02-28-1993,1)", "03-01-1993"},
      {"@Adddays(12-31-1999,1)", "01-01-2000"},
      {"@Addmonths(01-31-1992,1)", "03-01-1992"},
      {"@Addmonths(12-15-1992,1)", "01-15-1993"},
      {"@Addmonths(01-15-1992,-1)", "12-15-1991"},
      {"@Addmonths(01-15-1992,-13)", "12-15-1990"},
      {"@Addmonths(01-15-1992,25)", "02-15-1994"},
      {"@Addmonths(12-31-1992,2)", "03-01-1993"},
      {"@Addyears(02-29-1992,1)", "03-01-1993"},
      {"@Addyears(12-31-1999,1)", "12-31-2000"},
      {"@Addyears(02-29-1992,4)", "02-29-1996"},
      {"@Addmonths(,1)", "          "},  // an empty date stays empty
      {"{Due}+30", "03-01-1992"},        // a number in a Date formula is a date text: 0
      {"@Today()", "02-29-1992"},
  };
  for (const Case& c : dates) EXPECT_EQ(fx.date(c.formula), c.expected) << c.formula;

  // 16 days are left in January, 29 follow in the leap-year February, and one more reaches March
  // 1: 46.
  EXPECT_EQ(fx.number("{Due}-{Start}"), "46");
  EXPECT_EQ(fx.number("{Start}"), "2448636.5");
  // In a Date formula the "-" after a field reference is no operator.
  const auto difference = fx.eval("{Due}-{Start}", FieldType::Date, "mm-dd-yyyy", 10);
  // The value is that of {Due} alone; nothing was subtracted.
  EXPECT_EQ(difference.value, dateToDayNumber("03-01-1992"));
  // A constant that is no date keeps its text, right-aligned in the width, while its value is 0.
  const auto plain = fx.eval("30", FieldType::Date, "mm-dd-yyyy", 10);
  EXPECT_EQ(plain.value, 0);
  EXPECT_EQ(plain.text, "        30");
  // A Numeric field in a Date formula is the date of that day number.
  fx.set(F::Amount, " 2451544.5");
  // The stored number, with its leading blank, fills the 10 characters of Amount exactly; set
  // would cut a longer one.
  EXPECT_EQ(fx.date("{Amount}"), "01-01-2000");

  // Hours are not carried into days with this picture, so 36 hours stay 36. The picture with a
  // separate day part below shows the same kind of value as days, hours, minutes and seconds.
  const std::string timePicture = "###:mm:ss";
  EXPECT_EQ(fx.eval("@Hours(36)", FieldType::Time, timePicture, 9).text, " 36:00:00");
  EXPECT_EQ(fx.eval("@Minutes(90)", FieldType::Time, timePicture, 9).text, "  1:30:00");
  EXPECT_EQ(fx.eval("@Seconds(90)", FieldType::Time, timePicture, 9).text, "  0:01:30");
  EXPECT_EQ(fx.eval("{Spent}+@Minutes(45)", FieldType::Time, timePicture, 9).text, "  2:15:00");
  EXPECT_EQ(fx.eval("@Now()", FieldType::Time, timePicture, 9).text, " 13:45:30");
  EXPECT_EQ(fx.eval("(@Hours(36))", FieldType::Time, timePicture, 9).text, " 36:00:00");
  // A Time field shown in another Time picture keeps its duration.
  EXPECT_EQ(fx.eval("{Spent}", FieldType::Time, "#####:hh:mm:ss", 14).text, "    0:01:30:00");
  EXPECT_EQ(fx.eval("{Spent}", FieldType::Time, timePicture, 9).text, "  1:30:00");
  EXPECT_EQ(fx.text("@Now()"), "13:45:30");
  EXPECT_EQ(fx.text("@Today()"), "02-29-1992");
  EXPECT_EQ(fx.text("@Year(@Today())"), "1992");
}

TEST_F(FormulaEvaluationTest, EveryFunction) {
  // The number helper allows 12 characters, which is why Pi and Atan stop at ten decimals. Powered
  // uses a whole exponent modulo 256: 2.5 counts as 2, and 258 as 2. Round takes a negative second
  // argument as decimals to keep and a positive one as places before the point, so 2 turns
  // 1234.5678 into 1200. Halves go to the even neighbour: 125 gives 120, 135 gives 140. Int and
  // Frac cut towards zero.
  const std::vector<Case> numbers = {
      {"@Abs(-2.5)", "2.5"},
      {"@Add(2,3)", "5"},
      {"@Ascii(A)", "65"},
      {"@Ascii()", "0"},
      {"@Atan(1)", "0.7853981634"},
      {"@Cos(0)", "1"},
      {"@Div(7,2)", "3.5"},
      {"@Div(7,0)", "0"},
      {"@Frac(-2.75)", "-0.75"},
      {"@Int(-2.75)", "-2"},
      {"@Int(2.75)", "2"},
      {"@Mult(2.5,4)", "10"},
      {"@Pi()", "3.1415926536"},
      {"@Powered(2,10)", "1024"},
      {"@Powered(5,0)", "1"},
      {"@Powered(3,2.5)", "9"},
      {"@Powered(2,256)", "1"},
      {"@Powered(2,258)", "4"},
      {"@Round(1234.5678,-2)", "1234.57"},
      {"@Round(1234.5678,2)", "1200"},
      {"@Round(2.5,0)", "2"},
      {"@Round(3.5,0)", "4"},
      {"@Round(-2.5,0)", "-2"},
      {"@Round(125,1)", "120"},
      {"@Round(135,1)", "140"},
      {"@Round(0.125,-2)", "0.12"},
      {"@Sin(0)", "0"},
      {"@Sqr(-3)", "9"},
      {"@Sqrt(16)", "4"},
      {"@Subt(2,5)", "-3"},
      {"@Value(12abc3)", "123"},
      {"@Value(-1.5)", "-1.5"},
  };
  for (const Case& c : numbers) EXPECT_EQ(fx.number(c.formula), c.expected) << c.formula;

  // Chain repeats only the first character, and a huge count just fills the 76 characters of the
  // helper. Char gives a capital for 97, and 353 is the same code after subtracting 256. Proper
  // leaves letters small after an apostrophe or a digit. Substr moves a start below 1 up to 1. The
  // question marks stand in separate literals because two of them followed by "-" form a trigraph
  // for "~" under older language standards.
  const std::vector<Case> texts = {
      {"@Chain(3,xyz)", "xxx"},
      {"@Chain(3,)", ""},
      {"@Chain(99999999999999999999,x)", std::string(76, 'x')},
      {"@Char(97)", "A"},
      {"@Char(66)", "B"},
      {"@Char(353)", "A"},  // taken modulo 256
      {"@Day(07-04-1990)", "04"},
      {"@Dayname(01-02-2000)", "Sunday"},
      {"@Dayname()", ""},
      {"@Join(  a  ,  b  )", "ab"},
      {"@Lcase(AbC)", "abc"},
      {"@Month(07-04-1990)", "07"},
      {"@Monthname(12-25-1990)", "December"},
      {"@Monthname(?"
       "?-04-1990)",
       "?"
       "?"
       "?"},
      {"@Proper(o'neil mcDONALD-smith jr.)", "O'neil Mcdonald-Smith Jr."},
      {"@Proper(ab_cd~ef 1gh \"q\" [r]s)", "Ab_Cd~Ef 1gh \"Q\" [R]S"},
      {"@Proper(x`y@z)", ""},
      {"@String(3.14159,10,2)", "3.14"},
      {"@String(3.14159,10,-1)", "3.14159"},
      {"@String(2,10,-1)", "2"},
      {"@String(1234.5,3,2)", "***"},
      {"@Substr(abcdef,2,3)", "bcd"},
      {"@Substr(abcdef,-5,2)", "ab"},
      {"@Substr(abcdef,5,10)", "ef"},
      {"@Substr(abc,9,2)", ""},
      {"@Ucase(aBc)", "ABC"},
      {"@Year(07-04-1990)", "1990"},
  };
  for (const Case& c : texts) EXPECT_EQ(fx.text(c.formula), c.expected) << c.formula;

  // Rand: whole numbers between the bounds, not all the same.
  std::set<std::string> seen;
  // Sixty draws must show at least four different values, so a generator stuck on one or two
  // numbers is noticed.
  for (int i = 0; i < 60; ++i) {
    const std::string r = fx.number("@Rand(1,6)");
    EXPECT_TRUE(r.size() == 1 && r[0] >= '1' && r[0] <= '6') << r;
    seen.insert(r);
  }
  EXPECT_GT(seen.size(), 3u);
  EXPECT_EQ(fx.number("@Rand(4,4)"), "4");
}

TEST_F(FormulaEvaluationTest, UseEditReadsTheEditValuesOfTheActiveDatabaseOnly) {
  fx.set(F::First, "Jane", true);
  // Edit values are read only when the caller asks for them and this Database is the active one.
  // The three checks below leave out neither condition, then the first, then the second.
  fx.ws.activeDatabase = fx.db->databaseNumber;
  EXPECT_EQ(fx.eval("{First}", FieldType::Character, "", 4, true).text, "Jane");
  EXPECT_EQ(fx.eval("{First}", FieldType::Character, "", 4, false).text, "John");
  fx.ws.activeDatabase = 0;
  EXPECT_EQ(fx.eval("{First}", FieldType::Character, "", 4, true).text, "John");
}

TEST_F(FormulaEvaluationTest, ExtendedFieldsGiveTheirTextOrBlanks) {
  // No record has been loaded yet, so the field gives blanks in the full width.
  EXPECT_EQ(fx.eval("{Note}", FieldType::Character, "", 8).text, "        ");
  const int32_t record = fx.add(*fx.db, {"A"});
  loadRecord(*fx.db, record);
  fx.db->editValues = fx.db->currentValues;
  // The text belongs to the record loaded above. Its outer blanks do not come back: "a long text"
  // has 11 characters, which is what Length reports.
  storeExtendedText(*fx.db, F::Note, record, "  a long text  ");
  EXPECT_EQ(fx.text("{Note}"), "a long text");
  EXPECT_EQ(fx.number("@Length({Note})"), "11");
  EXPECT_EQ(fx.number("{Note}"), "0");
}

TEST_F(FormulaEvaluationTest, StructuralFailuresGiveBlanksAndZero) {
  // In the stored form 0x7F precedes a function number, and 0xAE and 0xAF enclose a field number.
  // The rows break this structure or use numbers that lead nowhere. The literals are split after a
  // mark because a hex escape takes in all hex digits that follow it.
  for (const std::string stored : {"", "   ",
                                   "\x7f"
                                   "1 2",
                                   "\x7f"
                                   "99(1)",
                                   "\x7f"
                                   "1(2",
                                   "(1+2", "1+2)",
                                   "\xae"
                                   "1",
                                   "1\xaf",
                                   "\xae"
                                   "5~1\xaf",
                                   "\xae"
                                   "99\xaf",
                                   "\xae"
                                   "0\xaf",
                                   "\xae"
                                   "x\xaf",
                                   "\xaf"
                                   "1\xae"}) {
    // Starting from 99 shows that the evaluator itself sets the value to 0 on failure.
    long double value = 99;
    const std::string text =
        evaluateFormula(stored, FieldType::Numeric, "#####.##", 8, value, false, *fx.db, fx.environment);
    EXPECT_EQ(text, "        ") << stored;
    EXPECT_EQ(value, 0) << stored;
  }
  long double value = 99;
  EXPECT_EQ(evaluateFormula("(", FieldType::Character, "", 3, value, false, *fx.db), "   ");
  // 255 characters is the longest formula evaluated. One more gives blanks, while exactly 255
  // digits are still read as a number, too wide for 4 characters.
  EXPECT_EQ(evaluateFormula(std::string(256, '1'), FieldType::Numeric, "", 4, value, false, *fx.db), "    ");
  EXPECT_EQ(value, 0);
  EXPECT_EQ(evaluateFormula(std::string(255, '1'), FieldType::Numeric, "", 4, value, false, *fx.db), "****");
}

// Field texts are data, never formula text: marks in them are not expanded again, and a value
// that spells a call of itself ends in a blank result instead of running for ever.
TEST_F(FormulaEvaluationTest, RunawayRewritingEnds) {
  // 2 is the number of Last, so expanding the marks again would put "Smith" between the two
  // letters.
  fx.set(F::First,
         "a\xae"
         "2\xaf"
         "b");
  EXPECT_EQ(fx.text("{First}"),
            "a\xae"
            "2\xaf"
            "b");
  // The value spells function 38, Ucase, applied to field 1, which is this field itself. Its 8
  // bytes fit in the width of 10, so the whole call is stored.
  fx.set(F::First,
         "\x7f"
         "38(\xae"
         "1\xaf)");
  EXPECT_EQ(fx.text("@Ucase({First})"), "");
  fx.set(F::First,
         "\x7f"
         "17(\xae"
         "1\xaf,\xae"
         "1\xaf)");
  EXPECT_EQ(fx.text("@Lcase({First})"), "");
  // Nesting as deep as a formula can hold still works.
  EXPECT_EQ(fx.number(std::string(120, '(') + "7" + std::string(120, ')')), "7");
  EXPECT_EQ(fx.number("@Abs(" + std::string(100, '(') + "-7" + std::string(100, ')') + ")"), "7");
  // Absurd exponents and counts are bounded.
  EXPECT_EQ(fx.eval("9^9^9^9", FieldType::Numeric, "", 6).text, "******");
  EXPECT_EQ(fx.number("@Powered(1e300,1e300)"), "************");  // 1300 mod 256 = 20: 20^20
  EXPECT_EQ(fx.number("@Round(1,99999)"), "************");
  // A negative count repeats nothing, so only the padding remains.
  EXPECT_EQ(fx.eval("@Chain(-5,x)", FieldType::Character, "", 3).text, "   ");
}

}  // namespace
}  // namespace qb::test
