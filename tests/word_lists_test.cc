// The hashed sorted word list and the run's word collections against simple
// references, on generated words; the line count that skips lines against
// the reader that delivers them.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run/line_checks.h"
#include "run/word_collector.h"
#include "support/cores.h"
#include "support/cp1251.h"
#include "support/text_lines.h"
#include "support/word_list.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::U;
using test::W;

// Words that often differ only in case, in length around the seven
// characters a slot holds, and now and then in bytes far apart.
std::string RandomWord(std::mt19937& rng) {
  static const std::string kLetters = W("аАеЕёЁжЖяЯ") + "aAzZ-'\x01\xff";
  const int length = std::uniform_int_distribution<int>(0, 12)(rng);
  std::string w;
  for (int i = 0; i < length; ++i)
    w += kLetters[std::uniform_int_distribution<std::size_t>(0, kLetters.size() - 1)(rng)];
  return w;
}

std::vector<std::string> Entries(const SortedWordList& list) { return {list.begin(), list.end()}; }

// The reference: a std::set in collation order, which keeps the first
// spelling of equal words, and a count of additions per entry.
struct ReferenceList {
  std::set<std::string, FoldedLess> words;
  std::map<std::string, std::uint32_t, FoldedLess> counts;
};

TEST(SortedWordListTest, AgreesWithAnOrderedSetUnderRandomChanges) {
  std::mt19937 rng(5);
  for (int round = 0; round < 60; ++round) {
    SortedWordList list;
    ReferenceList ref;
    // Some rounds grow the index many times; others churn a few dozen words
    // in a small index, where probe runs wrap around its end.
    const bool churn = round % 3 == 1;
    std::vector<std::string> pool;
    for (int k = 0; k < 40; ++k) pool.push_back(RandomWord(rng));
    const int operations = round % 4 == 0 ? 20000 : churn ? 5000 : 400;
    for (int op = 0; op < operations; ++op) {
      const std::string w =
          churn ? pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)] : RandomWord(rng);
      switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
        case 0: {
          const bool added = ref.words.insert(w).second;
          ASSERT_EQ(list.Add(w), added) << U(w);
          ++ref.counts[w];
          break;
        }
        case 1: {
          ref.words.insert(w);
          ASSERT_EQ(list.AddCounting(w), std::min<std::uint32_t>(++ref.counts[w], 3)) << U(w);
          break;
        }
        case 2: {
          const bool removed = ref.words.erase(w) > 0;
          ASSERT_EQ(list.Remove(w), removed) << U(w);
          ref.counts.erase(w);
          break;
        }
        default:
          ASSERT_EQ(list.Contains(w), ref.words.count(w) > 0) << U(w);
          break;
      }
      if (op % 97 == 0) {  // reading in order between changes
        ASSERT_EQ(Entries(list), std::vector<std::string>(ref.words.begin(), ref.words.end()));
      }
    }
    const std::vector<std::string> want(ref.words.begin(), ref.words.end());
    ASSERT_EQ(list.size(), want.size());
    ASSERT_EQ(Entries(list), want);
    ASSERT_EQ(list.ToVector(), want);

    // A copy answers on its own; a moved list keeps its entries.
    SortedWordList copy = list;
    for (const std::string& w : want) ASSERT_TRUE(copy.Contains(w));
    if (!want.empty()) {
      ASSERT_TRUE(copy.Remove(want.front()));
      ASSERT_TRUE(list.Contains(want.front()));
    }
    SortedWordList moved = std::move(list);
    ASSERT_EQ(Entries(moved), want);
    for (const std::string& w : want) ASSERT_TRUE(moved.Contains(w));
    moved.Clear();
    ASSERT_TRUE(moved.empty());
    ASSERT_FALSE(want.empty() && moved.Contains(want.front()));
  }
}

// The word collection as it reads line by line, with whole sorted lists.
void ReferenceCollectWords(std::string_view line, const RunOptions& options, RunWordLists* lists) {
  const auto word_char = [](char c) { return c == '-' || IsLatin(c) || IsCyrillic(c); };
  const auto roman = [](char c) { return std::string_view("CDILMVX").find(c) != std::string_view::npos; };
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && !word_char(line[i])) ++i;
    if (i == line.size()) return;
    const std::size_t start = i;
    while (i < line.size() && word_char(line[i])) ++i;
    const std::string_view word = line.substr(start, i - start);
    if (lists->all_words.Contains(word)) {
      lists->once_words.Remove(word);
    } else {
      lists->once_words.Add(word);
      lists->all_words.Add(word);
    }
    const std::string small = LowerCase(word);
    if (small.size() >= 3) lists->long_words.Add(small);
    bool has_latin = false, roman_only = true;
    for (char c : word) {
      if (!IsLatin(c)) continue;
      has_latin = true;
      if (!roman(c)) roman_only = false;
    }
    if (has_latin && options.list_latin && !(options.latin_skip_roman && roman_only))
      lists->latin_words.Add(small);
  }
}

