#include "run/line_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace lumek {
namespace {

using test::U;
using test::W;

std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(U(l));
  return out;
}

// The report lines of the run's checks that gave `findings` on `line`.
std::vector<std::string> ReportLines(const Findings& findings, std::string_view line) {
  std::vector<std::string> out;
  RenderRunCheckLines(findings, line, &out);
  return out;
}

std::vector<std::string> Entries(const SortedWordList& list) {
  std::vector<std::string> out;
  for (const std::string& w : list) out.push_back(U(w));
  return out;
}

TEST(CheckBeginEnd, Rows) {
  using Lines = std::vector<std::string>;
  struct Row {
    const char* line;
    Lines report;
  };
  const Row rows[] = {
      {"Всё хорошо.", {}},
      {"абв", {}},  // three characters or fewer: never tested
      {"абвг", {"Символ в начале\tабвг..", "Символ в конце\t..абвг"}},
      {"маленькая буква в начале.", {"Символ в начале\tмаленькая.."}},
      {"Запятая в конце,", {"Символ в конце\t..я в конце,"}},
      {"Цифра в конце 5", {"Символ в конце\t..в конце 5"}},
      {"\"Кавычки\" и (скобки)", {}},
      {"- Тире в начале.", {}},
      {"1985 год.", {}},
      {"[Скобка]", {}},
      {"{Фигурная}", {}},
      {"Ёлка!", {}},
      {"XIV век;", {}},
      {"'Апостроф'", {"Символ в начале\t'Апостроф'..", "Символ в конце\t..'Апостроф'"}},
      // The ten characters lose the blanks at their ends.
      {"а         b", {"Символ в начале\tа..", "Символ в конце\t..b"}},
      {"Глава 3", {}},
      {"ГЛАВА вторая", {}},
      {"часть первая", {}},
      {"Часть", {}},
      {"Главный герой", {"Символ в конце\t..вный герой"}},
      {"глав", {"Символ в начале\tглав..", "Символ в конце\t..глав"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    Findings findings;
    CheckBeginEnd(W(r.line), &findings);
    EXPECT_EQ(Utf8(ReportLines(findings, W(r.line))), r.report);
  }
}

TEST(CollectCapitalWords, Rows) {
  using Words = std::vector<std::string>;
  struct Row {
    const char* line;
    Words words;
  };
  const Row rows[] = {
      {"Иван пришёл к Петру, а Мария: \"Ольга\" - Анна", {"Анна", "Мария", "Ольга", "Петру"}},
      {"Он ушёл. Она пришла! Кто? 1990. Год", {}},
      // Spaces, quotes, digits and Latin words between the mark and the word.
      {"Конец. \"12 abc Начало", {}},
      {"Конец... Начало", {}},
      {"Слово Северо-Запад и Ёж", {"Ёж", "Северо-Запад"}},
      // Latin letters split a Cyrillic word; its second half is a word.
      {"Дом ИвaНова", {"Ив", "Нова"}},
      {"\"Первое слово начинает предложение", {}},
      {"абв Где-то", {"Где-то"}},
      {"", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    SortedWordList list;
    CollectCapitalWords(W(r.line), &list);
    EXPECT_EQ(Entries(list), r.words);
  }
}

TEST(ExtraCharRuns, KeepOrderAndRepeats) {
  CharSet allowed(" ");
  allowed.AddSet(CharSet::Range(0xC0, 0xFF));
  allowed.AddAll(W("Ёё"));
  allowed.AddAll("!\"(),-.:;?");
  const auto runs = [&](std::string_view utf8) {
    Findings findings;
    ExtraCharRuns(W(utf8), allowed, &findings);
    std::vector<std::string> out;
    for (const Finding& f : findings) out.push_back(U(f.fragment));
    return out;
  };
  EXPECT_EQ(runs("Тест\tс цифрой 1 и Latin, 1%"), (std::vector<std::string>{"\t", "1", "Latin", "1%"}));
  EXPECT_EQ(runs("Всё в порядке."), std::vector<std::string>{});
  const std::string line = W("Тест\tс 1%");
  Findings findings;
  ExtraCharRuns(line, allowed, &findings);
  EXPECT_EQ(U(ReportLines(findings, line).at(0)), "Лишние символы \"\t1%\"\tТест\tс 1%");
}

// Letters, blanks, commas and full stops are passed over sixteen at a
// time: a run is found whole at every place around those blocks, with the
// stops allowed or not.
TEST(ExtraCharRuns, RunsAtEveryPlaceAroundTheBlocks) {
  CharSet letters(" ");
  letters.AddSet(CharSet::Range(0xC0, 0xFF));
  CharSet with_stops = letters;
  with_stops.AddAll(",.");
  const struct {
    const char* name;
    const CharSet* allowed;
    const char* run;       // UTF-8, after the padding
    std::vector<std::string> want;
  } rows[] = {
      {"latin", &with_stops, "Ab", {"Ab"}},
      {"digits_and_yo", &with_stops, "ё12", {"ё12"}},
      {"stops_allowed", &with_stops, "да, нет.", {}},
      {"stops_not_allowed", &letters, "да, нет.", {",", "."}},
  };
  for (const auto& r : rows) {
    for (std::size_t offset = 0; offset <= 40; ++offset) {
      SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(offset));
      std::string line;
      for (std::size_t k = 0; k < offset; ++k) line += k % 3 == 2 ? " " : "ы";
      line += r.run;
      line += " конец строки";
      Findings findings;
      const std::string bytes = W(line);
      ExtraCharRuns(bytes, *r.allowed, &findings);
      std::vector<std::string> got;
      for (const Finding& f : findings) {
        got.push_back(U(f.fragment));
        EXPECT_EQ(bytes.substr(static_cast<std::size_t>(f.column - 1), static_cast<std::size_t>(f.length)), W(got.back()));
      }
      EXPECT_EQ(got, r.want);
    }
  }
}

TEST(NumberCheck, Rows) {
  struct Row {
    const char* line;
    bool numbers_allowed;
    bool report_zero;
    const char* report;
  };
  const Row rows[] = {
      {"в 1985 г.", false, false, "Число 85\tв 1985 г."},
      {"в 2005 году 0 раз", false, true, "Ноль \tв 2005 году 0 раз"},
      {"в 2005 году 0 раз", false, false, "Число 05\tв 2005 году 0 раз"},
      {"в 2005 году 0 раз", true, false, ""},
      {"10 и 100 и 2010", true, true, ""},
      {"1.0", true, true, "Ноль \t1.0"},
      {"0,5 литра", true, true, "Ноль \t0,5 литра"},
      {"0", false, true, "Ноль \t0"},
      {"05", true, true, "Ноль \t05"},
      {"05", false, true, "Число 05\t05"},
      // The hit nearest the end wins.
      {"12 и 34", false, false, "Число 34\t12 и 34"},
      {"0 и 12", false, true, "Число 12\t0 и 12"},
      {"5", false, true, ""},
      {"", false, true, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    Findings findings;
    NumberCheck(W(r.line), r.numbers_allowed, r.report_zero, &findings);
    const std::vector<std::string> lines = ReportLines(findings, W(r.line));
    EXPECT_EQ(lines.empty() ? "" : U(lines.front()), r.report);
  }
}

TEST(CollectWords, FillsTheLists) {
  RunOptions options;
  RunWordLists lists;
  for (const char* line : {"Дом и ДОМ, кто-то  - XIV Xi xiv VI-й Vista", "дом ab Ёж", "ёж ёж ёж"}) {
    CollectWords(W(line), options, &lists);
  }
  using Words = std::vector<std::string>;
  EXPECT_EQ(Entries(lists.all_words),
            (Words{"-", "ab", "VI-й", "Vista", "Xi", "XIV", "Дом", "Ёж", "и", "кто-то"}));
  // A word met twice in another case leaves; one met once stays as spelt.
  EXPECT_EQ(Entries(lists.once_words), (Words{"-", "ab", "VI-й", "Vista", "Xi", "и", "кто-то"}));
  EXPECT_EQ(Entries(lists.long_words), (Words{"vi-й", "vista", "xiv", "дом", "кто-то"}));
  EXPECT_EQ(Entries(lists.latin_words), (Words{"ab", "vista", "xi", "xiv"}));

  options.latin_skip_roman = false;
  RunWordLists all_latin;
  CollectWords(W("XIV VI-й Xi"), options, &all_latin);
  EXPECT_EQ(Entries(all_latin.latin_words), (Words{"vi-й", "xi", "xiv"}));

  options.list_latin = false;
  RunWordLists no_latin;
  CollectWords(W("abc Vista"), options, &no_latin);
  EXPECT_TRUE(no_latin.latin_words.empty());
  EXPECT_EQ(no_latin.long_words.size(), 2u);
}

TEST(LineCheckFindings, FormsInOrderAndTheirCount) {
  RunOptions options;
  options.check_sentence_edges = true;
  options.report_zero = true;
  const CharSet allowed = AllowedChars(options);
  const std::string line = W("в 1985 г, Иван%");
  Findings findings;
  LineCheckFindings(line, options, allowed, &findings);
  RunWordLists lists;
  CollectLineWords(line, options, &lists);
  const int problems = CountedProblems(findings);
  EXPECT_EQ(Utf8(ReportLines(findings, line)), (std::vector<std::string>{
                           "Символ в начале\tв 1985 г,..",
                           "Символ в конце\t..5 г, Иван%",
                           "Лишние символы \"1985%\"\tв 1985 г, Иван%",
                           "Число 85\tв 1985 г, Иван%",
                       }));
  EXPECT_EQ(problems, 2);  // forms 2 and 3 are not counted
  EXPECT_EQ(Entries(lists.capital_words), std::vector<std::string>{"Иван"});
  EXPECT_EQ(lists.all_words.size(), 3u);
}

}  // namespace
}  // namespace lumek
