// The compiled pattern search against the plain per-entry scan, on tables
// and on generated lines and dictionaries; the line checker's one-pass
// helpers against simple references.
#include "spell/pattern_set.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "spell/spell.h"
#include "support/cp1251.h"
#include "tests/test_util.h"
#include "tests/reference/plain_scan.h"

namespace lumek {
namespace {

using test::U;
using test::W;

std::string Describe(const std::vector<PatternHit>& hits) {
  std::string out;
  for (const PatternHit& h : hits) out += std::to_string(h.entry) + "@" + std::to_string(h.position) + " ";
  return out;
}

std::vector<PatternHit> Plain(const std::vector<std::string>& entries, std::string_view line, bool first_only) {
  std::vector<PatternHit> hits;
  PlainScan(entries, line, first_only, &hits);
  return hits;
}

std::vector<PatternHit> Compiled(const PatternSet& set, std::string_view line, bool first_only) {
  std::vector<PatternHit> hits;
  set.FindHits(line, first_only, &hits);
  return hits;
}

TEST(PatternSetTest, FindsWhatThePlainScanFinds) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::string line;
    std::vector<PatternHit> all;  // expected with first_only off
    PatternHit first;             // expected with first_only on ({0, 0}: none)
  };
  const Case cases[] = {
      {"nested and overlapping", {W("ова"), W("в"), W("лова"), W("вас")}, W(" слова вас "),
       {{0, 4}, {1, 5}, {2, 3}, {3, 8}}, {0, 4}},
      // The lowest entry index wins, not the earliest position.
      {"first hit by list order", {W("вечер"), W(" мы")}, W(" мы пришли вечером "), {{0, 12}, {1, 1}}, {0, 12}},
      {"first occurrence only", {W("ла")}, W(" ла-ла ла "), {{0, 2}}, {0, 2}},
      {"blanks at entry ends", {W(" масв "), W("масв"), W(" масв")}, W(" масву масв "),
       {{0, 7}, {1, 2}, {2, 1}}, {0, 7}},
      {"е and ё differ", {W("ёж"), W("еж")}, W(" ежик "), {{1, 2}}, {1, 2}},
      {"case matters", {W("Масв"), W("масв")}, W(" МАСВ масв "), {{1, 7}}, {1, 7}},
      {"entry longer than line", {W("длинное"), W("д")}, W("дл"), {{1, 1}}, {1, 1}},
      {"empty line", {W("а")}, "", {}, {0, 0}},
      {"same bytes twice in a raw list", {W("ыы"), W("ыы")}, W(" ыыы "), {{0, 2}, {1, 2}}, {0, 2}},
      {"high and low bytes", {std::string("\x01\xff"), std::string("\xff\x01")}, std::string("\xff\x01\xff"),
       {{0, 2}, {1, 1}}, {0, 2}},
  };
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  std::vector<Case> table(std::begin(cases), std::end(cases));
  table.push_back({"every byte in some entry", {every_byte, std::string("\xff", 1), std::string(1, '\0')},
                   "x" + every_byte, {{0, 2}, {1, 257}, {2, 2}}, {0, 2}});
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    PatternSet set;
    set.Build(c.entries);
    EXPECT_EQ(Describe(Compiled(set, c.line, false)), Describe(c.all));
    EXPECT_EQ(Describe(Plain(c.entries, c.line, false)), Describe(c.all));
    const std::vector<PatternHit> first = Compiled(set, c.line, true);
    if (c.first.position == 0) {
      EXPECT_TRUE(first.empty());
    } else {
      EXPECT_EQ(Describe(first), Describe({c.first}));
    }
    EXPECT_EQ(Describe(first), Describe(Plain(c.entries, c.line, true)));
  }
}

TEST(PatternSetTest, AppendsAfterEarlierHitsAndForgetsThemOnTheNextLine) {
  PatternSet set;
  set.Build({W("аб"), W("в")});
  std::vector<PatternHit> hits = {{7, 7}};
  set.FindHits(W("ваб"), false, &hits);
  EXPECT_EQ(Describe(hits), Describe({{7, 7}, {0, 2}, {1, 1}}));
  hits.clear();
  set.FindHits(W("ав"), false, &hits);  // the entries seen on the last line count again
  EXPECT_EQ(Describe(hits), Describe({{1, 2}}));
  set.Build({});
  hits.clear();
  set.FindHits(W("ав"), false, &hits);
  EXPECT_TRUE(hits.empty());
}

