// The lexicon is read at the first word asked about, not when it is made:
// a deep run pays for hunspell only when a word needs it, and words added
// before then are known once it is read.
#include <gtest/gtest.h>

#include <string>

#include "spell/lexicon.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::W;

TEST(LexiconTest, IsReadAtTheFirstWordAskedAbout) {
  Lexicon lexicon;
  if (!lexicon.ok()) GTEST_SKIP() << "hunspell-ru is not installed";
  EXPECT_FALSE(lexicon.loaded());
  const std::string terms = test::MakeTempFolder() + "terms.txt";
  test::WriteFile(terms, W("фывапрол\r\nзщшгнек\n"));
  EXPECT_EQ(lexicon.AddWords(terms), 2u);
  EXPECT_FALSE(lexicon.loaded());
  EXPECT_FALSE(lexicon.Knows(""));
  EXPECT_FALSE(lexicon.loaded());
  EXPECT_TRUE(lexicon.Knows(W("фывапрол")));  // added before the reading
  EXPECT_TRUE(lexicon.loaded());
  EXPECT_TRUE(lexicon.Knows(W("зщшгнек")));
  EXPECT_TRUE(lexicon.Knows(W("дом")));
  EXPECT_FALSE(lexicon.Knows(W("домщ")));
  // Added after the reading: known at once.
  test::WriteFile(terms, W("цукенгш\n"));
  EXPECT_EQ(lexicon.AddWords(terms), 1u);
  EXPECT_TRUE(lexicon.Knows(W("цукенгш")));
}

TEST(LexiconTest, AMissingDictionaryIsNotOk) {
  Lexicon lexicon(test::MakeTempFolder() + "none");
  EXPECT_FALSE(lexicon.ok());
  EXPECT_FALSE(lexicon.Knows(W("дом")));
  EXPECT_FALSE(lexicon.IsNearMiss(W("дом")));
  EXPECT_TRUE(lexicon.Stems(W("дом")).empty());
  EXPECT_FALSE(lexicon.loaded());
}

TEST(LexiconTest, AnswersAreTheSameWhateverItKeeps) {
  // Asked twice each, so that a kept answer (or one that gave way) is
  // given the second time.
  const char* const words[] = {"дом", "домщ", "еж", "ёж", "ещё", "еще", "сдово", "кпига", "фывапрол",
                               "Москва", "москва", "зиачение", "прочитаный", "книга"};
  Lexicon every;
  if (!every.ok()) GTEST_SKIP() << "hunspell-ru is not installed";
  for (const std::size_t capacity : {std::size_t{0}, std::size_t{4}, std::size_t{8}}) {
    SCOPED_TRACE(capacity);
    Lexicon kept;
    kept.SetAnswerCapacity(capacity);
    for (int round = 0; round < 2; ++round) {
      for (const char* utf8 : words) {
        SCOPED_TRACE(utf8);
        const std::string word = W(utf8);
        EXPECT_EQ(kept.IsNearMiss(word), every.IsNearMiss(word));
        EXPECT_EQ(kept.KnowsAsWritten(word), every.KnowsAsWritten(word));
        EXPECT_EQ(kept.Knows(word), every.Knows(word));
      }
    }
  }
}

TEST(LexiconTest, AWordAddedMakesItsNeighboursNearMisses) {
  Lexicon lexicon;
  if (!lexicon.ok()) GTEST_SKIP() << "hunspell-ru is not installed";
  ASSERT_FALSE(lexicon.IsNearMiss(W("фывапрол")));
  // д is the key next to л.
  const std::string terms = test::MakeTempFolder() + "terms.txt";
  test::WriteFile(terms, W("фывапрод\n"));
  ASSERT_EQ(lexicon.AddWords(terms), 1u);
  EXPECT_TRUE(lexicon.IsNearMiss(W("фывапрол")));
}

}  // namespace
}  // namespace lumek
