// Damaged index files: the structural check and every index operation must run to an end
// without reading or writing outside a buffer. Inputs whose first byte is even are taken as a
// whole file; odd ones as (offset, byte) changes applied to a sound tree of 300 keys, which
// reaches the deeper paths of the algorithms far more often than random bytes do.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/storage/IndexCheck.h"
#include "core/storage/IndexFile.h"
#include "core/storage/PageCache.h"

namespace {

std::string key(int n) { return std::to_string(100000 + n * 7919 % 100000); }

std::vector<unsigned char> soundTree(const std::string& path) {
  qb::PageCache cache(12);
  qb::IndexFile file(cache);
  file.createIndexFile(path, 6);
  for (int n = 0; n < 300; ++n) file.insertEntry(n + 1, key(n));
  file.closeIndexFile();
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void exercise(const char* path, int keyLength) {
  qb::checkIndexFile(path, keyLength);
  qb::PageCache cache(4);
  qb::IndexFile file(cache);
  if (!file.openIndexFile(path, keyLength)) return;
  int32_t record = 0;
  std::string k;
  // Every step must pass a key not met before, so no walk takes more steps than the pages hold
  // items, whatever the bytes.
  const long bound = 22L * (file.dataFile().recordCount() - 1);
  long steps = 0;
  while (file.stepForward(record, k))
    if (++steps > bound) std::abort();
  steps = 0;
  while (file.stepBackward(record, k))
    if (++steps > bound) std::abort();
  for (int n = 0; n < 60; ++n) file.removeEntry(n + 1, key(n));
  for (int n = 300; n < 360; ++n) file.insertEntry(n + 1, key(n));
  k = "15";
  file.locateAtLeast(k, record);
  file.closeIndexFile();
  qb::checkIndexFile(path, keyLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  char path[] = "/tmp/qbfuzz-ndx-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  close(fd);
  int keyLength = 6;
  std::vector<unsigned char> bytes;
  if (data[0] % 2 == 0) {
    keyLength = 1 + data[1] % 64;
    bytes.assign(data + 2, data + size);
  } else {
    static const std::vector<unsigned char> sound = soundTree(path);
    bytes = sound;
    for (size_t i = 1; i + 2 < size; i += 3) {
      const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % bytes.size();
      bytes[at] = data[i + 2];
    }
  }
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  exercise(path, keyLength);
  std::remove(path);
  return 0;
}