// Letters, capitals, ё, Latin look-alikes, blanks and punctuation: the
// bytes the lines and dictionaries of the program hold.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(1, 100) <= percent; }

  char Char() {
    static const std::string kPool = W("аеоинтсрвлкмдпуяыьгзбчйхжшюцщэфъёАЕОИНСТМКВПЁ") + "aeoxcpABCEHKMOPT -,.!?\"()0129%";
    // Small Russian letters dominate, as in text; a few letters often enough
    // for frequent hits.
    if (Chance(50)) return kPool[static_cast<std::size_t>(Int(0, 5))];
    return kPool[static_cast<std::size_t>(Int(0, static_cast<int>(kPool.size()) - 1))];
  }

  std::string Text(int lo, int hi) {
    std::string s;
    for (int n = Int(lo, hi); n > 0; --n) s += Char();
    return s;
  }

  // Entries built to overlap and nest: fresh fragments, pieces and
  // extensions of earlier entries, and blanks at either end.
  std::vector<std::string> Entries(int count) {
    std::vector<std::string> out;
    while (static_cast<int>(out.size()) < count) {
      std::string e;
      const int kind = Int(0, 9);
      if (out.empty() || kind < 4) {
        e = Text(1, 5);
      } else {
        const std::string& base = out[static_cast<std::size_t>(Int(0, static_cast<int>(out.size()) - 1))];
        if (kind < 7) {
          const int from = Int(0, static_cast<int>(base.size()) - 1);
          e = base.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(Int(1, 4)));
        } else {
          e = Text(0, 2) + base + Text(0, 2);
        }
      }
      if (Chance(15)) e.insert(0, 1, ' ');
      if (Chance(15)) e += " ";
      out.push_back(e);
    }
    return out;
  }

  // A line with pieces of entries planted in random text.
  std::string Line(const std::vector<std::string>& entries, int max_length) {
    std::string s;
    while (static_cast<int>(s.size()) < max_length) {
      if (!entries.empty() && Chance(30)) {
        std::string piece = entries[static_cast<std::size_t>(Int(0, static_cast<int>(entries.size()) - 1))];
        if (Chance(20)) piece[0] = ToUpper(piece[0]);
        s += piece;
      } else {
        s += Text(1, 6);
      }
    }
    return s.substr(0, static_cast<std::size_t>(Int(0, max_length)));
  }

 private:
  std::mt19937 rng_;
};

TEST(PatternSetTest, RandomListsAndLinesGiveThePlainScanHits) {
  Generator gen(20240611);
  PatternSet set;
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> entries = gen.Entries(gen.Int(1, round % 10 == 0 ? 400 : 40));
    if (round % 2 == 0) {  // as the dictionary lists hold them: no case-duplicates
      SortedWordList list;
      for (const std::string& e : entries) list.Add(e);
      entries = list.ToVector();
    }
    set.Build(entries);
    for (int l = 0; l < 40; ++l) {
      const std::string line = gen.Line(entries, gen.Int(0, 120));
      for (const bool first_only : {false, true}) {
        const std::vector<PatternHit> want = Plain(entries, line, first_only);
        const std::vector<PatternHit> got = Compiled(set, line, first_only);
        if (want != got) {
          std::string list;
          for (const std::string& e : entries) list.append("[").append(U(e)).append("]");
          ADD_FAILURE() << "round " << round << " first_only " << first_only << "\nline [" << U(line)
                        << "]\nentries " << list << "\nwant " << Describe(want) << "\ngot  " << Describe(got);
          return;
        }
      }
    }
  }
}

// Past 65,536 states the automaton keeps wider table cells.
TEST(PatternSetTest, ManyStatesGiveThePlainScanHits) {
  Generator gen(31);
  std::vector<std::string> entries;
  for (int i = 0; i < 14000; ++i) entries.push_back(gen.Text(5, 9));
  PatternSet set;
  set.Build(entries);
  ASSERT_GT(set.state_count(), 0x10000u);
  for (int l = 0; l < 60; ++l) {
    const std::string line = gen.Line(entries, 300);
    for (const bool first_only : {false, true}) {
      ASSERT_EQ(Describe(Compiled(set, line, first_only)), Describe(Plain(entries, line, first_only)))
          << U(line);
    }
  }
}

// The search line as two separate passes, the way it is defined.
std::string ReferenceSearchLine(std::string_view working_line) {
  const std::string replaced = ReplaceAll(working_line, W(" п/п "), " ");
  static const CharSet kRun(std::string_view("!\"()*+,./:;<=>?[\\]^{|}"));
  std::string out;
  for (std::size_t i = 0; i < replaced.size(); ++i) {
    if (!kRun.Contains(replaced[i])) {
      out += replaced[i];
      continue;
    }
    out += ' ';
    while (i + 1 < replaced.size() && kRun.Contains(replaced[i + 1])) ++i;
  }
  return out;
}

