#pragma once

#include <random>
#include <string>

#include "core/database/DatabaseFixture.h"
#include "core/formulas/Formula.h"
#include "core/formulas/FormulaEvaluator.h"
#include "core/platform/Clock.h"
#include "core/values/Picture.h"
#include "core/values/ValueText.h"

namespace qb::test {

// An open Database "Orders" with a field of every type, whose current and edit values a test
// sets directly, and a pinned clock and random generator for Now, Today and Rand.
struct FormulaFixture : DatabaseFixture {
  // Field numbers.
  enum { First = 1, Last, Price, Qty, Start, Due, Amount, Spent, Note };

  Database* db = nullptr;
  FixedClock clock{LocalDateTime{1992, 2, 29, 13, 45, 30}};
  std::mt19937_64 random{42};
  FormulaEnvironment environment{&clock, &random};

  FormulaFixture() {
    makeDesign("Orders", {makeField("First", FieldType::Character, "Genera", 10),
                          makeField("Last", FieldType::Character, "Genera", 10),
                          makeField("Price", FieldType::Numeric, "Fix. 2", 7),
                          makeField("Qty", FieldType::Numeric, "Genera", 5),
                          makeField("Start", FieldType::Date, "A - Mo", 10),
                          makeField("Due", FieldType::Date, "A - Mo", 10),
                          makeField("Amount", FieldType::Numeric, "Genera", 10),
                          makeField("Spent", FieldType::Time, "A - Hr", 9),
                          makeField("Note", FieldType::Extended, "Extend", 4)});
    db = open("Orders");
  }

  // Puts `text`, blank-padded to the field's width, into the current (or edit) values.
  void set(int field, const std::string& text, bool edit = false) {
    std::string v = text;
    v.resize(db->field(field).width, ' ');
    (edit ? db->editValues : db->currentValues)[static_cast<size_t>(field - 1)] = v;
  }

  struct Result {
    std::string text;
    long double value = 0;
  };

  // Encodes a typed formula of Orders and evaluates it.
  Result eval(const std::string& typed, FieldType type, const std::string& picture, int width,
              bool useEdit = false) {
    Result r;
    r.text =
        evaluateFormula(encodeFormula(typed, *db), type, picture, width, r.value, useEdit, *db, environment);
    return r;
  }
  // General numeric result in 12 characters, trimmed.
  std::string number(const std::string& typed) {
    const Result r = eval(typed, FieldType::Numeric, "", 12);
    return std::string(valuetext::trimmed(r.text));
  }
  // Character result in 76 characters, trailing blanks removed.
  std::string text(const std::string& typed) {
    std::string t = eval(typed, FieldType::Character, "", 76).text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  std::string date(const std::string& typed) { return eval(typed, FieldType::Date, "mm-dd-yyyy", 10).text; }
};

}  // namespace qb::test
