// The lexicon's answer table: bounded, it never holds more answers than
// its capacity however many words pass, and what it gives back is always
// the answer kept for that word; a word asked about often stays while new
// words take the others' places.
#include <gtest/gtest.h>

#include <string>

#include "spell/answer_cache.h"

namespace lumek {
namespace {

// A word of the stream and the answer kept for it.
std::string WordNo(std::size_t i) { return "w" + std::to_string(i) + (i % 3 == 0 ? std::string(40, 'x') : ""); }
bool AnswerOf(std::size_t i) { return i % 2 == 0; }

TEST(AnswerCacheTest, StaysWithinItsCapacityAndAnswersRight) {
  struct Row {
    const char* name;
    std::size_t capacity;
    std::size_t words;          // distinct words kept, one after another
    std::size_t most;           // the most answers it may hold
    bool all_kept;              // whether every word is still found at the end
  } const rows[] = {
      {"off", 0, 100, 0, false},
      {"below its reach", 7, 100, 0, false},
      {"its reach", 8, 100, 8, false},
      {"rounded down to a power of two", 1000, 5000, 512, false},
      {"room for all", 4096, 100, 4096, true},
      {"unbounded", AnswerCache::kUnbounded, 5000, 5000, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AnswerCache cache(r.capacity);
    EXPECT_EQ(cache.capacity(), r.capacity == AnswerCache::kUnbounded ? r.capacity : r.most);
    for (std::size_t i = 0; i < r.words; ++i) {
      cache.Keep(WordNo(i), AnswerOf(i));
      ASSERT_LE(cache.size(), r.most) << "after word " << i;
      // The newest word is there unless the cache keeps none.
      const bool* newest = cache.Find(WordNo(i));
      ASSERT_EQ(newest != nullptr, r.most > 0) << "word " << i;
      if (newest != nullptr) EXPECT_EQ(*newest, AnswerOf(i));
    }
    std::size_t found = 0;
    for (std::size_t i = 0; i < r.words; ++i) {
      const bool* kept = cache.Find(WordNo(i));
      if (kept == nullptr) continue;
      ++found;
      EXPECT_EQ(*kept, AnswerOf(i)) << WordNo(i);
    }
    EXPECT_EQ(found, cache.size());
    if (r.all_kept) EXPECT_EQ(found, r.words);
    // A word kept again takes its new answer.
    cache.Keep(WordNo(1), true);
    if (r.most > 0) {
      ASSERT_NE(cache.Find(WordNo(1)), nullptr);
      EXPECT_TRUE(*cache.Find(WordNo(1)));
    }
    cache.Clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.Find(WordNo(1)), nullptr);
  }
}

TEST(AnswerCacheTest, AWordAskedAboutOftenStays) {
  AnswerCache cache(16);
  cache.Keep("often", true);
  for (std::size_t i = 0; i < 1000; ++i) {
    cache.Keep(WordNo(i), AnswerOf(i));
    const bool* kept = cache.Find("often");
    ASSERT_NE(kept, nullptr) << "after word " << i;
    EXPECT_TRUE(*kept);
  }
  EXPECT_LE(cache.size(), 16u);
}

}  // namespace
}  // namespace lumek
