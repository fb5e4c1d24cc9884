#include "run/appendix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_fakes.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MemorySink;
using test::U;
using test::W;

// The appendix of the given lines (word collection and character set as a
// run makes them), in UTF-8 with "|" for CR LF.
std::string Appendix(const std::vector<const char*>& lines, const RunOptions& options, int* dictionary_calls = nullptr) {
  RunWordLists lists;
  for (const char* line : lines) {
    const std::string text = W(line);
    lists.document_chars.AddAll(text);
    CollectCapitalWords(text, &lists.capital_words);
    CollectWords(text, options, &lists);
  }
  MemorySink sink;
  ReportWriter report(sink);
  int calls = 0;
  EXPECT_TRUE(WriteAppendix(lists, options, &report, [&calls] { ++calls; }));
  if (dictionary_calls != nullptr) *dictionary_calls = calls;
  const std::string text = U(sink.bytes);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      out += '|';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST(Appendix, EmptySourceWithEverySection) {
  int calls = 0;
  EXPECT_EQ(Appendix({}, RunOptions{}, &calls),
            "|Слова с дефисом:|(нет)|"
            "|Похожие слова:|(нет)|"
            "|Слова с латинскими буквами|(нет)|"
            "|Слова с большой буквы|(нет)|"
            "|Слова встречаются по одному разу|(нет)|"
            "Набор символов документа:|");
  EXPECT_EQ(calls, 1);
}

TEST(Appendix, SectionsTwoToFiveOffLeaveOneAndSix) {
  RunOptions options;
  options.list_look_alikes = options.list_latin = options.list_capital = options.list_once = false;
  // The character set: a space, then the letters in code order (Ё before ё
  // before А), with no line end after them.
  EXPECT_EQ(Appendix({"ёлка Ёж"}, options), "|Слова с дефисом:|(нет)|Набор символов документа:| Ёёажкл");
}

TEST(Appendix, HyphenSectionGovernedByItsBox) {
  RunOptions options;
  options.list_hyphens = false;
  options.list_look_alikes = options.list_latin = options.list_capital = options.list_once = false;
  int calls = 0;
  EXPECT_EQ(Appendix({"кто-то"}, options, &calls), "Набор символов документа:|-кот");
  // The caption still says the word lists are being written.
  EXPECT_EQ(calls, 1);
}

TEST(Appendix, HyphenLines) {
  RunOptions options;
  options.list_look_alikes = options.list_latin = options.list_capital = options.list_once = false;
  struct Row {
    std::vector<const char*> lines;
    const char* section;  // between the header and the character set
  };
  const Row rows[] = {
      {{"кто-то и ктото"}, "\"кто-то\"\tктото|"},
      {{"КТО-ТО и Ктото"}, "\"кто-то\"\tктото|"},
      {{"кто-то"}, "(нет)|"},
      // The word without its hyphen is too short to be a long word.
      {{"а-б аб"}, "(нет)|"},
      {{"---"}, "Дефис в начале \"---\"\t---|Два дефиса \"---\"\t---|"},
      {{"-как и как"}, "Дефис в начале \"-как\"\t-как|\"-как\"\tкак|"},
      {{"из-за-угла изза-угла"}, "Два дефиса \"из-за-угла\"\tиз-за-угла|"},
      {{"из-за-угла иззаугла"}, "Два дефиса \"из-за-угла\"\tиз-за-угла|\"из-за-угла\"\tиззаугла|"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lines[0]);
    const std::string out = Appendix(r.lines, options);
    const std::string head = "|Слова с дефисом:|";
    ASSERT_EQ(out.substr(0, head.size()), head);
    const std::size_t tail = out.find("Набор символов документа:|");
    ASSERT_NE(tail, std::string::npos);
    EXPECT_EQ(out.substr(head.size(), tail - head.size()), r.section);
  }
}

TEST(Appendix, LookAlikePairs) {
  SortedWordList words;
  for (const char* w : {"кошка", "кощка", "сьел", "съел", "тесто", "тссто", "теето", "ещё", "шшш", "щшш", "шщш"}) {
    words.Add(W(w));
  }
  std::vector<std::string> lines;
  for (const auto& [word, variant] : LookAlikePairs(words)) lines.push_back(U(word) + " " + U(variant));
  // Words in list order; per word the letters щ ш ъ ь с е in that order,
  // each occurrence on its own from the left.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "кошка кощка",
                       "кощка кошка",
                       "съел сьел",
                       "сьел съел",
                       "теето тесто",
                       "тесто теето",
                       "тесто тссто",
                       "тссто тесто",
                       "шшш щшш",
                       "шшш шщш",
                       "шщш шшш",
                       "щшш шшш",
                   }));
}

TEST(Appendix, ListsAndLookAlikeLines) {
  RunOptions options;
  options.list_hyphens = false;
  EXPECT_EQ(Appendix({"Был Кошка и кощка, Windows. Петя", "и XIV"}, options),
            "|Похожие слова:|\"кошка\"\tкощка|\"кощка\"\tкошка|"
            "|Слова с латинскими буквами|windows|"
            "|Слова с большой буквы|Кошка|"
            "|Слова встречаются по одному разу|Windows|XIV|Был|Кошка|кощка|Петя|"
            "Набор символов документа:| ,.IVWXdinoswБКПаеиклотшщыя");
}

TEST(Appendix, AFailedWriteStopsIt) {
  RunWordLists lists;
  std::string word = "w";
  for (int i = 0; i < 100; ++i) {
    word += 'x';
    lists.once_words.Add(word);
  }
  MemorySink sink;
  sink.fail_after = 200;
  ReportWriter report(sink);
  EXPECT_FALSE(WriteAppendix(lists, RunOptions{}, &report, nullptr));
  EXPECT_EQ(report.status().message(), "disk full");
  EXPECT_LE(sink.bytes.size(), 200u);
}

}  // namespace
}  // namespace lumek
