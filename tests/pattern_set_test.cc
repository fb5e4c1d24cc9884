// The compiled pattern search against the plain per-entry scan, on tables
// and on generated lines and dictionaries; the line checker's one-pass
// helpers against simple references.
#include "spell/pattern_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "spell/dictionaries.h"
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

TEST(PatternSetTest, LinesWithHundredsOfHitsGiveThemInListOrder) {
  // Every word of up to `longest` letters of a small alphabet: a line of
  // those letters hits an entry at nearly every place and length, so the
  // hits are many, and the list's size decides how many bytes an entry's
  // index takes.
  struct Row {
    const char* name;
    const char* alphabet;  // UTF-8
    int longest;
  };
  const Row rows[] = {
      {"a few hits", "аб", 2},
      {"hundreds, fewer than 65,536 entries", "абвгд", 5},
      {"hundreds, more than 65,536 entries", "абвгдеж", 6},
  };
  std::mt19937 rng(5);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string letters = W(r.alphabet);
    std::vector<std::string> entries;
    std::vector<std::string> shorter = {""};
    for (int length = 1; length <= r.longest; ++length) {
      std::vector<std::string> longer;
      for (const std::string& w : shorter)
        for (const char c : letters) longer.push_back(w + c);
      entries.insert(entries.end(), longer.begin(), longer.end());
      shorter = std::move(longer);
    }
    std::shuffle(entries.begin(), entries.end(), rng);  // the list's order is not the letters'
    PatternSet set;
    set.Build(entries);
    for (int l = 0; l < 3; ++l) {
      std::string line;
      for (int k = 0; k < 150; ++k) line += letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(rng)];
      EXPECT_EQ(Describe(Compiled(set, line, false)), Describe(Plain(entries, line, false)));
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

// The pieces a scan cuts a line of `length` bytes into when its longest
// entry has `longest` bytes: each piece at least 2 * longest + 16 bytes.
std::size_t Pieces(std::size_t length, std::size_t longest) {
  const std::size_t floor = 2 * longest + 16;
  for (const std::size_t pieces : {8, 4, 2}) {
    if (length >= pieces * floor) return pieces;
  }
  return 1;
}

// Lays entries across each place where a scan cuts a search line of
// `length` bytes, which holds *line from byte `offset` on: a longest entry
// ending at the first byte of a piece (the chain of that piece must start
// far enough back to see it whole) and another entry across the cut at
// random.
void LayAcrossCuts(Generator& gen, const std::vector<std::string>& entries, std::size_t length,
                   std::size_t offset, std::string* line) {
  std::size_t longest = 0;
  std::vector<const std::string*> longest_entries;
  for (const std::string& e : entries) longest = std::max(longest, e.size());
  for (const std::string& e : entries) {
    if (e.size() == longest) longest_entries.push_back(&e);
  }
  const std::size_t pieces = Pieces(length, longest);
  const std::size_t piece = (length + pieces - 1) / pieces;
  for (std::size_t k = 1; k < pieces; ++k) {
    const std::size_t cut = k * piece;
    const std::string& e = entries[static_cast<std::size_t>(gen.Int(0, static_cast<int>(entries.size()) - 1))];
    const std::size_t end = cut + static_cast<std::size_t>(gen.Int(0, std::max(0, static_cast<int>(e.size()) - 2)));
    const std::string& whole = *longest_entries[static_cast<std::size_t>(
        gen.Int(0, static_cast<int>(longest_entries.size()) - 1))];
    for (const auto& [entry, last] : {std::pair{&e, end}, std::pair{&whole, cut}}) {
      if (last + 1 < entry->size() + offset || last >= offset + line->size()) continue;
      line->replace(last + 1 - entry->size() - offset, entry->size(), *entry);
    }
  }
}

// The scan cuts a line into 1, 2, 4 or 8 pieces by its length against the
// longest entry (at least 2 * longest + 16 bytes a piece), over a table of
// 16-bit cells up to 65,536 states and 32-bit cells beyond. Lines of each
// length class, just below and at each threshold, over a small and a large
// automaton, with entries laid across the cuts, give the plain scan's hits,
// also when only a first part of the list is searched.
TEST(PatternSetTest, EveryPieceCountAndTableWidthGiveThePlainScanHits) {
  Generator gen(4242);
  std::vector<std::string> small = gen.Entries(300);
  std::vector<std::string> large;
  for (int i = 0; i < 14000; ++i) large.push_back(gen.Text(5, 9));
  large.insert(large.end(), small.begin(), small.end());  // the generator's overlapping entries too
  struct Row {
    const char* name;
    const std::vector<std::string>* entries;
    bool wide;
  };
  for (const Row& row : {Row{"16-bit table", &small, false}, Row{"32-bit table", &large, true}}) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string>& entries = *row.entries;
    PatternSet set;
    set.Build(entries);
    ASSERT_EQ(set.state_count() > 0x10000u, row.wide);
    std::size_t longest = 0;
    for (const std::string& e : entries) longest = std::max(longest, e.size());
    const std::size_t floor = 2 * longest + 16;
    // (length, pieces): below a threshold the scan takes the fewer pieces.
    const std::pair<std::size_t, std::size_t> lengths[] = {
        {longest, 1},        {2 * floor - 1, 1}, {2 * floor, 2},          {4 * floor - 1, 2},
        {4 * floor, 4},      {8 * floor - 1, 4}, {8 * floor, 8},          {8 * floor + 5, 8},
        {20 * floor + 3, 8},
    };
    for (const auto& [length, pieces] : lengths) {
      ASSERT_EQ(Pieces(length, longest), pieces);
      for (int l = 0; l < 12; ++l) {
        std::string line;
        while (line.size() < length) line += gen.Line(entries, 200);
        line.resize(length);
        LayAcrossCuts(gen, entries, length, 0, &line);
        for (const std::size_t entry_end : {entries.size(), entries.size() / 2, std::size_t{1}}) {
          const std::vector<std::string> part(entries.begin(), entries.begin() + static_cast<long>(entry_end));
          for (const bool first_only : {false, true}) {
            std::vector<PatternHit> got;
            set.FindHits(line, first_only, &got, entry_end);
            ASSERT_EQ(Describe(got), Describe(Plain(part, line, first_only)))
                << "length " << length << " (" << pieces << " pieces), entries below " << entry_end
                << ", first_only " << first_only << "\nline [" << U(line) << "]";
          }
        }
      }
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
  // Long lines, and words that are no Cyrillic word (Latin letters,
  // digits) between the repeats: the search passes over runs of the
  // line many characters at a time.
  const std::vector<std::string> long_pieces = {W("и и"), W("Он он"), W("как бы как бы"), W("кот"), W("Кот"),
                                                "x", "a1", "7", " ", ", ", W("Ёж ёж")};
  for (int round = 0; round < 400; ++round) {
    const std::string line = " " + gen.Line(long_pieces, gen.Int(0, round % 4 == 0 ? 3000 : 200)) + " ";
    SCOPED_TRACE(U(line.substr(0, 200)));
    ASSERT_EQ(FindRepeat(line), ReferenceFindRepeat(line));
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

    LineChecker fast_checker(folder);
    LineChecker plain_checker(folder);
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

// The shipped lists take every piece count too: the case list and the fast
// list over 16-bit tables, the main and extended lists (one set) over a
// 32-bit table. Lines of entries of all lists, without punctuation (so the
// search line is the line with a blank at each end), sized to just below and
// at each list's thresholds, give a checker the same findings as one that
// searches with the plain scan.
TEST(PatternSetTest, ShippedListsAgreeWithThePlainScanAtEveryPieceCount) {
  const std::string folder = std::string(LUMEK_TESTDATA) + "/../../dict/";
  LineChecker fast_checker(folder);
  LineChecker plain_checker(folder);
  plain_checker.SetListSearch(PlainListSearch());
  ASSERT_EQ(fast_checker.CheckLine("", 4, 1), 0);  // loads the lists
  ASSERT_EQ(plain_checker.CheckLine("", 4, 1), 0);
  const Dictionaries& lists = fast_checker.dictionaries();
  std::vector<std::string> pool;
  for (const PatternSet* set : {&lists.Case(), &lists.Folded(4)}) {
    pool.insert(pool.end(), set->entries().begin(), set->entries().end());
  }
  struct Row {
    const char* name;
    const PatternSet* set;
    bool wide;
    std::vector<int> levels;
  };
  const Row rows[] = {
      {"case list", &lists.Case(), false, {2}},
      {"fast list", &lists.Folded(2), false, {2}},
      {"main and extended lists", &lists.Folded(4), true, {3, 4}},
  };
  Generator gen(1251);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(row.set->state_count() > 0x10000u, row.wide);
    std::size_t longest = 0;
    for (const std::string& e : row.set->entries()) longest = std::max(longest, e.size());
    const std::size_t floor = 2 * longest + 16;
    for (const std::size_t searched : {2 * floor - 1, 2 * floor, 4 * floor - 1, 4 * floor, 8 * floor - 1, 8 * floor,
                                       12 * floor + 1}) {
      for (int l = 0; l < 3; ++l) {
        std::string line;
        while (line.size() < searched - 2) {
          line += pool[static_cast<std::size_t>(gen.Int(0, static_cast<int>(pool.size()) - 1))];
        }
        line.resize(searched - 2);
        LayAcrossCuts(gen, row.set->entries(), searched, 1, &line);
        for (const int level : row.levels) {
          for (const int typos : {1, 2}) {
            SCOPED_TRACE("search line of " + std::to_string(searched) + " bytes, level " + std::to_string(level) +
                         ", typos " + std::to_string(typos) + "\nline [" + U(line) + "]");
            const int want = plain_checker.CheckLine(line, level, typos);
            ASSERT_EQ(fast_checker.CheckLine(line, level, typos), want);
            ASSERT_EQ(U(fast_checker.ProblemText()), U(plain_checker.ProblemText()));
            ASSERT_EQ(U(fast_checker.ContextText()), U(plain_checker.ContextText()));
          }
        }
      }
    }
  }
}

// Checkers on one shared set of lists (as the workers of a many-file check
// have) search them at the same time and each finds what a checker with
// lists of its own finds, line for line.
TEST(PatternSetTest, CheckersOnSharedListsSearchAtOnce) {
  const std::string folder = std::string(LUMEK_TESTDATA) + "/../../dict/";
  Dictionaries shared(folder);
  ASSERT_TRUE(shared.Load().ok());
  std::vector<std::string> pool;
  for (const PatternSet* set : {&shared.Case(), &shared.Folded(4)}) {
    pool.insert(pool.end(), set->entries().begin(), set->entries().end());
  }
  std::mt19937 random(20261216);
  std::vector<std::string> lines(3000);
  for (std::string& line : lines) {
    for (int words = 0; words < 12; ++words) {
      line += pool[random() % pool.size()];
      line += random() % 3 == 0 ? ", " : " ";
    }
  }
  LineChecker alone(folder);
  std::vector<Findings> want;
  for (const std::string& line : lines) {
    alone.CheckLine(line, 4, 10);
    want.push_back(alone.LastFindings());
  }
  std::vector<std::vector<Findings>> got(2);
  std::vector<std::thread> threads;
  for (std::vector<Findings>& mine : got) {
    threads.emplace_back([&shared, &lines, &mine] {
      LineChecker checker(shared);
      for (const std::string& line : lines) {
        checker.CheckLine(line, 4, 10);
        mine.push_back(checker.LastFindings());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::vector<Findings>& mine : got) {
    ASSERT_EQ(mine.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(mine[i], want[i]) << "line " << i << ": " << U(lines[i]);
  }
}

}  // namespace
}  // namespace lumek
