#include "spell/pattern_set.h"

#include <algorithm>
#include <stdexcept>

namespace lumek {

void PlainScan(std::span<const std::string> entries, std::string_view line, bool first_only,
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
  max_length_ = 0;
  for (const std::string& e : entries_) {
    total_length += e.size();
    max_length_ = std::max(max_length_, e.size());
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
  // Renumber the states breadth-first: the shallow states, where a scan of
  // text spends most of its steps, then share a few cache lines.
  std::vector<std::uint32_t> renumbered(states);
  for (std::size_t q = 0; q < states; ++q) renumbered[queue[q]] = static_cast<std::uint32_t>(q);
  std::vector<std::uint32_t> table(delta_.size());
  std::vector<std::uint32_t> heads(states);
  for (std::size_t old_state = 0; old_state < states; ++old_state) {
    const std::size_t new_row = std::size_t{renumbered[old_state]} * class_count_;
    heads[renumbered[old_state]] = output_head_[old_state];
    for (std::uint32_t c = 0; c < class_count_; ++c) {
      const std::uint32_t t = delta_[old_state * class_count_ + c];
      const bool has_output = output_head_[t] != kNone;
      table[new_row + c] = renumbered[t] * class_count_ | (has_output ? kHasOutput : 0);
    }
  }
  delta_ = std::move(table);
  output_head_ = std::move(heads);

  seen_.assign(n, 0);
  first_position_.assign(n, 0);
  found_.clear();
  found_.reserve(n);
  generation_ = 0;
}

std::size_t PatternSet::AutomatonBytes() const {
  return sizeof(std::uint32_t) * (delta_.size() + output_head_.size() + output_entry_.size() +
                                  output_next_.size() + entry_length_.size() + seen_.size() +
                                  found_.capacity()) +
         sizeof(std::size_t) * first_position_.size();
}

// Records the entries that end at 0-based `end_index` in `state`.
void PatternSet::Found(std::size_t state, std::size_t end_index, std::size_t entry_end) const {
  const std::uint32_t generation = generation_;
  for (std::uint32_t r = output_head_[state]; r != kNone; r = output_next_[r]) {
    const std::uint32_t entry = output_entry_[r];
    if (entry >= entry_end) continue;
    const std::size_t position = end_index + 2 - entry_length_[entry];
    if (seen_[entry] != generation) {
      seen_[entry] = generation;
      first_position_[entry] = position;
      found_.push_back(entry);
    } else if (position < first_position_[entry]) {
      first_position_[entry] = position;
    }
  }
}

// A step of the automaton waits for the table load of the step before, and
// a large table misses the cache often. So the line is cut into kChains
// pieces scanned in lockstep, whose loads overlap. Each chain starts
// max_length_ - 1 bytes before its piece, which brings it into the state a
// scan from the line start has there, and reports only inside its piece.
template <int kChains>
void PatternSet::Scan(std::string_view line, std::size_t entry_end) const {
  const std::uint32_t* delta = delta_.data();
  const std::uint8_t* byte_class = byte_class_.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t n = line.size();
  const std::size_t warm_up = max_length_ - 1;
  const std::size_t piece = (n + kChains - 1) / kChains;

  std::size_t at[kChains], begin[kChains], stop[kChains];
  std::uint32_t row[kChains];
  std::size_t common = n;
  for (int k = 0; k < kChains; ++k) {
    begin[k] = std::min(n, piece * static_cast<std::size_t>(k));
    stop[k] = std::min(n, begin[k] + piece);
    at[k] = begin[k] >= warm_up ? begin[k] - warm_up : 0;
    row[k] = 0;
    common = std::min(common, stop[k] - at[k]);
  }
  const auto step = [&](int k) {
    const std::size_t i = at[k]++;
    const std::uint32_t t = delta[row[k] + byte_class[bytes[i]]];
    row[k] = t & ~kHasOutput;
    if ((t & kHasOutput) != 0 && i >= begin[k]) [[unlikely]]
      Found(row[k] / class_count_, i, entry_end);
  };
  for (std::size_t s = 0; s < common; ++s) {
    for (int k = 0; k < kChains; ++k) step(k);
  }
  for (int k = 0; k < kChains; ++k) {
    while (at[k] < stop[k]) step(k);
  }
}

void PatternSet::FindHits(std::string_view line, bool first_only, std::vector<PatternHit>* hits,
                          std::size_t entry_end) const {
  if (entries_.empty() || entry_end == 0) return;
  if (++generation_ == 0) {  // the stamps wrapped: forget them all
    std::fill(seen_.begin(), seen_.end(), 0);
    generation_ = 1;
  }
  found_.clear();
  for (std::uint32_t entry : empty_entries_) {
    if (entry < entry_end) {
      seen_[entry] = generation_;
      first_position_[entry] = 1;
      found_.push_back(entry);
    }
  }

  // Several chains pay off once each piece is long against the warm-up.
  const std::size_t n = line.size();
  const std::size_t piece_floor = 2 * max_length_ + 16;
  if (n >= 8 * piece_floor) {
    Scan<8>(line, entry_end);
  } else if (n >= 4 * piece_floor) {
    Scan<4>(line, entry_end);
  } else if (n >= 2 * piece_floor) {
    Scan<2>(line, entry_end);
  } else {
    Scan<1>(line, entry_end);
  }

  if (found_.empty()) return;
  if (first_only) {
    const std::uint32_t first = *std::min_element(found_.begin(), found_.end());
    hits->push_back({first, first_position_[first]});
    return;
  }
  std::sort(found_.begin(), found_.end());
  for (std::uint32_t entry : found_) hits->push_back({entry, first_position_[entry]});
}

}  // namespace lumek
