/*
 * Runs print jobs against a text device that keeps its output in memory, then compares the pages,
 * the prompter's messages and questions, and the host's progress with what is expected. Some jobs
 * lay out labels from a Layout and the fixture's cards; others take their lines from a scripted
 * generator, so that paging, cancelling and progress can be checked without real records. The
 * tests of a run share no state, because each builds its own fixture. The last test needs no
 * fixture: it checks the model of the print options by itself.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/layout/PrintJob.h"
#include "core/printing/PrintFixture.h"

namespace qb {
namespace {

using test::PrintFixture;

// The pages of a text device's output, each split into its lines (without their LFs).
std::vector<std::vector<std::string>> pagesOf(const std::string& output) {
  std::vector<std::vector<std::string>> pages;
  std::string page;
  std::istringstream in(output);
  // The form feed that ends the output adds no page, since getline fails when nothing is left to
  // read. Empty output therefore gives no pages, and a lone form feed gives one page without
  // lines.
  while (std::getline(in, page, '\f')) {
    std::vector<std::string> lines;
    std::istringstream pageIn(page);
    // An LF at the end of the page adds no line, but empty lines in between are kept.
    for (std::string line; std::getline(pageIn, line);) lines.push_back(line);
    pages.push_back(lines);
  }
  return pages;
}

// Lines "1", "2", ... up to `lines` per copy; asks for the page to end after `stripEnd` (0:
// never), then numbers the next page 1 again; records `perCopy` records printed.
struct ScriptedGenerator : LineGenerator {
  int lines = 3;
  int stripEnd = 0;
  long perCopy = 0;
  int produced = 0;
  int copiesStarted = 0;
  std::vector<int> pageNumbers;
  long stepsPerCopy(PrintJob&) override { return lines; }
  void startCopy(PrintJob& job) override {
    // Numbering starts again with the copy, while copiesStarted runs on.
    produced = 0;
    ++copiesStarted;
    job.recordsPrinted = perCopy;
  }
  bool produceLine(PrintJob& job) override {
    ++produced;
    pageNumbers.push_back(job.pageNumber);
    // Overwrites only the leading characters, so blanks already in the buffer stay behind the
    // number.
    job.lineBuffer.replace(0, std::to_string(produced).size(), std::to_string(produced));
    job.done = produced;
    // The count is at least 1 here, so a stripEnd of 0 never matches.
    if (produced == stripEnd) job.endPageRequested = job.restartPageNumbers = true;
    // Set in the same call that makes the last line, so that line still prints. The match is
    // exact: `lines` has to be at least 1.
    job.finished = produced == lines;
    return true;
  }
};

// Refuses at the start of the document, so a job fails before it can print a line.
struct UnreadyDevice : TextPrinterDevice {
  bool startDocument(const std::string&, const PageSetup&) override { return false; }
};

Layout labelLayout(PrintFixture& fx, int across, int width, int spaces, int height, int after) {
  Layout l = fx.layout(LayoutKind::Label, width, height, {PrintFixture::field(2, 1, 0, 15)});
  l.labelOptions.labelsAcross = static_cast<uint8_t>(across);
  l.labelOptions.labelWidth = static_cast<uint8_t>(width);
  l.labelOptions.spacesAfter = static_cast<uint8_t>(spaces);
  l.labelOptions.labelHeight = static_cast<uint8_t>(height);
  l.labelOptions.linesAfter = static_cast<uint8_t>(after);
  l.labelOptions.linesPerPage = 60;
  return l;
}

TEST(PrintRun, LabelsStandSideBySideInRows) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  // In State order: Abe, Bea, ..., Gus.
  fx.addCards({{"", "Abe", "A1"},
               {"", "Bea", "A2"},
               {"", "Cal", "A3"},
               {"", "Dot", "A4"},
               {"", "Eve", "A5"},
               {"", "Fay", "A6"},
               {"", "Gus", "A7"}});
  Layout l = labelLayout(fx, 3, 30, 2, 2, 1);
  l.line(2).replace(0, 4, "----");
  PrintJob job = fx.job("cards.lbl", &l);
  TextPrinterDevice device;
  EXPECT_EQ(job.run(device), JobResult::Completed);
  // Three labels of 30 and the two gaps of 2 between them: 90 + 4 = 94. The last label has no gap
  // after it, and neighbours start 32 columns apart.
  EXPECT_EQ(device.setup().width, 94);

  const std::vector<std::string> lines = pagesOf(device.output()).at(0);
  const std::vector<std::string> expected = {
      std::string("Abe") + std::string(29, ' ') + "Bea" + std::string(29, ' ') + "Cal",
      std::string("----") + std::string(28, ' ') + "----" + std::string(28, ' ') + "----",
      "",
      std::string("Dot") + std::string(29, ' ') + "Eve" + std::string(29, ' ') + "Fay",
      std::string("----") + std::string(28, ' ') + "----" + std::string(28, ' ') + "----",
      "",
      "Gus",
      "----",  // finished after the last row's label lines: no lines after it
  };
  EXPECT_EQ(lines, expected);
  // The count is of records, not of the three rows.
  EXPECT_EQ(fx.prompter.messages, (std::vector<std::string>{"Printing: 7 Records printed."}));
}

TEST(PrintRun, BlankLinesOfALabelAreSkippedAndTheLabelKeepsItsHeight) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  fx.addCards({{"Ann", "Able", "", "5", "07-04-1990"}, {"Bob", "Best", "XY", "6", "07-05-1990"}});
  Layout l = fx.layout(
      LayoutKind::Label, 20, 5,
      {PrintFixture::field(1, 1, 0, 15), PrintFixture::field(2, 2, 0, 15), PrintFixture::field(3, 3, 5, 2),
       PrintFixture::field(4, 4, 0, 8, 2, 2, 2), PrintFixture::field(5, 5, 0, 11, 3, 3)});
  l.line(3).replace(0, 3, "   ");
  l.labelOptions = {0, 0, 1, 60, 20, 0, 5, 1, 1};
  PrintJob job = fx.job("cards.lbl", &l);
  TextPrinterDevice device;
  ASSERT_EQ(job.run(device), JobResult::Completed);
  // Records in State order: Ann (State blank) first, then Bob.
  EXPECT_EQ(pagesOf(device.output()).at(0),
            (std::vector<std::string>{"Ann", "Able", "    5.00", "4 Jul 1990", "", "", "Bob", "Best",
                                      "     XY", "    6.00", "5 Jul 1990"}));

  // A line with text of its own is never skipped.
  l.line(3).replace(0, 3, "St:");
  PrintJob kept = fx.job("cards.lbl", &l);
  TextPrinterDevice keptDevice;
  ASSERT_EQ(kept.run(keptDevice), JobResult::Completed);
  EXPECT_EQ(pagesOf(keptDevice.output()).at(0).at(2), "St:");
}

TEST(PrintRun, EmptyDatabasePrintsOneRowOfBlankLabels) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  Layout l = labelLayout(fx, 2, 10, 1, 3, 1);
  l.line(1).replace(0, 2, "To");  // a blank label still has no text: its record is none
  PrintJob job = fx.job("cards.lbl", &l);
  TextPrinterDevice device;
  EXPECT_EQ(job.run(device), JobResult::Completed);
  // Three empty lines for the label height of 3, then the form feed. The line after a label is
  // missing because the job finishes with the last row's label lines.
  EXPECT_EQ(device.output(), "\n\n\n\f");
  EXPECT_EQ(fx.prompter.messages, (std::vector<std::string>{"Printing: 0 Records printed."}));
}

TEST(PrintRun, CopiesRestartTheGeneratorOnANewPage) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  fx.addCards({{"", "Abe", "A1"}, {"", "Bea", "A2"}, {"", "Cal", "A3"}});
  Layout l = labelLayout(fx, 1, 20, 0, 1, 0);
  // Slot 0 already holds the field from labelLayout. At column 10 and 3 wide, a one-digit page
  // number lands in column 12.
  l.items[1] = placedSpecialItem(kPageNumberItem, 3);
  l.items[1].line = 1;
  l.items[1].column = 10;
  l.labelOptions.linesPerPage = 2;
  PrintJob job = fx.job("cards.lbl", &l);
  job.request.copies = 2;
  TextPrinterDevice device;
  EXPECT_EQ(job.run(device), JobResult::Completed);
  const std::vector<std::vector<std::string>> copy = {{"Abe         1", "Bea         1"}, {"Cal         2"}};
  std::vector<std::vector<std::string>> both = copy;
  // The second copy starts on a fresh page although the first copy's last page has room for one
  // more line, and its page numbers begin at 1 again.
  both.insert(both.end(), copy.begin(), copy.end());
  EXPECT_EQ(pagesOf(device.output()), both);
  EXPECT_EQ(fx.host.detail, "2 of 2");
  // Two copies of three records still report 3: the count is for one copy.
  EXPECT_EQ(fx.prompter.messages, (std::vector<std::string>{"Printing: 3 Records printed."}));

  // File and Screen print one copy whatever was asked.
  PrintJob toFile = fx.job("cards.lbl", &l);
  toFile.request.copies = 2;
  toFile.request.destination = PrintDestination::File;
  TextPrinterDevice fileDevice;
  EXPECT_EQ(toFile.run(fileDevice), JobResult::Completed);
  EXPECT_EQ(pagesOf(fileDevice.output()), copy);
}

TEST(PrintRun, CancelStopsAfterTheCurrentLineAndClosesTheDocument) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  ScriptedGenerator generator;
  generator.lines = 5;
  PrintJob job = fx.job("Table", nullptr);
  fx.host.cancelAt = 2;
  // Confirms the question that the host's cancel request leads to.
  fx.prompter.answer = true;
  TextPrinterDevice device;
  EXPECT_EQ(job.run(device, generator), JobResult::Cancelled);
  // The host reports the request once progress 2 was shown, before line 3 was produced: line 3
  // still prints, nothing after it.
  EXPECT_EQ(device.output(), "1\n2\n3\n\f");
  EXPECT_EQ(fx.prompter.questions, (std::vector<std::string>{"Cancel printing?"}));
  EXPECT_TRUE(fx.prompter.messages.empty());  // no count after a cancel
}

TEST(PrintRun, StripEndsThePageAndRestartsItsNumbersAndTheCountIsFormatted) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  ScriptedGenerator generator;
  generator.lines = 5;
  generator.stripEnd = 3;
  generator.perCopy = 1234;
  PrintJob job = fx.job("Table", nullptr);
  // In the output the 2 shows as two blanks before the numbers and the 1 as the empty line on top
  // of each page.
  job.request.listingOptions = {2, 1, 40, 4};
  TextPrinterDevice device;
  EXPECT_EQ(job.run(device, generator), JobResult::Completed);
  EXPECT_EQ(pagesOf(device.output()),
            (std::vector<std::vector<std::string>>{{"", "  1", "  2", "  3"}, {"", "  4", "  5"}}));
  EXPECT_EQ(generator.pageNumbers, (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(fx.prompter.messages, (std::vector<std::string>{"Printing: 1,234 Records printed."}));
  EXPECT_EQ(fx.host.step, fx.host.total);
}

TEST(PrintRun, ReportGroupWarningUnreadableLayoutAndUnreadyDevice) {
  PrintFixture fx;
  ASSERT_NE(fx.cards, nullptr);
  ScriptedGenerator generator;
  // The index keys State then Last; grouping by Last alone does not match it.
  Layout l = fx.layout(LayoutKind::Report, 20, 1, {});
  // Fields are given by number, outermost group first; 0 marks an unused level.
  l.reportOptions.groupFields = {2, 0, 0, 0};
  PrintJob declined = fx.job("cards.rpt", &l);
  TextPrinterDevice device;
  EXPECT_EQ(declined.run(device, generator), JobResult::Cancelled);
  // The warning comes before the device is opened, so declining it leaves the device untouched for
  // the next job.
  EXPECT_FALSE(device.isOpen());
  EXPECT_EQ(fx.prompter.questions.size(), 1u);
  EXPECT_EQ(fx.prompter.questions[0], kGroupFieldsWarning);

  l.reportOptions.groupFields = {3, 2, 0, 0};
  PrintJob matching = fx.job("cards.rpt", &l);
  EXPECT_EQ(matching.run(device, generator), JobResult::Completed);
  // Still one question: State then Last follows the index, so no warning was added.
  EXPECT_EQ(fx.prompter.questions.size(), 1u);

  // Without a layout in memory the job has to read the named file, which does not exist.
  PrintJob missing = fx.job(fx.folder() + "missing.lbl", nullptr);
  TextPrinterDevice untouched;
  EXPECT_EQ(missing.run(untouched), JobResult::Cancelled);
  EXPECT_EQ(fx.prompter.messages.back(), ": Unable to open this File.");
  EXPECT_EQ(untouched.output(), "");

  UnreadyDevice unready;
  // "Table" takes its lines from the generator and needs no layout file, so the failure here comes
  // from the device.
  PrintJob notReady = fx.job("Table", nullptr);
  EXPECT_EQ(notReady.run(unready, generator), JobResult::Cancelled);
  EXPECT_EQ(fx.prompter.messages.back(), "Error: Invalid Printer selected.  Check Printer Setup.");
}

TEST(PrintOptionsModel, CopiesAndConditionsFollowTheDestinationAndTheFilter) {
  PrintOptionsModel layout("/home/me/cards.lbl", false, PrintDestination::Printer);
  EXPECT_TRUE(layout.conditionsMarked);
  EXPECT_TRUE(layout.conditionsEnabled());
  EXPECT_TRUE(layout.copiesEnabled());
  layout.copies = PrintOptionsModel::correctedCopies("3");
  EXPECT_EQ(layout.request().copies, 3);
  EXPECT_TRUE(layout.request().useConditions);
  layout.chooseDestination(PrintDestination::File);
  EXPECT_FALSE(layout.copiesEnabled());
  // Choosing File resets the 3 copies to 1 as well as disabling the box.
  EXPECT_EQ(layout.copies, 1);

  EXPECT_FALSE(PrintOptionsModel("cards.rpt", false, PrintDestination::Screen).conditionsMarked);
  PrintOptionsModel table("Table", false, PrintDestination::Printer);
  EXPECT_FALSE(table.conditionsMarked);
  EXPECT_TRUE(table.conditionsEnabled());
  EXPECT_FALSE(PrintOptionsModel("Design", false, PrintDestination::Printer).conditionsEnabled());

  PrintOptionsModel filtered("cards.lbl", true, PrintDestination::Printer);
  EXPECT_FALSE(filtered.conditionsMarked);
  EXPECT_FALSE(filtered.conditionsEnabled());
  EXPECT_TRUE(filtered.request().useConditions);  // a filter always prints its records only

  // Copies are kept within 1 to 255. Zero, negative and empty text become 1, and larger numbers
  // become 255 instead of wrapping around.
  const struct {
    const char* text;
    int copies;
  } boxes[] = {{"0", 1}, {"-5", 1}, {"", 1}, {"1", 1}, {"255", 255}, {"256", 255}, {"999", 255}, {"12", 12}};
  for (const auto& b : boxes) EXPECT_EQ(PrintOptionsModel::correctedCopies(b.text), b.copies) << b.text;
}

}  // namespace
}  // namespace qb