TEST(CollectWords, AgreesWithTheWordByWordReference) {
  std::mt19937 rng(11);
  static const std::vector<std::string> kWords = {W("Дом"), W("дом"), W("ДОМ"), W("кто-то"), "XIV", "xiv",
                                                  "Xiv", "VI", W("VI-й"), "Vista", "-", W("ёж"), W("Ёж"),
                                                  W("МСК"), "ab", "AB", W("и")};
  for (int round = 0; round < 30; ++round) {
    RunOptions options;
    options.latin_skip_roman = round % 2 == 0;
    options.list_latin = round % 3 != 0;
    RunWordLists got, want;
    for (int l = 0; l < 50; ++l) {
      std::string line;
      for (int w = std::uniform_int_distribution<int>(0, 12)(rng); w > 0; --w) {
        line += std::uniform_int_distribution<int>(0, 3)(rng) == 0
                    ? RandomWord(rng)
                    : kWords[std::uniform_int_distribution<std::size_t>(0, kWords.size() - 1)(rng)];
        line += std::uniform_int_distribution<int>(0, 4)(rng) == 0 ? ", " : " ";
      }
      CollectWords(line, options, &got);
      ReferenceCollectWords(line, options, &want);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(Entries(got.all_words), Entries(want.all_words));
    EXPECT_EQ(Entries(got.once_words), Entries(want.once_words));
    EXPECT_EQ(Entries(got.long_words), Entries(want.long_words));
    EXPECT_EQ(Entries(got.latin_words), Entries(want.latin_words));
  }
}

// Capitalised words the way they are defined: word by word, with a flag
// for a sentence end among the characters skipped before each word.
void ReferenceCapitalWords(std::string_view line, SortedWordList* capital) {
  const auto sentence_end = [](char c) { return c == '!' || c == '.' || c == '?' || Byte(c) == 0x85; };
  std::size_t i = 0;
  bool first = true;
  while (i < line.size()) {
    bool sentence_start = first;
    while (i < line.size() && !IsCyrillic(line[i])) {
      if (sentence_end(line[i])) sentence_start = true;
      ++i;
    }
    if (i == line.size()) return;
    const std::size_t start = i++;
    while (i < line.size() && (IsCyrillic(line[i]) || line[i] == '-')) ++i;
    if (!sentence_start && IsCyrillicCapital(line[start])) capital->Add(line.substr(start, i - start));
    first = false;
  }
}

TEST(CollectCapitalWords, AgreesWithTheWordByWordReference) {
  std::mt19937 rng(17);
  const std::string pieces[] = {W("Дом"), W("дом"), W("Ёлка"), W("и"), W("А"), W("кто-То"), W("Ива-"),
                                "-",      " ",      ". ",      "!",   "?",  "\x85", "x",       "1",
                                "--",     W("Б")};
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    for (int p = std::uniform_int_distribution<int>(0, 14)(rng); p > 0; --p)
      line += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
    SortedWordList got, want;
    CollectCapitalWords(line, &got);
    ReferenceCapitalWords(line, &want);
    ASSERT_EQ(Entries(got), Entries(want)) << U(line);
  }
}

// Enough lines for many hand-overs to the filing thread, some long ones
// among them, and lines that are empty.
std::vector<std::string> ManyLines(std::mt19937& rng) {
  const std::string pieces[] = {W("Дом"), W("дом"), W("кто-То"), W("Ёлка"), "XIV", "Vista", ". ", " ", ", "};
  std::vector<std::string> lines;
  for (int l = 0; l < 12000; ++l) {
    std::string line;
    const int count = l % 1000 == 0 ? 40000 : std::uniform_int_distribution<int>(0, 12)(rng);
    for (int p = 0; p < count; ++p) {
      line += std::uniform_int_distribution<int>(0, 3)(rng) == 0
                  ? RandomWord(rng)
                  : pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
      line += ' ';
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

TEST(WordCollector, FilesLikeTheLineByLineCollection) {
  std::mt19937 rng(23);
  const std::vector<std::string> lines = ManyLines(rng);
  RunOptions options;
  options.list_latin = true;
  RunWordLists want;
  for (const std::string& line : lines) CollectLineWords(line, options, &want);
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "background" : "inline");
    WordCollector collector(options, background);
    EXPECT_EQ(collector.background(), background && AllowedCores() > 1);
    for (const std::string& line : lines) collector.Add(line);
    const RunWordLists& got = collector.Finish();
    EXPECT_EQ(Entries(got.all_words), Entries(want.all_words));
    EXPECT_EQ(Entries(got.once_words), Entries(want.once_words));
    EXPECT_EQ(Entries(got.long_words), Entries(want.long_words));
    EXPECT_EQ(Entries(got.latin_words), Entries(want.latin_words));
    EXPECT_EQ(Entries(got.capital_words), Entries(want.capital_words));
  }
}

TEST(WordCollector, StopsWithLinesStillQueued) {
  // A run that is stopped drops the collector without Finish: the thread
  // must end without filing the rest, and nothing may leak or hang.
  std::mt19937 rng(29);
  const std::vector<std::string> lines = ManyLines(rng);
  WordCollector collector(RunOptions{}, true);
  EXPECT_EQ(collector.background(), AllowedCores() > 1);
  for (const std::string& line : lines) collector.Add(line);
}

// Pins the calling thread to its first allowed CPU until the end of the
// scope (a process pinned so by `taskset` has the same view).
class PinnedToOneCpu {
 public:
  PinnedToOneCpu() {
    CPU_ZERO(&before_);
    if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &before_)) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
      return;
    }
  }
  ~PinnedToOneCpu() {
    if (pinned_) sched_setaffinity(0, sizeof before_, &before_);
  }
  bool pinned() const { return pinned_; }

 private:
  cpu_set_t before_;
  bool pinned_ = false;
};

