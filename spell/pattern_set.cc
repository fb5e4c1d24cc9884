#include "spell/pattern_set.h"

#include <algorithm>
#include <stdexcept>

namespace lumek {

void PlainScan(const std::vector<std::string>& entries, std::string_view line, bool first_only,
               std::vector<PatternHit>* hits) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t pos = line.find(entries[i]);
    if (pos == std::string_view::npos) continue;
    hits->push_back({i, pos + 1});
    if (first_only) return;
  }
}

void PatternSet::Build(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  const std::size_t n = entries_.size();
  if (n >= kNone) throw std::length_error("too many pattern entries");

  // Bytes that occur in no entry all behave alike and share one class, so a
  // row of the table is only as wide as the entries' alphabet.
  std::array<bool, 256> used{};
  std::size_t total_length = 0;
  for (const std::string& e : entries_) {
    total_length += e.size();
    for (char c : e) used[static_cast<unsigned char>(c)] = true;
  }
  std::uint32_t classes = 0;
  const bool all_used = std::all_of(used.begin(), used.end(), [](bool u) { return u; });
  if (!all_used) classes = 1;  // class 0: bytes of no entry
  for (int b = 0; b < 256; ++b) {
    byte_class_[b] = used[b] ? static_cast<std::uint8_t>(classes++) : 0;
  }
  class_count_ = classes;
  const std::size_t max_states = total_length + 1;
  if (max_states * class_count_ >= kHasOutput) throw std::length_error("pattern entries too long");

  // The trie, in the same rows that become the transition table: 0 means
  // "no child" while it is built (the root is nobody's child).
  delta_.assign(class_count_, 0);
  std::vector<std::uint32_t> own_first(1, kNone);  // state -> first record of its own entries
  std::vector<std::uint32_t> own_last(1, kNone);
  output_entry_.clear();
  output_next_.clear();
  entry_length_.assign(n, 0);
  empty_entries_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& e = entries_[i];
    entry_length_[i] = static_cast<std::uint32_t>(e.size());
    if (e.empty()) {
      empty_entries_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    std::uint32_t s = 0;
    for (char c : e) {
      const std::size_t slot = std::size_t{s} * class_count_ + byte_class_[static_cast<unsigned char>(c)];
      if (delta_[slot] == 0) {
        const auto t = static_cast<std::uint32_t>(own_first.size());
        delta_[slot] = t;
        delta_.resize(delta_.size() + class_count_, 0);
        own_first.push_back(kNone);
        own_last.push_back(kNone);
      }
      s = delta_[slot];
    }
    // Identical entries end in one state; each keeps its own record.
    const auto r = static_cast<std::uint32_t>(output_entry_.size());
    output_entry_.push_back(static_cast<std::uint32_t>(i));
    output_next_.push_back(kNone);
    if (own_first[s] == kNone) {
      own_first[s] = r;
    } else {
      output_next_[own_last[s]] = r;
    }
    own_last[s] = r;
  }
  const std::size_t states = own_first.size();

  // Breadth-first: a state's failure state is shallower, so its row and its
  // output chain are complete when the state is reached.
  output_head_.assign(states, kNone);
  std::vector<std::uint32_t> fail(states, 0);
  std::vector<std::uint32_t> queue;
  queue.reserve(states);
  queue.push_back(0);
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const std::uint32_t s = queue[q];
    const std::size_t row = std::size_t{s} * class_count_;
    const std::size_t fail_row = std::size_t{fail[s]} * class_count_;
    for (std::uint32_t c = 0; c < class_count_; ++c) {
      const std::uint32_t t = delta_[row + c];
      if (t == 0) {
        delta_[row + c] = s == 0 ? 0 : delta_[fail_row + c];
        continue;
      }
      fail[t] = s == 0 ? 0 : delta_[fail_row + c];
      const std::uint32_t inherited = output_head_[fail[t]];
      if (own_first[t] != kNone) {
        output_next_[own_last[t]] = inherited;
        output_head_[t] = own_first[t];
      } else {
        output_head_[t] = inherited;
      }
      queue.push_back(t);
    }
  }
  for (std::uint32_t& t : delta_) {
    const bool has_output = output_head_[t] != kNone;
    t = t * class_count_ | (has_output ? kHasOutput : 0);
  }

  seen_.assign(n, 0);
  generation_ = 0;
}

std::size_t PatternSet::AutomatonBytes() const {
  return sizeof(std::uint32_t) * (delta_.size() + output_head_.size() + output_entry_.size() +
                                  output_next_.size() + entry_length_.size() + seen_.size());
}

void PatternSet::FindHits(std::string_view line, bool first_only, std::vector<PatternHit>* hits) const {
  if (entries_.empty()) return;
  if (++generation_ == 0) {  // the stamps wrapped: forget them all
    std::fill(seen_.begin(), seen_.end(), 0);
    generation_ = 1;
  }
  const std::uint32_t generation = generation_;
  const std::size_t first_new = hits->size();
  std::uint32_t best = kNone;  // with first_only: the lowest entry index seen
  std::size_t best_position = 0;

  const auto report = [&](std::uint32_t entry, std::size_t position) {
    if (seen_[entry] == generation) return;
    seen_[entry] = generation;
    if (!first_only) {
      hits->push_back({entry, position});
    } else if (entry < best) {
      best = entry;
      best_position = position;
    }
  };

  for (std::uint32_t entry : empty_entries_) report(entry, 1);
  const std::uint32_t* delta = delta_.data();
  const std::uint8_t* byte_class = byte_class_.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t n = line.size();
  std::uint32_t row = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t t = delta[row + byte_class[bytes[i]]];
    row = t & ~kHasOutput;
    if ((t & kHasOutput) == 0) [[likely]]
      continue;
    // Entries ending at i; the first time an entry ends is also the first
    // time it starts, since its length is fixed.
    for (std::uint32_t r = output_head_[row / class_count_]; r != kNone; r = output_next_[r]) {
      const std::uint32_t entry = output_entry_[r];
      report(entry, i + 2 - entry_length_[entry]);
    }
    if (best == 0) break;  // nothing can come before entry 0
  }

  if (first_only) {
    if (best != kNone) hits->push_back({best, best_position});
  } else {
    std::sort(hits->begin() + static_cast<std::ptrdiff_t>(first_new), hits->end(),
              [](const PatternHit& a, const PatternHit& b) { return a.entry < b.entry; });
  }
}

}  // namespace lumek
