/*
 * Tests how the editor of one layout item's attributes offers and takes choices: controls, types,
 * formats, widths, summary fields and the formula. The fixture builds four linked Databases in the
 * workspace ws. Its editor() numbers them afresh and hands an item copy, the layout kind, the room
 * and the date style to an AttributesEditor. The tests then drive that editor by list indexes and
 * read the changed item back, and accept() ends the dialog, asking through a ScriptedPrompter when
 * a formula is rejected. List indexes count from 0 while the item's type and format numbers count
 * from 1, so the two differ throughout.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/database/DatabaseFixture.h"
#include "core/layout/AttributesEditor.h"
#include "core/layout/DatabaseRef.h"
#include "core/layout/LayoutItem.h"
#include "core/values/FieldFormats.h"

namespace qb::test {
namespace {

// Orders (the layout's Database) follows a link to its slave Clients, which follows one to
// Cities; Regions is the master of Orders (a link of the other kind). Clients also names Orders
// as its master, which must not number Orders twice.
struct AttributesFixture : DatabaseFixture {
  // Database numbers in the workspace, not refs: the layout names Orders 14 and Clients 15,
  // whatever numbers open() gave them.
  int orders = 0, clients = 0, cities = 0, regions = 0;

  AttributesFixture() {
    makeDesign("Orders", {makeField("Customer", FieldType::Character, "Genera", 12),
                          makeField("Amount", FieldType::Numeric, "Fix. 2", 9),
                          makeField("Ordered", FieldType::Date, "A - Mo", 10),
                          makeField("Spent", FieldType::Time, "A - Hr", 9),
                          makeField("Note", FieldType::Extended, "Extend", 4)});
    makeDesign("Clients", {makeField("Name", FieldType::Character, "Genera", 12),
                           makeField("Balance", FieldType::Numeric, "Genera", 8),
                           makeField("Town", FieldType::Character, "Genera", 10)});
    makeDesign("Cities", {makeField("Town", FieldType::Character, "Genera", 10),
                          makeField("People", FieldType::Numeric, "Genera", 8)});
    makeDesign("Regions", {makeField("Region", FieldType::Character, "Genera", 10),
                           makeField("Opened", FieldType::Date, "A - Mo", 10)});
    // The Databases are opened in the reverse of the order their refs take (Orders, Clients,
    // Cities, Regions), so refs handed out in opening order would not pass the numbering test.
    regions = open("Regions")->databaseNumber;
    cities = open("Cities")->databaseNumber;
    clients = open("Clients")->databaseNumber;
    orders = open("Orders")->databaseNumber;
    // The order of these calls is the order of each links list, and the numbering follows it.
    // Clients gets Orders at index 0 and Cities at index 1, which the DatabaseRefs test relies on
    // when it cuts links[1].
    link(orders, LinkDef::kLinkedIsSlave, clients, "CLIENTS");
    link(orders, LinkDef::kLinkedIsMaster, regions, "REGIONS");
    link(clients, LinkDef::kLinkedIsMaster, orders, "ORDERS");
    link(clients, LinkDef::kLinkedIsSlave, cities, "CITIES");
    ws.activeDatabase = orders;
  }

  // Appends to the end of the links of `from`, which must be open already. The number of `to` has
  // to fit the one byte the link keeps for it.
  void link(int from, uint8_t kind, int to, const std::string& name) {
    LinkDef l;
    l.kind = kind;
    l.database = static_cast<uint8_t>(to);
    l.slaveIndex = 1;
    l.slaveField = 1;
    l.masterField = 1;
    l.name = name;
    ws.database(from)->links.push_back(l);
  }

  // The refs are numbered again on each call, so a test that changes links must do so before
  // asking for an editor. `room` is the greatest width the item may take.
  AttributesEditor editor(const LayoutItem& item, LayoutKind kind = LayoutKind::Report, int room = 40,
                          bool usDates = true) {
    return AttributesEditor(item, kind, room, ws, orders, numberDatabaseRefs(ws, orders), usDates);
  }
};

// Both widths start at 12, well inside the default room of 40.
LayoutItem special(int code) { return placedSpecialItem(code, 12); }

// `field` is the field's number in its Database counted from 1, and `ref` is a layout ref such as
// 14 or 15. Format and decimals keep the defaults of LayoutItem.
LayoutItem fieldItem(int ref, int field, FieldType type, const std::string& name, int width) {
  LayoutItem item;
  item.databaseRef = static_cast<uint8_t>(ref);
  item.code = static_cast<uint8_t>(field);
  item.type = itemTypeNumber(type);
  item.name = name;
  item.valueWidth = item.displayWidth = static_cast<uint8_t>(width);
  return item;
}

TEST(LayoutItemNames, SpecialItemsKeepTheirFixedNamesAndTypes) {
  const std::vector<std::pair<int, std::string>> names = {
      {246, "<Calcultd>"}, {247, "{Date}"},    {248, "{Time}"},    {249, "{Page #}"},  {250, "{New Page}"},
      {251, "<Count>"},    {252, "<Minimum>"}, {253, "<Average>"}, {254, "<Maximum>"}, {255, "<Sum>"}};
  for (const auto& [code, name] : names) EXPECT_EQ(specialItemName(code), name) << code;
  // A code outside the special items, such as a field number, has no fixed name.
  EXPECT_EQ(specialItemName(120), "");
  // Item types are numbered 1 Character, 2 Numeric, 3 Date, 4 Time and 5 Extended; 0 stands for no
  // type, which is why itemFieldType returns an optional.
  EXPECT_EQ(specialItemType(246), 1);
  EXPECT_EQ(specialItemType(247), 3);
  EXPECT_EQ(specialItemType(248), 4);
  EXPECT_EQ(specialItemType(255), 2);
  const LayoutItem date = placedSpecialItem(247, 30);
  EXPECT_EQ(date.name, "{Date}");
  EXPECT_EQ(date.type, 3);
  EXPECT_EQ(date.format, 1);
  EXPECT_EQ(date.valueWidth, 30);
  EXPECT_EQ(date.displayWidth, 30);
  EXPECT_EQ(date.summaryField, 0);
  // A new summary starts out summarizing its formula, while an item that summarizes nothing, like
  // {Date} above, keeps 0 here.
  EXPECT_EQ(placedSpecialItem(255, 30).summaryField, kCalculatedValue);
  EXPECT_EQ(itemFieldType(5), FieldType::Extended);
  EXPECT_FALSE(itemFieldType(0).has_value());
}

TEST(DatabaseRefs, OwnIsFourteenAndLinkedDatabasesFollowDepthFirstThroughBothKinds) {
  AttributesFixture fx;
  DatabaseRefs refs = numberDatabaseRefs(fx.ws, fx.orders);
  // Orders' first link leads to Clients, whose links lead back to Orders (numbered already) and
  // on to Cities before Orders' second link reaches Regions.
  EXPECT_EQ(refs.database(14), fx.orders);
  EXPECT_EQ(refs.database(15), fx.clients);
  EXPECT_EQ(refs.database(16), fx.cities);
  EXPECT_EQ(refs.database(17), fx.regions);
  // An unused ref gives 0, and so does ref() below for a Database that was not reached; 0 is
  // therefore no valid Database number.
  EXPECT_EQ(refs.database(18), 0);
  EXPECT_EQ(refs.ref(fx.regions), 17);

  // A link whose Database is not open reaches nothing; numbering from Clients starts there.
  fx.ws.database(fx.clients)->links[1].database = 0;
  // Clients is now 14. Its first link leads to Orders (15), whose link back to Clients is skipped
  // and whose second leads to Regions (16). Cities hung on the cut link alone, so it gets no ref.
  refs = numberDatabaseRefs(fx.ws, fx.clients);
  EXPECT_EQ(refs.database(14), fx.clients);
  EXPECT_EQ(refs.database(15), fx.orders);
  EXPECT_EQ(refs.database(16), fx.regions);
  EXPECT_EQ(refs.ref(fx.cities), 0);
}

TEST(AttributesEditor, ControlsShownFollowTheLayoutKindAndTheItem) {
  AttributesFixture fx;
  using namespace attrctl;
  const LayoutItem customer = fieldItem(14, 1, FieldType::Character, "Customer", 12);
  struct Case {
    const char* what;
    LayoutItem item;
    LayoutKind kind;
    std::set<int> shown;  // of 117..129
  };
  // Items with a formula show these controls whatever the layout kind; reports and labels add 117
  // and 118, which a form never shows in these cases.
  const std::set<int> formula = {123, 124, 125, 126, 127, 128, 129};
  std::set<int> calculatedInReport = formula;
  calculatedInReport.insert({117, 118});
  std::set<int> sumInReport = formula;
  // 120 to 122 belong to a summary in a report: the calculated item in the same layout does
  // without them. 119 in turn appears for the report field only.
  sumInReport.insert({117, 118, 120, 121, 122});
  const std::vector<Case> cases = {
      {"report field", customer, LayoutKind::Report, {117, 118, 119}},
      {"label field", customer, LayoutKind::Label, {117, 118}},
      {"form field", customer, LayoutKind::Form, {}},
      {"report calculated", special(246), LayoutKind::Report, calculatedInReport},
      {"form calculated", special(246), LayoutKind::Form, formula},
      {"report sum", special(255), LayoutKind::Report, sumInReport},
      {"label date", special(247), LayoutKind::Label, {117, 118}},
      {"report page", special(249), LayoutKind::Report, {117, 118}},
  };
  for (const Case& c : cases) {
    const AttributesEditor e = fx.editor(c.item, c.kind);
    std::set<int> shown;
    // The loop relies on the control ids from kTrimBox to kInsertHint being consecutive. The type
    // list and the width box lie outside it and are checked separately below.
    for (int id = kTrimBox; id <= kInsertHint; ++id)
      if (e.controlShown(id)) shown.insert(id);
    EXPECT_EQ(shown, c.shown) << c.what;
    // The dialog is cut to half its height exactly when the item has no formula to edit.
    EXPECT_EQ(e.halfHeight(), !hasFormula(c.item.code)) << c.what;
    EXPECT_TRUE(e.controlShown(kTypeList) && e.controlShown(kWidthBox)) << c.what;
  }
}

TEST(AttributesEditor, TypesFormatsAndDecimalsOfferedPerItem) {
  AttributesFixture fx;
  struct Case {
    LayoutItem item;
    std::vector<std::string> types;
  };
  const std::vector<Case> cases = {
      {fieldItem(14, 3, FieldType::Date, "Ordered", 10), {"Date"}},
      {fieldItem(15, 2, FieldType::Numeric, "Balance", 8), {"Numeric"}},
      {special(246), {"Character", "Numeric", "Date", "Time"}},
      {special(247), {"Date"}},
      {special(248), {"Time"}},
      {special(249), {"Numeric"}},
      {special(250), {"Character"}},
      {special(251), {"Numeric"}},
      {special(253), {"Numeric", "Date", "Time"}},
      {special(255), {"Numeric", "Time"}},
  };
  for (const Case& c : cases) {
    const AttributesEditor e = fx.editor(c.item);
    EXPECT_EQ(e.typeNames(), c.types) << c.item.name;
    EXPECT_EQ(e.typeListEnabled(), c.types.size() > 1) << c.item.name;
    // typeIndex() is a place in the offered list, not the type number less one. <Sum> offers
    // Numeric and Time and starts as type 2, so its index is 0; an index of 1 would name Time.
    EXPECT_EQ(e.typeNames()[static_cast<size_t>(e.typeIndex())], typeName(*itemFieldType(c.item.type)))
        << c.item.name;
  }

  // A calculated item made Numeric starts at General without decimals; Fixed takes 0..18.
  AttributesEditor e = fx.editor(special(246));
  EXPECT_EQ(e.formatNames(), (std::vector<std::string>{"General", "Capitalized"}));
  EXPECT_FALSE(e.decimalsEnabled());
  // Index 1 of the four types a calculated item offers is Numeric, stored as type 2.
  e.chooseType(1);
  EXPECT_EQ(e.item().type, 2);
  EXPECT_EQ(e.formatNames().size(), 5u);
  EXPECT_FALSE(e.decimalsEnabled());
  EXPECT_EQ(e.validDecimalsText(), "0");
  // Index 1 is Fixed, stored as format 2. Only after this does the decimals box open, because
  // General takes none.
  e.chooseFormat(1);
  ASSERT_TRUE(e.decimalsEnabled());
  EXPECT_EQ(e.validDecimalsText(), "0-18");
  // Decimals out of range are moved to the nearest bound rather than refused: 25 becomes 18 and -3
  // becomes 0.
  for (const auto& [typed, kept] : std::vector<std::pair<int, int>>{{2, 2}, {25, 18}, {-3, 0}}) {
    e.setDecimals(typed);
    EXPECT_EQ(e.item().decimals, kept) << typed;
  }
  e.setDecimals(4);
  e.chooseFormat(0);  // General has no decimals
  EXPECT_EQ(e.item().decimals, 0);
  // Sets a format other than the first and some decimals, so that the type change below has
  // something to reset.
  e.chooseFormat(3);
  e.setDecimals(2);
  e.chooseType(2);  // Date: format A again, decimals gone
  EXPECT_EQ(e.item().format, 1);
  EXPECT_EQ(e.item().decimals, 0);
  EXPECT_EQ(e.formatNames().front(), "A - Mo-Da-Year");
  // The date style given to the editor changes the names offered, not the format numbers: the
  // first entry is still format A.
  EXPECT_EQ(fx.editor(special(247), LayoutKind::Label, 10, false).formatNames().front(), "A - Da.Mo.Year");
}

TEST(AttributesEditor, WidthIsClampedToTheRoomAndSetsBothWidths) {
  AttributesFixture fx;
  AttributesEditor e =
      fx.editor(fieldItem(14, 1, FieldType::Character, "Customer", 12), LayoutKind::Label, 30);
  // The upper bound is padded to three columns, hence the blank before 30 and the two before 7.
  EXPECT_EQ(e.validWidthsText(), "1- 30");
  EXPECT_EQ(fx.editor(special(247), LayoutKind::Report, 7).validWidthsText(), "1-  7");
  EXPECT_EQ(fx.editor(special(247), LayoutKind::Report, 132).validWidthsText(), "1-132");
  // The same editor takes the values in turn. With a room of 30, 31 is cut to 30, while 0 and -5
  // are raised to 1, so an item can never lose its last column. Both widths move together.
  for (const auto& [typed, kept] :
       std::vector<std::pair<int, int>>{{8, 8}, {31, 30}, {0, 1}, {-5, 1}, {30, 30}}) {
    e.setWidth(typed);
    EXPECT_EQ(e.item().valueWidth, kept) << typed;
    EXPECT_EQ(e.item().displayWidth, kept) << typed;
    EXPECT_EQ(e.width(), kept) << typed;
  }
}

TEST(AttributesEditor, CaptionNamesTheDatabaseOfAnotherDatabasesField) {
  AttributesFixture fx;
  // Ref 14 is the layout's own Database and goes unnamed; a field behind another ref gets its
  // Database's name and a tilde in front.
  EXPECT_EQ(fx.editor(fieldItem(14, 1, FieldType::Character, "Customer", 12)).caption(),
            "Attributes of Field:  Customer");
  EXPECT_EQ(fx.editor(fieldItem(15, 2, FieldType::Numeric, "Balance", 8)).caption(),
            "Attributes of Field:  Clients~Balance");
  EXPECT_EQ(fx.editor(special(255)).caption(), "Attributes of Field:  <Sum>");
  // A name longer than an item holds is cut to its 19 characters.
  EXPECT_EQ(fx.editor(fieldItem(16, 1, FieldType::Character, "Abcdefghijklmnopqrstuvw", 5)).caption(),
            "Attributes of Field:  Cities~Abcdefghijklmnopqrs");
}

TEST(AttributesEditor, SummaryFieldListFiltersByTypeAndChoosingAFieldDropsTheFormula) {
  AttributesFixture fx;
  const auto texts = [&](int code) {
    std::vector<std::string> out;
    const AttributesEditor e = fx.editor(special(code));
    for (const SummaryChoice& c : e.summaryChoices()) out.push_back(c.text);
    return out;
  };
  // Fields come in ref order after <Calcultd>, which is always entry 0. A sum takes Numeric and
  // Time fields, so Regions, with a Character and a Date field, adds nothing here.
  EXPECT_EQ(texts(255),
            (std::vector<std::string>{"<Calcultd>", "Amount", "Spent", "Clients~Balance", "Cities~People"}));
  // A minimum also takes Date fields, which brings in Ordered and Regions~Opened.
  EXPECT_EQ(texts(252), (std::vector<std::string>{"<Calcultd>", "Amount", "Ordered", "Spent",
                                                  "Clients~Balance", "Cities~People", "Regions~Opened"}));
  // A count takes fields of any type: <Calcultd>, then 5 of Orders, 3 of Clients, 2 of Cities and
  // 2 of Regions, 13 in all. Entries 1 to 5 are Orders and 6 to 8 Clients, so entry 9 is the first
  // field of Cities.
  EXPECT_EQ(texts(251).size(), 1u + 5 + 3 + 2 + 2);
  EXPECT_EQ(texts(251)[9], "Cities~Town");
  EXPECT_TRUE(fx.editor(special(246)).summaryChoices().empty());

  LayoutItem sum = special(255);
  sum.formula = "{Amount}*2";
  AttributesEditor e = fx.editor(sum);
  EXPECT_EQ(e.summaryIndex(), 0);
  EXPECT_TRUE(e.formulaEnabled());
  // An entry is turned back into a ref and a field number: entry 3 becomes ref 15, field 2.
  e.chooseSummary(3);  // Clients~Balance
  EXPECT_EQ(e.item().summaryRef, 15);
  EXPECT_EQ(e.item().summaryField, 2);
  EXPECT_EQ(e.item().formula, "");
  EXPECT_FALSE(e.formulaEnabled());
  // With a field chosen there is no formula to insert into, so the text is dropped and the caret
  // comes back unchanged.
  EXPECT_EQ(e.insert(0, "{Amount}"), 0u);
  EXPECT_EQ(e.item().formula, "");
  e.chooseSummary(0);
  EXPECT_EQ(e.item().summaryRef, 0);
  EXPECT_EQ(e.item().summaryField, kCalculatedValue);
  EXPECT_TRUE(e.formulaEnabled());

  // Opened on a chosen field, the list shows it; a summary with nothing chosen (or a field no
  // longer offered) summarizes its formula.
  sum.summaryRef = 14;
  sum.summaryField = 4;
  // Field 4 of Orders is Spent, the second entry after <Calcultd> and Amount.
  EXPECT_EQ(fx.editor(sum).summaryIndex(), 2);
  sum.summaryField = 1;  // Customer is Character: not summed
  // The editor corrects the item as it opens: no choice is made here, yet ref and field already
  // read as the summary of a formula.
  const AttributesEditor notOffered = fx.editor(sum);
  EXPECT_EQ(notOffered.summaryIndex(), 0);
  EXPECT_EQ(notOffered.item().summaryField, kCalculatedValue);
  EXPECT_EQ(notOffered.item().summaryRef, 0);
}

TEST(AttributesEditor, NamesAreInsertedAtTheCaretWithinTheFormulaLimit) {
  AttributesFixture fx;
  AttributesEditor e = fx.editor(special(246), LayoutKind::Form);
  // The formula may name the fields of Orders and of its slaves (Clients, then Cities), not
  // those of its master Regions.
  EXPECT_EQ(e.fieldNames(),
            (std::vector<std::string>{"Customer", "Amount", "Ordered", "Spent", "Note", "Clients~Name",
                                      "Clients~Balance", "Clients~Town", "Cities~Town", "Cities~People"}));
  // A fatal check, because the next line indexes the list and a shorter one would be read past its
  // end.
  ASSERT_EQ(AttributesEditor::functionNames().size(), 41u);
  EXPECT_EQ(AttributesEditor::functionNames()[36], "Today");
  // The insertion opens the parenthesis but does not close it; the caller adds the argument and
  // the closing one, as below.
  EXPECT_EQ(AttributesEditor::functionInsertion(0), "@Abs(");
  EXPECT_EQ(e.fieldInsertion(6), "{Clients~Balance}");

  e.setFormula("*2");
  // Each insert returns the caret behind the new text, which feeds the next call: 0 + 5 for
  // "@Abs(" is 5, + 8 for "{Amount}" is 13, + 1 for ")" is 14. The "*2" stays behind it.
  size_t caret = e.insert(0, AttributesEditor::functionInsertion(0));
  caret = e.insert(caret, e.fieldInsertion(1));
  caret = e.insert(caret, ")");
  EXPECT_EQ(e.formula(), "@Abs({Amount})*2");
  EXPECT_EQ(caret, 14u);
  EXPECT_EQ(e.insert(99, "+1"), 18u);  // a caret past the end inserts at the end
  EXPECT_EQ(e.formula(), "@Abs({Amount})*2+1");

  // A formula set whole is cut to 255 characters, but an insertion that would not fit is refused
  // whole: 250 + 8 is 258, so text and caret stay as they were.
  e.setFormula(std::string(300, '1'));
  EXPECT_EQ(e.formula().size(), 255u);
  e.setFormula(std::string(250, '1'));
  EXPECT_EQ(e.insert(3, "{Amount}"), 3u);  // would pass 255 characters
  EXPECT_EQ(e.formula(), std::string(250, '1'));
}

TEST(AttributesEditor, OkChecksTheFormulaAndAsksAgainUntilAcceptedOrCancelled) {
  AttributesFixture fx;
  struct Case {
    const char* what;
    // Type and format are written as the item's numbers, from 1; the loop subtracts 1 to get list
    // indexes, which works because a calculated item offers the four types in number order.
    int type;  // 1..4
    int format;
    bool usDates;
    std::string formula;
    std::vector<std::string> answers;                        // then Cancel
    std::vector<std::pair<std::string, std::string>> asked;  // caption, prompt
    // The formula after accept(): as typed when it passes, even with odd case and blanks,
    // rewritten in full for a date (7/4/90 gives 07-04-1990), and empty after Cancel.
    std::string result;
  };
  const std::vector<Case> cases = {
      {"accepted at once", 2, 1, true, "@abs ( {amount} )", {}, {}, "@abs ( {amount} )"},
      {"wrong function, then fixed",
       2,
       1,
       true,
       "@Foo(1)",
       {"@Abs 1", "{Amount}*2"},
       {{"Formula Error: Invalid Function Name", "New Formula:"},
        {"Formula Error: No Parentheses after Function", "New Formula:"}},
       "{Amount}*2"},
      {"unknown field, cancelled",
       1,
       1,
       true,
       "{Nosuch}",
       {},
       {{"Formula Error: Invalid Field Name", "New Formula:"}},
       ""},
      {"linked field", 1, 1, true, "{Clients~Name}", {}, {}, "{Clients~Name}"},
      {"bad date, US prompt",
       3,
       1,
       true,
       "13/45/90",
       {"7/4/90"},
       {{"Invalid Date Entry", "New Date:  (in format mm-dd-yyyy)"}},
       "07-04-1990"},
      {"bad date, international prompt",
       3,
       1,
       false,
       "13/45/90",
       {},
       {{"Invalid Date Entry", "New Date:  (in format dd.mm.yyyy)"}},
       ""},
      {"bad time",
       4,
       1,
       true,
       "90:00",
       {},
       {{"Invalid Time Entry", "New Time:   (in format hhh:mm:ss)"}},
       ""},
  };
  for (const Case& c : cases) {
    LayoutItem item = special(246);
    item.formula = c.formula;
    AttributesEditor e = fx.editor(item, LayoutKind::Form, 40, c.usDates);
    // The type has to be chosen before the format, since choosing a type sets the format back to
    // 1. The formula survives both.
    e.chooseType(c.type - 1);
    e.chooseFormat(c.format - 1);
    // Ten columns hold a full date such as 07-04-1990 exactly.
    e.setWidth(c.type == 4 ? 9 : 10);
    ScriptedPrompter prompter;
    for (const std::string& a : c.answers) prompter.answers.push_back(a);
    // Checks the formula, and after a fault prompts and checks the answer in the same way.
    // "@Foo(1)" is answered by "@Abs 1", which fails for another reason and is asked about again,
    // until "{Amount}*2" passes.
    const LayoutItem& done = e.accept(prompter);
    EXPECT_EQ(done.formula, c.result) << c.what;
    std::vector<std::pair<std::string, std::string>> asked;
    for (const auto& a : prompter.asked) {
      asked.emplace_back(a.caption, a.prompt);
      EXPECT_EQ(a.limit, 255) << c.what;
    }
    EXPECT_EQ(asked, c.asked) << c.what;
    // The first prompt starts from the rejected text, so the user can mend it instead of typing it
    // anew.
    if (!prompter.asked.empty()) {
      EXPECT_EQ(prompter.asked.front().text, c.formula) << c.what;
    }
  }
}

TEST(AttributesEditor, OkGivesItemsWithoutAFormulaAnEmptyOneAndKeepsTheBoxes) {
  AttributesFixture fx;
  LayoutItem customer = fieldItem(14, 1, FieldType::Character, "Customer", 12);
  customer.formula = "left over";
  AttributesEditor e = fx.editor(customer);
  e.setChecked(attrctl::kTrimBox, true);
  e.setChecked(attrctl::kOnlyWhenChangedBox, true);
  e.chooseFormat(1);
  ScriptedPrompter prompter;
  // Starting from a copy of the item and comparing the whole makes the test fail as well when
  // accept() changes an attribute not listed here.
  LayoutItem expected = customer;
  expected.formula.clear();
  expected.trim = 1;
  expected.onlyWhenChanged = 1;
  expected.format = 2;
  EXPECT_EQ(e.accept(prompter), expected);
  EXPECT_EQ(prompter.calls(), 0u);

  // A summary of a field asks nothing about the formula it no longer has.
  LayoutItem sum = special(254);
  // This formula would be rejected if it were checked. Choosing a field drops it first, so no
  // prompt appears.
  sum.formula = "@Foo(";
  AttributesEditor s = fx.editor(sum);
  s.chooseSummary(1);
  s.setChecked(attrctl::kCumulativeBox, true);
  s.setChecked(attrctl::kAbsoluteBox, true);
  const LayoutItem& done = s.accept(prompter);
  EXPECT_EQ(done.formula, "");
  EXPECT_EQ(done.cumulative, 1);
  EXPECT_EQ(done.absolute, 1);
  EXPECT_EQ(done.summaryRef, 14);
  EXPECT_EQ(done.summaryField, 2);
  // The prompter is shared with the first half, so this 0 covers both accept() calls.
  EXPECT_EQ(prompter.calls(), 0u);
}

}  // namespace
}  // namespace qb::test
