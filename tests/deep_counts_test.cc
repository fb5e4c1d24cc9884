// The deep mode's counts of a text's words: a long text's words counted
// ahead on the counting thread count as a short text's do, and what a trial
// (a line checked once more for another output) counts is taken back,
// whatever the trial made the word table do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spell/accept_list.h"
#include "spell/deep.h"
#include "spell/finding.h"
#include "spell/lexicon.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::W;

// The `i`-th of many distinct four-letter words of small Cyrillic letters
// (Windows-1251), none of them a real word's form the rows use.
std::string ManyWord(std::size_t i) {
  std::string word = W("ж");
  for (int k = 0; k < 3; ++k, i /= 32) word.push_back(static_cast<char>(0xE0 + i % 32));
  return word;
}

// A misspelt word (будает) met twice in the text is no unknown word, met
// once it is, wherever its places stand in a text of many words.
TEST(DeepCounts, WordsCountedAheadCountWhereverTheyStand) {
  Lexicon lexicon;
  if (!lexicon.ok()) GTEST_SKIP() << "hunspell-ru is not installed";
  AcceptList accept;
  struct Row {
    const char* name;
    int lines;                // of eight words each
    std::vector<int> places;  // the lines that have the word
    const char* kinds;        // its findings where it is checked
  } rows[] = {
      {"short_text_twice", 10, {0, 9}, ""},
      {"short_text_once", 10, {4}, "unknown-word"},
      {"long_text_twice_at_its_start", 3000, {0, 1}, ""},
      {"long_text_at_its_start_and_its_end", 3000, {0, 2999}, ""},
      {"long_text_twice_at_its_end", 3000, {2998, 2999}, ""},
      {"long_text_once", 3000, {1500}, "unknown-word"},
  };
  const std::string word = W("будает");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DeepCheck check(&lexicon, &accept);
    std::size_t filler = 0;
    for (int l = 0; l < row.lines; ++l) {
      std::string line = " ";
      for (int k = 0; k < 8; ++k) line += ManyWord(filler++) + " ";
      for (const int place : row.places)
        if (place == l) line += word + " ";
      check.CountAhead(line);
    }
    std::vector<DeepHit> hits;
    const std::string w = " " + W("Он") + " " + word + " " + W("дома") + " ";
    check.Check(w, {}, &hits);
    std::string kinds;
    for (const DeepHit& hit : hits)
      if (w.substr(hit.first, hit.end - hit.first) == word) kinds += KindId(hit.kind);
    EXPECT_EQ(kinds, row.kinds);
  }
}

// A check may end (a stopped run) while its counting thread still has
// words to file: its end waits for the thread, which files no more.
TEST(DeepCounts, ACheckEndsWhileItsWordsAreBeingCounted) {
  Lexicon lexicon;
  AcceptList accept;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto check = std::make_unique<DeepCheck>(&lexicon, &accept);
    std::size_t filler = 0;
    for (int l = 0; l < 12000; ++l) {
      std::string line = " ";
      for (int k = 0; k < 8; ++k) line += ManyWord(filler++ % 30000) + " ";
      check->CountAhead(line);
    }
    check.reset();
  }
}

TEST(DeepCounts, ARollbackForgetsTheTrialsWordsHoweverManyItMet) {
  struct Row {
    const char* name;
    int lines;           // checked in the one trial
    int words_per_line;  // all new
  } rows[] = {
      {"one_short_line", 1, 5},
      {"one_line_of_more_new_words_than_the_table_had_room_for", 1, 700},
      {"later_lines_of_the_trial_growing_the_table", 3, 400},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DeepCheck check(nullptr, nullptr);
    std::vector<DeepHit> hits;
    check.Check(" " + W("прежде") + " ", {}, &hits);
    check.BeginTrial();
    std::vector<std::string> words;
    for (int l = 0; l < row.lines; ++l) {
      std::string line = " ";
      for (int k = 0; k < row.words_per_line; ++k) {
        words.push_back(ManyWord(words.size()));
        line += words.back() + " ";
      }
      check.Check(line, {}, &hits);
    }
    ASSERT_TRUE(check.TextHas(words.back()));
    check.Rollback();
    EXPECT_TRUE(check.TextHas(W("прежде")));
    std::vector<std::string> still_had;
    for (const std::string& word : words)
      if (check.TextHas(word)) still_had.push_back(word);
    EXPECT_TRUE(still_had.empty()) << still_had.size() << " of the trial's words still counted, the first "
                                   << test::U(still_had.front());
  }
}

}  // namespace
}  // namespace lumek
