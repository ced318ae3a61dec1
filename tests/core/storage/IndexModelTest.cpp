// Randomized model test: thousands of inserts, removes and cursor walks on one index file
// checked against std::map, for several cache sizes and key lengths, with the structural
// check after every batch and after close and reopen.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>

#include "core/storage/IndexCheck.h"
#include "core/storage/IndexFile.h"
#include "core/storage/PageCache.h"
#include "support/TempDir.h"

namespace qb {
namespace {

class IndexModelTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

std::string randomKey(std::mt19937& rng, int keyLength) {
  // A small alphabet and varied lengths give many shared prefixes, equal keys and keys that
  // only differ past the key length.
  std::uniform_int_distribution<int> len(1, keyLength + 2);
  static const std::string alphabet = "ab\x01\xff zAB019\x80\x7fqQ.-";
  std::uniform_int_distribution<size_t> ch(0, alphabet.size() - 1);
  std::string k(static_cast<size_t>(len(rng)), ' ');
  for (char& c : k) c = alphabet[ch(rng)];
  return k;
}

void expectSameOrder(IndexFile& f, const std::map<std::string, int32_t>& model) {
  int32_t r = 0;
  std::string k;
  f.resetCursor();
  auto it = model.begin();
  while (f.stepForward(r, k)) {
    ASSERT_NE(it, model.end());
    ASSERT_EQ(k, it->first);
    ASSERT_EQ(r, it->second);
    ++it;
  }
  EXPECT_EQ(it, model.end());
  EXPECT_FALSE(f.damaged());  // nothing a sound tree does may look like damage
}

TEST_P(IndexModelTest, MatchesAnOrderedMap) {
  const auto [slots, keyLength] = GetParam();
  test::TempDir dir;
  const std::string path = dir.file("model.ndx");
  PageCache cache(slots);
  auto f = std::make_unique<IndexFile>(cache);
  ASSERT_TRUE(f->createIndexFile(path, keyLength));
  std::map<std::string, int32_t> model;
  std::mt19937 rng(static_cast<unsigned>(slots * 100 + keyLength));
  int32_t nextRecord = 1;
  int maxHeight = 0;

  for (int batch = 0; batch < 12; ++batch) {
    SCOPED_TRACE("batch " + std::to_string(batch));
    // Grow in early batches, shrink in later ones, so the tree rises and falls.
    const int insertShare = batch < 6 ? 70 : 30;
    for (int op = 0; op < 600; ++op) {
      const std::string key = randomKey(rng, keyLength).substr(0, static_cast<size_t>(keyLength));
      if (static_cast<int>(rng() % 100) < insertShare) {
        const int32_t record = nextRecord++;
        const bool inserted = f->insertEntry(record, key);
        ASSERT_EQ(inserted, model.emplace(key, record).second) << "insert";
      } else if (!model.empty() && rng() % 2) {
        // Remove a key that is present.
        auto it = model.begin();
        std::advance(it, static_cast<long>(rng() % model.size()));
        ASSERT_TRUE(f->removeEntry(it->second, it->first));
        model.erase(it);
      } else {
        ASSERT_EQ(f->removeEntry(0, key), model.erase(key) == 1) << "remove";
      }
    }
    // Cursor walks from random places, mixing directions.
    for (int walk = 0; walk < 40; ++walk) {
      std::string probe = randomKey(rng, keyLength);
      const std::string cutProbe = probe.substr(0, static_cast<size_t>(keyLength));
      int32_t r = 0;
      auto it = model.lower_bound(cutProbe);
      const bool found = f->locateAtLeast(probe, r);
      ASSERT_EQ(found, it != model.end());
      if (!found) continue;
      ASSERT_EQ(probe, it->first);
      int32_t exact = 0;
      ASSERT_EQ(f->locateExact(cutProbe, exact), model.count(cutProbe) == 1);
      f->locateExact(it->first, exact);
      for (int step = 0; step < 30; ++step) {
        std::string k;
        if (rng() % 3) {
          ++it;
          const bool more = f->stepForward(r, k);
          ASSERT_EQ(more, it != model.end());
          if (!more) break;
        } else {
          if (it == model.begin()) {
            ASSERT_FALSE(f->stepBackward(r, k));
            break;
          }
          --it;
          ASSERT_TRUE(f->stepBackward(r, k));
        }
        ASSERT_EQ(k, it->first);
        ASSERT_EQ(r, it->second);
      }
    }
    expectSameOrder(*f, model);
    // Close, check the file on disk, reopen.
    f->closeIndexFile();
    const IndexCheckReport report = checkIndexFile(path, keyLength);
    ASSERT_TRUE(report.sound()) << report.problems.front();
    ASSERT_EQ(report.keys, static_cast<int64_t>(model.size()));
    maxHeight = std::max(maxHeight, report.height);
    f = std::make_unique<IndexFile>(cache);
    ASSERT_TRUE(f->openIndexFile(path, keyLength));
    expectSameOrder(*f, model);
  }
  f->closeIndexFile();
  // The walk must have exercised splits and merges across levels, not one page.
  EXPECT_GE(maxHeight, keyLength == 2 ? 2 : 3);
}

INSTANTIATE_TEST_SUITE_P(SlotsAndKeyLengths, IndexModelTest,
                         ::testing::Combine(::testing::Values(3, 12, 100), ::testing::Values(2, 10, 64)),
                         [](const auto& tested) {
                           return "slots" + std::to_string(std::get<0>(tested.param)) + "_key" +
                                  std::to_string(std::get<1>(tested.param));
                         });

}  // namespace
}  // namespace qb