TEST(WordCollector, NoThreadWhereTheProcessMayUseOneCore) {
  // The machine's cores are not the process's: a thread beside the driver
  // on one allowed core only takes turns with it.
  PinnedToOneCpu pin;
  ASSERT_TRUE(pin.pinned());
  EXPECT_EQ(AllowedCores(), 1u);
  WordCollector collector(RunOptions{}, true);
  EXPECT_FALSE(collector.background());
}

TEST(WordCollector, TakesASpareCoreOfItsBudgetWhenOneIsFree) {
  if (AllowedCores() < 2) GTEST_SKIP() << "one allowed core: no filing thread at all";
  std::mt19937 rng(31);
  const std::vector<std::string> lines = ManyLines(rng);
  ASSERT_GT(lines.size(), 4096u);
  RunOptions options;
  options.list_latin = true;
  RunWordLists want;
  for (const std::string& line : lines) CollectLineWords(line, options, &want);
  struct Row {
    const char* name;
    unsigned spare;           // the budget's cores at the start
    std::size_t freed_after;  // lines added before a core is given, or 0 for none
    bool thread_at_start;
    bool thread_at_end;
  };
  const Row rows[] = {
      {"a spare core: the thread from the start", 1, 0, true, true},
      {"none spare: filed in line throughout", 0, 0, false, false},
      {"a core freed on the way: the thread from the next batch on", 0, 100, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CoreBudget budget(r.spare);
    {
      WordCollector collector(options, true, &budget);
      EXPECT_EQ(collector.background(), r.thread_at_start);
      // The core it took is no longer spare.
      EXPECT_EQ(budget.Any(), r.spare > 0 && !r.thread_at_start);
      for (std::size_t k = 0; k < lines.size(); ++k) {
        if (r.freed_after > 0 && k == r.freed_after) budget.Give();
        collector.Add(lines[k]);
      }
      EXPECT_EQ(collector.background(), r.thread_at_end);
      const RunWordLists& got = collector.Finish();
      EXPECT_EQ(Entries(got.all_words), Entries(want.all_words));
      EXPECT_EQ(Entries(got.once_words), Entries(want.once_words));
      EXPECT_EQ(Entries(got.long_words), Entries(want.long_words));
      EXPECT_EQ(Entries(got.latin_words), Entries(want.latin_words));
      EXPECT_EQ(Entries(got.capital_words), Entries(want.capital_words));
    }
    // The collector's core is spare again after it, and only one.
    const bool had_core = r.spare > 0 || r.freed_after > 0;
    EXPECT_EQ(budget.TryTake(), had_core);
    EXPECT_FALSE(budget.TryTake());
  }
}

TEST(TextLineReaderTest, SkipCountsTheLinesNextDelivers) {
  std::mt19937 rng(3);
  const std::string pieces[] = {"\n", "\r\n", "\r", "\x1a", "a", W("строка"), std::string(70000, 'x')};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int p = std::uniform_int_distribution<int>(0, 30)(rng); p > 0; --p) {
      // The long piece rarely: it crosses the reader's buffer.
      const std::size_t k = std::uniform_int_distribution<std::size_t>(0, round % 10 == 0 ? 6 : 5)(rng);
      text += pieces[k];
    }
    std::istringstream for_next(text), for_skip(text);
    TextLineReader next(for_next), skip(for_skip);
    std::string line;
    int delivered = 0, skipped = 0;
    while (next.Next(&line)) ++delivered;
    while (skip.Skip()) ++skipped;
    ASSERT_EQ(skipped, delivered) << "round " << round;
  }
}

}  // namespace
}  // namespace lumek
