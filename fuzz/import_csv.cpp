// Fuzz target: arbitrary bytes imported as a comma file (see ImportFuzz.h).
#include "ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qbfuzz::importOne(qb::TransferFormat::CommaDelimited, data, size);
}
