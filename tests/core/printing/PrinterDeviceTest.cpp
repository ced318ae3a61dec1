#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layout/PrinterDevice.h"

namespace qb {
namespace {

std::string printed(const PageSetup& setup, const std::vector<std::string>& lines, bool raw = false) {
  TextPrinterDevice device(raw);
  EXPECT_TRUE(device.open("doc", setup));
  for (const std::string& line : lines) EXPECT_TRUE(device.printLine(line));
  EXPECT_TRUE(device.close());
  return device.output();
}

TEST(TextPrinterDevice, MarginsAndTrailingBlanks) {
  // Top margin 2 leaves two empty lines; each line gets 3 blanks and loses its trailing blanks; a
  // blank line is empty, not a row of margin blanks.
  EXPECT_EQ(printed({3, 2, 10, 60}, {"ab  ", "   ", "  c"}), "\n\n   ab\n\n     c\n\f");
}

TEST(TextPrinterDevice, PageEndsAfterItsLastLineAndStartsAtTheTopMargin) {
  TextPrinterDevice device;
  ASSERT_TRUE(device.open("doc", {0, 3, 80, 60}));
  EXPECT_EQ(device.lastLine(), 63);
  for (int n = 1; n <= 59; ++n) device.printLine("x");
  EXPECT_EQ(device.currentLine(), 62);
  EXPECT_TRUE(device.output().empty());
  device.printLine("line 62");
  EXPECT_EQ(device.currentLine(), 3);
  device.printLine("next");
  EXPECT_TRUE(device.close());

  std::string page1 = "\n\n\n";
  for (int n = 1; n <= 59; ++n) page1 += "x\n";
  page1 += "line 62\n\f";
  EXPECT_EQ(device.output(), page1 + "\n\n\nnext\n\f");
}

TEST(TextPrinterDevice, ClosingAfterAFullPageAddsNothing) {
  EXPECT_EQ(printed({0, 1, 80, 2}, {"a", "b"}), "\na\nb\n\f");
  EXPECT_EQ(printed({0, 0, 80, 2}, {}), "");
}

TEST(TextPrinterDevice, EmptyPageIsALoneFormFeedAndJumpsLeaveEmptyLines) {
  TextPrinterDevice device;
  ASSERT_TRUE(device.open("doc", {0, 1, 80, 10}));
  device.printLine("a");
  device.jumpToLine(5);
  EXPECT_EQ(device.currentLine(), 5);
  device.printLine("b");
  device.jumpToLine(40);  // never beyond the page's last line
  EXPECT_EQ(device.currentLine(), 10);
  device.printLine("end");  // on the last line: the page ends
  device.newPage();         // nothing printed on it: a lone form feed
  device.close();
  EXPECT_EQ(device.output(), "\na\n\n\n\nb\n\n\n\n\nend\n\f\f");
}

TEST(TextPrinterDevice, Utf8UnlessRaw) {
  const std::string line =
      "\x9c"
      "5 \x82t\xe9";  // pound sign, e acute, capital theta in code page 437
  EXPECT_EQ(printed({0, 0, 80, 60}, {line}),
            "\xc2\xa3"
            "5 \xc3\xa9t\xce\x98\n\f");
  EXPECT_EQ(printed({0, 0, 80, 60}, {line}, true), line + "\n\f");
}

TEST(TextPrinterDevice, SinkTakesThePagesAndItsFailureIsReported) {
  std::vector<std::string> pages;
  bool accept = true;
  TextPrinterDevice device(
      [&](std::string_view page) {
        pages.emplace_back(page);
        return accept;
      },
      false);
  ASSERT_TRUE(device.open("doc", {0, 0, 80, 1}));
  EXPECT_TRUE(device.printLine("one"));
  accept = false;
  EXPECT_FALSE(device.printLine("two"));
  EXPECT_FALSE(device.close());
  EXPECT_EQ(pages, (std::vector<std::string>{"one\n\f", "two\n\f"}));
  EXPECT_TRUE(device.output().empty());
}

}  // namespace
}  // namespace qb
