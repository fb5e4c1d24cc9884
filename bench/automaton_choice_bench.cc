// Why the pattern lists are compiled into a complete transition table: the
// same level-4 entries in the folded lines, searched by PatternSet and by a
// compact Aho-Corasick automaton that keeps only the trie's edges (sorted
// per state, the root's as a full table) and follows failure links.
//   build/bin/lumek_automaton_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "spell/pattern_set.h"
#include "spell/spell.h"

namespace lumek::bench {
namespace {

// The compact automaton: 4 bytes per state for the failure link, 4 for the
// first edge, 5 per edge, plus output chains as in PatternSet.
class CompactAutomaton {
 public:
  explicit CompactAutomaton(const std::vector<std::string>& entries) {
    // Trie with per-state edge lists, built as maps first.
    std::vector<std::vector<std::pair<std::uint8_t, std::uint32_t>>> children(1);
    std::vector<std::int32_t> own(1, -1);
    std::vector<std::int32_t> next_output;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::uint32_t s = 0;
      for (char ch : entries[i]) {
        const auto c = static_cast<std::uint8_t>(ch);
        auto& list = children[s];
        auto it = std::find_if(list.begin(), list.end(), [c](const auto& e) { return e.first == c; });
        if (it == list.end()) {
          list.emplace_back(c, static_cast<std::uint32_t>(children.size()));
          children.emplace_back();
          own.push_back(-1);
          s = static_cast<std::uint32_t>(children.size() - 1);
        } else {
          s = it->second;
        }
      }
      next_output.push_back(own[s]);  // a chain of the entries ending here
      own[s] = static_cast<std::int32_t>(i);
      length_.push_back(static_cast<std::uint32_t>(entries[i].size()));
    }
    const std::size_t states = children.size();
    first_edge_.assign(states + 1, 0);
    for (std::size_t s = 0; s < states; ++s) {
      std::sort(children[s].begin(), children[s].end());
      first_edge_[s + 1] = first_edge_[s] + static_cast<std::uint32_t>(children[s].size());
      for (const auto& [c, t] : children[s]) {
        edge_byte_.push_back(c);
        edge_target_.push_back(t);
      }
    }
    root_.fill(0);
    for (const auto& [c, t] : children[0]) root_[c] = t;
    fail_.assign(states, 0);
    output_.assign(states, -1);
    output_next_.assign(entries.size(), -1);
    dict_link_.assign(states, -1);
    std::vector<std::uint32_t> queue = {0};
    for (std::size_t q = 0; q < queue.size(); ++q) {
      const std::uint32_t s = queue[q];
      for (std::uint32_t e = first_edge_[s]; e < first_edge_[s + 1]; ++e) {
        const std::uint32_t t = edge_target_[e];
        fail_[t] = s == 0 ? 0 : Next(fail_[s], edge_byte_[e]);
        // The nearest state on the failure path that ends an entry.
        dict_link_[t] = own[fail_[t]] >= 0 ? static_cast<std::int32_t>(fail_[t]) : dict_link_[fail_[t]];
        queue.push_back(t);
      }
    }
    output_ = own;
    for (std::size_t i = 0; i < entries.size(); ++i) output_next_[i] = next_output[i];
    seen_.assign(entries.size(), 0);
  }

  std::size_t Bytes() const {
    return fail_.size() * 4 + first_edge_.size() * 4 + edge_byte_.size() + edge_target_.size() * 4 +
           output_.size() * 4 + dict_link_.size() * 4 + sizeof(root_);
  }

  // Distinct entries found in the line (their first positions are not kept:
  // finding them is the part compared).
  std::size_t Count(std::string_view line) {
    ++generation_;
    std::size_t found = 0;
    std::uint32_t s = 0;
    for (char ch : line) {
      s = Next(s, static_cast<std::uint8_t>(ch));
      for (std::int32_t t = output_[s] >= 0 ? static_cast<std::int32_t>(s) : dict_link_[s]; t >= 0;
           t = dict_link_[t]) {
        for (std::int32_t e = output_[t]; e >= 0; e = output_next_[e]) {
          if (seen_[e] != generation_) {
            seen_[e] = generation_;
            ++found;
          }
        }
      }
    }
    return found;
  }

 private:
  std::uint32_t Next(std::uint32_t s, std::uint8_t c) const {
    while (true) {
      if (s == 0) return root_[c];
      const std::uint8_t* begin = edge_byte_.data() + first_edge_[s];
      const std::uint8_t* end = edge_byte_.data() + first_edge_[s + 1];
      const std::uint8_t* it = std::lower_bound(begin, end, c);
      if (it != end && *it == c) return edge_target_[static_cast<std::size_t>(it - edge_byte_.data())];
      s = fail_[s];
    }
  }

  std::array<std::uint32_t, 256> root_{};
  std::vector<std::uint32_t> fail_, first_edge_, edge_target_, length_;
  std::vector<std::uint8_t> edge_byte_;
  std::vector<std::int32_t> output_, output_next_, dict_link_;
  std::vector<std::uint32_t> seen_;
  std::uint32_t generation_ = 0;
};

struct Input {
  std::vector<std::string> entries;  // fast, main and advanced lists in order
  std::vector<std::string> folded_200, folded_1000;
  Input() {
    const TextModel model(20240611);
    const auto& d = model.dictionaries();
    for (const auto* list : {&d.fast_list, &d.main_list, &d.adv_list})
      entries.insert(entries.end(), list->begin(), list->end());
    Random random(20240612);
    for (int i = 0; i < 256; ++i) {
      folded_200.push_back(FoldLine(MakeSearchLine(WorkingLine(model.Paragraph(random, 200, true)))));
      folded_1000.push_back(FoldLine(MakeSearchLine(WorkingLine(model.Paragraph(random, 1000, true)))));
    }
  }
  const std::vector<std::string>& Lines(std::int64_t length) const {
    return length == 200 ? folded_200 : folded_1000;
  }
};

const Input& GetInput() {
  static const Input input;
  return input;
}

void BM_TransitionTable(benchmark::State& state) {
  const Input& in = GetInput();
  PatternSet set;
  set.Build(in.entries);
  std::vector<PatternHit> hits;
  hits.reserve(256);
  const auto& lines = in.Lines(state.range(0));
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    hits.clear();
    set.FindHits(lines[i++ % lines.size()], false, &hits);
    found += hits.size();
  }
  state.counters["automaton_MB"] = static_cast<double>(set.AutomatonBytes()) / 1e6;
  state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_CompactFailureLinks(benchmark::State& state) {
  const Input& in = GetInput();
  CompactAutomaton automaton(in.entries);
  const auto& lines = in.Lines(state.range(0));
  std::size_t i = 0, found = 0;
  for (auto _ : state) found += automaton.Count(lines[i++ % lines.size()]);
  state.counters["automaton_MB"] = static_cast<double>(automaton.Bytes()) / 1e6;
  state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

BENCHMARK(BM_TransitionTable)->ArgName("length")->Arg(200)->Arg(1000)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_CompactFailureLinks)->ArgName("length")->Arg(200)->Arg(1000)->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace lumek::bench

BENCHMARK_MAIN();
