// Arbitrary bytes as an index file: the structural check and every index operation must run
// to an end without reading or writing outside a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/storage/IndexCheck.h"
#include "core/storage/IndexFile.h"
#include "core/storage/PageCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int keyLength = 1 + data[0] % 64;
  char path[] = "/tmp/qbfuzz-ndx-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  if (write(fd, data + 1, size - 1) < 0) {}
  close(fd);

  qb::checkIndexFile(path, keyLength);
  qb::PageCache cache(4);
  {
    qb::IndexFile file(cache);
    if (file.openIndexFile(path, keyLength)) {
      int32_t record = 0;
      std::string key;
      for (int i = 0; i < 200 && file.stepForward(record, key); ++i) {}
      for (int i = 0; i < 200 && file.stepBackward(record, key); ++i) {}
      for (int i = 0; i < 40; ++i) file.insertEntry(i, std::string(1 + i % 7, static_cast<char>('a' + i % 26)));
      for (int i = 0; i < 40; ++i) file.removeEntry(i, std::string(1 + i % 5, static_cast<char>('a' + i % 26)));
      key = "m";
      file.locateAtLeast(key, record);
      file.closeIndexFile();
    }
  }
  qb::checkIndexFile(path, keyLength);
  std::remove(path);
  return 0;
}
