// The dictionary search of CheckLine: the searched lines, the lists and
// levels, the stop at the first hit, the report context and the repeated
// words.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "spell/pattern_set.h"
#include "spell/spell.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_util.h"
#include "tests/reference/plain_repeat.h"
#include "tests/reference/plain_scan.h"

namespace lumek {
namespace {

using test::DictionaryFixture;
using test::DictionaryTexts;
using test::U;
using test::W;

constexpr const char* kEveningLine = "Мы пришли в Масву вечером.";

TEST(SearchLineTest, PunctuationRunsAndNumberSignsBecomeOneBlank) {
  const struct {
    const char* working;
    const char* search;
  } rows[] = {
      {" a.b ", " a b "},
      {" а?!б ", " а б "},
      {" (кот) ", "  кот  "},
      {" !\"()*+,./:;<=>?[\\]^{|} ", "   "},
      {" -'_%&#@~`$ ", " -'_%&#@~`$ "},
      {" а - б ", " а - б "},
      {" 1 п/п 2 ", " 1 2 "},
      {" п/п ", " "},
      {" 1п/п2 ", " 1п п2 "},
      {" П/П ", " П П "},
      {"  ", "  "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.working);
    EXPECT_EQ(U(MakeSearchLine(W(r.working))), r.search);
  }
}

TEST(FoldLineTest, CapitalBeforeSmallLetterOnly) {
  const struct {
    const char* search;
    const char* folded;
  } rows[] = {
      {" Масву ", " масву "},   {" МАСВУ ", " МАСВУ "}, {" МАсву ", " Масву "},
      {" Ёлка ЁЛКА ", " ёлка ЁЛКА "}, {" ЁЖик ", " Ёжик "},  {" КамАЗ ", " камАЗ "},
      {" Аё ", " аё "},         {" Dog ", " Dog "},     {" А Я ", " А Я "},
      {" Аb ", " Аb "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.search);
    EXPECT_EQ(U(FoldLine(W(r.search))), r.folded);
  }
}

TEST(HitContextTest, WordAndNeighbours) {
  // The folded line of kEveningLine: the full stop became a blank.
  const char* folded = " мы пришли в масву вечером  ";
  const struct {
    const char* searched;
    std::size_t position;
    int mode;
    const char* context;
  } rows[] = {
      {folded, 14, 1, "масву"},
      {folded, 14, 2, "в масву вечером"},
      {folded, 16, 1, "масву"},
      {folded, 13, 1, "в масву"},  // an entry that begins with a blank
      {folded, 2, 1, "мы"},
      {folded, 2, 2, " мы пришли"},
      {folded, 20, 2, "масву вечером  "},
      {folded, 27, 1, "вечером "},
      {folded, 27, 2, "масву вечером  "},
      {" ab слово ", 2, 1, "a"},  // Latin letters are not letters here
      {" ab слово ", 2, 2, " ab слово"},
      {" 12ёж-Ёж ", 4, 1, "ёж"},
      {" 12ёж-Ёж ", 4, 2, " 12ёж-Ёж"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.searched) + " @" + std::to_string(r.position) + " mode " +
                 std::to_string(r.mode));
    EXPECT_EQ(U(HitContext(W(r.searched), r.position, r.mode)), r.context);
  }
}

TEST(FindRepeatTest, Table) {
  const struct {
    const char* line;
    const char* repeat;
  } rows[] = {
      {"и и", "и"},
      {"Он он", "он"},
      {"он Он", "он"},
      {"Иван Иван", "иван"},
      {"и, и", "и"},
      {"и и и", "и"},
      {"как бы как бы", "как бы"},
      {"он сказал он сказал", "он сказал"},
      {"а б а б", "а б"},
      {"кто-то кто-то", "кто то"},
      {"где-то то", "то"},
      {"А. А.", ""},
      {"Я Я", ""},
      {"я Я", ""},
      {"я я", "я"},
      {"ЁЖ ёж", "ёж"},
      {"ель ёль", ""},
      {"да - да", ""},
      {"и 1 и", ""},
      {"и--и", ""},
      // The character that ends a word is passed over unexamined.
      {"и-и", "и"},
      {"и\tи", "и"},
      {"dog dog", ""},
      {"мама мыла раму мама мыла раму", ""},
      {"", ""},
      {"   ", ""},
      {"слово", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(U(FindRepeat(W(r.line))), r.repeat);
  }
}

// FindRepeat against the walk of its definition, on lines made of words,
// one-letter words in both cases, separators and the characters that end a
// word without being one, long enough to cross its 64-character blocks.
TEST(FindRepeatTest, AgreesWithThePlainWalkOnGeneratedLines) {
  const std::vector<std::string> pieces = {"и", "И", "он", "Он", "ОН", "то", "кто", "ёж", "Ёж", "а", "б", " ", " ",
                                           "  ", ",", ".", "-", "1", "\t", "dog", "(", "?", "—"};
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const std::size_t count = random() % 60;
    for (std::size_t k = 0; k < count; ++k) line += W(pieces[random() % pieces.size()]);
    SCOPED_TRACE(U(line));
    std::size_t begin = 7, end = 7, want_begin = 7, want_end = 7;
    const std::string want = PlainFindRepeat(line, &want_begin, &want_end);
    ASSERT_EQ(FindRepeat(line, &begin, &end), want);
    if (want.empty()) continue;
    ASSERT_EQ(begin, want_begin);
    ASSERT_EQ(end, want_end);
  }
}

// The plain scan every pattern search must agree with: each entry in list
// order, the first occurrence, 1-based.
std::vector<PatternHit> ReferenceHits(const std::vector<std::string>& entries,
                                      std::string_view line, bool first_only) {
  std::vector<PatternHit> hits;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t pos = line.find(entries[i]);
    if (pos == std::string_view::npos) continue;
    hits.push_back({i, pos + 1});
    if (first_only) break;
  }
  return hits;
}

