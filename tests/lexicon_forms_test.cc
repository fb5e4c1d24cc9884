// The lexicon's quick "no" never says no to a word hunspell knows: every
// one-slip variant of a table of words (inflected forms, ё, words the
// dictionary lacks) that hunspell knows, the index may know; and it does
// say no to most variants, which is what makes the near-miss search cheap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spell/lexicon.h"
#include "spell/lexicon_forms.h"
#include "support/cp1251.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::W;

// The word with one letter changed, left out, added or two swapped.
std::vector<std::string> Variants(const std::string& w) {
  std::string letters;
  for (int b = 0xE0; b <= 0xFF; ++b) letters.push_back(static_cast<char>(b));
  letters.push_back(static_cast<char>(kSmallYo));
  std::vector<std::string> out;
  for (std::size_t i = 0; i <= w.size(); ++i) {
    for (const char c : letters) {
      std::string v = w;
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), c);
      out.push_back(v);
      if (i < w.size()) {
        v = w;
        v[i] = c;
        out.push_back(v);
      }
    }
    if (i < w.size()) out.push_back(std::string(w).erase(i, 1));
    if (i + 1 < w.size()) {
      std::string v = w;
      std::swap(v[i], v[i + 1]);
      out.push_back(v);
    }
  }
  return out;
}

TEST(LexiconFormsTest, NeverSaysNoToAWordTheLexiconKnows) {
  Lexicon lexicon;
  if (!lexicon.ok()) GTEST_SKIP() << "hunspell-ru is not installed";
  FormIndex forms;
  forms.Load(std::string(kDefaultLexicon));
  ASSERT_TRUE(forms.active());
  const char* const words[] = {"дом",     "дома",     "домами",   "стол",    "книгу",     "ёж",     "ежи",
                               "ещё",     "идти",     "шёл",      "шли",     "читаешь",   "бегут",  "красивый",
                               "красива", "лучше",    "его",      "мне",     "я",         "сдово",  "кпига",
                               "зиачение", "прочитаный", "конфигурация", "файлы", "пакета",   "мы",     "и"};
  int said_no = 0, known = 0, all = 0;
  for (const char* utf8 : words) {
    SCOPED_TRACE(utf8);
    for (const std::string& v : Variants(W(utf8))) {
      const bool hunspell = lexicon.KnowsAsWritten(v);
      const bool may = forms.MayKnow(v);
      if (hunspell) EXPECT_TRUE(may) << Cp1251ToUtf8(v);
      said_no += may ? 0 : 1;
      known += hunspell ? 1 : 0;
      ++all;
    }
  }
  EXPECT_GT(known, 100);
  EXPECT_GT(said_no, all / 2);
}

TEST(LexiconFormsTest, AWordAddedIsNoLongerRuledOut) {
  FormIndex forms;
  forms.Load(std::string(kDefaultLexicon));
  if (!forms.active()) GTEST_SKIP() << "hunspell-ru is not installed";
  EXPECT_FALSE(forms.MayKnow(W("фывапрол")));
  forms.AddRoot(W("фывапрол"));
  EXPECT_TRUE(forms.MayKnow(W("фывапрол")));
  // A word not of small Cyrillic letters is always left to hunspell.
  EXPECT_TRUE(forms.MayKnow(W("Фывапр")));
  EXPECT_TRUE(forms.MayKnow("qwerty"));
}

TEST(LexiconFormsTest, ADictionaryItCannotReadThatWayRulesNothingOut) {
  struct Row {
    const char* name;
    const char* aff;
  } const rows[] = {
      {"prefixes", "SET UTF-8\nPFX A Y 1\nPFX A 0 пере .\n"},
      {"compounds", "SET UTF-8\nCOMPOUNDFLAG X\n"},
      {"characters ignored", "SET UTF-8\nIGNORE ь\n"},
      {"a rule on a rule", "SET UTF-8\nSFX A Y 1\nSFX A 0 ы/B .\n"},
      {"not UTF-8", "SET KOI8-R\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string base = test::MakeTempFolder() + "d";
    test::WriteFile(base + ".aff", r.aff);
    test::WriteFile(base + ".dic", "1\nдом/A\n");
    FormIndex forms;
    forms.Load(base);
    EXPECT_FALSE(forms.active());
    EXPECT_TRUE(forms.MayKnow(W("кот")));
  }
  // The same dictionary with its one suffix rule, read.
  const std::string base = test::MakeTempFolder() + "d";
  test::WriteFile(base + ".aff", "SET UTF-8\nSFX A Y 1\nSFX A 0 ы .\n");
  test::WriteFile(base + ".dic", "1\nдом/A\n");
  FormIndex forms;
  forms.Load(base);
  EXPECT_TRUE(forms.active());
  EXPECT_TRUE(forms.MayKnow(W("дом")));
  EXPECT_TRUE(forms.MayKnow(W("домы")));
  EXPECT_FALSE(forms.MayKnow(W("кот")));
  EXPECT_FALSE(forms.MayKnow(W("домах")));
}

}  // namespace
}  // namespace lumek