// Repeated words with whole strings, the way they are defined.
std::string ReferenceFindRepeat(std::string_view line) {
  const CharSet separators(std::string_view(" !\"(),.:?"));
  std::string w1, w2, w3;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && separators.Contains(line[i])) ++i;
    std::size_t j = i;
    while (j < line.size() && IsCyrillic(line[j])) ++j;
    std::string w(line.substr(i, j - i));
    if (w.size() >= 2) w = LowerCase(w);
    if (!w3.empty() && !w.empty() && w3 == w && !IsCyrillicCapital(w3[0])) return w;
    if (!w3.empty() && w1 + " " + w2 == w3 + " " + w) return w3 + " " + w;
    w1 = w2;
    w2 = w3;
    w3 = w;
    i = j + 1;
  }
  return {};
}

TEST(SearchLineTest, OnePassHelpersMatchTheirDefinitions) {
  Generator gen(7);
  const std::vector<std::string> pieces = {W(" п/п "), W(" п/п п/п "), W("п/п "), W("и и"), W("Он он"),
                                           W("как бы как бы"), W("А. А."), W("Ёж ёж"), "!!", "*/", " ; "};
  std::string search, folded;
  for (int round = 0; round < 20000; ++round) {
    std::string line(1, ' ');
    line.append(gen.Line(pieces, gen.Int(0, 60))).push_back(' ');
    SCOPED_TRACE(U(line));
    MakeSearchLine(line, &search);
    ASSERT_EQ(search, ReferenceSearchLine(line));
    ASSERT_EQ(MakeSearchLine(line), search);
    ASSERT_EQ(FindRepeat(search), ReferenceFindRepeat(search));
    FoldLine(search, &folded);
    ASSERT_EQ(folded.size(), search.size());
    ASSERT_EQ(FoldLine(search), folded);
    for (std::size_t i = 0; i < search.size(); ++i) {
      const bool fold = i + 1 < search.size() && IsCyrillicCapital(search[i]) && IsCyrillicSmall(search[i + 1]);
      ASSERT_EQ(folded[i], fold ? ToLower(search[i]) : search[i]) << "at " << i;
    }
  }
}

// Two checkers on the same random dictionaries, one searching with the
// automata and one with the plain scan, must agree on every line.
TEST(PatternSetTest, LineCheckerAgreesWithThePlainScan) {
  Generator gen(99);
  for (int round = 0; round < 30; ++round) {
    const std::string folder = test::MakeTempFolder();
    std::vector<std::string> all;
    const auto write = [&](const char* name, std::vector<std::string> entries) {
      std::string file;
      for (const std::string& e : entries) file += e + "\r\n";
      test::WriteFile(folder + name, file);
      all.insert(all.end(), entries.begin(), entries.end());
    };
    std::vector<std::string> fast = gen.Entries(gen.Int(1, 30));
    std::vector<std::string> main = gen.Entries(gen.Int(1, 300));
    // The same bytes in more than one list.
    for (int k = 0; k < 5; ++k) main.push_back(fast[static_cast<std::size_t>(gen.Int(0, static_cast<int>(fast.size()) - 1))]);
    std::vector<std::string> adv = gen.Entries(gen.Int(0, 30));
    adv.push_back(main[0]);
    write(kCaseFile, gen.Entries(gen.Int(0, 20)));
    write(kFastFile, fast);
    write(kMainFile, main);
    write(kAdvFile, adv);
    write(kAbbrFile, {W("КамАЗ"), W("ГорОНО")});

    LineChecker fast_checker(folder, nullptr);
    LineChecker plain_checker(folder, nullptr);
    plain_checker.SetListSearch(PlainListSearch());
    for (int l = 0; l < 200; ++l) {
      const std::string line = gen.Line(all, gen.Int(0, 150));
      const int level = gen.Int(1, 4);
      const int typos = gen.Int(0, 3);
      const int mode = gen.Int(0, 3);
      const bool repeats = gen.Chance(50);
      for (LineChecker* c : {&fast_checker, &plain_checker}) {
        c->SetReportMode(mode);
        c->SetCheckRepeats(repeats);
      }
      SCOPED_TRACE("round " + std::to_string(round) + " level " + std::to_string(level) + " typos " +
                   std::to_string(typos) + " mode " + std::to_string(mode) + " line [" + U(line) + "]");
      const int want = plain_checker.CheckLine(line, level, typos);
      ASSERT_EQ(fast_checker.CheckLine(line, level, typos), want);
      ASSERT_EQ(U(fast_checker.GetProblemText()), U(plain_checker.GetProblemText()));
      ASSERT_EQ(U(fast_checker.ContextText()), U(plain_checker.ContextText()));
      ASSERT_EQ(fast_checker.LastFindings(), plain_checker.LastFindings());
    }
  }
}

}  // namespace
}  // namespace lumek
