// Fuzz target: arbitrary bytes read as a label or report layout file (.lbl, .rpt), then the rules
// every reading applies, against Databases of 5 (ref 14), 3 (ref 15) and, when the input says so,
// 2 fields (ref 16). The first byte chooses: bit 0 a report, bit 1 edits (offset, value pairs and a
// cut) applied to a sound report or label with items of every kind, so that the fuzzer reaches past
// the counts; bit 2 whether ref 16 is there. What survives the rules must stand within the layout
// and write back to the same layout.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/layout/LayoutFile.h"

namespace {

qb::LayoutItem item(int ref, int code, int line, int column, int width) {
  qb::LayoutItem it;
  it.databaseRef = static_cast<uint8_t>(ref);
  it.code = static_cast<uint8_t>(code);
  it.line = static_cast<uint8_t>(line);
  it.column = static_cast<uint8_t>(column);
  it.valueWidth = it.displayWidth = static_cast<uint8_t>(width);
  it.name = qb::isSpecialItem(code) ? std::string(qb::specialItemName(code)) : "Field";
  return it;
}

std::string seed(bool report) {
  qb::Layout layout;
  layout.kind = report ? qb::LayoutKind::Report : qb::LayoutKind::Label;
  layout.width = 40;
  layout.labelOptions.labelWidth = layout.reportOptions.reportWidth = 40;
  layout.lineCount = 4;
  layout.reportOptions.groupFields = {2, 4, 0, 0};
  const uint8_t types[] = {qb::kPageHead, qb::kRecordLine, 15, qb::kReportFoot};
  for (int n = 1; n <= 4; ++n) {
    layout.line(n) = std::string(40, ' ');
    layout.line(n).replace(30, 5, "Text" + std::to_string(n));
    if (report) layout.lineTypes[static_cast<size_t>(n - 1)] = types[n - 1];
  }
  layout.item(1) = item(0, qb::kDateItem, 1, 0, 10);
  layout.item(2) = item(14, 1, 2, 0, 12);
  layout.item(3) = item(0, qb::kCalculatedItem, 2, 14, 10);
  layout.item(3).formula = "{Field}*2";
  layout.item(4) = item(15, 3, 3, 2, 8);
  layout.item(5) = item(0, qb::kSumItem, 4, 0, 12);
  layout.item(5).summaryRef = 14;
  layout.item(5).summaryField = 5;
  layout.item(5).cumulative = 1;
  layout.item(7) = item(16, 2, 4, 14, 6);  // slot 6 cleared in place
  return qb::encodeLayoutFile(layout);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string seeds[2] = {seed(false), seed(true)};
  if (size == 0) return 0;
  const bool report = data[0] & 1;
  const bool withRef16 = data[0] & 4;
  std::string bytes;
  if (data[0] & 2) {
    bytes = seeds[report];
    for (size_t i = 1; i + 2 < size; i += 3)
      bytes[(static_cast<size_t>(data[i]) << 8 | data[i + 1]) % bytes.size()] =
          static_cast<char>(data[i + 2]);
    if (size % 3 == 2) bytes.resize(static_cast<size_t>(data[size - 1]) * bytes.size() / 255);
  } else {
    bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }
  const qb::LayoutKind kind = report ? qb::LayoutKind::Report : qb::LayoutKind::Label;
  qb::Layout layout;
  if (!qb::decodeLayoutFile(bytes, kind, layout)) return 0;
  // A file that decodes writes back to bytes that decode to the same layout.
  qb::Layout again;
  if (!qb::decodeLayoutFile(qb::encodeLayoutFile(layout), kind, again) || again.items != layout.items ||
      again.lines != layout.lines || again.lineTails != layout.lineTails ||
      again.lineTypes != layout.lineTypes || again.labelOptions != layout.labelOptions ||
      again.reportOptions != layout.reportOptions)
    std::abort();
  const auto fieldCount = [withRef16](int ref) {
    return ref == 14 ? 5 : ref == 15 ? 3 : ref == 16 && withRef16 ? 2 : -1;
  };
  if (!qb::applyReadingRules(layout, fieldCount)) return 0;

  if (layout.lineCount < 1 || layout.lineCount > qb::kLayoutLines || layout.width < 1) std::abort();
  for (int n = 1; n <= layout.lineCount; ++n)
    if (layout.line(n).size() != layout.width) std::abort();
  for (int s = 1; s <= layout.usedSlots(); ++s) {
    const qb::LayoutItem& it = layout.item(s);
    if (it.code == qb::kFreeItem) continue;
    if (it.line < 1 || it.line > layout.lineCount || it.column + it.displayWidth > layout.width ||
        it.displayWidth == 0 || (!qb::isSpecialItem(it.code) && it.code > fieldCount(it.databaseRef)))
      std::abort();
  }
  for (int g : layout.reportOptions.groupFields)
    if (report && g > 5) std::abort();
  if (!qb::decodeLayoutFile(qb::encodeLayoutFile(layout), kind, again) || again.items != layout.items ||
      again.lines != layout.lines || again.lineTypes != layout.lineTypes)
    std::abort();
  return 0;
}
