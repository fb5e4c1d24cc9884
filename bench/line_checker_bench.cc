// The line checker's speed: CheckLine at levels 1 to 4 and the dictionary
// search alone, each with the compiled automata and with the plain scan,
// on generated lines of 50, 200 and 1,000 characters against a generated
// 20,000-entry main list; lines full of hits (a list of the lines' own
// fragments), with the findings asked for or the classic texts alone; and
// loading the five dictionaries.
//   build/bin/lumek_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "spell/dictionaries.h"
#include "spell/pattern_set.h"
#include "spell/spell.h"
#include "support/cp1251.h"
#include "tests/reference/plain_scan.h"

namespace lumek::bench {
namespace {

constexpr std::uint64_t kSeed = 20240611;
constexpr std::size_t kLinesPerLength = 256;

// The generated dictionaries on disk and lines of each length, made once.
struct Fixture {
  std::string folder;
  TextModel model{kSeed};
  std::vector<std::string> lines_50, lines_200, lines_1000;

  Fixture() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/lumek_bench_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern + "/";
    // The compiled automata are cached here, not in the user's cache.
    setenv("XDG_CACHE_HOME", (folder + "cache").c_str(), 1);
    if (!model.WriteDictionaries(folder)) throw std::runtime_error("cannot write the dictionaries");
    Random random(kSeed + 1);
    for (std::size_t i = 0; i < kLinesPerLength; ++i) {
      lines_50.push_back(model.Paragraph(random, 50, true));
      lines_200.push_back(model.Paragraph(random, 200, true));
      lines_1000.push_back(model.Paragraph(random, 1000, true));
    }
  }

  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  const std::vector<std::string>& Lines(std::int64_t length) const {
    return length == 50 ? lines_50 : length == 200 ? lines_200 : lines_1000;
  }
};

const Fixture& GetFixture() {
  static const Fixture fixture;
  return fixture;
}

// Args: level, line length, plain scan (0 or 1). The options of a new
// user: several typos per line, whole-paragraph context, repeats on.
void BM_CheckLine(benchmark::State& state) {
  const Fixture& f = GetFixture();
  const int level = static_cast<int>(state.range(0));
  const std::vector<std::string>& lines = f.Lines(state.range(1));
  LineChecker checker(f.folder);
  if (state.range(2) != 0) checker.SetListSearch(PlainListSearch());
  checker.SetReportMode(3);
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    const std::string& line = lines[i++ % lines.size()];
    benchmark::DoNotOptimize(checker.CheckLine(line, level, 2));
    bytes += line.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The commonest fragments of three to five letters inside the words of
// `lines`: a list that hits nearly every character of them.
std::string HitHeavyList(const std::vector<std::string>& lines, std::size_t entries) {
  std::map<std::string, std::size_t> counts;
  for (const std::string& line : lines) {
    const std::string folded = FoldLine(line);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= folded.size(); ++i) {
      if (i < folded.size() && IsCyrillic(folded[i])) continue;
      for (std::size_t n = 3; n <= 5; ++n)
        for (std::size_t at = start; at + n <= i; ++at) ++counts[folded.substr(at, n)];
      start = i + 1;
    }
  }
  std::vector<std::pair<std::size_t, std::string>> ranked;
  for (const auto& [fragment, count] : counts) ranked.emplace_back(count, fragment);
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string list;
  for (std::size_t i = 0; i < std::min(entries, ranked.size()); ++i) list += ranked[i].second + "\r\n";
  return list;
}

// A check of lines with a hit at nearly every character, at level 4 with
// every hit and the word-and-neighbours context. Args: line length,
// whether the line's findings are asked for after each check (what the
// outputs other than the classic report need) or only its texts.
void BM_HitHeavyLine(benchmark::State& state) {
  const Fixture& f = GetFixture();
  const std::vector<std::string>& lines = f.Lines(state.range(0));
  const std::string folder = f.folder + "hits-" + std::to_string(state.range(0)) + "/";
  std::filesystem::create_directories(folder);
  for (const char* name : {kCaseFile, kFastFile, kMainFile, kAdvFile, kAbbrFile}) {
    std::ofstream(folder + name, std::ios::binary) << (std::string(name) == kFastFile ? HitHeavyList(lines, 5000) : "");
  }
  LineChecker checker(folder);
  checker.SetReportMode(2);
  const bool findings = state.range(1) != 0;
  std::size_t i = 0, bytes = 0, made = 0;
  for (auto _ : state) {
    const std::string& line = lines[i++ % lines.size()];
    benchmark::DoNotOptimize(checker.CheckLine(line, 4, 2));
    benchmark::DoNotOptimize(checker.ProblemText().data());
    if (findings) made += checker.LastFindings().size();
    bytes += line.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  benchmark::DoNotOptimize(made);
  std::size_t total = 0;
  for (const std::string& line : lines) {
    checker.CheckLine(line, 4, 2);
    KindCounts counts{};
    total += checker.AddLastCounts(&counts);
  }
  state.counters["findings_per_line"] = static_cast<double>(total) / static_cast<double>(lines.size());
}

// The dictionary search of level 4 alone: the case list in the search line,
// the fast, main and advanced lists in the folded line (one set holds all
// three; the plain scan goes through their entries one by one). Args: line
// length, plain scan (0 or 1).
void BM_DictionarySearch(benchmark::State& state) {
  const Fixture& f = GetFixture();
  Dictionaries dictionaries(f.folder);
  if (!dictionaries.Load()) {
    state.SkipWithError("cannot load the dictionaries");
    return;
  }
  std::vector<std::pair<std::string, std::string>> searched;  // search line, folded line
  for (const std::string& line : f.Lines(state.range(0))) {
    const std::string search = MakeSearchLine(WorkingLine(line));
    searched.emplace_back(search, FoldLine(search));
  }
  const bool plain = state.range(1) != 0;
  std::vector<PatternHit> hits;
  hits.reserve(256);
  const auto scan = [&](const PatternSet& list, const std::string& line) {
    if (plain) {
      PlainScan(list.entries(), line, false, &hits);
    } else {
      list.FindHits(line, false, &hits);
    }
  };
  std::size_t i = 0, bytes = 0, found = 0;
  for (auto _ : state) {
    const auto& [search, folded] = searched[i++ % searched.size()];
    hits.clear();
    scan(dictionaries.Case(), search);
    scan(dictionaries.Folded(4), folded);
    found += hits.size();
    bytes += search.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["hits_per_line"] =
      benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}

// Reading, sorting and compiling the five files (page cache warm); with
// the argument 1, reading them and mapping their cached automata instead.
void BM_LoadDictionaries(benchmark::State& state) {
  const Fixture& f = GetFixture();
  const std::string cache = state.range(0) != 0 ? f.folder + "load-cache/" : std::string();
  if (!cache.empty()) Dictionaries(f.folder, cache).Load();  // writes the cache
  std::size_t states = 0, bytes = 0;
  for (auto _ : state) {
    Dictionaries dictionaries(f.folder, cache);
    if (!dictionaries.Load()) {
      state.SkipWithError("cannot load the dictionaries");
      return;
    }
    states = dictionaries.Case().state_count() + dictionaries.Folded(2).state_count() +
             dictionaries.Folded(4).state_count();
    bytes = dictionaries.Case().AutomatonBytes() + dictionaries.Folded(2).AutomatonBytes() +
            dictionaries.Folded(4).AutomatonBytes();
  }
  state.counters["states"] = static_cast<double>(states);
  state.counters["automaton_MB"] = static_cast<double>(bytes) / 1e6;
}

// The check before every line when no file changed.
void BM_UnchangedDictionaryCheck(benchmark::State& state) {
  const Fixture& f = GetFixture();
  Dictionaries dictionaries(f.folder);
  for (auto _ : state) benchmark::DoNotOptimize(dictionaries.Load());
}

// The same check by file ages alone: five stat calls.
void BM_FileAgeCheck(benchmark::State& state) {
  const Fixture& f = GetFixture();
  const std::string paths[] = {f.folder + kFastFile, f.folder + kMainFile, f.folder + kCaseFile,
                               f.folder + kAbbrFile, f.folder + kAdvFile};
  for (auto _ : state) {
    for (const std::string& path : paths) benchmark::DoNotOptimize(FileAge(path));
  }
}

// With --benchmark_repetitions=N the fastest run is reported as "_min" too:
// on a shared machine the other runs measure the neighbours as well.
double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

BENCHMARK(BM_CheckLine)
    ->ArgNames({"level", "length", "plain"})
    ->ArgsProduct({{1, 2, 3, 4}, {50, 200, 1000}, {0, 1}})
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_DictionarySearch)
    ->ArgNames({"length", "plain"})
    ->ArgsProduct({{50, 200, 1000}, {0, 1}})
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_HitHeavyLine)
    ->ArgNames({"length", "findings"})
    ->ArgsProduct({{200, 1000}, {0, 1}})
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_LoadDictionaries)
    ->ArgName("cached")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_UnchangedDictionaryCheck)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_FileAgeCheck)->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace lumek::bench

BENCHMARK_MAIN();