TEST(PatternSetTest, HitsInListOrderNestedAndOverlapping) {
  PatternSet set;
  set.Build({W("аб"), W("абв"), W("б"), W("бвг"), W("в"), W("вв"), W("я")});
  std::vector<PatternHit> hits;
  set.FindHits(W("xабвгв"), false, &hits);
  EXPECT_EQ(hits, (std::vector<PatternHit>{{0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 4}}));
  hits.clear();
  set.FindHits(W("бвв"), true, &hits);
  EXPECT_EQ(hits, (std::vector<PatternHit>{{2, 1}}));
  hits.clear();
  set.FindHits("", false, &hits);
  EXPECT_TRUE(hits.empty());
}

TEST(PatternSetTest, AgreesWithThePlainScanOnGeneratedInput) {
  std::mt19937 rng(20240521);
  const std::string alphabet = W(" абвё.") + "\xFF";
  const auto random_text = [&](std::size_t max_len) {
    std::string s(1 + rng() % max_len, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 200; ++round) {
    // Distinct entries, as a loaded list holds them.
    std::vector<std::string> entries;
    for (int i = 0, n = 1 + static_cast<int>(rng() % 30); i < n; ++i) {
      std::string e = random_text(5);
      if (std::find(entries.begin(), entries.end(), e) == entries.end()) entries.push_back(std::move(e));
    }
    PatternSet set;
    set.Build(entries);
    for (int k = 0; k < 20; ++k) {
      const std::string line = random_text(40);
      for (const bool first_only : {false, true}) {
        std::vector<PatternHit> hits;
        set.FindHits(line, first_only, &hits);
        ASSERT_EQ(hits, ReferenceHits(entries, line, first_only)) << "round " << round;
      }
    }
  }
}

struct SearchCase {
  const char* name;
  DictionaryTexts dictionaries;
  const char* line;
  int level;
  int result;  // with TypoCount 1
  const char* problems;
};

void ExpectSearch(const SearchCase& r) {
  SCOPED_TRACE(r.name);
  DictionaryFixture f(r.dictionaries);
  EXPECT_EQ(f.checker().CheckLine(W(r.line), r.level, 1), r.result);
  EXPECT_EQ(U(f.checker().GetProblemText()), r.problems);
}

TEST(SearchTest, EachListInItsLineAndLevel) {
  const SearchCase rows[] = {
      {"case_exact", {.case_list = "Масв\n"}, "Масву", 2, 2, "Масв;"},
      {"case_other_case", {.case_list = "Масв\n"}, "масву", 2, 0, ""},
      {"case_capitals", {.case_list = "Масв\n"}, "МАСВУ", 2, 0, ""},
      {"case_not_folded", {.case_list = "масв\n"}, "Масву", 2, 0, ""},
      {"case_level_1", {.case_list = "Масв\n"}, "Масву", 1, 0, ""},
      {"fast_folded", {.fast = "масв\n"}, "Масву", 2, 2, "масв;"},
      {"fast_small", {.fast = "масв\n"}, "масву", 2, 2, "масв;"},
      {"fast_capitals", {.fast = "масв\n"}, "МАСВУ", 2, 0, ""},
      {"fast_two_capitals", {.fast = "масв\n"}, "МАсву", 2, 0, ""},
      {"fast_capital_entry", {.fast = "Масв\n"}, "Масву", 2, 0, ""},
      {"fast_level_1", {.fast = "масв\n"}, "масву", 1, 0, ""},
      {"fast_latin_keeps_case", {.fast = "dog\n"}, "Dog", 2, 0, ""},
      {"main_level_2", {.main = "масв\n"}, "Масву", 2, 0, ""},
      {"main_level_3", {.main = "масв\n"}, "Масву", 3, 2, "масв;"},
      {"adv_level_3", {.adv = "масв\n"}, "Масву", 3, 0, ""},
      {"adv_level_4", {.adv = "масв\n"}, "Масву", 4, 2, "масв;"},
      {"adv_level_9", {.adv = "масв\n"}, "Масву", 9, 2, "масв;"},
      {"yo_entry_e_word", {.fast = "ёлк\n"}, "елка", 2, 0, ""},
      {"e_entry_yo_word", {.fast = "елк\n"}, "ёлка", 2, 0, ""},
      {"yo_capital_folded", {.fast = "ёлк\n"}, "Ёлка", 2, 2, "ёлк;"},
      {"brackets_become_blanks", {.fast = " кот \n"}, "(кот)", 2, 2, " кот ;"},
      {"number_sign_removed", {.fast = "1 2\n"}, "1 п/п 2", 2, 2, "1 2;"},
      // Positions count in the searched line, not in the line as passed.
      {"position_in_search_line", {.fast = "пришл\n"}, "Мы... пришли", 2, 6, "пришл;"},
      {"abbreviation_file_not_searched", {.abbr = "масв\n"}, "масву", 4, 0, ""},
  };
  for (const SearchCase& r : rows) ExpectSearch(r);
}

TEST(SearchTest, ContextOfEachReportMode) {
  const struct {
    int mode;
    const char* context;  // as the checker leaves it, before the driver drops "; "
  } rows[] = {
      {1, "; масву"},
      {2, "; в масву вечером"},
      {3, "Мы пришли в Масву вечером."},
      {0, ""},
      {4, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    DictionaryFixture f({.fast = "масв\n"});
    f.checker().SetReportMode(r.mode);
    EXPECT_EQ(f.checker().CheckLine(W(kEveningLine), 3, 1), 14);
    EXPECT_EQ(U(f.checker().GetProblemText()), "масв;");
    EXPECT_EQ(U(f.checker().ContextText()), r.context);
  }
}

TEST(SearchTest, TypoCountOneStopsAtTheFirstHit) {
  const struct {
    int typos;
    int mode;
    int result;
    const char* problems;
    const char* context;
  } rows[] = {
      {1, 1, 14, "масв;", "; масву"},
      {0, 1, 14, "масв;", "; масву"},
      {-5, 1, 14, "масв;", "; масву"},
      {2, 1, kProblemsFound, "масв;вечер;", "; масву; вечером"},
      {7, 2, kProblemsFound, "масв;вечер;", "; в масву вечером; масву вечером  "},
      {2, 3, kProblemsFound, "масв;вечер;", "Мы пришли в Масву вечером."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.typos) + " typos, mode " + std::to_string(r.mode));
    DictionaryFixture f({.fast = "масв\n", .main = "вечер\n"});
    f.checker().SetReportMode(r.mode);
    EXPECT_EQ(f.checker().CheckLine(W(kEveningLine), 3, r.typos), r.result);
    EXPECT_EQ(U(f.checker().GetProblemText()), r.problems);
    EXPECT_EQ(U(f.checker().ContextText()), r.context);
  }
}

TEST(SearchTest, FirstHitInListOrder) {
  // Entries are tried in the list's sorted order, not in the file's order or
  // the line's, and the case list comes before the others.
  const SearchCase rows[] = {
      {"sorted_order", {.fast = "масв\nвечер\n"}, kEveningLine, 2, 20, "вечер;"},
      {"case_list_first", {.case_list = "вечер\n", .fast = "масв\n"}, kEveningLine, 2, 20, "вечер;"},
      {"fast_before_main", {.fast = "вечер\n", .main = "масв\n"}, kEveningLine, 3, 20, "вечер;"},
  };
  for (const SearchCase& r : rows) ExpectSearch(r);
}

TEST(SearchTest, EachEntryOncePerListAndOncePerList) {
  DictionaryFixture f({.case_list = "асв\n", .fast = "масв\nасву\n", .main = "масв\n"});
  LineChecker& c = f.checker();
  c.SetReportMode(1);
  // Twice in the line: one text, the first occurrence's context. Nested and
  // overlapping entries are all found; the entry of two lists counts twice.
  EXPECT_EQ(c.CheckLine(W("Масву и масву"), 3, 2), kProblemsFound);
  EXPECT_EQ(U(c.GetProblemText()), "асв;асву;масв;масв;");
  EXPECT_EQ(U(c.ContextText()), "; Масву; масву; масву; масву");
}

TEST(SearchTest, RepeatedWordsBetweenCaseAndFastLists) {
  const struct {
    const char* name;
    DictionaryTexts dictionaries;
    int typos;
    bool check_repeats;
    int level;
    int result;
    const char* problems;
  } rows[] = {
      {"case_hit_stops_before_repeats", {.case_list = "Масв\n"}, 1, true, 2, 6, "Масв;"},
      {"case_hit_then_repeats", {.case_list = "Масв\n"}, 2, true, 2, kProblemsFound,
       "Масв;; Повтор \"и\" "},
      {"repeats_before_fast_hit", {.fast = "масв\n"}, 1, true, 2, 6, "; Повтор \"и\" масв;"},
      {"repeats_off", {.fast = "масв\n"}, 1, false, 2, 6, "масв;"},
      {"level_1_no_repeats", {.fast = "масв\n"}, 1, true, 1, 0, ""},
      {"repeat_only", {}, 1, true, 2, kProblemsFound, "; Повтор \"и\" "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    DictionaryFixture f(r.dictionaries);
    f.checker().SetCheckRepeats(r.check_repeats);
    EXPECT_EQ(f.checker().CheckLine(W("и и Масву"), r.level, r.typos), r.result);
    EXPECT_EQ(U(f.checker().GetProblemText()), r.problems);
  }
}

TEST(SearchTest, RepeatsComeAfterTheRulesAndWriteNoContext) {
  DictionaryFixture f;
  f.checker().SetReportMode(3);
  EXPECT_EQ(f.checker().CheckLine(W("и и"), 2, 1), kProblemsFound);
  EXPECT_EQ(U(f.checker().GetProblemText()), "; Повтор \"и\" ");
  EXPECT_EQ(f.checker().ContextText(), "");
  EXPECT_EQ(f.checker().CheckLine(W("б б"), 2, 1), kProblemsFound);
  EXPECT_EQ(U(f.checker().GetProblemText()), " \"б\" ; \"б\" ;; Повтор \"б\" ");
}

TEST(SearchTest, CaseListContextShowsTheUnfoldedLine) {
  DictionaryFixture f({.case_list = "Масв\n", .fast = "вечер\n"});
  f.checker().SetReportMode(2);
  EXPECT_EQ(f.checker().CheckLine(W("Мы, в Масву! Вечером"), 2, 2), kProblemsFound);
  EXPECT_EQ(U(f.checker().GetProblemText()), "Масв;вечер;");
  EXPECT_EQ(U(f.checker().ContextText()), "; в Масву  Вечером; масву  вечером ");
}

// A check that keeps only what the classic report shows makes its
// dictionary findings when they are asked for: they, the texts and the
// counts are those of a check that makes them as it goes (one with an
// accept list, here of a word no line has).
TEST(SearchTest, FindingsMadeWhenAskedForAreThoseMadeOnTheWay) {
  const DictionaryTexts lists{.case_list = "Масв\n", .fast = "масв\nвечер\n", .main = "ечер\n", .adv = "пришл\n"};
  std::string at_bound;  // lone letters, then hits, around the line's bound on findings
  for (std::size_t i = 0; i + 1 < kMaxLineFindings; ++i) at_bound += "б ";
  at_bound += "Масву вечером";
  const struct {
    const char* name;
    std::string line;
    int typos;
    int mode;
  } rows[] = {
      {"word", kEveningLine, 9, 1},
      {"neighbours", kEveningLine, 9, 2},
      {"whole_line", kEveningLine, 9, 3},
      {"no_context", kEveningLine, 9, 0},
      {"first_hit_only", kEveningLine, 1, 2},
      {"rules_case_hit_repeat_folded_hits", "и и Масву, (вечер) 1990г масву Масву", 9, 2},
      {"first_case_hit_after_rules", "1990г б Масву вечером", 1, 1},
      {"rules_only", "б б ВЕЧЕР", 9, 2},
      {"at_the_bound", at_bound, 9, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    DictionaryFixture lean(lists), made(lists);
    made.checker().Accept().Add(W("нигде"));
    lean.checker().SetReportMode(r.mode);
    made.checker().SetReportMode(r.mode);
    const std::string line = W(r.line);
    EXPECT_EQ(lean.checker().CheckLine(line, 4, r.typos), made.checker().CheckLine(line, 4, r.typos));
    EXPECT_EQ(lean.checker().ProblemText(), made.checker().ProblemText());
    EXPECT_EQ(lean.checker().ContextText(), made.checker().ContextText());
    // Counted before they are made, then made (twice: the same).
    KindCounts counts{}, made_counts{};
    const std::size_t count = lean.checker().AddLastCounts(&counts);
    const Findings& want = made.checker().LastFindings();
    for (const Finding& f : want) ++made_counts[static_cast<std::size_t>(f.kind)];
    EXPECT_EQ(count, want.size());
    EXPECT_EQ(counts, made_counts);
    EXPECT_EQ(lean.checker().LastFindings(), want);
    EXPECT_EQ(lean.checker().LastFindings(), want);
  }
}

}  // namespace
}  // namespace lumek
