// Index file throughput: one million keys of length 30 inserted in random and in ascending
// order, then 100,000 random exact lookups and a full forward walk, with the program's 12 page
// slots and with 1024. Prints time and page transfers for each step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/storage/IndexFile.h"
#include "core/storage/PageCache.h"

namespace {

constexpr int kKeys = 1'000'000;
constexpr int kLookups = 100'000;
constexpr int kKeyLength = 30;

// The zero padding makes every key exactly 30 characters long and makes text order follow number
// order: n = 1 gives "KEY-0000000001-000000000000007". The largest product, 999,999 * 7, still
// fits an int.
std::string keyFor(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "KEY-%010d-%015d", n, n * 7 % 1000003);
  return std::string(buf, kKeyLength);
}

struct Step {
  const char* name;
  double seconds;
  uint64_t reads;
  uint64_t writes;
};

// Resetting the counters first gives each step its own page transfers, so steps on one cache can
// be compared.
template <typename F>
Step measure(const char* name, qb::PageCache& cache, F&& body) {
  cache.resetCounters();
  const auto start = std::chrono::steady_clock::now();
  body();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {name, elapsed.count(), cache.pageReads(), cache.pageWrites()};
}

bool run(int slots, bool randomOrder, const std::string& path) {
  std::vector<int> order(kKeys);
  for (int i = 0; i < kKeys; ++i) order[static_cast<size_t>(i)] = i;
  // The fixed seed repeats the same shuffle and picks on every run. The ascending run skips the
  // shuffle, so its lookups draw different keys from those of the random run.
  std::mt19937 rng(42);
  if (randomOrder) std::shuffle(order.begin(), order.end(), rng);

  qb::PageCache cache(slots);
  qb::IndexFile file(cache);
  if (!file.createIndexFile(path, kKeyLength)) {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    return false;
  }
  std::vector<Step> steps;
  bool ok = true;
  steps.push_back(measure(randomOrder ? "insert 1M random" : "insert 1M ascending", cache, [&] {
    // The insert stands before "&& ok", so one failure is remembered while the remaining keys
    // still go in. Record numbers start at 1, for key 0.
    for (int n : order) ok = file.insertEntry(n + 1, keyFor(n)) && ok;
  }));
  int found = 0;
  steps.push_back(measure("100k locateExact", cache, [&] {
    std::uniform_int_distribution<int> pick(0, kKeys - 1);
    for (int i = 0; i < kLookups; ++i) {
      int32_t r = 0;
      found += file.locateExact(keyFor(pick(rng)), r) ? 1 : 0;
    }
  }));
  int walked = 0;
  steps.push_back(measure("forward walk", cache, [&] {
    int32_t r = 0;
    std::string k;
    file.resetCursor();
    while (file.stepForward(r, k)) ++walked;
  }));
  // Closing is timed as a step of its own so that pages written back then are counted, and it
  // comes before the file size is read.
  steps.push_back(measure("close (write-back)", cache, [&] { file.closeIndexFile(); }));
  // With 30-character keys the divisor is 22 * 30 + 203 = 863 bytes; one such unit is left out of
  // the count.
  const auto pages = std::filesystem::file_size(path) / (22 * kKeyLength + 203) - 1;

  std::printf("slots %4d, %s order: %llu pages in the file\n", slots, randomOrder ? "random" : "ascending",
              static_cast<unsigned long long>(pages));
  for (const Step& s : steps)
    std::printf("  %-22s %8.3f s  %10llu page reads  %10llu page writes\n", s.name, s.seconds,
                static_cast<unsigned long long>(s.reads), static_cast<unsigned long long>(s.writes));
  if (!ok || found != kLookups || walked != kKeys) {
    std::printf("  WRONG: inserted all %s, found %d of %d, walked %d of %d\n", ok ? "yes" : "no", found,
                kLookups, walked, kKeys);
    return false;
  }
  // The next run creates its index under the same path.
  std::filesystem::remove(path);
  return true;
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / "qb-index-bench";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "bench.ndx").string();
  bool ok = true;
  for (int slots : {12, 1024})
    for (bool randomOrder : {true, false}) ok = run(slots, randomOrder, path) && ok;
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
