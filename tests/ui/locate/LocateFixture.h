#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "ui/dialogs/ConditionsDialog.h"
#include "ui/window/DatabaseWindows.h"
#include "ui/window/LocateCommands.h"
#include "ui/window/SearchWatch.h"
#include "ui/window/WindowFixture.h"

namespace qb::test {

// Window tests of searching: a Database of people (Name, City, Born) with dates to compare, and
// helpers that fill the condition dialog the way a person does, through its controls.
class LocateTest : public WindowTest {
 protected:
  // The program's searching as main sets it up: the filter's search with its Esc watch, the
  // Database windows' commands (Summary) and the Locate commands.
  std::unique_ptr<ui::SearchWatch> watch;
  std::unique_ptr<ui::DatabaseWindows> windows;

  void SetUp() override {
    WindowTest::SetUp();
    watch = std::make_unique<ui::SearchWatch>(*frame, ws);
    windows = std::make_unique<ui::DatabaseWindows>(*frame, ws, settings);
    new ui::LocateCommands(*frame, ws, *windows, *watch);  // owned by the frame
  }
  void TearDown() override {
    frame.reset();
    windows.reset();
    watch.reset();
    WindowTest::TearDown();
  }

  // People: Name (C 12), City (C 10), Born (D 10), indexed by Name; records in Name order
  // "Adams" .. with the cities and birth dates given.
  void makePeople(const std::vector<std::vector<std::string>>& records,
                  const std::vector<IndexDef>& indexes = {indexOn("Byname", 1)}) {
    makeDatabase("People",
                 {field("Name", FieldType::Character, "G", 12), field("City", FieldType::Character, "C", 10),
                  field("Born", FieldType::Date, "A", 10)},
                 indexes, records);
  }

  static std::vector<std::vector<std::string>> sixPeople() {
    return {{"Adams", "Leeds", "03-15-1988"}, {"Baker", "York", "07-04-1990"},
            {"Clark", "Leeds", "12-31-1990"}, {"Davis", "Bath", "01-20-1991"},
            {"Evans", "York", "06-01-1985"},  {"Fox", "Bath", "09-09-1992"}};
  }

  // Helpers that dialog scripts (lambdas and free functions) use too.
 public:
  template <typename T>
  static T* control(QDialog* d, int id) {
    T* c = d->findChild<T*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(c, nullptr) << "control " << id;
    return c;
  }

  static void click(QDialog* d, int id) {
    if (auto* b = control<QPushButton>(d, id)) QTest::mouseClick(b, Qt::LeftButton);
  }

  // Chooses `text` in the combo box `id` as a person does (the dialog hears `activated`).
  static void choose(QDialog* d, int id, const QString& text) {
    auto* combo = control<QComboBox>(d, id);
    if (!combo) return;
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
  }

  // Fills row n of the condition dialog: link ("" none, "and", "or "), field, operator, value.
  static void setRow(QDialog* d, int n, const QString& link, const QString& fieldName, const QString& op,
                     const QString& value) {
    control<QListWidget>(d, 102)->setCurrentRow(n - 1);
    if (!link.isEmpty()) choose(d, 104, link);
    if (!fieldName.isEmpty()) choose(d, 106, fieldName);
    if (!op.isEmpty()) choose(d, 108, op);
    if (!value.isEmpty()) {
      auto* edit = control<QLineEdit>(d, 110);
      edit->selectAll();
      QTest::keyClicks(edit, value);
    }
  }

  // Row n's four texts as the dialog shows them.
  static std::vector<QString> rowTexts(QDialog* d, int n) {
    std::vector<QString> texts;
    for (int c = 1; c <= 4; ++c)
      texts.push_back(control<QLabel>(d, ui::ConditionsDialog::textId(n, c))->text());
    return texts;
  }

  // Answers the next Open File dialog with `path`.
  static void answerFile(const QString& path) {
    ui::DialogRunner::scriptNext([path](QDialog* d) {
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("id100"));
      EXPECT_NE(name, nullptr);
      if (name) name->setText(path);
      QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
      return int(QDialog::Accepted);
    });
  }

  // Answers the next condition dialog by `fill`, then OK.
  static void answerConditions(std::function<void(QDialog*)> fill, QString* caption = nullptr) {
    ui::DialogRunner::scriptNext([fill = std::move(fill), caption](QDialog* d) {
      if (caption) *caption = d->windowTitle();
      EXPECT_EQ(d->objectName(), QStringLiteral("CNDTNS"));
      fill(d);
      return int(QDialog::Accepted);
    });
  }

  // The Name of the window's current record, as its current row shows it.
  static std::string currentName(ui::DatabaseWindow* w) {
    return w->cellText(w->currentRow(), 1).toStdString();
  }

  // The text of the last message box shown.
  static QString lastMessage() {
    const QStringList texts = ui::DialogRunner::shownTexts();
    return texts.isEmpty() ? QString() : texts.back();
  }

  // The first column of every row the window's table shows, without trailing blanks.
  static std::vector<std::string> shownNames(ui::DatabaseWindow* w) {
    std::vector<std::string> names;
    for (int r = 1; r <= w->rowCount(); ++r) {
      const QString text = w->cellText(r, 1);
      if (!text.isEmpty()) names.push_back(text.toStdString());
    }
    return names;
  }
};

}  // namespace qb::test
