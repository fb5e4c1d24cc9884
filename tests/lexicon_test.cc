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

}  // namespace
}  // namespace lumek
