#pragma once

#include <string>
#include <vector>

namespace qb::test {

using PrintedPage = std::vector<std::string>;

// The pages of a text printer device's output: split at its form feeds, each page into its
// lines without their line feeds. Text after the last form feed (a page never ended) is dropped.
inline std::vector<PrintedPage> printedPages(const std::string& output) {
  std::vector<PrintedPage> pages;
  PrintedPage page;
  std::string line;
  for (char c : output) {
    if (c == '\n') {
      page.push_back(line);
      line.clear();
    } else if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      line += c;
    }
  }
  return pages;
}

}  // namespace qb::test
