#pragma once

// The line printer every printing run writes to. A page is a column of lines numbered from the
// top margin; each printed line stands at its number, `leftMargin` blanks in; after
// `linesPerPage` lines the page ends by itself and the next line starts the next page at the top
// margin again. The base class keeps that page arithmetic; a device (the text file here; the
// printer, PDF and screen devices of the program) only puts lines and page ends on its medium.

#include <functional>
#include <string>
#include <string_view>

namespace qb {

struct PageSetup {
  int leftMargin = 0;     // columns before the text
  int topMargin = 0;      // first line used on a page
  int width = 80;         // characters per line the generators fill
  int linesPerPage = 60;  // lines printed on a page
};

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;

  // Starts a document called `documentName`. False when the device is not ready (the run then
  // says "Invalid Printer selected.  Check Printer Setup.").
  bool open(const std::string& documentName, const PageSetup& setup);
  // Prints `text` (stored bytes, already cut to the width) at the current line, which then grows
  // by one; when it reaches the page's last line the page ends. False when the output could not
  // be written.
  bool printLine(std::string_view text);
  // Ends the page; the next line prints at the top margin of a new page.
  bool newPage();
  // Ends the last page when anything was printed on it since the top margin, then ends the
  // document. False when the output could not be written completely.
  virtual bool close();

  bool isOpen() const { return m_open; }
  const PageSetup& setup() const { return m_setup; }
  // The line the next printLine prints at: topMargin .. lastLine() - 1.
  int currentLine() const { return m_currentLine; }
  // topMargin + linesPerPage: the line at which a page ends.
  int lastLine() const { return m_setup.topMargin + m_setup.linesPerPage; }
  // Moves the next line down the page (a report's "{New Page}" jumps to just above its foot).
  // Lines passed over stay empty.
  void jumpToLine(int line);

  // The page a device of its own size offers instead of the asked one (the screen: as many
  // characters and lines as the window holds); the run then fills lines of that width.
  virtual bool ownsPageSize() const { return false; }
  virtual PageSetup pageSize() const { return m_setup; }
  // The run produced its last line (the screen waits for a key there); default nothing.
  virtual void runCompleted() {}

 protected:
  virtual bool startDocument(const std::string& documentName, const PageSetup& setup) = 0;
  // Puts `text` on line `line` of the current page (counted from 0 at the top of the paper).
  virtual bool drawLine(int line, std::string_view text) = 0;
  virtual bool endPage() = 0;
  virtual bool endDocument() = 0;

 private:
  PageSetup m_setup;
  bool m_open = false;
  int m_currentLine = 0;
};

// The device of qbsutil and the tests: writes exactly what a line printer puts on paper. Each
// page is its lines from the first up to the last one printed, each ended by LF, with
// `leftMargin` blanks before each printed line and its trailing blanks removed; a line nothing
// was printed on is empty; a form feed (byte 12) ends every page, so an empty page is a lone form
// feed. Text is turned from code page 437 into UTF-8 unless `raw` keeps the stored bytes.
class TextPrinterDevice : public PrinterDevice {
 public:
  explicit TextPrinterDevice(bool raw = false) : m_raw(raw) {}
  // Where each finished page goes instead of output() (qbsutil streams pages to a file, so a
  // long run does not gather in memory); false from the sink makes the page's end fail.
  using Sink = std::function<bool(std::string_view page)>;
  TextPrinterDevice(Sink sink, bool raw);
  // Everything written so far, pages ended by form feeds (empty when a sink takes the pages).
  const std::string& output() const { return m_output; }

 protected:
  bool startDocument(const std::string& documentName, const PageSetup& setup) override;
  bool drawLine(int line, std::string_view text) override;
  bool endPage() override;
  bool endDocument() override;

 private:
  bool m_raw;
  Sink m_sink;
  bool m_failed = false;
  std::string m_output;
  std::string m_page;  // the current page's lines so far
  int m_pageLines = 0;
  int m_leftMargin = 0;
};

}  // namespace qb
