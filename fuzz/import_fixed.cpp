// Fuzz target: arbitrary bytes imported as a fixed file (see ImportFuzz.h): the first byte chooses
// Fixed Length (odd) or Fixed with Return (even), the rest is the file.
#include "ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  return qbfuzz::importOne(
      (data[0] & 1) ? qb::TransferFormat::FixedLength : qb::TransferFormat::FixedWithReturn, data + 1,
      size - 1);
}
