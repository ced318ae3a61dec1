/*
 * Checks designs against their exact bytes on disk, both as written and as read. Bytes builds a
 * file image through chained calls, which must come in file order: the mark 255, then fields,
 * indexes, columns, labels, form fields, calculated items and links, each list led by its count.
 * Some tests compare that image with the file writeDesign or makeDesign produced; others put it on
 * disk, at times with a byte changed or the end cut off, and load it into a newly constructed
 * Database.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "core/database/DesignFile.h"

namespace qb::test {
namespace {

// Builds design-file bytes by hand, record by record, from the documented layout.
struct Bytes {
  std::vector<unsigned char> b;
  Bytes& u8(int v) {
    b.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  // Length byte, the text, zeros up to the capacity.
  Bytes& text(int capacity, const std::string& s) {
    // The text is not cut, so s must fit the capacity. Age with capacity 10 gives 3, the three
    // letters and seven zeros, 11 bytes in all.
    u8(static_cast<int>(s.size()));
    for (char c : s) u8(static_cast<unsigned char>(c));
    for (size_t i = s.size(); i < static_cast<size_t>(capacity); ++i) u8(0);
    return *this;
  }
  // Takes 20 bytes: 11 for the name, 1 for the type, 7 for the format and 1 for the width. The
  // offsets used in the tests count on this.
  Bytes& field(const std::string& paddedName, char type, const std::string& format, int width) {
    return text(10, paddedName).u8(type).text(6, format).u8(width);
  }
  // Takes 30 bytes. The key count must be written before keys is filled up to ten entries, or it
  // would be 10 for every index.
  Bytes& index(const std::string& name, std::vector<int> keys, std::string orders) {
    text(8, name).u8(static_cast<int>(keys.size()));
    keys.resize(10, 0);
    for (int k : keys) u8(k);
    orders.resize(10, '\0');
    for (char o : orders) u8(o);
    return *this;
  }
  // The capacity is a parameter because the earlier form holds 76 characters of label text instead
  // of 90.
  Bytes& label(int column, int row, const std::string& s, int capacity = 90) {
    return u8(column).u8(row).text(capacity, s);
  }
  Bytes& formula(char type, const std::string& format, int width, int column, int row, const std::string& f) {
    return u8(type).text(6, format).u8(width).u8(column).u8(row).text(255, f);
  }
  Bytes& link(int kind, int number, int slaveIndex, int slaveField, int masterField,
              const std::string& name) {
    return u8(kind).u8(number).u8(slaveIndex).u8(slaveField).u8(masterField).text(8, name);
  }
};

class DesignFileTest : public ::testing::Test {
 protected:
  DatabaseFixture fx;
  std::vector<unsigned char> dsn(const std::string& file) { return readAllBytes(fx.dir.path() / file); }
  // A failed read is reported with EXPECT, since ASSERT cannot be used in a function that returns
  // a value; the caller gets the object either way.
  std::unique_ptr<Database> readBack(const std::string& name) {
    auto db = constructDatabase(fx.ws, fx.folder(), name, 0, 1);
    EXPECT_TRUE(readDesign(*db));
    return db;
  }
};

TEST_F(DesignFileTest, NewDesignGetsDefaultIndexColumnsAndForm) {
  ASSERT_TRUE(fx.makeDesign("Cards", {makeField("Name", FieldType::Character, "Genera", 20),
                                      makeField("City", FieldType::Character, "Capita", 15),
                                      makeField("Zip", FieldType::Numeric, "Fix. 2", 8)}));
  Bytes x;
  x.u8(255).u8(3);
  x.field("Name      ", 'C', "Genera", 20);
  x.field("City      ", 'C', "Capita", 15);
  x.field("Zip       ", 'N', "Fix. 2", 8);
  x.u8(1).index("Cards", {1}, "A");
  // Pairs of field number and width, one for each field.
  x.u8(3).u8(1).u8(20).u8(2).u8(15).u8(3).u8(8);
  // Labels end in column 14 and fields start in column 16: "Name:" has 5 characters and starts at
  // 10, "Zip:" has 4 and starts at 11. Three fields are spread over every other row.
  x.u8(3).label(10, 1, "Name:").label(10, 3, "City:").label(11, 5, "Zip:");
  x.u8(3).u8(16).u8(1).u8(1).u8(16).u8(3).u8(2).u8(16).u8(5).u8(3);
  x.u8(0).u8(0);
  EXPECT_EQ(dsn("cards.dsn"), x.b);
}

TEST_F(DesignFileTest, KeyFieldNumbersPastTheCountAreWrittenAsZero) {
  IndexDef shortened = makeIndex("Two", {{2, 'D'}});
  shortened.keyFields[1] = 1;  // left over from a key field that was dropped
  shortened.keyOrders[1] = 'A';
  ASSERT_TRUE(fx.makeDesign("Keys",
                            {makeField("A", FieldType::Character, "Genera", 10),
                             makeField("B", FieldType::Character, "Genera", 10)},
                            {shortened}));
  const std::vector<unsigned char> bytes = dsn("keys.dsn");
  const size_t index = 2 + 2 * 20 + 1;  // after the mark, the field count, 2 fields and the index count
  ASSERT_GT(bytes.size(), index + 30);
  // Within the index record the name takes bytes 0 to 8, the count is byte 9, the key fields are
  // 10 to 19 and the orders 20 to 29.
  EXPECT_EQ(bytes[index + 9], 1);   // key field count
  EXPECT_EQ(bytes[index + 10], 2);  // key field 1
  for (size_t k = 11; k < 20; ++k) EXPECT_EQ(bytes[index + k], 0) << k;
  EXPECT_EQ(bytes[index + 20], 'D');
}

TEST_F(DesignFileTest, ThirteenFieldsTakeOneRowEachAndExtendedFirstFieldGivesKeylessIndex) {
  std::vector<FieldDef> fields{makeField("Notes", FieldType::Extended, "Extend", 4)};
  for (int i = 2; i <= 13; ++i)
    fields.push_back(makeField("F" + std::to_string(i), FieldType::Character, "Genera", 1));
  ASSERT_TRUE(fx.makeDesign("Wide", fields));
  auto db = readBack("Wide");
  ASSERT_EQ(db->indexCount(), 1);
  // An Extended first field is not taken as a key, yet the default index is still made.
  EXPECT_EQ(db->index(1).keyFieldCount, 0);
  EXPECT_EQ(db->index(1).keyFields[0], 0);
  ASSERT_EQ(db->formLabels.size(), 13u);
  for (int i = 1; i <= 13; ++i) {
    EXPECT_EQ(db->formLabels[static_cast<size_t>(i - 1)].row, i);
    EXPECT_EQ(db->formFields[static_cast<size_t>(i - 1)].row, i);
  }
  EXPECT_EQ(db->formLabels[0].text, "Notes:");
  EXPECT_EQ(db->formLabels[0].column, 9);
}

TEST_F(DesignFileTest, FormulasAndLinksAreWrittenWithUnusedLinksRemoved) {
  auto db = constructDatabase(fx.ws, fx.folder(), "Orders", 0, 1);
  db->fields = {makeField("Customer", FieldType::Character, "Genera", 8),
                makeField("Total", FieldType::Numeric, "$Mo. 2", 10)};
  db->indexes = {makeIndex("Bycust", {{1, 'A'}, {2, 'D'}})};
  db->columns = {{2, 12}};
  db->formLabels = {{3, 1, "Order"}};
  db->formFields = {{20, 1, 1}};
  db->formulas = {{FieldType::Numeric, "F    2", 10, 5, 7, "{Total}*2"}};
  // Of twelve slots just the first, third and twelfth get filled; the file holds those three in
  // the same order, without gaps.
  db->links.resize(12);
  db->links[0] = {2, 4, 1, 1, 1, "Cust"};
  db->links[2] = {1, 0, 2, 3, 2, "Items"};
  db->links[11] = {2, 9, 1, 0, 1, "Last"};
  ASSERT_TRUE(writeDesign(*db));

  Bytes x;
  x.u8(255).u8(2);
  x.field("Customer  ", 'C', "Genera", 8);
  x.field("Total     ", 'N', "$Mo. 2", 10);
  x.u8(1).index("Bycust", {1, 2}, "AD");
  x.u8(1).u8(2).u8(12);
  x.u8(1).label(3, 1, "Order");
  x.u8(1).u8(20).u8(1).u8(1);
  x.u8(1).formula('N', "F    2", 10, 5, 7, "{Total}*2");
  x.u8(3).link(2, 4, 1, 1, 1, "Cust").link(1, 0, 2, 3, 2, "Items").link(2, 9, 1, 0, 1, "Last");
  EXPECT_EQ(dsn("orders.dsn"), x.b);

  auto back = readBack("Orders");
  ASSERT_EQ(back->links.size(), 3u);
  EXPECT_EQ(back->links[1].name, "Items");
  ASSERT_EQ(back->formulas.size(), 1u);
  // In memory a calculated item is held in stored form: field 2 is byte 174, "2", byte 175.
  EXPECT_EQ(back->formulas[0].formula,
            "\xae"
            "2\xaf*2");
  // The offset is that of the count of calculated items: back from the end over three links of 14
  // bytes, their count, one item of 267 bytes and the count byte itself.
  EXPECT_EQ(back->formulaOffset, static_cast<int32_t>(x.b.size() - 1 - 267 - 1 - 3 * 14));
}

TEST_F(DesignFileTest, EarlierFormIsReadAndWrittenBackInCurrentForm) {
  Bytes old;
  // The earlier form has no 255 in front and starts with the field count.
  old.u8(2);
  old.field("Name      ", 'C', "Genera", 12);
  old.field("Age", 'N', "Genera", 3);
  old.u8(1);
  // This block belongs to the earlier form alone. Any of it that was kept would show as 0xAB in
  // the rewritten file.
  for (int i = 0; i < 257; ++i) old.u8(0xAB);
  old.u8(1).index("NAMES", {1}, "A");
  old.u8(1).u8(1).u8(12);
  old.u8(1).label(4, 2, "Who", 76);
  // The earlier form ends here, with no counts for calculated items and links; the rewritten file
  // gets a 0 for each.
  old.u8(1).u8(9).u8(2).u8(1);
  writeAllBytes(fx.dir.path() / "PEOPLE.DSN", old.b);

  auto db = readBack("People");
  EXPECT_TRUE(db->earlierForm);
  EXPECT_EQ(db->index(1).name, "Names");
  EXPECT_EQ(db->field(2).name, "Age");
  EXPECT_EQ(db->formLabels[0].text, "Who");
  EXPECT_TRUE(db->formulas.empty());
  ASSERT_TRUE(writeDesign(*db));

  Bytes x;
  x.u8(255).u8(2);
  x.field("Name      ", 'C', "Genera", 12);
  x.field("Age       ", 'N', "Genera", 3);
  x.u8(1).index("Names", {1}, "A");
  x.u8(1).u8(1).u8(12);
  x.u8(1).label(4, 2, "Who");
  x.u8(1).u8(9).u8(2).u8(1);
  x.u8(0).u8(0);
  // The existing file keeps its name (found ignoring case).
  EXPECT_EQ(dsn("PEOPLE.DSN"), x.b);
}

TEST_F(DesignFileTest, DamagedDesignsFailAndLeaveTheRecordEmpty) {
  // The offsets in the cases follow from this layout: field A fills bytes 2 to 21, B 22 to 41, the
  // index 43 to 72, and the last byte is 173. So 41 is the width of B and 54 the second key field.
  auto valid = [] {
    Bytes x;
    x.u8(255).u8(2);
    x.field("A", 'C', "Genera", 10).field("B", 'D', "A - Mo", 10);
    x.u8(1).index("Ia", {1, 2}, "AD");
    x.u8(1).u8(1).u8(10);
    x.u8(1).label(1, 1, "A:");
    x.u8(1).u8(5).u8(1).u8(1);
    return x.b;
  };
  struct Case {
    const char* what;
    size_t offset;
    int value;
  };
  const Case cases[] = {
      {"no fields", 1, 0},
      {"121 fields", 1, 121},
      {"name length beyond 10", 2, 11},
      {"unknown type", 13, 'X'},
      {"width 0", 21, 0},
      {"Date of width 9", 41, 9},
      {"11 indexes", 42, 11},
      {"index name length beyond 8", 43, 9},
      {"index name with a slash", 44, '/'},
      {"11 key fields", 52, 11},
      {"key on field 3", 54, 3},
      {"column of field 0", 74, 0},
      {"label text beyond 90", 79, 91},
      {"form field of field 9", 173, 9},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = valid();
    ASSERT_LT(c.offset, bytes.size()) << c.what;
    bytes[c.offset] = static_cast<unsigned char>(c.value);
    writeAllBytes(fx.dir.path() / "bad.dsn", bytes);
    auto db = constructDatabase(fx.ws, fx.folder(), "Bad", 0, 1);
    EXPECT_FALSE(readDesign(*db)) << c.what;
    // Fields and indexes must be gone even when the bad byte comes after them, as with the form
    // field at 173.
    EXPECT_EQ(db->fieldCount(), 0) << c.what;
    EXPECT_EQ(db->indexCount(), 0) << c.what;
  }
  // The unchanged bytes are a good design, so every case above failed for its own fault.
  writeAllBytes(fx.dir.path() / "bad.dsn", valid());
  auto db = constructDatabase(fx.ws, fx.folder(), "Bad", 0, 1);
  EXPECT_TRUE(readDesign(*db));
  // Every truncation before the calculated items fails; the items and links may be cut short.
  std::vector<unsigned char> whole = valid();
  // The added 0 is the count of calculated items and makes 175 bytes. Lengths 0 to 173 must fail,
  // while 174, which lacks just that count, must read.
  whole.push_back(0);
  for (size_t length = 0; length < whole.size(); ++length) {
    writeAllBytes(fx.dir.path() / "bad.dsn",
                  std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(length)));
    EXPECT_EQ(readDesign(*db), length >= whole.size() - 1) << length;
  }
}

TEST_F(DesignFileTest, BadCalculatedItemsEndTheListWithoutFailingTheRead) {
  Bytes x;
  x.u8(255).u8(1).field("A", 'C', "Genera", 20);
  // No indexes, columns, labels or form fields: these counts may be 0, unlike the field count.
  x.u8(0).u8(0).u8(0).u8(0);
  x.u8(2).formula('C', "G     ", 5, 1, 1, "one");
  x.u8('C').u8(7);  // second item: format length beyond 6
  writeAllBytes(fx.dir.path() / "calc.dsn", x.b);
  auto db = readBack("Calc");
  // The count promises 2 items, but the list stops before the bad one and no links are read after
  // it.
  EXPECT_EQ(db->formulas.size(), 1u);
  EXPECT_TRUE(db->links.empty());
}

TEST_F(DesignFileTest, RereadFormulasReplacesTheItemsFromTheFile) {
  auto db = constructDatabase(fx.ws, fx.folder(), "R", 0, 1);
  db->fields = {makeField("A", FieldType::Character, "Genera", 20)};
  db->formulas = {{FieldType::Character, "G     ", 5, 1, 1, "@Ucase({A})"}};
  db->formLabels = {{1, 1, "x"}};
  db->formFields = {{5, 1, 1}};
  ASSERT_TRUE(writeDesign(*db));
  // This edit exists in memory only, so finding one item with the file's formula afterwards shows
  // that the list was replaced, not added to.
  db->formulas[0].formula = "changed";
  rereadFormulas(*db);
  ASSERT_EQ(db->formulas.size(), 1u);
  // Field A is number 1, held between bytes 174 and 175. The literal is split because a hex escape
  // runs on over any hex digits that follow it, here the 38 and the 1.
  EXPECT_EQ(db->formulas[0].formula,
            "\x7f"
            "38(\xae"
            "1\xaf)");  // Ucase is function 38
}

}  // namespace
}  // namespace qb::test
