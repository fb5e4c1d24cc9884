// The lexicon read on a thread of its own ahead of the first question
// answers as the one read at that question: the words added before,
// during and after the reading are known, and it counts as read only once
// a question took it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "spell/lexicon.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::W;

TEST(LexiconTest, ReadAheadItKnowsTheWordsAddedAtAnyTime) {
  enum class Added { kBeforeTheReading, kWhileItReads, kAfterTheFirstQuestion };
  struct Row {
    const char* name;
    Added added;
  } rows[] = {
      {"added_before_the_reading", Added::kBeforeTheReading},
      {"added_while_it_reads", Added::kWhileItReads},
      {"added_after_the_first_question", Added::kAfterTheFirstQuestion},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Lexicon lexicon;
    if (!lexicon.ok()) GTEST_SKIP() << "hunspell-ru is not installed";
    const std::string terms = test::MakeTempFolder() + "terms.txt";
    test::WriteFile(terms, W("фывапрол\r\n"));
    if (row.added == Added::kBeforeTheReading) EXPECT_EQ(lexicon.AddWords(terms), 1u);
    lexicon.LoadInBackground();
    if (row.added == Added::kWhileItReads) EXPECT_EQ(lexicon.AddWords(terms), 1u);
    EXPECT_FALSE(lexicon.loaded());
    EXPECT_TRUE(lexicon.Knows(W("дом")));
    EXPECT_TRUE(lexicon.loaded());
    if (row.added == Added::kAfterTheFirstQuestion) EXPECT_EQ(lexicon.AddWords(terms), 1u);
    EXPECT_TRUE(lexicon.Knows(W("фывапрол")));
    EXPECT_FALSE(lexicon.Knows(W("домщ")));
    lexicon.LoadInBackground();  // read already: nothing
    EXPECT_TRUE(lexicon.Knows(W("фывапрол")));
  }
}

// Lexicons read and dropped on several threads at once, as the workers of
// a many-file run and the server's do: each answers, and none spoils the
// table hunspell's instances share (the sanitizer build sees a leak or a
// double free of it otherwise).
TEST(LexiconTest, LexiconsReadOnSeveralThreadsAtOnceEachAnswer) {
  if (!Lexicon().ok()) GTEST_SKIP() << "hunspell-ru is not installed";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<Lexicon>> lexicons(6);
    for (auto& l : lexicons) {
      l = std::make_unique<Lexicon>();
      l->LoadInBackground();
    }
    std::vector<char> knew(lexicons.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < lexicons.size(); ++i)
      threads.emplace_back([&, i] {
        knew[i] = lexicons[i]->Knows(W("дом"));
        lexicons[i].reset();
      });
    for (std::thread& t : threads) t.join();
    for (const char k : knew) EXPECT_TRUE(k);
  }
}

}  // namespace
}  // namespace lumek
